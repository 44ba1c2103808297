/*
 * Splits an argument string in one pass, building the current argument in `cur`. Backslashes are
 * copied as they come and taken back only when a quote follows, so elsewhere they stay literal. A
 * quote left open runs to the end of the string.
 */
#include "runner/cmdline.h"

namespace runner {

QStringList splitWindowsArguments(const QString& s) {
    QStringList args;
    QString cur;
    bool inArg = false;
    int backslashes = 0; // run of backslashes just written to cur
    int quotes = 0;      // 1 while inside a quoted part
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };

    qsizetype i = 0;
    const qsizetype n = s.size();
    while (i < n) {
        const QChar c = s.at(i);
        if (blank(c) && quotes == 0) {
            if (inArg) {
                args << cur;
                cur.clear();
                inArg = false;
            }
            backslashes = 0;
            ++i;
            continue;
        }
        // Set by a quote as well, so "" alone still gives an empty argument.
        inArg = true;
        if (c == u'\\') {
            cur += c;
            ++backslashes;
            ++i;
        } else if (c == u'"') {
            if (backslashes % 2 == 0) {
                // Even run: two backslashes and a quote leave one backslash, and the quote opens
                // or closes a part.
                cur.chop(backslashes / 2);
                ++quotes;
            } else {
                // Odd run: of three backslashes two go, leaving one and a literal quote.
                cur.chop(backslashes / 2 + 1);
                cur += u'"';
            }
            backslashes = 0;
            ++i;
            // Consecutive quotes: every third one is a literal quote.
            while (i < n && s.at(i) == u'"') {
                if (++quotes == 3) {
                    cur += u'"';
                    quotes = 0;
                }
                ++i;
            }
            if (quotes == 2) quotes = 0;
        } else {
            cur += c;
            backslashes = 0;
            ++i;
        }
    }
    if (inArg) args << cur;
    return args;
}

} // namespace runner
