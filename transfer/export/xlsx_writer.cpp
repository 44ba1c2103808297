#include "transfer/export/xlsx_writer.h"

#include "data/grid/list_read.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <xlsxwriter.h>

namespace exportacao {

namespace {

// libxlsxwriter calls its zip library (minizip) by the same names that QuaZip, which the import
// links, exports for its own modified copy; linked normally, its calls land in QuaZip's and the
// program crashes. Loaded with deep binding it finds its own minizip first.
struct Xlsxwriter {
    decltype(&::workbook_new_opt) novo = nullptr;
    decltype(&::workbook_add_worksheet) planilha = nullptr;
    decltype(&::workbook_add_format) formato = nullptr;
    decltype(&::format_set_num_format) numero = nullptr;
    decltype(&::worksheet_write_string) texto = nullptr;
    decltype(&::workbook_close) fecha = nullptr;
    decltype(&::lxw_strerror) erro = nullptr;
    QString falha;

    Xlsxwriter() {
        static QLibrary lib(QStringLiteral("xlsxwriter"), 4);
        lib.setLoadHints(QLibrary::DeepBindHint);
        if (!lib.load()) {
            falha = lib.errorString();
            return;
        }
        novo = reinterpret_cast<decltype(novo)>(lib.resolve("workbook_new_opt"));
        planilha = reinterpret_cast<decltype(planilha)>(lib.resolve("workbook_add_worksheet"));
        formato = reinterpret_cast<decltype(formato)>(lib.resolve("workbook_add_format"));
        numero = reinterpret_cast<decltype(numero)>(lib.resolve("format_set_num_format"));
        texto = reinterpret_cast<decltype(texto)>(lib.resolve("worksheet_write_string"));
        fecha = reinterpret_cast<decltype(fecha)>(lib.resolve("workbook_close"));
        erro = reinterpret_cast<decltype(erro)>(lib.resolve("lxw_strerror"));
        if (!novo || !planilha || !formato || !numero || !texto || !fecha || !erro) falha = lib.errorString();
    }
};

const Xlsxwriter& xlsxwriter() {
    static const Xlsxwriter x;
    return x;
}

} // namespace

bool escreveXlsx(const QString& caminho, const Tabela& tabela, const QString& nomePlanilha, QString* erro) {
    auto falha = [erro](const QString& texto) {
        if (erro) *erro = texto;
        return false;
    };
    const int linhas = tabela.linhas(), colunas = tabela.colunas();
    if (linhas > LXW_ROW_MAX)
        return falha(
            QStringLiteral("A lista tem %1 registros; uma planilha do Excel comporta no máximo %2 linhas.")
                .arg(linhas)
                .arg(LXW_ROW_MAX));
    if (colunas > LXW_COL_MAX) return falha(QStringLiteral("Colunas demais para uma planilha do Excel."));

    const Xlsxwriter& x = xlsxwriter();
    if (!x.falha.isEmpty())
        return falha(QStringLiteral("A biblioteca de planilhas não está disponível: ") + x.falha);

    // The temporary rows live beside the file, on the disk that will hold it.
    QByteArray pasta = QFile::encodeName(QFileInfo(caminho).absolutePath());
    lxw_workbook_options opcoes = {};
    opcoes.constant_memory = LXW_TRUE;
    opcoes.tmpdir = pasta.data();
    opcoes.use_zip64 = LXW_FALSE;
    const QByteArray nome = QFile::encodeName(caminho);
    lxw_workbook* wb = x.novo(nome.constData(), &opcoes);
    if (!wb) return falha(QStringLiteral("Não foi possível criar a planilha."));
    const QByteArray planilha = nomePlanilha.left(31).toUtf8();
    lxw_worksheet* ws = x.planilha(wb, planilha.constData());
    lxw_format* texto = x.formato(wb);
    x.numero(texto, "@");

    QString motivo;
    QStringList celulas;
    try {
        for (int r = 0; r < linhas && motivo.isEmpty(); ++r) {
            tabela.linha(r, celulas);
            for (int c = 0; c < colunas && c < celulas.size(); ++c) {
                if (celulas[c].isEmpty()) continue;
                const QByteArray v = celulas[c].toUtf8();
                const lxw_error e = x.texto(ws, lxw_row_t(r), lxw_col_t(c), v.constData(), texto);
                if (e != LXW_NO_ERROR) {
                    motivo = QStringLiteral("Linha %1: %2").arg(r + 1).arg(QString::fromUtf8(x.erro(e)));
                    break;
                }
            }
        }
    } catch (...) {
        // A table that failed while giving its rows: the workbook's memory and its temporary rows
        // go; the caller removes the unfinished file.
        x.fecha(wb);
        throw;
    }
    // Zipping a million rows takes seconds: on the engine's thread, with the window painting.
    lxw_error fim = LXW_NO_ERROR;
    listread::executaAParte([&x, wb, &fim] { fim = x.fecha(wb); }); // also frees the workbook
    if (!motivo.isEmpty()) return falha(motivo);
    if (fim != LXW_NO_ERROR) return falha(QString::fromUtf8(x.erro(fim)));
    return true;
}

} // namespace exportacao
