#include "transfer/export/exportar_grid.h"

#include "data/db.h"
#include "data/grid/db_grid.h"
#include "data/grid/list_query.h"
#include "shell/util.h"
#include "transfer/export/texto_writers.h"
#include "transfer/export/vcard_writer.h"
#include "transfer/export/xls_writer.h"
#include "transfer/export/xlsx_writer.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>
#include <filesystem>

namespace exportacao {

namespace {

const QString NomePlanilha = QStringLiteral("Contatos");

// The folder the dialog opens in: the home folder, then the folder of the last export.
QString& pastaInicial() {
    static QString pasta = QDir::homePath();
    return pasta;
}

bool gravaVCard(QIODevice& saida, const TabelaGrid& tabela, QString* erro) {
    ListQuery* q = tabela.query();
    const int campo = q ? q->fieldIndex(QStringLiteral("COD_CONTATO")) : -1;
    if (campo < 0) {
        if (erro) *erro = QStringLiteral("A lista não identifica os contatos.");
        return false;
    }
    LeitorContatos leitor(q->transaction());
    ContatoVCard c;
    QByteArray bloco;
    for (int i = 0; i < tabela.linhas(); ++i) {
        if (!leitor.le(q->value(i, campo).toInt(), c)) continue; // deleted meanwhile by another station
        bloco += vcard(c);
        if (bloco.size() > 64 * 1024 || i + 1 == tabela.linhas()) {
            if (saida.write(bloco) != bloco.size()) return false;
            bloco.clear();
        }
    }
    return saida.write(bloco) == bloco.size();
}

} // namespace

TabelaGrid::TabelaGrid(DbGrid* grid) : m_q(grid->query()) {
    const QHeaderView* h = grid->horizontalHeader();
    for (int v = 0; v < h->count(); ++v) {
        const int col = h->logicalIndex(v);
        if (col < 0 || col >= grid->columnCountBound() || h->isSectionHidden(col)) continue;
        m_campos << grid->fieldIndexOfColumn(col);
    }
}

int TabelaGrid::linhas() const {
    return m_q ? m_q->fetchedCount() : 0;
}

void TabelaGrid::linha(int i, QStringList& celulas) const {
    celulas.resize(m_campos.size());
    for (int c = 0; c < m_campos.size(); ++c)
        celulas[c] = m_campos[c] < 0 ? QString() : textoCelula(m_q->value(i, m_campos[c]));
}

bool gravaArquivo(const QString& arquivo, Formato f, const TabelaGrid& tabela, QString* erro) {
    auto falha = [erro](const QString& texto) {
        if (erro) *erro = texto;
        return false;
    };
    if (f == Formato::Xlsx) {
        // libxlsxwriter writes to a path: a fresh temporary name beside the target, renamed at the
        // end. The name is only reserved here, so that the file is created with the user's usual
        // permissions rather than a temporary file's private ones.
        QString temporario;
        {
            QTemporaryFile reserva(arquivo + QStringLiteral(".XXXXXX"));
            if (!reserva.open()) return falha(reserva.errorString());
            temporario = reserva.fileName();
        }
        QString motivo;
        if (!escreveXlsx(temporario, tabela, NomePlanilha, &motivo)) {
            QFile::remove(temporario);
            return falha(motivo);
        }
        std::error_code ec;
        std::filesystem::rename(QFile::encodeName(temporario).toStdString(),
                                QFile::encodeName(arquivo).toStdString(), ec);
        if (ec) {
            QFile::remove(temporario);
            return falha(QString::fromLocal8Bit(ec.message().c_str()));
        }
        return true;
    }
    QSaveFile saida(arquivo);
    saida.setDirectWriteFallback(false);
    if (!saida.open(QIODevice::WriteOnly)) return falha(saida.errorString());
    bool ok = false;
    QString motivo;
    switch (f) {
    case Formato::Xls:
        ok = escreveXls(saida, tabela, NomePlanilha, &motivo);
        break;
    case Formato::Doc:
        ok = escreveRtf(saida, tabela);
        break;
    case Formato::Html:
        ok = escreveHtml(saida, tabela);
        break;
    case Formato::VCard:
        ok = gravaVCard(saida, tabela, &motivo);
        break;
    default:
        ok = escreveDelimitado(saida, tabela, delimitador(f));
        break;
    }
    if (!ok) {
        const QString e = motivo.isEmpty() ? saida.errorString() : motivo;
        saida.cancelWriting();
        return falha(e);
    }
    if (!saida.commit()) return falha(saida.errorString());
    return true;
}

bool Exportar_DBGrid(DbGrid* grid, bool mostraMensagem) {
    ListQuery* q = grid ? grid->query() : nullptr;
    if (!q) return false;
    QFileDialog dialogo(grid->window(), QStringLiteral("Exportar Registros"), pastaInicial());
    dialogo.setAcceptMode(QFileDialog::AcceptSave);
    dialogo.setFileMode(QFileDialog::AnyFile);
    dialogo.setOption(QFileDialog::DontUseNativeDialog);
    dialogo.setNameFilters(filtrosDialogo());
    if (dialogo.exec() != QDialog::Accepted || dialogo.selectedFiles().isEmpty()) return false;
    const int indice = int(filtrosDialogo().indexOf(dialogo.selectedNameFilter())) + 1;
    const FormatoInfo& formato = formatoDoIndice(indice);
    const QString escolhido = dialogo.selectedFiles().constFirst();
    const QString arquivo = nomeArquivo(escolhido, formato.extensao);
    // The dialog asked about replacing the name as typed; the name written may differ.
    if (arquivo != escolhido && QFileInfo::exists(arquivo) &&
        !FUtil()->Confirmar(QStringLiteral("O arquivo \"%1\" já existe. Deseja substituí-lo?").arg(arquivo),
                            grid))
        return false;

    QString erro;
    bool ok = false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        // The grid reads rows as it shows them; the export wants them all, and the user's place.
        const int atual = q->currentRow();
        q->fetchAll();
        if (q->currentRow() != atual && atual >= 0) grid->goToRow(atual);
        const TabelaGrid tabela(grid);
        ok = gravaArquivo(arquivo, formato.formato, tabela, &erro);
    } catch (const std::exception& e) {
        erro = QString::fromUtf8(e.what());
    }
    QApplication::restoreOverrideCursor();
    if (!ok) {
        FUtil()->Avisa_Se(
            true, QStringLiteral("Não foi possível exportar para o arquivo \"%1\".\r%2").arg(arquivo, erro),
            nullptr, 1);
        return false;
    }
    // The next export starts in this folder.
    pastaInicial() = QFileInfo(arquivo).absolutePath();
    if (mostraMensagem)
        FUtil()->Avisa_Se(true, QStringLiteral("Exportação realizada com sucesso."), nullptr, 2);
    return true;
}

} // namespace exportacao
