#pragma once
// Windows-1252, the code page the stations have always stored text in.
#include <QByteArray>
#include <QString>

namespace cp1252 {

// Decodes every byte; the five bytes that Windows-1252 leaves undefined map to the C1 controls.
QString decode(const QByteArray& bytes);
// Encodes; returns false (and leaves `out` partial) when a character has no Windows-1252 byte.
bool encode(const QString& text, QByteArray& out, qsizetype* badIndex = nullptr);
// True when every character of `text` has a Windows-1252 byte.
bool canEncode(const QString& text);

} // namespace cp1252
