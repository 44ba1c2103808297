#include "transfer/export/export_format.h"

#include "transfer/import/formula.h"

#include <QDate>
#include <QDateTime>

namespace exportacao {

const QVector<FormatoInfo>& formatos() {
    static const QVector<FormatoInfo> lista = {
        {Formato::Xls, QStringLiteral("Excel (.xls)"), QStringLiteral("*.xls"), QStringLiteral(".xls")},
        {Formato::CsvVirgula, QStringLiteral("CSV - separado por vírgulas (.csv)"), QStringLiteral("*.csv"),
         QStringLiteral(".csv")},
        {Formato::CsvPontoVirgula, QStringLiteral("CSV - separado por ponto-e-vírgula (.csv)"),
         QStringLiteral("*.csv"), QStringLiteral(".csv")},
        {Formato::Doc, QStringLiteral("Word (.doc)"), QStringLiteral("*.doc"), QStringLiteral(".doc")},
        {Formato::Html, QStringLiteral("Página da Web (.html)"), QStringLiteral("*.html"),
         QStringLiteral(".html")},
        {Formato::TxtVirgula, QStringLiteral("Arquivo de texto - separado por vírgula (.txt)"),
         QStringLiteral("*.txt"), QStringLiteral(".txt")},
        {Formato::TxtPontoVirgula, QStringLiteral("Arquivo de texto - separado por ponto-e-vírgula (.txt)"),
         QStringLiteral("*.txt"), QStringLiteral(".txt")},
        {Formato::Xlsx, QStringLiteral("Excel 2007 ou posterior (.xlsx)"), QStringLiteral("*.xlsx"),
         QStringLiteral(".xlsx")},
        {Formato::VCard, QStringLiteral("vCard (.vcf)"), QStringLiteral("*.vcf"), QStringLiteral(".vcf")},
    };
    return lista;
}

QStringList filtrosDialogo() {
    QStringList r;
    for (const FormatoInfo& f : formatos())
        r << f.entrada + QStringLiteral(" (") + f.padrao + QLatin1Char(')');
    return r;
}

const FormatoInfo& formatoDoIndice(int indice) {
    const auto& l = formatos();
    return indice >= 1 && indice <= l.size() ? l[indice - 1] : l[0];
}

QChar delimitador(Formato f) {
    switch (f) {
    case Formato::CsvVirgula:
    case Formato::TxtVirgula:
        return QLatin1Char(',');
    case Formato::CsvPontoVirgula:
    case Formato::TxtPontoVirgula:
        return QLatin1Char(';');
    default:
        return {};
    }
}

QString textoCelula(const QVariant& valor) {
    if (valor.isNull()) return QString();
    switch (valor.typeId()) {
    case QMetaType::QDate:
        return valor.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QDateTime:
        return valor.toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    default:
        return valor.toString();
    }
}

QString celulaDelimitada(const QString& original, QChar delim) {
    if (original.isEmpty()) return QStringLiteral("\"\"");
    const QString texto = importacao::protegeFormula(original);
    bool aspas = false;
    for (QChar c : texto)
        if (c == delim || c == QLatin1Char('"') || c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            aspas = true;
            break;
        }
    if (!aspas) return texto;
    QString r;
    r.reserve(texto.size() + 8);
    r += QLatin1Char('"');
    for (QChar c : texto) {
        if (c == QLatin1Char('"')) r += QLatin1Char('"');
        r += c;
    }
    r += QLatin1Char('"');
    return r;
}

QString nomeArquivo(const QString& escolhido, const QString& extensao) {
    // Only the name after the last separator is looked at, so "dados.csv/lista" keeps its folder.
    const qsizetype barra = escolhido.lastIndexOf(QLatin1Char('/'));
    const QString pasta = escolhido.left(barra + 1);
    QString nome = escolhido.mid(barra + 1);
    if (nome.size() > extensao.size() && nome.endsWith(extensao, Qt::CaseInsensitive))
        nome.chop(extensao.size());
    return pasta + nome + extensao;
}

} // namespace exportacao
