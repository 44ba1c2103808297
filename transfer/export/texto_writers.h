#pragma once
// Writers of the export's text formats: delimited text, an HTML page and an RTF document (the
// ".doc" of the export, which Word and LibreOffice Writer open as one table). Each writes the
// whole table to `saida` from its start and returns false only when the device refused bytes.

#include "transfer/export/tabela.h"

#include <QIODevice>

namespace exportacao {

enum class Codificacao { Windows1252, Utf8ComBom };

// Delimited text with CR LF after every line and no title line. Written in Windows-1252; when a
// cell holds a character Windows-1252 has no byte for, the file is written again from its start
// as UTF-8 with a byte-order mark (never a silent substitute). `usada` tells which one went out.
// `saida` must be seekable when the list may hold such a character.
bool escreveDelimitado(QIODevice& saida, const Tabela& tabela, QChar delimitador,
                       Codificacao* usada = nullptr);

// One HTML table, UTF-8 with its meta charset; & < > " and ' escaped, line breaks kept.
bool escreveHtml(QIODevice& saida, const Tabela& tabela);

// One RTF table (ASCII only: \ { } escaped, other characters as \uN escapes, line breaks as
// \line), sized to fit a portrait A4 page.
bool escreveRtf(QIODevice& saida, const Tabela& tabela);

// The RTF text of one cell (exposed for tests).
QByteArray textoRtf(const QString& texto);
// The HTML text of one cell (exposed for tests).
QString textoHtml(const QString& texto);

} // namespace exportacao
