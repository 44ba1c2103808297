/*
 * Turns a list's printable fields and their values into blocks of fixed-pitch text lines.
 * Colunas_Impressao picks the columns; header labels and record values then both go through
 * Monta_Linhas, which pads them and breaks the lines. Record values are first made into text and
 * cut by Texto_Celula, while labels go in whole.
 */
#include "reports/report/linhas.h"

#include "data/grid/list_query.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>

namespace reports {

QStringList Monta_Linhas(const QVector<Coluna_Impressao>& colunas, const QStringList& textos,
                         int larguraLinha) {
    QStringList linhas;
    QString atual;
    for (int i = 0; i < colunas.size(); ++i) {
        const int w = colunas[i].largura;
        // value(i) gives an empty string past the end, so a short `textos` leaves blank columns.
        const QString t = textos.value(i);
        // The whole column must fit, however short its text: with 107 per line and 100 used, a
        // width of 4 still fits (100 + 4 + 3 = 107) and a width of 5 goes to the next line.
        if (atual.size() + w + 3 > larguraLinha) {
            linhas << atual;
            atual.clear();
        }
        atual += t;
        // "Ana" in a width of 10 gets 8 blanks here and 2 below, 13 in all.
        if (t.size() <= w) atual += QString(w - t.size() + 1, QLatin1Char(' '));
        atual += QStringLiteral("  ");
    }
    linhas << atual;
    return linhas;
}

QString Texto_Celula(const QVariant& valor, int largura) {
    if (!valor.isValid() || valor.isNull()) return {};
    QString t;
    switch (valor.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        // The decimal and group marks are those of the application's default locale.
        t = QLocale().toString(valor.toDouble(), 'f', 2);
        break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        t = QString::number(valor.toLongLong());
        break;
    case QMetaType::QDate:
        t = valor.toDate().toString(QStringLiteral("dd/MM/yyyy"));
        break;
    case QMetaType::QDateTime:
        t = valor.toDateTime().date().toString(QStringLiteral("dd/MM/yyyy"));
        break;
    default:
        t = valor.toString();
        // A line break inside a value would push the columns after it off their pitch.
        for (QChar& c : t)
            if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QLatin1Char('\t'))
                c = QLatin1Char(' ');
        break;
    }
    // Numbers and dates are cut too, not only text.
    return t.left(largura);
}

QVector<Coluna_Impressao> Colunas_Impressao(const ListQuery& q) {
    QVector<Coluna_Impressao> colunas;
    for (const ListField& f : q.fieldDefs()) {
        if (!f.visible || (f.tag != 0 && f.tag != 1) || f.printWidth <= 0) continue;
        colunas.push_back({f.name, f.displayLabel(), f.printWidth});
    }
    return colunas;
}

QStringList Linhas_Cabecalho(const QVector<Coluna_Impressao>& colunas, int larguraLinha) {
    QStringList textos;
    for (const Coluna_Impressao& c : colunas)
        textos << c.rotulo;
    return Monta_Linhas(colunas, textos, larguraLinha);
}

QStringList Linhas_Registro(const QVector<Coluna_Impressao>& colunas, const ListQuery& q, int linha,
                            int larguraLinha) {
    QStringList textos;
    for (const Coluna_Impressao& c : colunas)
        textos << Texto_Celula(q.value(linha, c.campo), c.largura);
    return Monta_Linhas(colunas, textos, larguraLinha);
}

} // namespace reports
