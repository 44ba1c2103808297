#pragma once
// How text is matched: case and accents ignored, telephones by their digits, typed text taken as
// text. The database keeps a search key beside every searched column (TEXTO_BUSCA in
// data/schema.sql, through a trigger) and a telephone's digits (SO_DIGITOS); a search compares
// keys byte for byte. These are the same rules for the program's side of a comparison (the grid's
// type-ahead, the import, the conditions the pages build).

#include <QString>
#include <QStringList>

namespace busca {

// The search key of a text, as TEXTO_BUSCA gives it: every character in lower case (one for one),
// the letters of the Latin, Greek and Cyrillic alphabets without their accents ("Conceição" ->
// "conceicao", "MÜLLER" -> "muller"), "ß", "æ" and "œ" written "ss", "ae", "oe"; everything else
// (digits, blanks, punctuation, other scripts, emoji) as it is.
QString chave(const QString& texto);

// The digits 0-9 of a text, in order: "(11) 98765-4321" -> "11987654321" (SO_DIGITOS).
QString digitos(const QString& texto);

// The digit strings a telephone typed in a search is looked for by among the digits of a stored
// DDD_DDI and number: its own digits, and without the country code 55 or a leading 0 of a long
// number ("+55 11 98765-4321", "0 11 98765-4321" find "(11) 98765-4321"). Empty when the text has
// no digit.
QStringList digitosProcurados(const QString& digitado);

// Whether a telephone typed in a search finds the telephone stored as `ddd` and `numero`: one of
// its digit strings occurs in the stored digits (the same test the contacts list makes).
bool telefoneCasa(const QString& digitado, const QString& ddd, const QString& numero);

// ---- In a condition text -------------------------------------------------------------------

// The text as a user typed it, ready to go into a statement: control characters and halves of
// surrogate pairs (which no stored text holds) left out.
QString textoDigitado(const QString& texto);

// Its number of characters (a pair of surrogates counts once), as the database counts them.
qsizetype caracteres(const QString& texto);

// An SQL string literal of `texto`: apostrophes doubled, in quotes.
QString literal(const QString& texto);

// A LIKE pattern that matches `texto` itself anywhere: "%", "_" and the escape character "\"
// written with the escape character, then `%` on both sides; to be used with `escape '\'`.
QString padraoContido(const QString& texto);

// `coluna` (a search key) contains the typed text, case and accents ignored: the text's key is
// made by TEXTO_BUSCA, once per statement. `largura`: the key column's width; a longer text
// cannot occur in it, and gives a condition that is never true (the function would refuse it).
QString chaveContem(const QString& coluna, const QString& texto, int largura);

// `coluna` (a plain text `largura` characters wide) contains the typed text exactly as typed.
QString textoContem(const QString& coluna, const QString& texto, int largura);

} // namespace busca
