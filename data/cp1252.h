#pragma once
// Windows-1252, the code page the stations have always stored text in.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace cp1252 {

// Decodes every byte; the five bytes that Windows-1252 leaves undefined map to the C1 controls.
QString decode(const QByteArray& bytes);
// Encodes; returns false (and leaves `out` partial) when a character has no Windows-1252 byte.
bool encode(const QString& text, QByteArray& out, qsizetype* badIndex = nullptr);
// True when every character of `text` has a Windows-1252 byte.
bool canEncode(const QString& text);

// A settings or text file whose format is Windows-1252: its bytes in Windows-1252 when every
// character fits (and the first bytes cannot be taken for a byte-order mark), else UTF-8 with its
// byte-order mark, so that a file of plain text stays byte for byte what it always was.
QByteArray encodeFile(const QString& text);
// Reads such a file: a byte-order mark (EF BB BF: UTF-8; FF FE, FE FF: UTF-16) chooses the
// encoding and is dropped; without one the bytes are Windows-1252.
QString decodeFile(const QByteArray& bytes);

// The one writer of such files of lines: every line followed by CR LF, the bytes encodeFile gives
// the whole text (a character Windows-1252 cannot hold makes the whole file UTF-8 with its mark,
// never a "?" or a dropped character), the file replaced whole or not at all. False, with `reason`
// saying why, when it cannot be written.
bool writeLines(const QString& path, const QStringList& lines, QString* reason = nullptr);

} // namespace cp1252
