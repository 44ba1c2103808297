#include "reports/columns/colunas.h"

#include "data/cp1252.h"
#include "data/grid/db_grid.h"
#include "data/grid/list_query.h"

#include <QFile>
#include <QSaveFile>
#include <QSet>

namespace reports {

namespace {

// The settings files hold a few dozen short lines; anything far larger is not one of them.
constexpr qint64 Tamanho_Maximo = 1 << 20;

// The fields the file names, in file order, each once (a file that names one field over and
// over must not make a grid of as many columns), or the defaults when the file is missing or
// unreadable; `ok` false in that case.
QStringList camposDoArquivo(const QString& arquivo, const ListQuery& q, bool& ok) {
    QStringList linhas;
    ok = QFile::exists(arquivo) && Le_Linhas(arquivo, linhas);
    QStringList campos;
    if (!ok) {
        for (const ListField& f : q.fieldDefs())
            if (f.tag == 1) campos << f.name;
        return campos;
    }
    for (const QString& l : linhas) {
        const QString campo = Get_FieldName_By_DisplayName(l, q);
        if (!campo.isEmpty() && !campos.contains(campo)) campos << campo;
    }
    return campos;
}

void marcaVisiveis(ListQuery& q, const QStringList& campos) {
    QVector<ListField> defs = q.fieldDefs();
    for (ListField& f : defs)
        f.visible = campos.contains(f.name, Qt::CaseInsensitive);
    q.setFields(defs);
}

} // namespace

bool Le_Linhas(const QString& arquivo, QStringList& linhas) {
    linhas.clear();
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly) || f.size() > Tamanho_Maximo) return false;
    const QByteArray bytes = f.read(Tamanho_Maximo);
    if (f.error() != QFileDevice::NoError) return false;
    QString texto = cp1252::decodeFile(bytes);
    if (texto.isEmpty()) return true;
    texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (texto.endsWith(QLatin1Char('\n'))) texto.chop(1);
    linhas = texto.split(QLatin1Char('\n'));
    return true;
}

bool Grava_Linhas(const QString& arquivo, const QStringList& linhas, QString* erro) {
    return cp1252::writeLines(arquivo, linhas, erro);
}

bool Impressao_Retrato(const QString& arquivoOrientacao) {
    QStringList linhas;
    if (!Le_Linhas(arquivoOrientacao, linhas) || linhas.isEmpty()) return true;
    return linhas.first().toLower() == QStringLiteral("retrato");
}

QString Get_FieldName_By_DisplayName(const QString& texto, const ListQuery& q) {
    for (const ListField& f : q.fieldDefs())
        if (f.displayLabel() == texto) return f.name;
    return {};
}

void Carrega_Colunas_Grid_Conforme_Arquivo(const QString& arquivo, DbGrid* grid, ListQuery* q) {
    if (!grid || !q) return;
    bool ok = false;
    const QStringList campos = camposDoArquivo(arquivo, *q, ok);
    marcaVisiveis(*q, campos);
    QVector<DbGridColumn> colunas;
    for (const QString& c : campos)
        colunas.push_back({c, {}, 0, {}, 0});
    grid->setColumns(colunas);
}

bool Aplica_Colunas_Se_Mudaram(const QString& arquivo, DbGrid* grid, ListQuery* q) {
    if (!grid || !q) return false;
    bool ok = false;
    const QStringList campos = camposDoArquivo(arquivo, *q, ok);
    QStringList naGrade;
    for (const DbGridColumn& c : grid->columns())
        naGrade << c.field.toUpper();
    QStringList doArquivo;
    for (const QString& c : campos)
        doArquivo << c.toUpper();
    if (naGrade == doArquivo) {
        marcaVisiveis(*q, campos);
        return false;
    }
    Carrega_Colunas_Grid_Conforme_Arquivo(arquivo, grid, q);
    return true;
}

void Ajusta_Colunas_Grid(const QString& arquivo, DbGrid* grid, ListQuery* q) {
    if (!grid || !q) return;
    bool ok = false;
    const QStringList campos = camposDoArquivo(arquivo, *q, ok);
    QStringList naGrade;
    for (const DbGridColumn& c : grid->columns())
        naGrade << c.field.toUpper();
    QStringList doArquivo;
    for (const QString& c : campos)
        doArquivo << c.toUpper();
    std::sort(naGrade.begin(), naGrade.end());
    std::sort(doArquivo.begin(), doArquivo.end());
    if (naGrade != doArquivo) {
        Carrega_Colunas_Grid_Conforme_Arquivo(arquivo, grid, q);
        return;
    }
    marcaVisiveis(*q, campos);
}

} // namespace reports
