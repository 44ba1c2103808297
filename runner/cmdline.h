#pragma once
// Splitting of an argument string the way Windows programs split their command line
// (CommandLineToArgvW): the recipient line reaches `email` exactly as it would there.
#include <QString>
#include <QStringList>

namespace runner {

// Blanks and tabs separate arguments outside double quotes; double quotes group and are removed;
// 2n backslashes before a quote give n backslashes, 2n+1 give n backslashes and a literal quote;
// inside quotes, two quotes give a literal quote and end the quoted part. The string holds the
// arguments only, not a program name.
QStringList splitWindowsArguments(const QString& arguments);

} // namespace runner
