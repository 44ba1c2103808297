// Recipient lines, the preview's recipient rows, links and the document export, without windows.
#include "compose/editor/documento.h"
#include "compose/editor/descadastro_envio.h"
#include "compose/editor/destinatarios.h"
#include "compose/editor/enderecos.h"
#include "compose/editor/html_email.h"
#include "compose/editor/rtf_leitor.h"
#include "compose/lista_envio.h"
#include "compose/spool.h"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextFrame>
#include <QTextList>
#include <QTextDocument>
#include <QUrl>

using namespace compose;

namespace {
// Builds a 40x20 picture whose left half (x 0 to 19) is opaque red and whose right half stays
// fully transparent. The format needs an alpha channel, since the export test reads one pixel from
// each half to see what became of the transparency.
QImage meioTransparente() {
    QImage img(40, 20, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            img.setPixelColor(x, y, QColor(200, 0, 0));
    return img;
}
// Registers the picture in the document under its name, then puts at the end of the text an image
// that refers to it by that name. The two must use the same name, or the image has nothing to
// show. Calling it twice with one name gives two images sharing one resource. It works through a
// cursor of its own, so the caller need not move one.
void insereFigura(QTextDocument& doc, const QString& nome, const QImage& img) {
    doc.addResource(QTextDocument::ImageResource, QUrl(nome), img);
    QTextCursor c(&doc);
    c.movePosition(QTextCursor::End);
    QTextImageFormat f;
    f.setName(nome);
    c.insertImage(f);
}
// Gives a visible "<missing>" when the file cannot be opened, so that a comparison fails with that
// word instead of looking like an empty file.
QByteArray ler(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}
} // namespace

// The slots keep no state between them: each builds its own document, list or temporary folder, so
// they can run alone or in another order. The opt-out list is handed in as a hash wherever a test
// needs entries. A slot ending in _data supplies the rows for the slot of the same name without
// that ending, which runs once per row.
class TstEditorLogic : public QObject {
    Q_OBJECT
private slots:
    // The rows fix what counts as one address: text on both sides of an "@", no blank or tab,
    // neither of the marks "§" and "£", and the two length limits. "£" has to be refused because
    // it separates the line from its reason in the lists of what was not sent.
    void recipientAddress_data() {
        QTest::addColumn<QString>("linha");
        QTest::addColumn<bool>("endereco");
        QTest::newRow("address") << "ana@exemplo.com.br" << true;
        QTest::newRow("plus-and-dots") << "a.b+c@x.y" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("config-mode") << "config" << false;
        QTest::newRow("show-as-second-word") << "ana@x.com show" << false;
        QTest::newRow("leading-blank") << " ana@x.com" << false;
        QTest::newRow("tab") << "ana@x.com\t" << false;
        QTest::newRow("no-at") << "ana.exemplo.com" << false;
        QTest::newRow("nothing-before-at") << "@exemplo.com" << false;
        QTest::newRow("nothing-after-at") << "ana@" << false;
        QTest::newRow("report-marker") << QString::fromUtf8("§ana@x.com") << false;
        QTest::newRow("report-separator") << QString::fromUtf8("ana£1@x.com") << false;
        // The limits are tested on both sides of the edge: 64 passes and 65 fails before the "@",
        // 255 passes and 256 fails after it.
        QTest::newRow("local-part-64") << QString(64, 'a') + "@x.com" << true;
        QTest::newRow("local-part-65") << QString(65, 'a') + "@x.com" << false;
        // The limit counts UTF-8 octets, not characters: 32 letters of two octets plus one "a" are
        // 33 characters but 65 octets, one too many.
        QTest::newRow("local-part-65-octets") << QString(32, QChar(0xE9)) + "a@x.com" << false;
        // This domain has no dot at all and is still accepted, so a dot is not part of the rule.
        QTest::newRow("domain-255") << "a@" + QString(255, 'x') << true;
        QTest::newRow("domain-256") << "a@" + QString(256, 'x') << false;
    }

    // Who a send leaves out and why, against an opt-out list as the database gives it.
    void separation() {
        // The keys are lower-case addresses. The lines to be separated may have capitals, so the
        // lookup has to fold the case while the report keeps the line as it was typed.
        QHash<QString, descadastro::Entrada> lista;
        lista.insert("bia@x.com", {"bia@x.com", QDateTime(QDate(2026, 3, 5), QTime(10, 0)), "Importado", "b"});
        // By position: 0 is kept; 1 is empty and kept; 2 has a leading blank, so it is no address
        // and is not matched to the entry for bia; 3 is on the opt-out list; 4 has no "@"; 5 is
        // kept. That gives the kept positions 0, 1 and 5, with one opted out and two invalid.
        const compose::Separacao s =
            compose::separa({"ana@x.com", "", " Bia@X.com", "Bia@X.com", "config", "carla@x.com"}, lista);
        // The empty line stays among the recipients, and the summary further down counts it as one
        // of its 3.
        QCOMPARE(s.destinatarios, QStringList({"ana@x.com", "", "carla@x.com"}));
        // The entries follow the order of the input, not the kind of reason, and have the form
        // line, "£", reason.
        QCOMPARE(s.naoEnviados,
                 QStringList({QString::fromUtf8(" Bia@X.com£Não é um endereço de e-mail."),
                              QString::fromUtf8("Bia@X.com£Descadastrado em 05/03/2026 (Importado)."),
                              QString::fromUtf8("config£Não é um endereço de e-mail.")}));
        QCOMPARE(s.descadastrados, 1);
        QCOMPARE(s.invalidos, 2);
        QCOMPARE(compose::resumo(s), QString("3 destinatário(s) serão enviados; 3 ficam de fora "
                                             "(1 descadastrado(s), 2 sem endereço válido)."));
        // With nothing left out, the summary stops after its first part instead of reporting
        // zeros.
        QCOMPARE(compose::resumo(compose::separa({"a@x.com"}, {})), QString("1 destinatário(s) serão enviados."));
        // A control character of a line cannot break the file's line.
        QCOMPARE(s.mantidas, QList<qsizetype>({0, 1, 5}));
        QCOMPARE(compose::separa({"a\nb"}, {}).naoEnviados,
                 QStringList{QString::fromUtf8("a?b£Não é um endereço de e-mail.")});
    }
    // The values file has a row per list line: a line left out takes its row with it, so every
    // later recipient keeps its own values.
    void leftOutLinesTakeTheirValues() {
        spool::Mensagem m;
        // Recipients and values are paired by position. Only "config" at position 1 is to go; the
        // empty line at position 2 stays, with its empty row.
        m.destinatarios = {"ana@x.com", "config", "", "bia@x.com"};
        m.valores = {{"Ana"}, {"Config"}, {}, {"Bia"}};
        compose::Separacao s;
        QVERIFY(compose::deixaDeFora(&m, &s, nullptr));
        QCOMPARE(m.destinatarios, QStringList({"ana@x.com", "", "bia@x.com"}));
        // If the "Config" row were left behind, bia, now at position 2, would be paired with the
        // empty row and lose "Bia".
        QCOMPARE(m.valores, QList<QStringList>({{"Ana"}, {}, {"Bia"}}));
        // The message itself also receives the left-out lines with their reasons, next to the
        // shortened list.
        QCOMPARE(m.naoEnviados, QStringList{QString::fromUtf8("config£Não é um endereço de e-mail.")});
    }
    // A line of several addresses (a contact's field) loses those on the opt-out list, each named
    // with its reason; the rest goes, with the separators it had. Both forms of the list agree.
    void severalAddressesOnALine_data() {
        // Each row gives a line, what remains of it to send, and the entries expected in the
        // not-sent list. The line has to come out either whole, shortened or left out altogether.
        QTest::addColumn<QString>("linha");
        QTest::addColumn<QString>("enviada"); // empty: left out
        QTest::addColumn<QStringList>("fora");
        const QString bia = QString::fromUtf8("£Descadastrado em 05/03/2026 (Importado).");
        const QString cris = QString::fromUtf8("£Descadastrado em 06/03/2026 (Pedido do contato).");
        // The reason names the address with the capitals it had on the line, although it was found
        // under its lower-case key.
        QTest::newRow("one of two") << "ana@x.com;Bia@X.com"
                                    << "ana@x.com" << QStringList{"Bia@X.com" + bia};
        // The separator goes together with the address, so the line does not begin with a stray
        // comma.
        QTest::newRow("first, comma") << "bia@x.com,ana@x.com"
                                      << "ana@x.com" << QStringList{"bia@x.com" + bia};
        // Of the two separators around the removed address, the ";" before it survives and the ","
        // after it goes.
        QTest::newRow("middle of three") << "ana@x.com;bia@x.com,eva@x.com"
                                         << "ana@x.com;eva@x.com" << QStringList{"bia@x.com" + bia};
        // Once the line is rebuilt, its empty parts vanish too, leaving no separators at the ends.
        QTest::newRow("empty parts") << ";ana@x.com;;bia@x.com;"
                                     << "ana@x.com" << QStringList{"bia@x.com" + bia};
        // Nothing remains to send, so the line is left out, yet it yields two entries, one per
        // address with its own date and reason.
        QTest::newRow("every one") << "bia@x.com,cris@x.com"
                                   << "" << QStringList{"bia@x.com" + bia, "cris@x.com" + cris};
        // After bia is taken out, what remains is tested as an address in its turn. "fulano" has
        // no "@", so the line is left out and both parts are reported, each with a different
        // reason.
        QTest::newRow("the rest is no address")
            << "bia@x.com;fulano"
            << "" << QStringList{"bia@x.com" + bia, QString::fromUtf8("fulano£Não é um endereço de e-mail.")};
        QTest::newRow("none on the list") << "ana@x.com;eva@x.com"
                                          << "ana@x.com;eva@x.com" << QStringList();
        // An entry may hold a whole line of several addresses. It matches the line as a unit,
        // although neither address has an entry of its own, and gives a single reason for the
        // entire line.
        QTest::newRow("an entry of the whole line")
            << "Dora@x.com;fabio@x.com"
            << ""
            << QStringList{
                   QString::fromUtf8("Dora@x.com;fabio@x.com£Descadastrado em 01/02/2020 (Importado).")};
        // The blank after the ";" makes the line invalid as a whole. It is reported once, as no
        // address, and the opt-out of bia is not mentioned.
        QTest::newRow("blanks: no address as it stands")
            << "ana@x.com; bia@x.com"
            << "" << QStringList{QString::fromUtf8("ana@x.com; bia@x.com£Não é um endereço de e-mail.")};
    }
    // The tested line sits at position 1 between two ordinary recipients, so a wrong position or a
    // disturbed neighbour shows up in the results. The same list is then separated in its other
    // form and the two outcomes are compared.
    void severalAddressesOnALine() {
        QFETCH(QString, linha);
        QFETCH(QString, enviada);
        QFETCH(QStringList, fora);
        QHash<QString, descadastro::Entrada> lista;
        lista.insert("bia@x.com",
                     {"bia@x.com", QDateTime(QDate(2026, 3, 5), QTime(10, 0)), "Importado", "b"});
        lista.insert("cris@x.com",
                     {"cris@x.com", QDateTime(QDate(2026, 3, 6), QTime(9, 0)), "Pedido do contato", "b"});
        // Kept from before the list held one address an entry.
        lista.insert("dora@x.com;fabio@x.com",
                     {"dora@x.com;fabio@x.com", QDateTime(QDate(2020, 2, 1), QTime(8, 0)), "Importado", "a"});
        const QStringList linhas{"ana@x.com", linha, "hugo@x.com"};
        const Separacao s = separa(linhas, lista);
        const QStringList esperadas = enviada.isEmpty() ? QStringList{"ana@x.com", "hugo@x.com"}
                                                        : QStringList{"ana@x.com", enviada, "hugo@x.com"};
        QCOMPARE(s.destinatarios, esperadas);
        QCOMPARE(s.naoEnviados, fora);
        // Positions refer to the list as given, not to the shortened one: with the middle line
        // left out they are 0 and 2.
        QCOMPARE(s.mantidas, enviada.isEmpty() ? QList<qsizetype>({0, 2}) : QList<qsizetype>({0, 1, 2}));
        QHash<qsizetype, QString> reduzidas;
        if (!enviada.isEmpty() && enviada != linha) reduzidas.insert(1, enviada);
        QCOMPARE(s.reduzidas, reduzidas);
        // For this form the test compares the kept positions, the shortened texts, the reasons and
        // the summary; it does not look at the list of recipients itself.
        spool::ListaEnvio longa;
        longa = linhas;
        const Separacao l = separa(longa, lista);
        QCOMPARE(l.mantidas, s.mantidas);
        QCOMPARE(l.reduzidas, s.reduzidas);
        QCOMPARE(l.naoEnviados, s.naoEnviados);
        QCOMPARE(resumo(l), resumo(s));
    }
    void recipientAddress() {
        QFETCH(QString, linha);
        QFETCH(bool, endereco);
        QCOMPARE(isRecipientAddress(linha), endereco);
    }

    void recipientLinesKeepEmptyAndOrder() {
        QCOMPARE(recipientLines({"b@x.com", "", "config", "a@x.com show", "a@x.com", "b@x.com"}),
                 QStringList({"b@x.com", "", "a@x.com", "b@x.com"}));
    }

    // The preview's chooser: one row per line of the editor's list, in order; the lines that are
    // not recipients say why and cannot be chosen; a list without recipients is one row.
    void recipientRows_data() {
        // The columns are the list's lines, the text of each row shown, the rows that can be
        // chosen, and the row to be selected at first.
        QTest::addColumn<QStringList>("linhas");
        QTest::addColumn<QStringList>("textos");
        QTest::addColumn<QList<int>>("escolhiveis");
        QTest::addColumn<int>("primeiro");
        const QString nenhum = QStringLiteral("(nenhum destinatário: os campos ficam vazios)");
        const QString naoEndereco = QStringLiteral(" — não recebe: não é um endereço de e-mail.");
        // The single row for a list without recipients is itself enabled, so the chooser still has
        // something to select, although it stands for no line.
        QTest::newRow("empty-list") << QStringList() << QStringList{nenhum} << QList<int>{0} << 0;
        // Having lines is not enough: when none of them is a recipient, they are replaced by the
        // one placeholder row instead of being shown with their reasons.
        QTest::newRow("no-line-a-recipient")
            << QStringList{"", "config", "a b@x.com"} << QStringList{nenhum} << QList<int>{0} << 0;
        QTest::newRow("every-line-a-row")
            << QStringList{"ana@x.com", "config", "", "bia@x.com"}
            << QStringList{"ana@x.com", "config" + naoEndereco, QStringLiteral("(sem e-mail — não recebe)"),
                           "bia@x.com"}
            << QList<int>{0, 3} << 0;
        // The first choice skips the rows that cannot receive, here the empty line and the one
        // with a second word, and falls on row 2.
        QTest::newRow("first-recipient-after-others")
            << QStringList{"", "ana@x.com show", "ana@x.com"}
            << QStringList{QStringLiteral("(sem e-mail — não recebe)"), "ana@x.com show" + naoEndereco,
                           "ana@x.com"}
            << QList<int>{2} << 2;
        // The line break is shown as "?", so the text cannot spread over two rows. The line is no
        // address, so the first choice is row 1.
        QTest::newRow("line-break-on-one-row")
            << QStringList{"ana@x.com\nBcc: eva@x.com", "bia@x.com"}
            << QStringList{"ana@x.com?Bcc: eva@x.com" + naoEndereco, "bia@x.com"} << QList<int>{1} << 1;
        // An address that fails just for its length has its own reason, so the user is not told
        // that something that looks like an address is none.
        QTest::newRow("too-long-for-smtp")
            << QStringList{QString(65, 'a') + "@x.com", "bia@x.com"}
            << QStringList{QString(65, 'a') +
                               "@x.com — não recebe: endereço longo demais para o SMTP (mais de 64 "
                               "caracteres antes do \"@\" ou de 255 depois).",
                           "bia@x.com"}
            << QList<int>{1} << 1;
    }
    void recipientRows() {
        QFETCH(QStringList, linhas);
        QFETCH(QStringList, textos);
        QFETCH(QList<int>, escolhiveis);
        QFETCH(int, primeiro);
        // The values of each line are its own text in capitals, so a row that fetched the values
        // of another line would be noticed.
        spool::ListaEnvio lista;
        for (const QString& l : linhas)
            lista.append(l, {l.toUpper()});
        const ModeloDestinatarios m(lista);
        QStringList vistos;
        QList<int> podem;
        for (int r = 0; r < m.rowCount(); ++r) {
            vistos << m.data(m.index(r)).toString();
            if (m.flags(m.index(r)) & Qt::ItemIsEnabled) podem << r;
            // For a list without recipients the placeholder row is enabled but does not receive,
            // so being selectable and being a recipient must be asked separately.
            QCOMPARE(m.recebe(r), !m.vazio() && podem.contains(r));
            // Row n is line n, and its values are that line's.
            QCOMPARE(m.linha(r), m.vazio() ? -1 : r);
            if (!m.vazio()) QCOMPARE(lista.valores(m.linha(r)), QStringList{linhas.at(r).toUpper()});
        }
        QCOMPARE(vistos, textos);
        QCOMPARE(podem, escolhiveis);
        QCOMPARE(m.primeiro(), primeiro);
        // The expected state is read from the row's data: one single row that begins with
        // "(nenhum" means there is nobody to send to.
        QCOMPARE(m.vazio(), textos.size() == 1 && textos.first().startsWith("(nenhum"));
        // One row past the end must give -1 and an invalid value rather than read beyond the list.
        QCOMPARE(m.linha(m.rowCount()), qsizetype(-1));
        QVERIFY(!m.data(m.index(m.rowCount())).isValid());
    }

    void mailto_data() {
        // Addresses are joined by plain commas; characters with a meaning in a link are
        // percent-encoded inside each address, while "@" is left as it is.
        QTest::addColumn<QStringList>("enderecos");
        QTest::addColumn<QString>("link");
        QTest::newRow("one") << QStringList{"ana@x.com"} << "mailto:ana@x.com";
        QTest::newRow("comma-joined")
            << QStringList{"ana@x.com", "bia@y.com"} << "mailto:ana@x.com,bia@y.com";
        // Without encoding, the "?" would open the link's fields and the "#" a fragment, so part
        // of an address would be taken for a bcc or a body. Encoded, "?bcc=" becomes "%3Fbcc%3D"
        // and remains part of the address.
        QTest::newRow("header-injection") << QStringList{"a@x.com?bcc=spy@evil.com&body=oi", "b#c@y.com"}
                                          << "mailto:a@x.com%3Fbcc%3Dspy@evil.com%26body%3Doi,b%23c@y.com";
        // A comma inside one address becomes "%2C", because a bare comma would split it into two
        // recipients.
        QTest::newRow("comma-inside-one") << QStringList{"a,b@x.com"} << "mailto:a%2Cb@x.com";
        // An empty list gives the bare scheme, a link that isOpenableLink refuses in its own test
        // below.
        QTest::newRow("none") << QStringList{} << "mailto:";
        // Letters outside ASCII are encoded by their UTF-8 bytes: "ã" is two bytes and gives
        // "%C3%A3".
        QTest::newRow("accent") << QStringList{"joão@x.com"} << "mailto:jo%C3%A3o@x.com";
    }
    void mailto() {
        QFETCH(QStringList, enderecos);
        QFETCH(QString, link);
        const QString m = mailtoLink(enderecos);
        QCOMPARE(m, link);
        // Parsing the link again checks its meaning, not just its spelling: whatever the addresses
        // contain, the result has no query and no fragment.
        const QUrl u(m);
        QVERIFY(!u.hasQuery());
        QVERIFY(!u.hasFragment());
    }

    // Of the schemes tried here, http, https and mailto pass, in capitals too. The right scheme is
    // not enough: a web link needs a host and a mailto needs an address.
    void openableLink_data() {
        QTest::addColumn<QString>("alvo");
        QTest::addColumn<bool>("abre");
        QTest::newRow("http") << "http://exemplo.com.br/a?b=c" << true;
        QTest::newRow("https-upper") << "HTTPS://exemplo.com" << true;
        QTest::newRow("mailto") << "mailto:ana@x.com" << true;
        QTest::newRow("file") << "file:///usr/bin/xterm" << false;
        QTest::newRow("program-path") << "/usr/bin/xterm" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        // With one slash, "/etc/passwd" is a path and the link has no host, so it is refused in
        // spite of its scheme.
        QTest::newRow("http-without-host") << "http:/etc/passwd" << false;
        QTest::newRow("empty-mailto") << "mailto:" << false;
        QTest::newRow("ftp") << "ftp://x.com/f" << false;
    }
    void openableLink() {
        QFETCH(QString, alvo);
        QFETCH(bool, abre);
        QCOMPARE(isOpenableLink(alvo), abre);
    }

    // The second column is the part of the text recognised as a link, the third what it opens. An
    // empty second column means that no link is found.
    void linkBeforeCursor_data() {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("endereco");
        QTest::addColumn<QString>("alvo");
        QTest::newRow("web") << "veja www.exemplo.com.br"
                             << "www.exemplo.com.br"
                             << "http://www.exemplo.com.br";
        QTest::newRow("https") << "https://x.org/a?b=1"
                               << "https://x.org/a?b=1"
                               << "https://x.org/a?b=1";
        QTest::newRow("mail") << "escreva para ana@x.com"
                              << "ana@x.com"
                              << "mailto:ana@x.com";
        // The full stop that ends a sentence is not taken into the link, although it touches it.
        QTest::newRow("sentence-dot") << "site www.x.com."
                                      << "www.x.com"
                                      << "http://www.x.com";
        QTest::newRow("plain-word") << "olá mundo"
                                    << ""
                                    << "";
        QTest::newRow("bare-at") << "a @ b"
                                 << ""
                                 << "";
    }
    void linkBeforeCursor() {
        QFETCH(QString, texto);
        QFETCH(QString, endereco);
        QFETCH(QString, alvo);
        int inicio = -1;
        QCOMPARE(linkBefore(texto, int(texto.size()), &inicio), endereco);
        if (!endereco.isEmpty()) {
            QCOMPARE(texto.mid(inicio, endereco.size()), endereco);
            QCOMPARE(linkTarget(endereco), alvo);
        }
    }

    // References are made per code point. The emoji takes two UTF-16 units in a QString but must
    // give the single reference 128512; one reference per unit would be no valid character. The
    // markup itself passes through unchanged.
    void asciiHtmlReferences() {
        QCOMPARE(asciiHtml(QStringLiteral("<p>Olá € 😀</p>")),
                 QStringLiteral("<p>Ol&#225; &#8364; &#128512;</p>"));
    }

    void plainTextWithoutPictures() {
        QTextDocument doc;
        doc.setPlainText(QStringLiteral("Antes "));
        insereFigura(doc, "figura:1", meioTransparente());
        QTextCursor c(&doc);
        c.movePosition(QTextCursor::End);
        // The second paragraph has 30 + 1 + 30 = 61 characters, more than the width of 40 asked
        // for below, so it breaks at its blank and that blank disappears.
        c.insertText(QStringLiteral(" depois\n") + QString(30, 'a') + ' ' + QString(30, 'b'));
        const QStringList linhas = plainTextLines(doc, 40);
        // The picture leaves nothing in the text, not even a placeholder. The blanks on both sides
        // of it remain, which explains the two together in the first line.
        QCOMPARE(linhas, QStringList({"Antes  depois", QString(30, 'a'), QString(30, 'b')}));
    }

    // The export: pictures beside the HTML as JPEG files with the prefix, named bare in the HTML,
    // transparency on white, and an HTML file that is plain ASCII declared as the spool writes it.
    void htmlExportWritesPictures() {
        QTemporaryDir dir;
        QTextDocument doc;
        QTextCursor c(&doc);
        c.insertText(QStringLiteral("Olá, "));
        QTextCharFormat negrito;
        negrito.setFontWeight(QFont::Bold);
        c.insertText(QStringLiteral("promoção"), negrito);
        insereFigura(doc, "figura:1", meioTransparente());
        insereFigura(doc, "figura:2", meioTransparente());
        insereFigura(doc, "figura:1", meioTransparente()); // the same picture again: one file
        insereFigura(doc, "figura:ausente", QImage());     // nothing to write: left alone
        DocumentoEmail exp(doc);
        QString erro;
        // The two names differ in case so that they can be told apart in the result: "Email" is
        // the page's title and "email" the prefix of the picture files.
        QVERIFY2(exp.exportHtml(dir.filePath("email.htm"), "Email", "email", &erro), qPrintable(erro));
        // Four pictures were inserted but two files are expected: the repeated one shares
        // email1.jpg and the null one writes none.
        QCOMPARE(spool::jpegPictures(dir.path()), QStringList({"email1.jpg", "email2.jpg"}));
        QImageReader r(dir.filePath("email1.jpg"));
        QCOMPARE(r.format(), QByteArray("jpeg"));
        const QImage img = r.read();
        QCOMPARE(img.size(), QSize(40, 20));
        // JPEG has no alpha channel, so the transparent half must be painted on white first or it
        // would come out dark. The limits here and on the red half are loose because JPEG
        // compression changes the colours slightly.
        QVERIFY(qGray(img.pixel(35, 10)) > 245); // was transparent
        QVERIFY(qRed(img.pixel(5, 10)) > 150 && qGreen(img.pixel(5, 10)) < 60);

        const QByteArray bytes = ler(dir.filePath("email.htm"));
        // The cast matters where char is signed: a byte of 0x80 or more would then be negative and
        // would pass the comparison.
        for (char ch : bytes)
            QVERIFY2(uchar(ch) < 0x80, "only ASCII in the HTML");
        const QString html = QString::fromLatin1(bytes);
        QVERIFY(html.contains("<meta charset=\"windows-1252\" />"));
        // A second charset declaration could contradict the first, so exactly one may be left
        // after the rewriting.
        QCOMPARE(html.count(QRegularExpression("charset=")), 1);
        // Both places that show the repeated picture must refer to the one file written for it.
        QCOMPARE(html.count("src=\"email1.jpg\""), 2);
        QCOMPARE(html.count("src=\"email2.jpg\""), 1);
        QVERIFY(html.contains("<title>Email</title>"));
        QVERIFY(html.contains("promo&#231;&#227;o"));
        // Bold is accepted under either number, as the toolkit decides which of them it writes.
        QVERIFY(html.contains("font-weight:700") || html.contains("font-weight:600"));
        QVERIFY(!html.contains("figura:1"));
        // None of the engine's own markers, no style sheet: only the styles used, inline.
        for (const char* proprio :
             {"qrichtext", "-qt-", "<style", "white-space", "li.checked", "font-weight:400"})
            QVERIFY2(!html.contains(proprio), proprio);
        // The content goes inside a table, which carries the page's font and colour; the rows of
        // htmlForMailReaders_data show how.
        QVERIFY2(html.contains("<body><table "), qPrintable(html));
        // A paragraph without space around it is a line, as mail programs write one.
        QVERIFY2(html.contains("<div>Ol&#225;, "), qPrintable(html));
        QVERIFY2(html.startsWith("<!DOCTYPE html>"), qPrintable(html));

        QVERIFY2(exp.exportText(dir.filePath("email.txt"), 500, &erro), qPrintable(erro));
        // The text file has one byte per accented letter, E1 for "á", and ends its line with CR
        // LF. The three pictures at the end of the paragraph add nothing to it.
        QCOMPARE(ler(dir.filePath("email.txt")), QByteArray("Ol\xE1, promo\xE7\xE3o\r\n"));
    }

    // The document has to hold a picture for this test: the error is expected to name the
    // picture's file, not the HTML's, so the user learns which path could not be written.
    void exportToMissingFolderFails() {
        QTextDocument doc;
        insereFigura(doc, "figura:1", meioTransparente());
        DocumentoEmail exp(doc);
        QString erro;
        QVERIFY(!exp.exportHtml("/nonexistent-folder/email.htm", "Email", "email", &erro));
        QVERIFY2(erro.contains("/nonexistent-folder/email1.jpg"), qPrintable(erro));
    }

    // The editor's own file keeps the pictures inside it: reopened, the document exports them.
    void savedDocumentKeepsPictures() {
        QTemporaryDir dir;
        QTextDocument doc;
        QTextCursor c(&doc);
        c.insertText(QStringLiteral("Preço: "));
        insereFigura(doc, "figura:1", meioTransparente());
        QString erro;
        QVERIFY2(saveDocument(doc, dir.filePath("carta.htm"), &erro), qPrintable(erro));
        // The name is known just to the document in memory. If it were written to the file, the
        // reopened document would have no picture to go with it.
        QVERIFY(!ler(dir.filePath("carta.htm")).contains("figura:1"));

        QTextDocument lido;
        QVERIFY2(openDocument(lido, dir.filePath("carta.htm"), &erro), qPrintable(erro));
        // In plain text a picture appears as the object replacement character, so this shows that
        // it came back at its place after the text.
        QCOMPARE(lido.toPlainText(), QString("Preço: ") + QChar(QChar::ObjectReplacementCharacter));
        QDir().mkdir(dir.filePath("out"));
        // Exporting the reopened document proves that the picture's data came back and not just a
        // mark in the text: the JPEG must again measure 40x20.
        DocumentoEmail exp(lido);
        QVERIFY2(exp.exportHtml(dir.filePath("out/email.htm"), "Email", "email", &erro), qPrintable(erro));
        const QImage img(dir.filePath("out/email1.jpg"));
        QCOMPARE(img.size(), QSize(40, 20));
        QVERIFY(!openDocument(lido, dir.filePath("nao-existe.htm"), &erro));
    }

    // The copy every send, preview and save makes: the document as it is, an empty list item
    // included, also when copied again (the export copies the send's copy). Where the toolkit's
    // own copy copes, it is that copy, byte for byte.
    void copia_data() {
        // The last column says whether the result is also compared with QTextDocument::clone(). It
        // is false for the rows whose document ends in an empty item of an open list.
        QTest::addColumn<QString>("html"); // the document's HTML; empty: a new document
        QTest::addColumn<int>("lista");    // a list made on it, as the list buttons do (-1: none)
        QTest::addColumn<bool>("figura");  // a picture added at its end
        QTest::addColumn<bool>("doToolkit");
        QTest::newRow("new") << QString() << -1 << false << true;
        QTest::newRow("empty bold paragraph") << "<b></b>" << -1 << false << true;
        QTest::newRow("empty centred paragraph") << "<p align=\"center\"></p>" << -1 << false << true;
        QTest::newRow("empty, bullets") << QString() << int(QTextListFormat::ListDisc) << false << false;
        QTest::newRow("empty, numbering") << QString() << int(QTextListFormat::ListDecimal) << false << false;
        // The tag is left unfinished on purpose: the parsed document has a list item without text.
        // The closed list further down takes the other path and is compared with the toolkit's
        // copy.
        QTest::newRow("opened <ol><li") << "<ol><li" << -1 << false << false;
        QTest::newRow("opened list, title, page colour, indent")
            << "<title>Carta</title><body bgcolor=\"#ccddee\"><ol type=\"i\" style=\"-qt-list-indent: "
               "3;\"><li>"
            << -1 << false << false;
        QTest::newRow("closed empty list") << "<ul><li></li></ul>" << -1 << false << true;
        QTest::newRow("list with items and a picture") << "<ol><li>um<li>dois</ol>" << -1 << true << true;
        QTest::newRow("table") << "<table border=\"1\"><tr><td>a</td><td><b>b</b></td></tr></table>" << -1
                               << false << true;
    }
    void copia() {
        QFETCH(QString, html);
        QFETCH(int, lista);
        QFETCH(bool, figura);
        QFETCH(bool, doToolkit);
        QTextDocument doc;
        // The font and the indent width are properties of the document that its text does not
        // carry. They are set to values of the test's own, so a copy that fell back on the
        // defaults would fail.
        doc.setDefaultFont(QFont(QStringLiteral("Arial"), 11));
        doc.setIndentWidth(30);
        if (!html.isEmpty()) doc.setHtml(html);
        if (lista >= 0) QTextCursor(&doc).createList(QTextListFormat::Style(lista));
        if (figura) insereFigura(doc, "figura:1", meioTransparente());
        const std::unique_ptr<QTextDocument> c = copiaDocumento(doc);
        QCOMPARE(c->toHtml(), doc.toHtml());
        QCOMPARE(c->toPlainText(), doc.toPlainText());
        QCOMPARE(c->defaultFont(), doc.defaultFont());
        QCOMPARE(c->indentWidth(), doc.indentWidth());
        // Equal HTML and text could still hide a lost list when its item is empty, so the block at
        // the start of both documents is also asked whether it belongs to one.
        QCOMPARE(bool(QTextCursor(c.get()).currentList()), bool(QTextCursor(&doc).currentList()));
        // The HTML just names the picture; its data is a resource of the document and has to be
        // copied separately.
        if (figura)
            QCOMPARE(c->resource(QTextDocument::ImageResource, QUrl("figura:1")).value<QImage>(),
                     meioTransparente());
        QCOMPARE(copiaDocumento(*c)->toHtml(), doc.toHtml());
        if (doToolkit) {
            const std::unique_ptr<QTextDocument> clone(doc.clone());
            QCOMPARE(c->toHtml(), clone->toHtml());
        }
    }

    // ---- HTML for mail readers ------------------------------------------------------------------

    void htmlForMailReaders_data() {
        // The columns are the toolkit's HTML, the start numbers of its lists in order, and the
        // texts that the result must and must not contain. The body in corpo carries a font, which
        // most rows leave unchecked.
        QTest::addColumn<QString>("html");
        QTest::addColumn<QStringList>("inicios");
        QTest::addColumn<QStringList>("tem");
        QTest::addColumn<QStringList>("naoTem");
        const QString corpo = "<html><body style=\" font-family:'Arial'; font-size:10pt;\">%1</body></html>";
        // Two indent levels of 40 pixels, the width passed by the test, join the margin of 10: 10
        // + 2 * 40 = 90. The indent of the first line is separate and stays at 20.
        QTest::newRow("indent-level-joins-margin")
            << corpo.arg("<p style=\" margin-left:10px; -qt-block-indent:2; text-indent:20px;\">x</p>") << QStringList()
            << QStringList{"margin-left:90px;", "text-indent:20px;"} << QStringList{"-qt-block-indent", "margin-left:10px"};
        QTest::newRow("no-indent-level-keeps-margin")
            << corpo.arg("<p style=\" margin-left:12px; -qt-block-indent:0;\">x</p>") << QStringList()
            << QStringList{"margin-left:12px;"} << QStringList{"-qt-block-indent"};
        // The list's indent level becomes left padding, 2 * 40 = 80 pixels, its letter type
        // becomes a style, and the start number comes from the extras because the HTML given does
        // not have it.
        QTest::newRow("roman-list-starting-at-3")
            << corpo.arg("<ol type=\"i\" style=\"margin-left: 0px; -qt-list-indent: 2;\"><li>a</li></ol>")
            << QStringList{"3"}
            << QStringList{"list-style-type:lower-roman;", "padding-left:80px;", "start=\"3\""}
            << QStringList{"-qt-list-indent"};
        // A bullet list has a start number waiting for it, here 4, but must not write it, as
        // bullets do not count.
        QTest::newRow("bullets-no-start")
            << corpo.arg("<ul style=\"-qt-list-indent: 1;\"><li>a</li></ul>") << QStringList{"4"}
            << QStringList{"list-style-type:disc;", "padding-left:40px;"} << QStringList{"start="};
        // Start numbers are handed out by the order of the lists. The first gets 0, which means no
        // start attribute; the second gets 7. Skipping the 0 would give the 7 to the wrong list.
        QTest::newRow("second-list-takes-second-start")
            << corpo.arg("<ol style=\"-qt-list-indent: 1;\"><li>a</li></ol><p>b</p>"
                         "<ol type=\"A\" style=\"-qt-list-indent: 1;\"><li>c</li></ol>")
            << QStringList{"0", "7"}
            << QStringList{"list-style-type:decimal;", "list-style-type:upper-alpha;", "start=\"7\""}
            << QStringList{"start=\"0\""};
        // The toolkit describes a bordered paragraph as a table with its border spread over
        // attributes and styles. They are gathered into a single border style, and the padding of
        // 6 comes from the extras.
        QTest::newRow("bordered-paragraph")
            << corpo.arg("<table border=\"2\" style=\"-qt-table-type: frame; border-color:#ff0000; "
                         "border-style:dashed;\" bgcolor=\"#ffff00\">\n<tr>\n<td style=\"border: none;\">"
                         "<p>x</p></td></tr></table>")
            << QStringList()
            << QStringList{"border:2px dashed #ff0000;", "background-color:#ffff00;", "padding:6px;",
                           "cellspacing=\"0\""}
            << QStringList();
        // Styles that merely repeat a default, such as weight 400 or zero margins, are dropped
        // with the markers. A paragraph left without margins becomes a div, so that a mail reader
        // does not add its own space around it.
        QTest::newRow("engine-markers-and-style-sheet-go")
            << "<html><head><meta name=\"qrichtext\" content=\"1\" /><style type=\"text/css\">\np, li { "
               "white-space: "
               "pre-wrap; }\nhr { height: 1px; border-width: 0; }\n</style></head><body style=\" "
               "font-family:'Arial'; "
               "font-size:10pt; font-weight:400; font-style:normal;\"><p style=\"-qt-paragraph-type:empty; "
               "margin-top:0px; "
               "margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; "
               "text-indent:0px;\"><br /></p>"
               "</body></html>"
            << QStringList()
            << QStringList{"<div><br /></div>", "<td style=\"font-family:'Arial'; font-size:10pt;\">",
                           "<body><table "}
            << QStringList{"qrichtext",         "<style",     "-qt-", "white-space", "font-weight:400",
                           "font-style:normal", "text-indent"};
        // HTML folds repeated and leading blanks. Just the blocks that have them, "a  b" and " e",
        // get the style that keeps them; "c d" does not need it.
        QTest::newRow("blanks-kept-only-where-typed")
            << corpo.arg(
                   "<p style=\"margin-top:0px;\">a  b</p><p style=\"margin-top:0px;\">c d</p><li> e</li>")
            << QStringList()
            << QStringList{"<p style=\"margin-top:0px; white-space:pre-wrap;\">a  b</p>",
                           "<p style=\"margin-top:0px;\">c d</p>",
                           "<li style=\"white-space:pre-wrap;\"> e</li>"}
            << QStringList();
        QTest::newRow("a-rule-one-pixel-thin")
            << corpo.arg("<hr />") << QStringList()
            << QStringList{"<hr style=\"height:1px; border-width:0;\" />"} << QStringList();
        // The colour is given twice on the table, as an attribute and as a style, and again on the
        // cell with the font, so it does not depend on the body's own style being kept.
        QTest::newRow("page-colour-and-font-on-a-table")
            << "<html><body style=\" font-family:'Arial';\" bgcolor=\"#ccddee\"><p>x</p></body></html>"
            << QStringList()
            << QStringList{"<table width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"8\" bgcolor=\"#ccddee\" "
                           "style=\"background-color:#ccddee;\">",
                           "<td style=\"font-family:'Arial'; background-color:#ccddee;\">", "</td></tr></table></body>"}
            << QStringList();
    }
    void htmlForMailReaders() {
        QFETCH(QString, html);
        QFETCH(QStringList, inicios);
        QFETCH(QStringList, tem);
        QFETCH(QStringList, naoTem);
        ExtrasHtml extras;
        for (const QString& i : inicios)
            extras.inicioListas << i.toInt();
        // One frame padding is supplied for all the rows; it matters in the one that has a
        // bordered paragraph.
        extras.espacoQuadros << 6;
        const QString out = htmlParaEmail(html, extras, 40);
        for (const QString& t : tem)
            QVERIFY2(out.contains(t), qPrintable(t + "\n" + out));
        for (const QString& t : naoTem)
            QVERIFY2(!out.contains(t), qPrintable(t + "\n" + out));
    }

    // The document says what its HTML cannot: list starts and frame padding, in HTML order.
    void extrasFollowTheDocument() {
        // Builds a numbered list of two items, then a frame outside the list. The list's start and
        // the frame's padding are what extrasDe has to find.
        QTextDocument doc;
        QTextCursor c(&doc);
        c.insertText("a");
        QTextListFormat l;
        l.setStyle(QTextListFormat::ListDecimal);
        l.setProperty(PropriedadeInicioLista, 5);
        c.createList(l);
        // A new block continues the list it is made in, so "a" and "b" are items of one list and a
        // single start number is expected, not two.
        c.insertBlock();
        c.insertText("b");
        QTextFrameFormat f;
        f.setPadding(7);
        f.setProperty(PropriedadeQuadroBorda, true);
        // The plain block format takes the cursor out of the list; without it the frame would be
        // inserted from within a list item.
        c.insertBlock(QTextBlockFormat());
        c.insertFrame(f);
        const ExtrasHtml e = extrasDe(doc);
        QCOMPARE(e.inicioListas, QList<int>{5});
        QCOMPARE(e.espacoQuadros, QList<double>{7});
        // The numbers and the HTML have to come from the same document, since they are matched by
        // order alone.
        QVERIFY(htmlParaEmail(doc.toHtml(), e).contains("start=\"5\""));
    }

    // ---- RTF ------------------------------------------------------------------------------------

    void rtf_data() {
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("negrito"); // the text that comes out bold
        // The font, colour and generator groups give no text; \'e1 is "á" in code page 1252; the
        // bold ends with its group. The last \par closes the second paragraph without adding an
        // empty one.
        QTest::newRow("word-like") << QByteArray("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Arial;}}"
                                                 "{\\colortbl;\\red255\\green0\\blue0;}"
                                                 "{\\*\\generator Writer;}\\pard Ol\\'e1, {\\b mundo}!\\par "
                                                 "Segunda\\tab linha\\par}")
                                   << "Olá, mundo!\nSegunda\tlinha" << "mundo";
        QTest::newRow("unicode-with-fallback")
            << QByteArray("{\\rtf1\\uc1 a\\u8364?b \\u-3999?\\b0 c}") << QString::fromUtf8("a€b ") + QChar(0xF061) + "c" << "";
        // One blank after a control word belongs to the word and is consumed. The double blanks
        // after \b0 and \plain therefore leave one each in the text.
        QTest::newRow("bold-on-off") << QByteArray("{\\rtf1 \\b um\\b0  dois\\plain  tr\\'eas}")
                                     << "um dois três" << "um";
        QTest::newRow("escaped-braces") << QByteArray("{\\rtf1 \\{x\\}\\\\}") << "{x}\\" << "";
        // The picture's data is written in hexadecimal digits, which would appear as text if the
        // group were not skipped whole.
        QTest::newRow("picture-skipped") << QByteArray("{\\rtf1 a{\\pict\\pngblip 89504e47}b}") << "ab" << "";
    }
    void rtf() {
        QFETCH(QByteArray, rtf);
        QFETCH(QString, texto);
        QFETCH(QString, negrito);
        QTextDocument doc;
        QTextCursor c(&doc);
        QString erro;
        QVERIFY2(insereRtf(c, rtf, &erro), qPrintable(erro));
        QCOMPARE(doc.toPlainText(), texto);
        QString achado;
        // Joins the text of the fragments heavier than normal across all blocks, so a bold that
        // runs too far or ends too early changes the result.
        for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it)
                if (it.fragment().charFormat().fontWeight() > QFont::Normal) achado += it.fragment().text();
        QCOMPARE(achado, negrito);
    }

    void rtfRefused_data() {
        QTest::addColumn<QByteArray>("dados");
        QTest::newRow("not-rtf") << QByteArray("texto simples");
        // 300 groups, one inside the other, must be refused with an error, even though the braces
        // are balanced and the start is valid RTF.
        QTest::newRow("nested-too-deep") << QByteArray("{\\rtf1 ") + QByteArray(300, '{') + "x" + QByteArray(300, '}') + "}";
    }
    void rtfRefused() {
        QFETCH(QByteArray, dados);
        QTextDocument doc;
        doc.setPlainText("antes");
        QTextCursor c(&doc);
        c.movePosition(QTextCursor::End);
        QString erro;
        QVERIFY(!insereRtf(c, dados, &erro));
        QVERIFY(!erro.isEmpty());
        // A refusal must leave the document as it was, with no partly inserted text, so a failed
        // paste or opening costs the user nothing.
        QCOMPARE(doc.toPlainText(), QString("antes"));
    }
};

// The tests need no window, but fonts and pictures in a QTextDocument need the application object
// that this macro creates. The include after it is required because the Q_OBJECT class is declared
// in a source file and not in a header.
QTEST_MAIN(TstEditorLogic)
#include "tst_editor_logic.moc"
