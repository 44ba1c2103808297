// The mail spool: text format, folders, the cid: rewrite, Salvar_Email and the embedded programs.
#include "compose/lista_envio.h"
#include "compose/spool.h"
#include "compose/spool_text.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

namespace {

// UTF-8 as it stands, a U+FEFF at the start included (QString::fromUtf8 would drop it).
QString utf8Cru(const std::string& s) {
    QStringDecoder d(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    return d.decode(QByteArrayView(s.data(), qsizetype(s.size())));
}

// The lines as `email` reads them, without Qt.
QStringList semQt(const QByteArray& b) {
    QStringList out;
    for (const std::string& l : spool::texto::decodeLines(std::string_view(b.constData(), size_t(b.size()))))
        out << utf8Cru(l);
    return out;
}

// An unreadable file comes back as the text <missing>, so it can't pass for a file that exists but
// is empty. Two unreadable files still compare equal, so a test that compares two files has to
// check separately that they exist.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Stands for the editor's exporters: an HTML file with two JPEG pictures and a PNG beside it.
class FixtureExporter : public spool::DocumentExporter {
public:
    // The second line names the tenth picture in capitals and the third line holds a PNG
    // reference. The saved email.htm must then show both the case-insensitive rewrite and the
    // reference that is left alone.
    QStringList html{"<html><body>", "<p>Veja email1.jpg e EMAIL10.JPG</p>",
                     "<img src=\"email1.jpg\"><img src=\"email10.jpg\"><img src=\"email2.png\">",
                     "</body></html>"};
    bool failHtml = false;
    QStringList calls;
    bool exportHtml(const QString& path, const QString& title, const QString& prefix,
                    QString* error) override {
        // The call is recorded before the failure check, so calls also holds an export that
        // failed. Tests compare the whole list, which fixes the order of the calls as well as
        // their arguments.
        calls << "html:" + title + ":" + prefix;
        // The comma expression stores the message first and then returns false. It writes through
        // error unconditionally, so the caller must pass a real string. Returning here also means
        // no picture and no HTML file is created.
        if (failHtml) return *error = "export failed", false;
        // absolutePath() ends without a slash, so one is added before the picture names are joined
        // to it.
        const QString dir = QFileInfo(path).absolutePath() + "/";
        for (const char* n : {"email1.jpg", "email10.jpg", "email2.png"}) {
            QFile f(dir + n);
            f.open(QIODevice::WriteOnly);
            // Each picture holds just its own name as content. The file object goes out of scope
            // at the end of each pass, which flushes and closes it before the HTML is written.
            f.write(n);
        }
        return spool::writeLines(path, html, error);
    }
    bool exportText(const QString& path, int width, QString* error) override {
        calls << "text:" + QString::number(width);
        return spool::writeLines(path, {"Olá"}, error);
    }
};

} // namespace

class TstSpool : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // The trash of this test stays in its own folder.
        static QTemporaryDir data;
        // The variable must be set before any test deletes a folder, which is why it happens in
        // initTestCase. The folder object is static so that it outlives this function and is
        // removed only when the program ends.
        qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
    }

    void decode_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("empty") << QByteArray() << QStringList();
        QTest::newRow("crlf, final break") << QByteArray("a\r\nb\r\n") << QStringList{"a", "b"};
        QTest::newRow("cr and lf mixed")
            << QByteArray("a\rb\nc\r\n\r\nd") << QStringList{"a", "b", "c", "", "d"};
        QTest::newRow("windows-1252")
            << QByteArray("\x80 a\xE7\xE3o \x93x\x94") << QStringList{QStringLiteral("€ ação “x”")};
        QTest::newRow("utf-8 bom") << QByteArray("\xEF\xBB\xBF\xC3\xA7\r\n")
                                   << QStringList{QStringLiteral("ç")};
        QTest::newRow("utf-16le bom") << QByteArray("\xFF\xFE\x61\x00\x0D\x00\x0A\x00\x3A\x04", 10)
                                      << QStringList{"a", QStringLiteral("\u043A")};
        QTest::newRow("utf-16be bom") << QByteArray("\xFE\xFF\x00\x61\x00\x0A", 6) << QStringList{"a"};
        // What cannot be decoded becomes U+FFFD, one per broken sequence, and the rest is kept.
        QTest::newRow("utf-8 bom, broken bytes")
            << QByteArray("\xEF\xBB\xBF\x61\xFF\xC3\x62\xED\xA0\x80")
            << QStringList{QStringLiteral("a\uFFFD\uFFFDb\uFFFD\uFFFD\uFFFD")};
        QTest::newRow("utf-16le lone surrogate, odd byte")
            << QByteArray("\xFF\xFE\x00\xD8\x61\x00\x3D\xD8\x00\xDE\x62", 11)
            << QStringList{QStringLiteral("\uFFFDa\U0001F600\uFFFD")};
        // Only the file's own first bytes are a mark: a U+FEFF that begins a line is part of it.
        QTest::newRow("utf-8 bom, U+FEFF starting each line")
            << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF"
                          "ana@x\r\n\xEF\xBB\xBF"
                          "bia@x\r\n\xEF\xBB\xBF\r\n")
            << QStringList{QStringLiteral("\uFEFFana@x"), QStringLiteral("\uFEFFbia@x"),
                           QStringLiteral("\uFEFF")};
        QTest::newRow("utf-16le bom, U+FEFF starting a line")
            << QByteArray("\xFF\xFE\xFF\xFE\x61\x00\x0A\x00\xFF\xFE\x62\x00", 12)
            << QStringList{QStringLiteral("\uFEFFa"), QStringLiteral("\uFEFFb")};
        QTest::newRow("utf-16be bom, U+FEFF starting the second line")
            << QByteArray("\xFE\xFF\x00\x61\x00\x0D\xFE\xFF\x00\x62", 10)
            << QStringList{"a", QStringLiteral("\uFEFFb")};
        QTest::newRow("windows-1252, a mark's bytes starting the second line")
            << QByteArray("a\r\n\xEF\xBB\xBF"
                          "b")
            << QStringList{"a", QStringLiteral("ï»¿b")};
    }
    // The program's reader and the sender's (without Qt) read the same lines.
    void decode() {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, lines);
        QCOMPARE(spool::decodeLines(bytes), lines);
        QCOMPARE(semQt(bytes), lines);
    }

    void encode() {
        // Every line gets its own CRLF, the last one included, so the empty second line appears as
        // a second CRLF.
        QCOMPARE(spool::encodeLines({QStringLiteral("ação €"), ""}), QByteArray("a\xE7\xE3o \x80\r\n\r\n"));
        // A character Windows-1252 cannot hold: the file turns UTF-8 with its mark, and reads back whole.
        const QStringList greek{QStringLiteral("Ω ação")};
        const QByteArray b = spool::encodeLines(greek);
        QVERIFY(b.startsWith("\xEF\xBB\xBF"));
        QCOMPARE(spool::decodeLines(b), greek);
    }

    // Whatever is written reads back the same, through the program's reader and through the
    // sender's, which reads without Qt; texts that need no mark keep plain Windows-1252.
    void roundTrip_data() {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<bool>("utf8");
        QTest::newRow("plain") << QStringList{QStringLiteral("Assunto ação €"), "", "x"} << false;
        QTest::newRow("nothing") << QStringList() << false;
        QTest::newRow("one empty line") << QStringList{""} << false;
        QTest::newRow("y-diaeresis thorn") << QStringList{QStringLiteral("ÿþ promoção"), "b"} << true;
        QTest::newRow("thorn y-diaeresis") << QStringList{QStringLiteral("þÿ")} << true;
        QTest::newRow("i-diaeresis guillemet inverted") << QStringList{QStringLiteral("ï»¿smtp.exemplo.com")} << true;
        QTest::newRow("mark alone") << QStringList{QStringLiteral("ï»¿")} << true;
        QTest::newRow("thorn y-diaeresis first line empty")
            << QStringList{"", QStringLiteral("þÿ")} << false; // only the file's first bytes count
        QTest::newRow("y-diaeresis alone") << QStringList{QStringLiteral("ÿ")} << false;
        QTest::newRow("i-diaeresis guillemet") << QStringList{QStringLiteral("ï»x")} << false;
        QTest::newRow("mark later in the line") << QStringList{QStringLiteral("aÿþ")} << false;
        QTest::newRow("mark and greek") << QStringList{QStringLiteral("ÿþΩ")} << true;
        QTest::newRow("U+FEFF starting lines")
            << QStringList{QStringLiteral("\uFEFFana@x"), QStringLiteral("\uFEFF"), "b"} << true;
    }
    void roundTrip() {
        QFETCH(QStringList, lines);
        QFETCH(bool, utf8);
        const QByteArray b = spool::encodeLines(lines);
        QCOMPARE(b.startsWith("\xEF\xBB\xBF"), utf8);
        QCOMPARE(spool::decodeLines(b), lines);
        QCOMPARE(semQt(b), lines);
        QTemporaryDir dir;
        const QString path = dir.filePath("config_mail.ini");
        QVERIFY(spool::writeLines(path, lines));
        QCOMPARE(spool::readLines(path).value_or(QStringList{"<unread>"}), lines);
    }

    void folders() {
        QTemporaryDir dir;
        const QString deep = dir.path() + "/a/b/c/";
        // None of a, b and c exists yet, so the call has to create the parents too.
        spool::CreatePath(deep);
        QVERIFY(QFileInfo(deep).isDir());
        spool::CreatePath(deep); // exists: passed over
        QVERIFY(!spool::Apaga_Diretorio(dir.path() + "/missing/"));
        // The file object is a temporary, closed at the end of the statement. It leaves an empty
        // file three levels down, so the deletion below has to deal with a folder that isn't
        // empty.
        QFile(deep + "x.txt").open(QIODevice::WriteOnly);
        QVERIFY(spool::Apaga_Diretorio(dir.path() + "/a/"));
        QVERIFY(!QFileInfo::exists(dir.path() + "/a"));
        // The result ends in a slash, and callers append file names to it directly.
        QCOMPARE(spool::spoolFolder("/p/bin"), "/p/bin/envio/");
    }

    void rewrite_data() {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("expected");
        const QStringList names{"email1.jpg", "email10.jpg"};
        QTest::newRow("first and tenth") << "<img src=\"email1.jpg\"><img src=\"email10.jpg\">"
                                         << "<img src=\"cid:email1.jpg\"><img src=\"cid:email10.jpg\">";
        // The match ignores case, but the replacement uses the spelling from the list, so the
        // reference agrees with the real file name.
        QTest::newRow("case ignored, name as listed") << "EMAIL1.JPG"
                                                      << "cid:email1.jpg";
        // Names are replaced wherever they occur, not only inside src attributes.
        QTest::newRow("in the text too") << "veja email10.jpg."
                                         << "veja cid:email10.jpg.";
        QTest::newRow("png untouched") << "<img src=\"email2.png\">"
                                       << "<img src=\"email2.png\">";
    }
    void rewrite() {
        QFETCH(QString, html);
        QFETCH(QString, expected);
        QCOMPARE(spool::rewritePictureReferences(html, {"email1.jpg", "email10.jpg"}), expected);
        // One name inside another is never rewritten twice.
        QCOMPARE(spool::rewritePictureReferences("a.jpg xa.jpg", {"a.jpg", "xa.jpg"}),
                 "cid:a.jpg cid:xa.jpg");
    }

    void salvarEmail() {
        QTemporaryDir dir;
        const QString envio = spool::spoolFolder(dir.path());
        spool::CreatePath(envio);
        const QString msg = spool::messageFolder(envio);
        spool::CreatePath(msg);
        QFile(msg + "email3.jpg").open(QIODevice::WriteOnly); // a picture from the previous e-mail
        FixtureExporter ex;
        // The values are awkward on purpose: an empty recipient, spaces around the subject, and a
        // path with a space and an accent. All must reach the files unchanged.
        spool::Mensagem m{
            {"a@b.com", "", "c d@e.com"}, QStringLiteral("  Promoção  "), {"/tmp/x y/relatório.pdf"}};
        QString err;
        QVERIFY2(spool::Salvar_Email(envio, m, ex, &err), qPrintable(err));
        // The HTML export comes before the text export, each exactly once.
        QCOMPARE(ex.calls, (QStringList{"html:Email:email", "text:500"}));
        // The empty recipient keeps its blank line, so those after it keep their line numbers.
        QCOMPARE(readAll(envio + "lista_de_envio.ini"), QByteArray("a@b.com\r\n\r\nc d@e.com\r\n"));
        QCOMPARE(readAll(msg + "assunto.ini"), QByteArray("  Promo\xE7\xE3o  \r\n"));
        QCOMPARE(readAll(msg + "anexos.ini"), QByteArray("/tmp/x y/relat\xF3rio.pdf\r\n"));
        QCOMPARE(readAll(msg + "email.txt"), QByteArray("Ol\xE1\r\n"));
        QCOMPARE(
            readAll(msg + "email.htm"),
            QByteArray("<html><body>\r\n<p>Veja cid:email1.jpg e cid:email10.jpg</p>\r\n"
                       "<img src=\"cid:email1.jpg\"><img src=\"cid:email10.jpg\"><img src=\"email2.png\">\r\n"
                       "</body></html>\r\n"));
        QVERIFY(!QFile::exists(msg + "email3.jpg")); // the old folder went away first
        // The PNG is not listed although it lies in the same folder. The comparison also fixes the
        // order of the names.
        QCOMPARE(spool::jpegPictures(msg), (QStringList{"email1.jpg", "email10.jpg"}));

        // A failed export stops the procedure with its error; the recipient list is already written.
        FixtureExporter failing;
        failing.failHtml = true;
        m.destinatarios = QStringList{"z@z.com"};
        QVERIFY(!spool::Salvar_Email(envio, m, failing, &err));
        QCOMPARE(err, "export failed");
        QCOMPARE(readAll(envio + "lista_de_envio.ini"), QByteArray("z@z.com\r\n"));
        // The first save wrote this file, so its absence shows that the old message folder was
        // removed before the export failed, and that nothing was written to it afterwards.
        QVERIFY(!QFile::exists(msg + "assunto.ini"));
    }

    // A long list kept compactly (spool::ListaEnvio, its values in a temporary file) writes the
    // recipient list and the values file byte for byte as the lists of strings do, with the lines
    // kept after the opt-outs taken by their numbers.
    void listaLonga_data() {
        QTest::addColumn<QStringList>("linhas");
        QTest::addColumn<QList<QStringList>>("valores"); // may be shorter than the lines
        QTest::addColumn<QStringList>("chaves");
        QTest::addColumn<QList<qsizetype>>("mantidas"); // empty: every line
        const QStringList chaves{"nome", "cidade", "data_aniversario"};
        QStringList muitas;
        QList<QStringList> muitosValores;
        for (int i = 0; i < 20000; ++i) {
            muitas << (i % 9 == 4 ? QString() : QStringLiteral("c%1@x.com").arg(i));
            muitosValores << QStringList{QStringLiteral("Contato %1 ação").arg(i), i % 3 ? "São Paulo" : "",
                                         i % 5 ? "01/02/1980" : ""};
        }
        QList<qsizetype> algumas;
        for (qsizetype i = 0; i < muitas.size(); i += 3)
            algumas << i;
        QTest::newRow("empty") << QStringList{} << QList<QStringList>{} << chaves << QList<qsizetype>{};
        QTest::newRow("windows-1252, every line") << muitas << muitosValores << chaves << QList<qsizetype>{};
        QTest::newRow("some lines kept") << muitas << muitosValores << chaves << algumas;
        QStringList utf8 = muitas;
        utf8[19990] = QStringLiteral("Łukasz@x.com"); // no Windows-1252 byte, near the end
        QTest::newRow("a line needs UTF-8") << utf8 << muitosValores << chaves << QList<qsizetype>{};
        QTest::newRow("starts like a byte-order mark")
            << QStringList{QStringLiteral("ï»¿a@x.com"), "b@x.com"} << QList<QStringList>{}
            << chaves << QList<qsizetype>{};
        QTest::newRow("values shorter, longer, missing, escaped")
            << QStringList{"a@x.com", "b@x.com", "c@x.com", "d@x.com", "e@x.com"}
            << QList<QStringList>{{"Ana"},
                                  {"Bia", "Rio", "02/03/1990", "extra", "mais"},
                                  {},
                                  {"Tab\there\\ \\n", "linha\r\nquebrada", "\u00E9\u4E2D"}}
            << chaves << QList<qsizetype>{4, 2, 1, 0};
        QTest::newRow("U+FEFF starting a line and a value")
            << QStringList{"a@x.com", QStringLiteral("\uFEFFb@x.com")}
            << QList<QStringList>{{"Ana"}, {QStringLiteral("\uFEFFBia")}} << chaves << QList<qsizetype>{};
        QTest::newRow("no keys") << QStringList{"a@x.com"} << QList<QStringList>{{"Ana"}} << QStringList{}
                                 << QList<qsizetype>{};
    }
    void listaLonga() {
        QFETCH(QStringList, linhas);
        QFETCH(QList<QStringList>, valores);
        QFETCH(QStringList, chaves);
        QFETCH(QList<qsizetype>, mantidas);
        spool::ListaEnvio lista;
        for (qsizetype i = 0; i < linhas.size(); ++i) {
            if (i < valores.size())
                lista.append(linhas[i], valores[i]);
            else
                lista.append(linhas[i]);
        }
        QCOMPARE(lista.size(), linhas.size());
        QVERIFY(lista.erro().isEmpty());
        for (qsizetype i : {qsizetype(0), linhas.size() / 2, linhas.size() - 1}) {
            if (i < 0 || i >= linhas.size()) continue;
            QCOMPARE(lista.at(i), linhas[i]);
            QCOMPARE(lista.valores(i), valores.value(i));
        }

        spool::Mensagem strings, longa;
        strings.campos = longa.campos = chaves;
        if (mantidas.isEmpty()) {
            strings.destinatarios = linhas;
            for (qsizetype i = 0; i < linhas.size(); ++i)
                strings.valores << valores.value(i);
        } else {
            for (qsizetype i : mantidas) {
                strings.destinatarios << linhas[i];
                strings.valores << valores.value(i);
            }
            longa.linhasDaLista = mantidas;
        }
        longa.lista = &lista;
        QTemporaryDir a, b;
        FixtureExporter ex;
        QString err;
        QVERIFY2(spool::Salvar_Email(a.path(), strings, ex, &err), qPrintable(err));
        QVERIFY2(spool::Salvar_Email(b.path(), longa, ex, &err), qPrintable(err));
        for (const char* f : {"lista_de_envio.ini", "campos_de_envio.ini"}) {
            const QByteArray esperado = readAll(a.filePath(f)), escrito = readAll(b.filePath(f));
            QVERIFY2(escrito == esperado, qPrintable(QStringLiteral("%1: %2 bytes, %3 expected; first difference at %4")
                                                         .arg(f)
                                                         .arg(escrito.size())
                                                         .arg(esperado.size())
                                                         .arg(std::mismatch(escrito.cbegin(), escrito.cend(),
                                                                            esperado.cbegin(), esperado.cend())
                                                                  .first -
                                                              escrito.cbegin())));
        }
        QCOMPARE(QFile::exists(b.filePath("campos_de_envio.ini")), !chaves.isEmpty());
        if (linhas.size() > 1000) {
            const QByteArray l = readAll(b.filePath("lista_de_envio.ini"));
            QCOMPARE(l.startsWith("\xEF\xBB\xBF"), linhas.contains(QStringLiteral("\u0141ukasz@x.com")));
        }
    }

    // The programs carried inside the executable come out byte for byte.
    void embeddedPrograms() {
        if (!QFile::exists(":/exe/email")) QSKIP("this build embeds no programs");
        QTemporaryDir dir;
        QString err;
        const bool hasLog = QFile::exists(":/exe/log");
        if (!hasLog) QSKIP("the log program is not built yet");
        QVERIFY2(spool::Extrai_Executavel_envio_email(dir.path(), &err), qPrintable(err));
        const QString bin = qEnvironmentVariable("LISTAVO_BIN");
        for (const char* p : {"email", "log", "libemail_janelas.so"}) {
            const QString out = dir.path() + "/envio/" + p;
            // If both files were absent this comparison would pass, but the next check fails for a
            // file that doesn't exist.
            QCOMPARE(readAll(out), readAll(bin + "/" + p));
            QVERIFY(QFileInfo(out).isExecutable());
        }
    }
};

// Runs the tests under a QCoreApplication, so no display is needed. The moc file is included after
// it because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_GUILESS_MAIN(TstSpool)
#include "tst_spool.moc"
