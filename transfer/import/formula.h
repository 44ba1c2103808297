#pragma once
// A spreadsheet opening delimited text runs a cell that begins like a formula. The export writes
// such a cell after an apostrophe, the mark spreadsheets show as text; the import of delimited
// text takes that one apostrophe away again, so that a list exported and imported again comes
// back as it was (an apostrophe the text itself begins with is kept by one more).

#include <QString>

namespace importacao {

// True when the text begins with "=", "+", "-", "@", a TAB or a CR and is not a number as one
// types it. A number is a sign and then digits with blanks, dots, commas, hyphens, parentheses
// and slashes only ("-5", "+55 11 98765-4321", "+55 (11) 3456-7890"): read as a formula it
// computes a number and nothing else (a function, a reference or a link to another program
// needs a letter or another sign).
bool comecaComoFormula(const QString& texto);

// The cell as delimited text writes it: an apostrophe before a text that, past the apostrophes it
// begins with, comecaComoFormula takes ("=1+2" -> "'=1+2", "'=1" -> "''=1"); any other text as it is.
QString protegeFormula(const QString& texto);
// The inverse, for a cell read from delimited text.
QString desprotegeFormula(const QString& texto);

} // namespace importacao
