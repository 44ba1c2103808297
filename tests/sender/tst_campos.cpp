// Fields in the spool's message files and the file of each recipient's values: the substitution
// `email` makes for one recipient, and which server replies pause the run.
#include "compose/campos_text.h"
#include "sender/smtp.h"

#include <QTest>

namespace campos = spool::campos;

// Two tables drive the pure text functions, and one plain test covers the values file. QTest runs
// a _data slot first, then calls the slot of the same name once for each row, so a new case needs
// just a new row. Substitution rows go through substitui with a single key, nome. The round trip
// goes through linhasDoArquivo, leTabela and valoresDe in that order, and the last table feeds
// server replies to pedeEspera. The slots share no state.
class TstCampos : public QObject {
    Q_OBJECT
private slots:
    void substitution_data() {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("valor");
        QTest::addColumn<int>("modo");
        QTest::addColumn<QString>("esperado");
        // The modes travel through the table as int, which QTest stores as is; substitution()
        // casts them back.
        const int html = int(campos::Modo::Html), txt = int(campos::Modo::Texto),
                  hdr = int(campos::Modo::Assunto);
        // A field is byte 1, the key, an optional bar with the fallback, then byte 2. Here f
        // carries the fallback "cliente" and g has none.
        const QString f = "\x01nome|cliente\x02", g = "\x01nome\x02";
        QTest::newRow("value") << "Oi " + f + "!"
                               << "Ana" << txt << "Oi Ana!";
        QTest::newRow("empty, fallback") << "Oi " + f + "!"
                                         << "" << txt << "Oi cliente!";
        QTest::newRow("empty, no fallback") << "Oi " + g + "!"
                                            << "" << txt << "Oi !";
        // Space, tab, space counts as no value, so the fallback is used just as for an empty
        // string.
        QTest::newRow("blanks are empty") << "Oi " + f << " \t " << hdr << "Oi cliente";
        // The map holds just nome, so xyz finds nothing and its fallback "a" is used, although the
        // recipient does have a value.
        QTest::newRow("unknown key") << "Oi \x01xyz|a\x02"
                                     << "Ana" << txt << "Oi a";
        // Escaping applies to the inserted value; the <b> around the field belongs to the message
        // and stays markup.
        QTest::newRow("html escaped")
            << "<b>" + g + "</b>"
            << "<script>\"x\"&'y'" << html << "<b>&lt;script&gt;&quot;x&quot;&amp;&#39;y&#39;</b>";
        // CR LF gives one <br>, not two, and non-ASCII letters become decimal references: é is
        // U+00E9, 233, and Ł is U+0141, 321.
        QTest::newRow("html line break and non-ASCII")
            << g << QStringLiteral("Zé\r\nŁ") << html << "Z&#233;<br>&#321;";
        // The fallback is already HTML in the message, so it goes in unchanged; escaping it again
        // would give "&amp;amp;".
        QTest::newRow("html fallback is the export's") << "\x01nome|a &amp; b\x02"
                                                       << "" << html << "a &amp; b";
        // A run of line breaks becomes one space. Kept as a break, "Bcc:" would start a header
        // line of its own.
        QTest::newRow("header: no line break") << g << "Ana\r\nBcc: x@y\n\nz" << hdr << "Ana Bcc: x@y z";
        QTest::newRow("text: line breaks kept") << g << "a\r\nb\rc" << txt << "a\nb\nc";
        // Built piece by piece because a plain literal would end at the NUL character.
        QTest::newRow("controls dropped") << g << QString("a") + QChar(0) + QChar(0x1B) + "b" << txt << "ab";
        // The literal is split because a hex escape takes all the hex digits after it: "\x02b"
        // would be the one character 0x2B.
        QTest::newRow("stray marks dropped") << "a\x02"
                                                "b\x01"
                                                "c"
                                             << "Ana" << txt << "abc";
        // A break inside the fallback becomes a space even in text mode, where breaks in a value
        // are kept.
        QTest::newRow("line broken inside a field") << "\x01nome|meu\ncaro\x02"
                                                    << "" << txt << "meu caro";
        QTest::newRow("typed lookalike is text")
            << QStringLiteral("«Nome» {nome}") << "Ana" << txt << QStringLiteral("«Nome» {nome}");
    }
    void substitution() {
        QFETCH(QString, texto);
        QFETCH(QString, valor);
        QFETCH(int, modo);
        QFETCH(QString, esperado);
        const campos::Valores v{{"nome", valor.toStdString()}};
        QCOMPARE(QString::fromStdString(campos::substitui(texto.toStdString(), v, campos::Modo(modo))),
                 esperado);
    }

    void valuesFileRoundTrip() {
        const std::vector<std::string> chaves{"nome", "obs"};
        // The values hold CR LF, a tab and a backslash, which must not upset a file of one line
        // per row. The address a@x appears twice so that the choice of row can be tested.
        const std::vector<campos::Linha> linhas{
            {"a@x", {"Ana", "linha 1\r\nlinha\t2 \\ fim"}}, {"b@x", {"Bia", ""}}, {"a@x", {"Ana Dois", "x"}}};
        const std::vector<std::string> arquivo = campos::linhasDoArquivo(chaves, linhas);
        QCOMPARE(arquivo.size(), size_t(4));
        for (const std::string& l : arquivo)
            QVERIFY(l.find('\r') == std::string::npos && l.find('\n') == std::string::npos);
        const campos::Tabela t = campos::leTabela(arquivo);
        QCOMPARE(t.chaves, chaves);
        QCOMPARE(t.linhas.size(), size_t(3));
        QCOMPARE(t.linhas[0].valores[1], std::string("linha 1\r\nlinha\t2 \\ fim"));
        // The row given when it is the recipient's; else the recipient's first; else nothing.
        QCOMPARE(campos::valoresDe(t, 3, "a@x").at("nome"), std::string("Ana Dois"));
        // Rows count from 1. Row 2 belongs to b@x, so the first a@x row answers with "Ana", not
        // the later "Ana Dois".
        QCOMPARE(campos::valoresDe(t, 2, "a@x").at("nome"), std::string("Ana"));
        QCOMPARE(campos::valoresDe(t, 0, "b@x").at("nome"), std::string("Bia"));
        QVERIFY(campos::valoresDe(t, 1, "c@x").empty());
        QVERIFY(campos::leTabela({"nome\tobs", "a@x\tAna"}).linhas.empty()); // no header: no table
    }

    void serverAsksToWait_data() {
        QTest::addColumn<QString>("resposta");
        QTest::addColumn<bool>("espera");
        QTest::newRow("421") << "421 4.7.0 Try again later, closing connection." << true;
        QTest::newRow("421 bare") << "421 Service not available" << true;
        QTest::newRow("450 4.7.28") << "450 4.7.28 Our system has detected an unusual rate" << true;
        QTest::newRow("451 4.7.500") << "451 4.7.500 Server busy. Please try again later" << true;
        // With 4.7.1 the wording decides: a rate limit pauses the run, while greylisting in the
        // next row does not.
        QTest::newRow("4.7.1 rate words") << "450 4.7.1 Sending rate limit exceeded" << true;
        QTest::newRow("4.7.1 greylisting") << "450 4.7.1 Greylisted, see policy" << false;
        QTest::newRow("mailbox busy") << "450 4.2.0 Mailbox busy" << false;
        // The same 7.28 detail that pauses under 450 does not under 550, a permanent refusal.
        QTest::newRow("permanent 5.7.28") << "550 5.7.28 unusual rate" << false;
        QTest::newRow("empty") << "" << false;
    }
    void serverAsksToWait() {
        QFETCH(QString, resposta);
        QFETCH(bool, espera);
        QCOMPARE(sender::pedeEspera(resposta.toStdString()), espera);
    }
};

// No application object is created, which is enough for code that handles just strings.
QTEST_APPLESS_MAIN(TstCampos)
#include "tst_campos.moc"
