// The recipient line is split into `email`'s arguments as Windows would split it.
#include "runner/cmdline.h"

#include <QTest>

class TestCmdline : public QObject {
    Q_OBJECT
private slots:
    void split_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("args");
        QTest::newRow("address") << "ana@x.com.br" << QStringList{"ana@x.com.br"};
        QTest::newRow("blank cuts") << "ana@x.com.br show" << QStringList{"ana@x.com.br", "show"};
        QTest::newRow("outer blanks") << "   ana@x.com  " << QStringList{"ana@x.com"};
        QTest::newRow("tab separates") << "a@x\tb@y" << QStringList{"a@x", "b@y"};
        QTest::newRow("blanks only") << "   " << QStringList{};
        QTest::newRow("empty") << "" << QStringList{};
        QTest::newRow("quotes group") << "\"Ana Maria\" <ana@x>" << QStringList{"Ana Maria", "<ana@x>"};
        QTest::newRow("quotes inside a word") << "a\"b c\"d" << QStringList{"ab cd"};
        // A pair of quotes with nothing between still makes an argument, an empty one, while
        // blanks alone make none.
        QTest::newRow("empty quotes") << "\"\"" << QStringList{""};
        QTest::newRow("unclosed quote") << "\"a b" << QStringList{"a b"};
        QTest::newRow("backslashes alone") << "a\\\\b\\c" << QStringList{"a\\\\b\\c"};
        QTest::newRow("escaped quote") << "a\\\"b" << QStringList{"a\"b"};
        // Two backslashes before a quote give one, and the quote then opens quoting, so the blank
        // stays inside.
        QTest::newRow("even backslashes") << "a\\\\\"b c\"" << QStringList{"a\\b c"};
        // Of three backslashes the first two give one and the third makes the quote a plain
        // character.
        QTest::newRow("odd backslashes") << "a\\\\\\\"b" << QStringList{"a\\\"b"};
        // Inside quotes a doubled quote gives one quote and ends the quoting; the quote after b
        // opens it again, so the last blank cuts nothing.
        QTest::newRow("doubled quote reopens") << "\"a\"\"b\" c" << QStringList{"a\"b c"};
        // Quoting has already ended when the blank comes, so it cuts; the last quote only opens an
        // empty stretch after c.
        QTest::newRow("doubled quote ends quoting") << "\"a\"\"b c\"" << QStringList{"a\"b", "c"};
        QTest::newRow("three quotes") << "\"\"\"a\"\"\"" << QStringList{"\"a\""};
        QTest::newRow("accents kept") << "joão@ação.br" << QStringList{"joão@ação.br"};
    }
    void split() {
        QFETCH(QString, line);
        QFETCH(QStringList, args);
        QCOMPARE(runner::splitWindowsArguments(line), args);
    }
};

QTEST_APPLESS_MAIN(TestCmdline)
#include "tst_cmdline.moc"
