/*
 * Recognises text that a spreadsheet would take as a formula, and adds or removes the apostrophe
 * that guards it. Both directions share one test that looks past leading apostrophes, so removing
 * undoes adding.
 */
#include "transfer/import/formula.h"

namespace importacao {

namespace {

bool marcada(const QString& texto) {
    qsizetype i = 0;
    while (i < texto.size() && texto[i] == QLatin1Char('\''))
        ++i;
    return comecaComoFormula(texto.mid(i));
}

} // namespace

bool comecaComoFormula(const QString& texto) {
    if (texto.isEmpty()) return false;
    const QChar primeiro = texto.front();
    if (primeiro == QLatin1Char('=') || primeiro == QLatin1Char('@') || primeiro == QLatin1Char('\t') ||
        primeiro == QLatin1Char('\r'))
        return true;
    if (primeiro != QLatin1Char('+') && primeiro != QLatin1Char('-')) return false;
    bool digito = false;
    for (qsizetype i = 1; i < texto.size(); ++i) {
        const char16_t c = texto[i].unicode();
        if (c >= '0' && c <= '9')
            digito = true;
        else if (c != ' ' && c != '.' && c != ',' && c != '-' && c != '(' && c != ')' && c != '/')
            return true;
    }
    // A sign with no digit after it, such as "-" alone, counts as a formula.
    return !digito;
}

QString protegeFormula(const QString& texto) {
    return marcada(texto) ? QLatin1Char('\'') + texto : texto;
}

// An apostrophe before ordinary text, as in "'abc", belongs to the text and stays.
QString desprotegeFormula(const QString& texto) {
    return texto.startsWith(QLatin1Char('\'')) && marcada(texto) ? texto.mid(1) : texto;
}

} // namespace importacao
