// Every way an address enters the opt-out list takes one address only, through the real windows
// against a real database: "Incluir" in "Descadastros", a file imported there (read by the import
// page's reader: its encodings, its separator, quoted fields), the contacts page's "Descadastrar
// contato(s) selecionado(s)" and the editor's line about e-mail.

#include "contacts/descadastros_pagina.h"
#include "contacts/estado_descadastro.h"
#include "contacts/fr_contatos.h"
#include "contacts/fr_descadastros.h"
#include "data/grid/db_grid.h"
#include "data/grid/list_query.h"
#include "data/modules/descadastros.h"
#include "shell/dm_db.h"
#include "support/station.h"
#include "transfer/transfer.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

using station::Station;

// Drives each entry path to the opt-out list through its window or widget and then reads the list
// back from the station's database. The station records the messages shown and gives the answers
// queued in st->answers, so a test queues its yes before the action that asks. All tests share one
// station, and init empties the list before each row, because the comparisons are against the
// whole list and not just the address added.
class TstFrDescadastros : public QObject {
    Q_OBJECT
    std::unique_ptr<Station> st;
    QTemporaryDir pasta;

    // Keeps the order in which descadastro::lista returns the entries; the tests expect it sorted
    // by address.
    QStringList naLista() {
        QStringList r;
        for (const descadastro::Entrada& e : descadastro::lista(st->dm().Db))
            r << e.email;
        return r;
    }
    // naLista hands back its own copy of the addresses, so removing entries does not disturb the
    // loop.
    void limpaLista() {
        for (const QString& e : naLista())
            descadastro::remove(st->dm().Db, e);
    }
    // Returns the full path, or an empty string when the file cannot be opened or is written
    // short. The file closes as f goes out of scope, so its bytes are on disk before the window
    // reads it. A later row with the same name overwrites it.
    QString arquivo(const QString& nome, const QByteArray& bytes) {
        QFile f(pasta.filePath(nome));
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) return {};
        return f.fileName();
    }
    // Writes the byte order mark first, which tells the two UTF-16 byte orders apart.
    static QByteArray utf16(const QString& texto, QStringConverter::Encoding e) {
        QStringEncoder enc(e, QStringConverter::Flag::WriteBom);
        return enc.encode(texto);
    }

private slots:
    // The import page's reader is registered for the opt-out list along with its window, both
    // before the station is built.
    void initTestCase() {
        QVERIFY(pasta.isValid());
        transfer::registraLeitorDescadastros();
        contacts::registerDescadastros();
        st = std::make_unique<Station>();
    }
    void cleanupTestCase() { st.reset(); }
    // Runs before each data row as well as each test, so an address stored by one row cannot
    // satisfy or spoil the next.
    void init() {
        st->reset();
        limpaLista();
    }

    void typedIn_data() {
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QString>("guardado"); // empty: refused
        // The outer blanks are dropped and the capitals lowered before the address is stored.
        QTest::newRow("an address") << " Ana@Exemplo.com.br "
                                    << "ana@exemplo.com.br";
        QTest::newRow("only the at sign") << "@"
                                          << "";
        QTest::newRow("no domain") << "a@"
                                   << "";
        // A typed pair is refused whole and not split, unlike the e-mail field of a selected
        // contact.
        QTest::newRow("two addresses") << "a@b.com;c@d.com"
                                       << "";
        QTest::newRow("name and address") << "Ana <ana@x.com>"
                                          << "";
        QTest::newRow("domain without a dot") << "ana@exemplo"
                                              << "";
    }
    void typedIn() {
        QFETCH(QString, digitado);
        QFETCH(QString, guardado);
        contacts::TFDescadastros w;
        w.show();
        // Real key events followed by Return take the same path as a user at the keyboard.
        QTest::keyClicks(w.EdEmail, digitado);
        QTest::keyClick(w.EdEmail, Qt::Key_Return);
        QCOMPARE(naLista(), guardado.isEmpty() ? QStringList{} : QStringList{guardado});
        if (guardado.isEmpty()) {
            // The reason is shown and the text stays to be mended.
            QCOMPARE(st->messages.size(), 1);
            // The expected wording comes from motivoInvalido for the same raw text, so this checks
            // that the window shows that reason, not how it is phrased.
            QCOMPARE(st->messages.last().text, descadastro::motivoInvalido(digitado));
            QCOMPARE(w.EdEmail->text(), digitado);
        } else {
            QVERIFY(st->messages.isEmpty());
            QCOMPARE(w.EdEmail->text(), QString());
        }
    }

    // Each file holds the same addresses; the question lists them and what was left out.
    void importedFile_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("enderecos");
        QTest::addColumn<QStringList>("deFora");
        // The accented é sits inside an address, so a file decoded in the wrong encoding would
        // store a different one. The line named Sem has an empty e-mail and is expected neither
        // among the addresses nor among those left out.
        const QString tabela = QStringLiteral("Nome;E-mail;Cidade\r\nJosé;José@Exemplo.com;Recife\r\n"
                                              "Sem;;Natal\r\nLu;lu@exemplo.com;Goiânia\r\n");
        const QStringList jose{"josé@exemplo.com", "lu@exemplo.com"};
        QTest::newRow("UTF-16 LE with its mark")
            << utf16(tabela, QStringConverter::Utf16LE) << jose << QStringList{};
        QTest::newRow("UTF-16 BE with its mark")
            << utf16(tabela, QStringConverter::Utf16BE) << jose << QStringList{};
        QTest::newRow("UTF-8") << tabela.toUtf8() << jose << QStringList{};
        QTest::newRow("UTF-8 with its mark")
            << QByteArray("\xEF\xBB\xBF") + tabela.toUtf8() << jose << QStringList{};
        // For these letters Latin-1 and Windows-1252 use the same bytes. A lone 0xE9 followed by a
        // semicolon is not valid UTF-8, so the reader must fall back to the single-byte encoding.
        QTest::newRow("Windows-1252") << tabela.toLatin1() << jose << QStringList{};
        // Without a title line the address is found by its form. A line that has none is reported
        // whole, its fields joined again as "carla; sem e-mail".
        QTest::newRow("no titles: the fields that are addresses")
            << QByteArray("ana;ana.semtitulo@exemplo.com\r\nbia;bia@exemplo.com\r\ncarla;sem e-mail\r\n")
            << QStringList{"ana.semtitulo@exemplo.com", "bia@exemplo.com"}
            << QStringList{"carla; sem e-mail"};
        // Four lines give two addresses: the repeated ana counts once and the bare @ is reported
        // as left out.
        QTest::newRow("one address a line")
            << QByteArray("ana@exemplo.com\nBia@Exemplo.com\nana@exemplo.com\n@\n")
            << QStringList{"ana@exemplo.com", "bia@exemplo.com"} << QStringList{"@"};
        QTest::newRow("quoted fields hold the separator")
            << QByteArray(
                   "Nome,Email\r\n\"Silva, Ana\",\"ana@exemplo.com\"\r\n\"Dois\",\"a@b.com;c@d.com\"\r\n"
                   "\"Souza, \"\"Bia\"\"\",bia@exemplo.com\r\n")
            << QStringList{"ana@exemplo.com", "bia@exemplo.com"} << QStringList{"a@b.com;c@d.com"};
    }
    void importedFile() {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, enderecos);
        QFETCH(QStringList, deFora);
        const QString caminho = arquivo(QStringLiteral("lista.csv"), bytes);
        QVERIFY(!caminho.isEmpty());
        contacts::TFDescadastros w;
        w.show();
        st->answers = {true};
        // The return value is the number of addresses taken, without those left out.
        QCOMPARE(w.importaArquivo(caminho), int(enderecos.size()));
        QString pergunta = st->messages.first().text;
        QVERIFY2(pergunta.contains(enderecos.join('\r')), qPrintable(pergunta));
        if (deFora.isEmpty())
            QVERIFY2(!pergunta.contains(QStringLiteral("ficam de fora")), qPrintable(pergunta));
        else
            QVERIFY2(pergunta.contains(QStringLiteral("ficam de fora:\r") + deFora.join('\r')),
                     qPrintable(pergunta));
        // The question lists the addresses in file order and naLista by address, so the expected
        // list is sorted only after the question was checked.
        QStringList esperado = enderecos;
        esperado.sort();
        QCOMPARE(naLista(), esperado);
    }

    // Both files return 0 and store nothing, but the messages differ: the first was read and holds
    // no address, the second could not be read. The explicit length of 5 keeps the zero bytes, at
    // which the literal would otherwise end.
    void fileWithoutAddresses() {
        contacts::TFDescadastros w;
        const QString caminho = arquivo(QStringLiteral("nada.txt"), "Nome;Cidade\r\nAna;Recife\r\n");
        QCOMPARE(w.importaArquivo(caminho), 0);
        QCOMPARE(st->messages.last().text,
                 QStringLiteral("O arquivo %1 não tem endereços de e-mail.").arg(caminho));
        // A spreadsheet's bytes are not lines of text: the import's reader says why.
        const QString binario = arquivo(QStringLiteral("binario.csv"), QByteArray("a\0b\0c", 5));
        QCOMPARE(w.importaArquivo(binario), 0);
        QVERIFY(st->messages.last().text.startsWith(QStringLiteral("Não foi possível ler o arquivo")));
        QCOMPARE(naLista(), QStringList{});
    }

    // A contact's field of several addresses puts each on the list; what is not one is left out.
    void selectedContacts() {
        auto* pagina = new TFrContatos(st->modulos());
        st->showPage(pagina);
        st->addContact("Ana Dois", "Ana@Exemplo.com; ana.trabalho@empresa.com.br");
        st->addContact("Bruno Errado", "bruno@");
        st->addContact("Carla Sem", "");
        // The contacts were added outside the page, so its list is refreshed before selectAll can
        // reach them.
        st->atualizarListas()->trigger();
        pagina->Grid->selectAll();
        // The action is looked up by object name; renaming it makes the check below fail.
        QAction* a = pagina->Popup_Email->findChild<QAction*>(QStringLiteral("MiDescadastrar_Selecionados"));
        QVERIFY(a);
        st->answers = {true};
        a->trigger();
        const QString pergunta = st->messages.first().text;
        QVERIFY2(pergunta.contains(QStringLiteral("ana@exemplo.com\rana.trabalho@empresa.com.br")),
                 qPrintable(pergunta));
        QVERIFY2(pergunta.contains(QStringLiteral("ficam de fora:\rbruno@")), qPrintable(pergunta));
        // The stored order differs from the question's: the dot sorts before the at sign, so
        // ana.trabalho@ comes ahead of ana@.
        QCOMPARE(naLista(), (QStringList{"ana.trabalho@empresa.com.br", "ana@exemplo.com"}));
        QCOMPARE(st->messages.last().text, QStringLiteral("2 endereço(s) incluído(s) nos descadastros."));

        // Only what is not an address: said so, nothing asked.
        st->messages.clear();
        pagina->Grid->clearSelection();
        st->atualizarListas()->trigger();
        // Finds Bruno's row by name instead of assuming a position. With the selection cleared,
        // the action works on the row made current here.
        for (int r = 0; r < pagina->Qy->fetchedCount(); ++r)
            if (pagina->Qy->value(r, QStringLiteral("NOME")).toString().trimmed() ==
                QLatin1String("Bruno Errado"))
                pagina->Grid->goToRow(r);
        a->trigger();
        QCOMPARE(st->messages.size(), 1);
        QCOMPARE(st->messages.first().text,
                 QStringLiteral("Não são um endereço de e-mail e ficam de fora:\rbruno@"));
        // The two addresses from the first half are still there and nothing was added.
        QCOMPARE(naLista().size(), 2);
        delete pagina;
    }

    // The editor's line offers the list only for one address.
    void editorLine_data() {
        QTest::addColumn<QString>("campo");
        QTest::addColumn<bool>("oferece");
        QTest::newRow("one address") << "dora@exemplo.com" << true;
        QTest::newRow("two addresses") << "dora@exemplo.com;d@x.com" << false;
        QTest::newRow("no domain") << "dora@" << false;
        QTest::newRow("empty") << "" << false;
    }
    void editorLine() {
        QFETCH(QString, campo);
        QFETCH(bool, oferece);
        QWidget janela;
        auto* email = new QLineEdit(&janela);
        auto* linha = new contacts::EstadoDescadastro(email, &janela);
        // isVisible is false for a child of a hidden window, so without this the button would
        // never count as offered.
        janela.show();
        email->setText(campo);
        QCOMPARE(linha->BtDescadastro->isVisible(), oferece);
        if (!oferece) return;
        st->answers = {true};
        linha->BtDescadastro->click();
        // Exactly the field's address is stored; it is already in lower case, so it compares
        // unchanged. The label then shows the new state.
        QCOMPARE(naLista(), QStringList{campo});
        QVERIFY(linha->LbDescadastro->isVisible());
    }
};

QTEST_MAIN(TstFrDescadastros)
#include "tst_fr_descadastros.moc"
