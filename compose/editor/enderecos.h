#pragma once
// Recipient lines and links, apart from any window so they can be checked on their own.
#include <QString>
#include <QStringList>

namespace compose {

// A recipient line that `email` may be given (spool::motivoNaoEndereco finds nothing against it).
// Anything else would reach `email` as a different command (its "config" mode, or "show" as a
// second word) instead of an address, or would change how its report reads.
bool isRecipientAddress(const QString& line);

// The lines that go into the recipient list: empty lines stay (the runner reports them as "not
// informed"), lines that are not addresses are left out.
QStringList recipientLines(const QStringList& lines);

// The addresses that are not empty, in order.
QStringList nonEmpty(const QStringList& addresses);

// "mailto:" with the addresses joined by "," and each percent-encoded, so that "?", "&" or "#"
// inside one cannot add headers, a body or attachments to the message.
QString mailtoLink(const QStringList& addresses);

// Only web and mail links are opened from a document; anything else (a file, a program) is not.
bool isOpenableLink(const QString& target);

// The web or mail address that ends at `position` in `text` (the word just typed), or an empty
// string. `start` receives where it begins.
QString linkBefore(const QString& text, int position, int* start);

// The target a link gets for an address typed in the text: "www." gains "http://", a bare mail
// address gains "mailto:".
QString linkTarget(const QString& address);

} // namespace compose
