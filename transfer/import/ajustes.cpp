/*
 * Reduces free text to a comparison key and uses that key to find the two-letter code of a
 * Brazilian state. The state names in the table and the value looked up go through the same key
 * function, so accents, case and punctuation cannot keep them apart. The table is built once, on
 * the first lookup.
 */
#include "transfer/import/ajustes.h"

#include <QHash>

namespace importacao {

QString chaveDeTexto(const QString& texto) {
    // Decomposition splits an accented letter into its base letter and a combining mark; skipping
    // the marks below leaves the bare letter, so "São  Paulo" gives "sao paulo".
    const QString d = texto.normalized(QString::NormalizationForm_D);
    QString r;
    r.reserve(d.size());
    bool branco = true; // no blank at the start, one between words
    for (QChar c : d) {
        if (c.category() == QChar::Mark_NonSpacing) continue;
        if (c.isLetterOrNumber()) {
            r += c.toLower();
            branco = false;
        } else if (!branco) {
            r += QLatin1Char(' ');
            branco = true;
        }
    }
    if (r.endsWith(QLatin1Char(' '))) r.chop(1);
    return r;
}

QString ufDoEstado(const QString& texto) {
    static const QHash<QString, QString> estados = [] {
        const char* const lista[][2] = {
            {"AC", "Acre"},          {"AL", "Alagoas"},
            {"AP", "Amapá"},         {"AM", "Amazonas"},
            {"BA", "Bahia"},         {"CE", "Ceará"},
            {"DF", "Distrito Federal"}, {"ES", "Espírito Santo"},
            {"GO", "Goiás"},         {"MA", "Maranhão"},
            {"MT", "Mato Grosso"},   {"MS", "Mato Grosso do Sul"},
            {"MG", "Minas Gerais"},  {"PA", "Pará"},
            {"PB", "Paraíba"},       {"PR", "Paraná"},
            {"PE", "Pernambuco"},    {"PI", "Piauí"},
            {"RJ", "Rio de Janeiro"}, {"RN", "Rio Grande do Norte"},
            {"RS", "Rio Grande do Sul"}, {"RO", "Rondônia"},
            {"RR", "Roraima"},       {"SC", "Santa Catarina"},
            {"SP", "São Paulo"},     {"SE", "Sergipe"},
            {"TO", "Tocantins"}};
        QHash<QString, QString> h;
        for (const auto& e : lista) {
            const QString uf = QString::fromLatin1(e[0]);
            h.insert(chaveDeTexto(QString::fromUtf8(e[1])), uf);
            h.insert(uf.toLower(), uf);
        }
        return h;
    }();
    QString chave = chaveDeTexto(texto);
    // The prefix is dropped only when the rest is itself a key of the table: "estado do acre"
    // becomes "acre", while an unknown rest leaves the text whole.
    for (const char* prefixo : {"estado do ", "estado de ", "estado da ", "estado "})
        if (chave.startsWith(QLatin1String(prefixo)) && estados.contains(chave.mid(qstrlen(prefixo)))) {
            chave = chave.mid(qstrlen(prefixo));
            break;
        }
    // A key that is not in the table gives an empty string.
    return estados.value(chave);
}

} // namespace importacao
