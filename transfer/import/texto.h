#pragma once
// Delimited text files (.txt, .csv) for the import: the encoding, separator and quoting rules of
// data/texto_delimitado.h, with the limits of a preview (tabela.h).

#include "data/texto_delimitado.h"
#include "transfer/import/tabela.h"

namespace importacao {

inline QString decodificaTexto(const QByteArray& bytes) {
    return delimitado::decodifica(bytes);
}
using delimitado::Candidatos;
using delimitado::divideLinha;
using delimitado::divideLinhas;
using delimitado::escolheSeparador;

// Reads a text file of at most Max_Bytes_Texto and decodes it; false with the reason in `erro`.
// A spreadsheet (zip or compound-file signature) or binary content (NUL bytes without a UTF-16
// byte-order mark) is refused: it is never turned into lines of noise.
bool leArquivoDeTexto(const QString& arquivo, QString& texto, QString& erro);

// The whole text as a table: one row per record (a line, or the lines a quoted field spans), the
// column count of the longest row. A first line "sep=;" is no row. An apostrophe the export put
// before what a spreadsheet would run as a formula goes (formula.h).
Leitura leTexto(const QString& texto);

// Reads the file (opened read-only). An unreadable file gives the reason in `erro`. A spreadsheet
// chosen as text is read by its own reader (pacote.h, xls.h); other binary content is refused.
Leitura carregaTexto(const QString& arquivo);

} // namespace importacao
