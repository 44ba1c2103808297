#pragma once
// A reader of RTF documents (as word processors save them) into the editor's document: the text
// with its paragraphs, line breaks and tabs, bold, italic, underline and strike-out, and the
// paragraphs' alignment. Everything else (fonts, colours, tables, pictures, fields, headers) is
// left out; its text, where it has any, stays.
//
// Limits: at most 32 MB are read and groups nest at most 256 deep; a file beyond either is
// refused. Bytes written as \'hh are Windows-1252; \uN is Unicode.

#include <QByteArray>
#include <QString>

class QTextCursor;

namespace compose {

// True when `dados` begins as an RTF document does ("{\rtf").
bool pareceRtf(const QByteArray& dados);
// Inserts the document at the cursor; false (and nothing inserted) with the reason in `erro`
// when it is not RTF or is beyond the limits.
bool insereRtf(QTextCursor& cursor, const QByteArray& dados, QString* erro);

} // namespace compose
