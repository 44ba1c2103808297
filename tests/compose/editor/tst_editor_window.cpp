// The "Enviar E-mail" menu of the contacts page and the e-mail editor, through the real windows
// on a real database; the spool a send writes; and the built `log` and `email` delivering the
// composed message to a real SMTP server.
#include "support/acessivel.h"
#include "compose/editor/bordas.h"
#include "compose/editor/campos.h"
#include "compose/editor/descadastro_envio.h"
#include "compose/editor/dialogos.h"
#include "compose/editor/documento.h"
#include "compose/editor/editor.h"
#include "compose/editor/editor_mail.h"
#include "compose/editor/fonte_avancada.h"
#include "compose/editor/fundo.h"
#include "compose/editor/marcadores.h"
#include "compose/editor/paragrafo.h"
#include "compose/nao_enviados.h"
#include "compose/spool.h"
#include "contacts/fr_contatos.h"
#include "data/grid/db_grid.h"
#include "data/grid/list_query.h"
#include "data/modules/descadastros.h"
#include "support/mail_test_server.h"
#include "platform/platform.h"
#include "shell/accessibility.h"
#include "shell/dm_db.h"
#include "support/station.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QDirIterator>
#include <QDoubleSpinBox>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFontComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTextFrame>
#include <QTextList>
#include <QToolButton>

using compose::Editor_Mail;
using station::Station;

namespace {

// Upper limit in milliseconds for mail to pass through `log` and `email` and reach the test
// server. The waits end as soon as the expected count of messages is there, so the full 90 seconds
// are spent only by a run that fails.
constexpr int LongWait = 90000;
// The leading blank and the dots belong to the text. viaListavo() compares with startsWith(), so
// words may follow it in the grid's overlay, but a change in this part fails each test that opens
// the editor from the menu.
const QString Espera = QStringLiteral(" Carregando os e-mail's... Aguarde um momento...");

// The links handed to the desktop's mail client.
class Links : public QObject {
    Q_OBJECT
public:
    // Kept in the order of opening. init() empties it before each test, so a test can compare the
    // whole list and so also notice a link opened twice.
    QStringList abertos;
public slots:
    // FullyEncoded keeps the percent escapes in the recorded text, so `%26` and `%3F` can be
    // compared as they stand. QDesktopServices finds this slot by the name "abre" given to
    // setUrlHandler(): a renamed slot still compiles and fails only at run time.
    void abre(const QUrl& url) { abertos << url.toString(QUrl::FullyEncoded); }
};

// Processes running the program file `programa` (by its full path).
int processosDe(const QString& programa) {
    // Works from Linux's /proc, where each folder with a number for a name is a process and its
    // `exe` link leads to the program file. The link holds the resolved path, so `programa` must
    // be absolute and without symbolic links to match. A process whose link cannot be read gives
    // an empty target and is not counted.
    int n = 0;
    QDirIterator it(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        const QString d = it.next();
        bool numero = false;
        QFileInfo(d).fileName().toInt(&numero);
        if (numero && QFileInfo(d + QStringLiteral("/exe")).symLinkTarget() == programa) ++n;
    }
    return n;
}

// Typing as the keyboard does it, accented letters included.
void digita(QWidget* w, const QString& texto) {
    // One press and one release for each UTF-16 unit, sent straight to `w`. sendEvent() returns
    // after the widget has handled the event, so the text is there when this function returns.
    // Delivery does not depend on the focus, but commands that act on the focused field do, which
    // is why callers set it first.
    for (QChar c : texto) {
        // The key code matters for shortcuts and the event's text for what is inserted. 'a' gives
        // 0x41, the value of Qt::Key_A, while 'á' (0xE1) is beyond 0x80 and goes as Key_unknown
        // with only its text. No Shift is sent for capitals.
        const int key = c == ' '             ? int(Qt::Key_Space)
                        : c.unicode() < 0x80 ? int(c.toUpper().unicode())
                                             : int(Qt::Key_unknown);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
    }
}

// A file that cannot be opened reads as "<missing>" and not as empty bytes. sendGuard() needs the
// difference: it expects a recipient list that was written and has nothing in it.
QByteArray ler(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The parts of a received message as Python's own e-mail parser reads them.
QJsonObject partes(const QByteArray& mensagem) {
    // walk() also visits the multipart containers, which have no content of their own and are
    // skipped. Text parts come back decoded by their charset and the others as hex, since JSON
    // cannot hold raw bytes. With policy.default the subject is already decoded from its header
    // encoding.
    static const char* script = R"(
import sys, json, email
from email import policy
m = email.message_from_bytes(sys.stdin.buffer.read(), policy=policy.default)
out = {"subject": str(m["subject"]), "parts": []}
for p in m.walk():
    if p.is_multipart():
        continue
    data = p.get_payload(decode=True)
    text = p.get_content_type().startswith("text/")
    out["parts"].append({"type": p.get_content_type(), "cid": p.get("Content-ID"),
                         "filename": p.get_filename(), "disposition": p.get_content_disposition(),
                         "text": p.get_content() if text else None, "hex": None if text else data.hex()})
print(json.dumps(out))
)";
    QProcess py;
    py.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromLatin1(script)});
    py.write(mensagem);
    // The script reads its input to the end, so the channel has to be closed: without that, Python
    // goes on waiting and the call lasts until the 30 seconds run out. If Python fails, the output
    // is no JSON and an empty object is returned, which the callers' comparisons then show as
    // empty values.
    py.closeWriteChannel();
    py.waitForFinished(30000);
    return QJsonDocument::fromJson(py.readAllStandardOutput()).object();
}

// Gives the first part of the type, in the order of the message; a second part of the same type
// would not be seen. When there is none, the empty object makes each value read as an empty
// string, so a missing part fails at the comparison that follows.
QJsonObject parte(const QJsonObject& msg, const QString& tipo) {
    for (const auto& p : msg.value("parts").toArray())
        if (p.toObject().value("type").toString() == tipo) return p.toObject();
    return {};
}

} // namespace

// The tests share one Station, one contacts page and the one editor that Editor_Mail() returns.
// init() resets the Station and the recorded links but does not touch the editor, whose document,
// subject, attachments and recipients stay from test to test. Each test therefore clears or sets
// the parts it depends on, and hides the editor if it showed it.
class TstEditorWindow : public QObject {
    Q_OBJECT
    QTemporaryDir runtime{QStringLiteral("/tmp/lsv-XXXXXX")}; // short: socket paths are limited
    // Stands for the folder of the installed program. The spool lies inside it, so the programs
    // started, the account file and the messages written by these tests all disappear with this
    // temporary folder.
    QTemporaryDir programa;
    std::unique_ptr<Station> st;
    // Made in initTestCase() and never deleted by this class. It must not be used once
    // cleanupTestCase() has reset `st`.
    TFrContatos* contatos = nullptr;
    Links links;

    // File names are appended to the result without a separator, so the path has to end in one.
    // The function and the namespace share a name without harm: before `::` the compiler looks
    // only for namespaces and types, so `spool::ListaDeEnvio` still finds the namespace.
    QString spool() const { return spool::spoolFolder(programa.path()); }
    QStringList textos() const {
        QStringList t;
        for (const auto& m : st->messages)
            t << m.text;
        return t;
    }
    // The names are compared with their case: "listavo_selecionados" but "Listavo_todos". An
    // unknown name gives null, and the callers trigger the result without a check, so a name
    // mistyped in a data row ends the whole program instead of failing one row.
    QAction* item(const char* nome) {
        return contatos->Popup_Email->findChild<QAction*>(QString::fromLatin1(nome));
    }
    // Contacts put in the database appear in the grid only after this search. It also applies what
    // stands in EdNome, so a test that filters there has to empty the field again, or the next
    // list is filtered too.
    void lista() { contatos->BtPesquisarClick(); }
    // Replaces the marks by exactly these rows. The Rows flag widens column 0 to the whole row,
    // and select() leaves the current row where it was. An empty list only clears the marks, the
    // state in which the "selected" commands fall back on the current row.
    void marca(const QList<int>& linhas) {
        auto* sel = contatos->Grid->selectionModel();
        sel->clearSelection();
        for (int r : linhas)
            sel->select(contatos->Grid->model()->index(r, 0),
                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // Runs a "Via Listavo" command; `dentro` sees the editor while it is shown modally and the
    // wait text over the grid, then the editor is closed.
    QString viaListavo(const char* comando, const std::function<QString(compose::TFEditor_Mail*)>& dentro) {
        // The result starts as a failure, so a command that opens no window is reported even
        // though the handler below never ran. `dentro` answers with text instead of using QVERIFY,
        // because a failed check inside a lambda leaves only the lambda and the test would go on.
        QString falha = QStringLiteral("the editor never opened");
        // The handler has to be in place before the trigger: trigger() blocks in the editor's
        // modal loop and returns only after the window is closed. For the same reason the handler
        // may hold references to this function's locals.
        Station::onModal([&](QWidget* w) {
            auto* ed = qobject_cast<compose::TFEditor_Mail*>(w);
            if (!ed)
                falha = QStringLiteral("another window opened: ") + w->objectName();
            else if (!contatos->EdTexto->isVisible() || !contatos->EdTexto->toPlainText().startsWith(Espera))
                falha = QStringLiteral("no wait text over the grid");
            else
                falha = dentro(ed);
            // Closed in each of the cases above, a wrong window included. A window left open would
            // keep trigger() from returning and the test would hang instead of failing.
            w->close();
        });
        item(comando)->trigger();
        return falha;
    }
    // A real SMTP server with STARTTLS and the account that sends to it, in the spool.
    void iniciaServidor(QTemporaryDir& dir, mailtest::SmtpServer& server) {
        // Called for its side effect alone: the account file written by servidorComConta() needs
        // the spool folder to exist already.
        Editor_Mail(); // the spool is made with the editor
        servidorComConta(dir, server);
    }
    // Selects the text `trecho` of the editor's document.
    static void seleciona(compose::TFEditor_Mail* ed, const QString& trecho) {
        // find() starts at the top, ignores case and stops at the first match, so `trecho` should
        // occur once in the document or be meant for its first place. A failed check returns only
        // from this helper; the test is marked as failed but its next lines still run.
        QTextCursor c = ed->edtexto->document()->find(trecho);
        QVERIFY2(!c.isNull(), qPrintable(trecho));
        ed->edtexto->setTextCursor(c);
    }
    // Runs the editor's command `acao`; `preenche` fills its dialog, which is then confirmed.
    template <class D>
    static void comando(compose::TFEditor_Mail* ed, const char* acao, const std::function<void(D*)>& preenche) {
        // Tells apart "the right dialog was filled" from "another window came up" and "nothing
        // opened". A window of another type is closed so that trigger() can return, and `visto`
        // then stays false and fails the test with the command's name. D has to be given at the
        // call, since a lambda does not let the compiler deduce it.
        bool visto = false;
        Station::onModal([&](QWidget* w) {
            if (auto* d = qobject_cast<D*>(w)) {
                visto = true;
                preenche(d);
                d->accept();
            } else {
                w->close();
            }
        });
        ed->findChild<QAction*>(acao)->trigger();
        QVERIFY2(visto, acao);
    }
    // The editor shown with a new document (discarding the one it had is confirmed).
    compose::TFEditor_Mail* editorComDocumentoNovo() {
        // The answer is queued before the command because the question about the old document
        // appears during the trigger. That question is then removed from the recorded messages, so
        // a later check that no message appeared speaks only of what the test itself did. The
        // editor is shown without a modal loop and the caller hides it.
        compose::TFEditor_Mail* ed = Editor_Mail();
        ed->show();
        st->answers = {true};
        ed->findChild<QAction*>("AcNovo")->trigger();
        st->messages.clear();
        return ed;
    }
    // Ending the process is not enough. The next send is refused while a log window still exists,
    // and the editor may still be waiting for its runner's answer, so both states have to clear
    // before another test may send.
    void fechaRunners() {
        platform::terminateProcesses(spool() + spool::ProgramaLog);
        QTRY_VERIFY_WITH_TIMEOUT(!platform::windowExists("TFLog_Email", "Log"), 10000);
        QTRY_VERIFY(!Editor_Mail()->aguardandoRunner());
    }

public:
    // How the large list's preview is given its recipient.
    enum class Escolha { Nenhuma, Posicao, Fim, FimAcima, FimInicio, Digita, Mouse, MouseNaoRecebe, Leitor };
    Q_ENUM(Escolha)

private:
    static constexpr int LinhasGrandes = 200000;
    // Has to differ from the lines the data rows choose (123,456, 150,000 and 180,000), because
    // the address at this place is replaced by one without "@".
    static constexpr int NaoRecebeLonge = 170000;
    // A new message with fields: subject "Olá «Nome»", text "Prezado «Nome» de «Empresa|sua empresa»";
    // what went wrong, or nothing.
    QString escreveMensagemComCampos(compose::TFEditor_Mail* ed) {
        // Builds the message through the menu and the keyboard, so the fields are real ones: the
        // same characters merely typed would stay text, as fieldsPreviewAndTestSend() shows.
        // Errors come back as text because this also runs inside the modal handlers, where a
        // QVERIFY would leave only the lambda. A question about the old document may be recorded,
        // so callers that check the messages clear them afterwards.
        ed->findChild<QAction*>("AcNovo")->trigger();
        QMenu* campos = ed->findChild<QMenu*>("MiInserirCampo");
        if (!campos) return "no field menu";
        ed->edtexto->setFocus();
        digita(ed->edtexto, "Prezado ");
        campos->findChild<QAction*>("MiCampo_nome")->trigger();
        digita(ed->edtexto, " de ");
        QString dialogo;
        // A wrong window is noted in `dialogo` and closed. If no window opens, `dialogo` stays
        // empty, and the comparison of the text at the end catches it: the field with its default
        // value would be missing there.
        Station::onModal([&dialogo](QWidget* w) {
            auto* d = qobject_cast<compose::DialogoCampo*>(w);
            if (!d) {
                dialogo = "not the field dialog: " + w->objectName();
                w->close();
                return;
            }
            // Chosen by the field's key and not by its label or place, so a new or reordered field
            // in the box does not change which one is taken.
            d->CbCampo->setCurrentIndex(d->CbCampo->findData("empresa"));
            d->EdPadrao->setText("sua empresa");
            d->accept();
        });
        campos->findChild<QAction*>("MiCampoComPadrao")->trigger();
        if (!dialogo.isEmpty()) return dialogo;
        ed->EdAssunto->clear();
        // The menu command is the same one used for the text above. What sends this field to the
        // subject is the focus, so the order of setFocus(), typing and trigger has to stay.
        ed->EdAssunto->setFocus();
        digita(ed->EdAssunto, QStringLiteral("Olá "));
        campos->findChild<QAction*>("MiCampo_nome")->trigger();
        if (ed->EdAssunto->text() != QStringLiteral("Olá «Nome»")) return "subject: " + ed->EdAssunto->text();
        if (ed->edtexto->toPlainText() != QStringLiteral("Prezado «Nome» de «Empresa|sua empresa»"))
            return "text: " + ed->edtexto->toPlainText();
        return {};
    }
    // For use directly in a test. Its QVERIFY2 returns from here only, so the caller has to ask
    // QTest::currentTestFailed() before it goes on with a half-written message.
    void mensagemComCampos(compose::TFEditor_Mail* ed) {
        const QString erro = escreveMensagemComCampos(ed);
        QVERIFY2(erro.isEmpty(), qPrintable(erro));
    }

    // An SMTP server with STARTTLS under a private certificate authority, and the account file of
    // the spool pointing at it (sender "remetente@listavo.test").
    void servidorComConta(QTemporaryDir& dir, mailtest::SmtpServer& server) {
        // Needs the spool folder, so Editor_Mail() must have been called before. The server starts
        // before the account file is written because its port is known only then. Like the other
        // helpers with checks, it is followed in the tests by a look at currentTestFailed().
        mailtest::Certificates certs;
        QString erro;
        QVERIFY2(mailtest::makeCertificates(dir.filePath("certs"), &certs, &erro), qPrintable(erro));
        // The programs started later inherit this variable, and through it OpenSSL accepts the
        // certificate made for this server. It has to be set before the send. Each call replaces
        // it with the authority of its own folder, so a test with a new server does not depend on
        // the one before.
        qputenv("SSL_CERT_FILE", QFile::encodeName(certs.caFile));
        mailtest::ServerOptions options;
        options.tlsCert = certs.certFile;
        options.tlsKey = certs.keyFile;
        QVERIFY2(server.start(dir.filePath("received"), options), qPrintable(server.errorText()));
        // One value to a line: the host first, the sender's address second, the port seventh. The
        // two empty strings hold their places, so none of the lines may be dropped.
        QVERIFY(spool::writeLines(spool() + spool::ConfigMail,
                                  {"127.0.0.1", "remetente@listavo.test", "Listavo", "N", "", "",
                                   QString::number(server.port()), "S"},
                                  &erro));
    }

private slots:
    // The environment is set before any window or program exists, since child processes take over
    // the variables as they are when started. A check that fails here makes QtTest skip all the
    // tests.
    void initTestCase() {
        QVERIFY(runtime.isValid() && programa.isValid());
        // The runner's channel and every program started from here meet in this folder only.
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        // Each send moves the previous message folder to the trash: a private one.
        QVERIFY(QDir(runtime.path()).mkpath("data"));
        qputenv("XDG_DATA_HOME", QFile::encodeName(runtime.filePath("data")));
        // Has to come before the first Editor_Mail(), because the spool is made with the editor
        // and spool() works out its path from this same folder.
        compose::setProgramFolder(programa.path());
        compose::registerEditor();
        st = std::make_unique<Station>();
        contatos = new TFrContatos(st->modulos());
        st->showPage(contatos);
        // The handler holds for the whole process, so no real mail client is started by any test.
        // Tests that replace it have to put it back.
        QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &links, "abre");
    }
    // The handler goes first because it points at `links`, and the runners are ended before their
    // program folder is removed with `programa`. The editor is deleted while the Station still
    // exists, and only then the Station.
    void cleanupTestCase() {
        QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
        platform::terminateProcesses(spool() + spool::ProgramaLog);
        delete Editor_Mail();
        st.reset();
    }
    // QtTest calls this before each test function and before each row of a data-driven one. A test
    // can therefore compare textos() as a whole, but it has to add its own contacts and put the
    // editor in order itself.
    void init() {
        st->reset();
        links.abertos.clear();
    }

    // The exact sizes are compared on the shared editor before another test has shown it, as
    // QtTest runs the tests in the order they are declared. Placed further down, this test could
    // see a size left by an earlier one.
    void editorWindowLayout() {
        compose::TFEditor_Mail* ed = Editor_Mail();
        QCOMPARE(ed->windowTitle(), QString("Editor de E-mails"));
        QCOMPARE(ed->size(), QSize(737, 467));
        QCOMPARE(ed->SendButton->text(), QString("Enviar Email"));
        QCOMPARE(ed->SetupButton->toolTip(), QString("Configurar opções do e-mail."));
        QCOMPARE(ed->LsAnexos->height(), 83);
        QCOMPARE(ed->cmbFont->maxVisibleItems(), 20);
        // The programs are in the spool from the editor's creation.
        for (const QString& p : {spool::ProgramaLog, spool::ProgramaEmail})
            QVERIFY2(QFileInfo(spool() + p).isExecutable(), qPrintable(p));
        const QStringList problemas = shell::accessibilityProblems(ed);
        QVERIFY2(problemas.isEmpty(), qPrintable(problemas.join(" | ")));
    }

    // The button: nothing listed is a message and no menu; otherwise the menu opens at the pointer.
    void emailButton() {
        // A name that matches no contact gives the empty list needed here. The check on Qy below
        // makes sure of it, since the notice would not appear over a list with rows.
        contatos->EdNome->setText("ninguém");
        lista();
        QVERIFY(contatos->Qy->isEmpty());
        // Only the press is sent. The notice has to be there before the release, because it is the
        // press that opens the menu or reports; the release comes after the checks so that the
        // button is not left held down.
        QTest::mousePress(contatos->BtEmail, Qt::LeftButton, {}, QPoint(10, 8));
        QCOMPARE(textos(),
                 QStringList{"Você deve ter pelo menos um contato listado para realizar esta função."});
        QCOMPARE(st->messages.first().kind, shell::MessageKind::Informacao);
        QVERIFY(!contatos->Popup_Email->isVisible());
        QTest::mouseRelease(contatos->BtEmail, Qt::LeftButton, {}, QPoint(10, 8));

        contatos->EdNome->clear();
        st->addContact("Ana", "ana@x.com");
        lista();
        st->messages.clear();
        QTest::mousePress(contatos->BtEmail, Qt::RightButton, {}, QPoint(10, 8));
        QVERIFY(!contatos->Popup_Email->isVisible());
        // Room on the screen to the right, so the menu is not pushed back to fit.
        const QPoint antes = st->host()->pos();
        // Puts the left edge of the button at x = 0: with the button at 300 on the screen, the
        // window goes 300 to the left and its height stays. The old position is kept and restored,
        // since the window serves the later tests too.
        st->host()->move(antes - QPoint(contatos->BtEmail->mapToGlobal(QPoint()).x(), 0));
        QTest::mousePress(contatos->BtEmail, Qt::LeftButton, {}, QPoint(10, 8));
        QTRY_VERIFY(contatos->Popup_Email->isVisible());
        // The press was at (10, 8) of the button and the menu's corner is expected at (14, 13),
        // that is 4 to the right and 5 below the pointer.
        QCOMPARE(contatos->Popup_Email->pos(), contatos->BtEmail->mapToGlobal(QPoint(14, 13)));
        contatos->Popup_Email->close();
        st->host()->move(antes);
        QVERIFY(st->messages.isEmpty());
        // The empty string in the middle is the text of the separator, which is an action as well.
        // The screen reader's list in emailButtonWithoutMouse() leaves it out and has four names.
        const QStringList itens{"Via Listavo", "Via Correio Padrão", "", "Descadastrar contato(s) selecionado(s)",
                                "Verificar retornos"};
        QStringList vistos;
        for (QAction* a : contatos->Popup_Email->actions())
            vistos << a->text();
        QCOMPARE(vistos, itens);
    }

    // Without a mouse: Space, Enter and a screen reader's press open the menu under the button;
    // the menu announces itself and its items are there for the screen reader. Over an empty list
    // the same notice as for the mouse.
    void emailButtonWithoutMouse_data() {
        QTest::addColumn<QString>("como");
        QTest::addColumn<bool>("vazia");
        QTest::newRow("space") << "space" << false;
        QTest::newRow("enter") << "enter" << false;
        QTest::newRow("keypad-enter") << "keypad" << false;
        QTest::newRow("press-action") << "press" << false;
        QTest::newRow("press-action-empty-list") << "press" << true;
        QTest::newRow("space-empty-list") << "space" << true;
    }
    // Follows the same route for each key: filter or not, move the window so the menu fits, give
    // the button the focus, then press. Return and the keypad's Enter are different key codes in
    // Qt, so both are tried.
    void emailButtonWithoutMouse() {
        QFETCH(QString, como);
        QFETCH(bool, vazia);
        st->addContact("Ana", "ana@x.com");
        contatos->EdNome->setText(vazia ? "ninguém" : "");
        lista();
        st->messages.clear();
        const QPoint antes = st->host()->pos();
        st->host()->move(antes - QPoint(contatos->BtEmail->mapToGlobal(QPoint()).x(), 0));
        QPushButton* b = contatos->BtEmail;
        b->setFocus();
        if (como == "press")
            QVERIFY(acessivel::pressiona(b));
        else if (como == "space")
            QTest::keyClick(b, Qt::Key_Space);
        else if (como == "enter")
            QTest::keyClick(b, Qt::Key_Return);
        else
            QTest::keyClick(b, Qt::Key_Enter, Qt::KeypadModifier);
        QMenu* menu = contatos->Popup_Email;
        // The wait lets a delayed click arrive before the messages are compared. As the whole list
        // of texts is compared, a notice given once for the press and again for the click would
        // fail here.
        if (vazia) {
            QTest::qWait(150); // a press action's click comes 100 ms later
            QVERIFY(!menu->isVisible());
            QCOMPARE(textos(),
                     QStringList{"Você deve ter pelo menos um contato listado para realizar esta função."});
        } else {
            QTRY_VERIFY(menu->isVisible());
            // Opened without a pointer, the menu's corner lies at the lower left of the button,
            // (0, height), and not beside a mouse position as in emailButton().
            QCOMPARE(menu->pos(), b->mapToGlobal(QPoint(0, b->height())));
            QVERIFY(acessivel::mostrado(menu, QAccessible::PopupMenu));
            QCOMPARE(acessivel::filhos(menu), QStringList({"Via Listavo", "Via Correio Padrão",
                                                          "Descadastrar contato(s) selecionado(s)",
                                                          "Verificar retornos"}));
            QTest::qWait(150);
            QVERIFY(menu->isVisible()); // the press's late click does not close or reopen it
            menu->close();
            QVERIFY(st->messages.isEmpty());
        }
        // The menu takes the keyboard while the key or the press may still be in progress, so the
        // release might not reach the button. It must not stay drawn as pressed.
        QVERIFY(!b->isDown());
        st->host()->move(antes);
        contatos->EdNome->clear();
    }

    // The e-mail menu's last item puts the current contact's address on the opt-out list after a
    // question; "Não" adds nothing.
    void optOutFromTheMenu() {
        // The contact is stored with capitals and looked up in small letters below, so this also
        // covers that the opt-out list ignores case.
        st->addContact("Otto", "Otto@Opt.test");
        lista();
        contatos->Grid->goToRow(0);
        // With no marks the command acts on the current row, set to 0 just before. marca() comes
        // second so that a mark left by moving the row is cleared.
        marca({});
        QAction* a = contatos->Popup_Email->findChild<QAction*>("MiDescadastrar_Selecionados");
        QVERIFY(a);
        st->answers = {false};
        a->trigger();
        QVERIFY(!descadastro::descadastrado(st->dm().Db, "otto@opt.test"));
        st->answers = {true};
        a->trigger();
        QVERIFY(descadastro::descadastrado(st->dm().Db, "otto@opt.test"));
        // The opt-out list is not emptied for the next test, so the entry is taken off here. The
        // returned value also confirms that it was on the list.
        QVERIFY(descadastro::remove(st->dm().Db, "otto@opt.test"));
    }

    // Row 1 is Bruno, who has no address. With nothing marked, the current row is handed over as
    // it is, so the editor gets a list with one empty string and not an empty list. Marked rows
    // are treated otherwise: selectedTakesMarkedInListOrder() expects the ones without an address
    // to be left out.
    void selectedWithoutMarksTakesCurrentEvenEmpty() {
        st->addContact("Ana", "ana@x.com");
        st->addContact("Bruno"); // no address
        lista();
        contatos->Grid->goToRow(1);
        marca({});
        QStringList vistos;
        const QString falha = viaListavo("listavo_selecionados", [&](compose::TFEditor_Mail* ed) {
            // Copied while the editor is open, because the list belongs to this opening and the
            // comparison runs only after the command has returned.
            vistos = ed->LsLista;
            return QString();
        });
        QVERIFY2(falha.isEmpty(), qPrintable(falha));
        QCOMPARE(vistos, QStringList{""});
        QVERIFY(!contatos->EdTexto->isVisible());
        QCOMPARE(contatos->Grid->currentRowNumber(), 1);
    }

    void selectedTakesMarkedInListOrder() {
        for (const char* n : {"Ana", "Bruno", "Carla", "Dora"})
            st->addContact(n, QString(n).toLower() + "@x.com");
        st->addContact("Eva");
        lista();
        // The marks are given out of order on purpose. Rows 3, 4 and 0 are Dora, Eva and Ana; the
        // result is Ana then Dora, so the list's order wins over the order of marking, and Eva
        // drops out for want of an address.
        marca({3, 4, 0});
        QStringList vistos;
        const QString falha = viaListavo("listavo_selecionados", [&](compose::TFEditor_Mail* ed) {
            vistos = ed->LsLista;
            return QString();
        });
        QVERIFY2(falha.isEmpty(), qPrintable(falha));
        QCOMPARE(vistos, QStringList({"ana@x.com", "dora@x.com"}));
    }

    // Every row is read (the grid has read only a screenful), empty addresses are left out, and
    // the row and the grid come back.
    void allListedReadsEveryRowAndRestores() {
        // Of the 150 contacts, those with i % 7 == 3 (3, 10, 17 and so on, 21 in all) have no
        // address, which leaves 129 expected. The number in the name is padded to three digits, so
        // the order by name and the order of insertion are the same.
        QStringList esperados;
        for (int i = 0; i < 150; ++i) {
            const QString nome = QString("Contato %1").arg(i, 3, 10, QChar('0'));
            const QString email = i % 7 == 3 ? QString() : QString("c%1@x.com").arg(i);
            st->addContact(nome, email);
            if (!email.isEmpty()) esperados << email;
        }
        lista();
        // Guards the test's own premise. If the grid came to read 150 rows at once, the rest would
        // pass without showing that unread rows are fetched; the number of contacts would then
        // have to grow.
        QVERIFY2(!contatos->Qy->allFetched(), "the grid should not have read every row yet");
        contatos->Grid->goToRow(5);
        QStringList vistos;
        bool grade = true;
        const QString falha = viaListavo("Listavo_todos", [&](compose::TFEditor_Mail* ed) {
            vistos = ed->LsLista;
            // Has to be asked while the editor is open: by the time the command returns, the grid
            // is linked again, as the checks at the end require.
            grade = contatos->Grid->linkActive();
            return QString();
        });
        QVERIFY2(falha.isEmpty(), qPrintable(falha));
        QVERIFY2(!grade, "the grid is detached while the editor is open");
        QCOMPARE(vistos, esperados);
        QVERIFY(contatos->Grid->linkActive());
        QCOMPARE(contatos->Grid->currentRowNumber(), 5);
        QVERIFY(!contatos->EdTexto->isVisible());
    }

    // Ctrl+T on a list longer than the grid has read (and than a batch of the walk), or "todos":
    // every row with an address is a recipient with its values, the opt-outs are left out at the
    // send, and the spool's files are those of the list read whole, a string list per recipient.
    void unreadRowsAsRecipients_data() {
        QTest::addColumn<QString>("comando");
        QTest::newRow("ctrl-t selected") << "listavo_selecionados";
        QTest::newRow("all listed") << "Listavo_todos";
    }
    void unreadRowsAsRecipients() {
        QFETCH(QString, comando);
        const int n = 3000;
        int comEndereco = 0;
        {
            // The rows are inserted directly and in one transaction, and the block ends before
            // lista() runs, so the search sees them committed.
            db::Transaction t(st->base().database());
            db::Query q(t, "insert into contatos (nome, email, cidade, data_aniversario, forma_tratamento) "
                           "values (:nome, :email, :cidade, :aniversario, :trat)");
            for (int i = 0; i < n; ++i) {
                // The tab and the accented letter are there for the values file, whose columns are
                // separated by tabs. A tab written raw would shift the columns of that line.
                q.bind("nome", QString("Contato %1 Jo\u00E3o\tTab").arg(i, 5, 10, QChar('0')));
                // Some without an address, some that are no address.
                const QString email = i % 10 == 3 ? QString("") : i % 97 == 5 ? QString("config")
                                                                               : QString("c%1@x.com").arg(i);
                q.bind("email", email);
                q.bind("cidade", i % 3 ? QString("S\u00E3o Paulo") : QString(""));
                q.bind("aniversario", i % 4 ? QVariant(QDate(1960 + i % 40, 1 + i % 12, 1 + i % 28)) : QVariant());
                q.bind("trat", i % 2 ? QString("Sr.") : QString(""));
                q.exec();
                // Counts whatever is not empty, valid or not. Of 3,000 rows, the 300 whose number
                // ends in 3 are empty, which leaves 2,700. "config" goes to those with i % 97 ==
                // 5, except 393, 1363 and 2333, where the test for an empty address comes first;
                // the other 28 are counted here.
                if (!email.isEmpty()) ++comEndereco;
            }
            t.commit();
        }
        // None of the three ends in 3 or leaves 5 when divided by 97, so each has a real address.
        // Two lie far down the list, where the grid has not read. They are entered with capitals
        // while the contacts have small letters, so the match must ignore case.
        for (int i : {7, 1234, 2999}) {
            descadastro::remove(st->dm().Db, QString("c%1@x.com").arg(i)); // from the row before
            QVERIFY(descadastro::adiciona(st->dm().Db, QString("C%1@X.com").arg(i), descadastro::MotivoPedido, "t"));
        }
        lista();
        if (comando == "listavo_selecionados") {
            // The shortcut acts in the active window (an editor was the last one).
            QApplication::setActiveWindow(contatos->window());
            contatos->Grid->setFocus();
            QTest::keyClick(contatos->Grid, Qt::Key_T, Qt::ControlModifier);
            // Ctrl+T has to mark the list as a whole, rows not read yet included. Marks on the
            // rows already read would give a shorter list of recipients.
            QVERIFY(contatos->Grid->wholeListMarked());
        }
        // Remembered for two uses: it must be below `n`, or the test would not reach any unread
        // row, and it must be unchanged after the send has walked the whole list.
        const int lidas = contatos->Qy->fetchedCount();
        QVERIFY2(lidas < n, qPrintable(QString::number(lidas)));

        // Writes the same short document both times, so a difference between the two folders can
        // come only from the recipients and their values.
        class Documento : public spool::DocumentExporter {
        public:
            bool exportHtml(const QString& path, const QString&, const QString&, QString* e) override {
                return spool::writeLines(path, {"<p>x</p>"}, e);
            }
            bool exportText(const QString& path, int, QString* e) override { return spool::writeLines(path, {"x"}, e); }
        } documento;
        // `andando` gets the files written from the editor's list, which walks the rows, and
        // `inteira` those of a list built from rows all read into memory. The two are then
        // compared byte for byte.
        QTemporaryDir andando, inteira;
        qsizetype recebidos = -1;
        const QString falha = viaListavo(qPrintable(comando), [&](compose::TFEditor_Mail* ed) -> QString {
            recebidos = ed->LsLista.size();
            // What the send button writes.
            compose::Preparo preparo;
            QString erro;
            // Takes the steps of a real send in their order: prepare the message, take out the
            // opt-outs, write the spool. deixaDeFora() changes the prepared message itself, so it
            // has to run before Salvar_Email(). Each failure returns text with its step's name,
            // because this is inside the modal handler.
            if (!compose::preparaEnvio(*ed, false, &preparo, &erro)) return "prepara: " + erro;
            compose::Separacao separacao;
            if (!compose::deixaDeFora(&preparo.mensagem, &separacao, ed)) return "descadastros";
            if (separacao.descadastrados != 3) return QString("descadastrados: %1").arg(separacao.descadastrados);
            if (!spool::Salvar_Email(andando.path(), preparo.mensagem, documento, &erro)) return "grava: " + erro;
            return QString();
        });
        QVERIFY2(falha.isEmpty(), qPrintable(falha));
        // The addresses that are no address, such as "config", are still in the editor's list and
        // count here. They are sorted out only when the send is prepared.
        QCOMPARE(recebidos, qsizetype(comEndereco));
        // The grid's own rows are as they were: the walk did not read them into the list.
        QCOMPARE(contatos->Qy->fetchedCount(), lidas);

        // Comes after the comparison with `lidas`, because it reads all the rows into the list and
        // would hide whether the walk had done so.
        contatos->Qy->fetchAll();
        QCOMPARE(contatos->Qy->fetchedCount(), n);
        // The reference message, built row by row. destinatarios and valores grow together, so
        // entry k of one belongs to entry k of the other, and the values follow the order of
        // `campos`. Rows with an empty address are skipped before either list grows.
        spool::Mensagem m;
        m.campos = compose::chavesCampos();
        for (int r = 0; r < contatos->Qy->fetchedCount(); ++r) {
            const QString e = contatos->Qy->value(r, "EMAIL").toString();
            if (e.isEmpty()) continue;
            m.destinatarios << e;
            m.valores << compose::valoresDaLinha(*contatos->Qy, r);
        }
        compose::Separacao s;
        QVERIFY(compose::deixaDeFora(&m, &s, nullptr));
        QString erro;
        QVERIFY2(spool::Salvar_Email(inteira.path(), m, documento, &erro), qPrintable(erro));
        for (const QString& f : {spool::ListaDeEnvio, QString("campos_de_envio.ini"), spool::NaoEnviados}) {
            QFile a(andando.filePath(f)), b(inteira.filePath(f));
            QVERIFY2(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly), qPrintable(f));
            const QByteArray x = a.readAll(), y = b.readAll();
            // Only the sizes are printed on a difference, as the files hold thousands of lines.
            QVERIFY2(x == y, qPrintable(QString("%1: %2 x %3 bytes").arg(f).arg(x.size()).arg(y.size())));
            QVERIFY2(f == spool::NaoEnviados ? x.contains("c1234@x.com") : x.size() > comEndereco * 8, qPrintable(f));
        }
        for (int i : {7, 1234, 2999})
            QVERIFY(descadastro::remove(st->dm().Db, QString("c%1@x.com").arg(i)));
    }

    // In the first row the current line is Davi, who is not marked: the marks decide and the
    // current line is left alone. With no marks the current line is used, and if it has no address
    // a bare "mailto:" is still opened. "All listed" ignores the mark on Bia.
    void defaultMailClient_data() {
        QTest::addColumn<QString>("comando");
        QTest::addColumn<QList<int>>("marcadas");
        QTest::addColumn<int>("atual");
        QTest::addColumn<QString>("link");
        // Listed: Ana, Bia (no address), Caio (with "&"), Davi.
        QTest::newRow("three-selected-one-empty")
            << "Mail_padrao_selecionados" << QList<int>{0, 1, 2} << 3 << "mailto:ana@x.com,caio%26cia@x.com";
        QTest::newRow("none-selected-current")
            << "Mail_padrao_selecionados" << QList<int>{} << 2 << "mailto:caio%26cia@x.com";
        QTest::newRow("none-selected-current-empty")
            << "Mail_padrao_selecionados" << QList<int>{} << 1 << "mailto:";
        // The `?bcc=` in the stored address has to arrive as %3Fbcc%3D. Unescaped, a mail client
        // would read it as a field of the link and add a hidden recipient, when it is only part of
        // one contact's address.
        QTest::newRow("all-listed") << "Mail_padrao_todos" << QList<int>{1} << 1
                                    << "mailto:ana@x.com,caio%26cia@x.com,davi@x.com%3Fbcc%3Dspy@evil.com";
    }
    void defaultMailClient() {
        QFETCH(QString, comando);
        QFETCH(QList<int>, marcadas);
        QFETCH(int, atual);
        QFETCH(QString, link);
        st->addContact("Ana", "ana@x.com");
        st->addContact("Bia");
        st->addContact("Caio", "caio&cia@x.com");
        st->addContact("Davi", "davi@x.com?bcc=spy@evil.com");
        lista();
        // The row is set before the marks. marca() clears the selection first, so the marks are
        // exactly those of the data row, whatever moving to a row selects.
        contatos->Grid->goToRow(atual);
        marca(marcadas);
        item(qPrintable(comando))->trigger();
        QCOMPARE(links.abertos, QStringList{link});
        QVERIFY(st->messages.isEmpty());
        QVERIFY(contatos->Grid->linkActive());
        QCOMPARE(contatos->Grid->currentRowNumber(), atual);
        QVERIFY(!contatos->EdTexto->isVisible());
    }

    void defaultMailClientFails() {
        st->addContact("Ana", "ana@x.com");
        lista();
        // A handler the desktop cannot call: the mail client cannot be started.
        QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &links, "naoExiste");
        item("Mail_padrao_todos")->trigger();
        // Put back before the comparisons: a failed QCOMPARE returns at once, and the broken
        // handler would then stay for the tests that follow.
        QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &links, "abre");
        QCOMPARE(textos(), QStringList{"Erro ao criar e-mail."});
        QCOMPARE(st->messages.first().kind, shell::MessageKind::Erro);
        QCOMPARE(st->messages.first().buttons, QStringList{"OK"});
    }

    // One editor: the document, subject and attachments stay between openings; the recipients
    // are new every time.
    void reopenedEditorKeepsMessage() {
        st->addContact("Ana", "ana@x.com");
        st->addContact("Bruno", "bruno@x.com");
        lista();
        QTemporaryDir dir;
        QFile(dir.filePath("a.pdf")).open(QIODevice::WriteOnly);
        contatos->Grid->goToRow(0);
        QString falha = viaListavo("listavo_selecionados", [&](compose::TFEditor_Mail* ed) {
            ed->edtexto->setPlainText("Texto da carta");
            ed->EdAssunto->setText("Assunto");
            // The attachments of earlier tests are still in the shared editor, so the list is
            // emptied before the one expected file is added.
            ed->LsAnexos->clear();
            ed->adicionaAnexos({dir.filePath("a.pdf")});
            return QString();
        });
        QVERIFY2(falha.isEmpty(), qPrintable(falha));
        contatos->Grid->goToRow(1);
        // From here on `lista` names this local and hides the member function, so a new search in
        // this test would need `this->lista()`.
        QStringList lista, anexos;
        QString texto, assunto;
        falha = viaListavo("listavo_selecionados", [&](compose::TFEditor_Mail* ed) {
            lista = ed->LsLista;
            texto = ed->edtexto->toPlainText();
            assunto = ed->EdAssunto->text();
            for (int i = 0; i < ed->LsAnexos->count(); ++i)
                anexos << ed->LsAnexos->item(i)->text();
            return QString();
        });
        QVERIFY2(falha.isEmpty(), qPrintable(falha));
        QCOMPARE(lista, QStringList{"bruno@x.com"});
        QCOMPARE(texto, QString("Texto da carta"));
        QCOMPARE(assunto, QString("Assunto"));
        QCOMPARE(anexos, QStringList{dir.filePath("a.pdf")});
    }

    // Esc, the window's close and "Sair" ask before leaving a subject or text not sent, with "Não"
    // as the default; answered "Não", the editor stays as it was. Nothing typed, nothing is asked.
    void closingAsksAboutUnsentText_data() {
        // `como` picks the way out: 0 is the Esc key, 1 the window's own close, 2 the "Sair"
        // command.
        QTest::addColumn<int>("como");
        QTest::addColumn<bool>("digita");
        QTest::newRow("Esc, assunto digitado") << 0 << true;
        QTest::newRow("fechar da janela, assunto digitado") << 1 << true;
        QTest::newRow("Sair, assunto digitado") << 2 << true;
        QTest::newRow("Esc, nada digitado") << 0 << false;
    }
    // The fetched `digita` hides the typing function of the same name, so the subject is typed
    // with QTest::keyClicks(), and the text has no accents.
    void closingAsksAboutUnsentText() {
        QFETCH(int, como);
        QFETCH(bool, digita);
        compose::TFEditor_Mail* ed = Editor_Mail();
        // Subject and text are both emptied, because either of them counts as unsent. Anything
        // left from an earlier test would bring up the question in the row where nothing is typed.
        ed->EdAssunto->clear();
        ed->edtexto->clear();
        ed->show();
        QVERIFY(QTest::qWaitForWindowActive(ed));
        if (digita) {
            ed->EdAssunto->setFocus();
            QTest::keyClicks(ed->EdAssunto, QStringLiteral("Promocao de maio"));
        }
        auto fecha = [&] {
            if (como == 0)
                QTest::keyClick(ed->EdAssunto, Qt::Key_Escape);
            else if (como == 1)
                ed->close();
            else
                ed->findChild<QAction*>("mitExit")->trigger();
        };
        st->messages.clear();
        st->answers = {false};
        fecha();
        if (!digita) {
            QVERIFY(st->messages.isEmpty());
            QVERIFY(!ed->isVisible());
            return;
        }
        QCOMPARE(st->messages.size(), 1);
        QCOMPARE(st->messages[0].kind, shell::MessageKind::Confirmacao);
        QCOMPARE(
            st->messages[0].text,
            QStringLiteral("O e-mail digitado ainda não foi enviado. Deseja fechar o editor assim mesmo?"));
        QCOMPARE(st->messages[0].defaultButton, QStringLiteral("&Não"));
        QVERIFY(ed->isVisible());
        QCOMPARE(ed->EdAssunto->text(), QStringLiteral("Promocao de maio"));
        // The same way out a second time, now answered "yes". Closing does not discard the
        // subject, which is why the test has to empty it at the end; otherwise later tests would
        // start with it.
        st->answers = {true};
        fecha();
        QTRY_VERIFY(!ed->isVisible());
        // Kept for the next opening, as the editor keeps its message.
        QCOMPARE(ed->EdAssunto->text(), QStringLiteral("Promocao de maio"));
        ed->EdAssunto->clear();
    }

    void attachmentListKeys() {
        compose::TFEditor_Mail* ed = Editor_Mail();
        ed->LsAnexos->clear();
        // The same path is given twice and both stay, so the list does not drop duplicates. Delete
        // on row 1 then removes "/tmp/dois.txt" and leaves the two equal paths, which shows that
        // the row is removed and not a text.
        ed->adicionaAnexos({"/tmp/um.txt", "/tmp/dois.txt", "/tmp/um.txt"});
        QCOMPARE(ed->LsAnexos->count(), 3);
        ed->LsAnexos->setCurrentRow(1);
        QTest::keyClick(ed->LsAnexos, Qt::Key_Delete);
        QCOMPARE(ed->LsAnexos->count(), 2);
        QCOMPARE(ed->LsAnexos->item(1)->text(), QString("/tmp/um.txt"));
        // clearSelection() takes away the mark but not the current row. Delete goes by the
        // selection, so with nothing selected the count stays at 2.
        ed->LsAnexos->clearSelection();
        QTest::keyClick(ed->LsAnexos, Qt::Key_Delete);
        QCOMPARE(ed->LsAnexos->count(), 2);
        ed->LsAnexos->clear();
    }

    // Font boxes: an unknown font or a size that is not a number changes nothing; a known one
    // applies to the selection only; Enter does not reach the dialog.
    void fontBoxes_data() {
        // Each row names the box, what is typed in it, and the family and size expected inside the
        // selection afterwards. Arial at 10 points is the unchanged state, so the rows with an
        // unknown font or with letters as a size expect just that.
        QTest::addColumn<QString>("caixa");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("familia");
        QTest::addColumn<int>("pontos");
        QTest::addColumn<bool>("sai"); // typed, then the box is left (Tab to the subject) instead of Enter
        QTest::newRow("unknown-font") << "cmbFont"
                                      << "Fonte Que Não Existe"
                                      << "Arial" << 10 << false;
        QTest::newRow("letters-as-size") << "cmbFontSize"
                                         << "doze"
                                         << "Arial" << 10 << false;
        QTest::newRow("size") << "cmbFontSize"
                              << "18"
                              << "Arial" << 18 << false;
        QTest::newRow("font-case-ignored") << "cmbFont"
                                           << "liberation serif"
                                           << "Liberation Serif" << 10 << false;
        QTest::newRow("size-left") << "cmbFontSize"
                                   << "16"
                                   << "Arial" << 16 << true;
        QTest::newRow("font-left") << "cmbFont"
                                   << "Liberation Mono"
                                   << "Liberation Mono" << 10 << true;
        QTest::newRow("letters-as-size-left") << "cmbFontSize"
                                              << "doze"
                                              << "Arial" << 10 << true;
    }
    void fontBoxes() {
        QFETCH(QString, caixa);
        QFETCH(QString, texto);
        QFETCH(QString, familia);
        QFETCH(int, pontos);
        QFETCH(bool, sai);
        compose::TFEditor_Mail* ed = Editor_Mail();
        ed->show();
        ed->edtexto->clear();
        // The format at the cursor outlives clear(). Without this reset, a font set by the row
        // before would be taken over by the new text.
        ed->edtexto->setCurrentCharFormat(QTextCharFormat());
        ed->edtexto->setPlainText("abcdef");
        QTextCursor c = ed->edtexto->textCursor();
        // Selects "bc" of "abcdef", so there is text on both sides that must keep its font.
        c.setPosition(1);
        c.setPosition(3, QTextCursor::KeepAnchor);
        ed->edtexto->setTextCursor(c);
        auto* box = ed->findChild<QComboBox*>(caixa);
        // The two ways to confirm a box. When it is left, the keys are really typed and the focus
        // really moves, which needs an active window. With Enter the text is set at once and only
        // the key is sent.
        if (sai) {
            QApplication::setActiveWindow(ed);
            QVERIFY(QTest::qWaitForWindowActive(ed));
            box->lineEdit()->setFocus();
            QTRY_VERIFY(box->lineEdit()->hasFocus());
            box->lineEdit()->selectAll();
            QTest::keyClicks(box->lineEdit(), texto);
            ed->EdAssunto->setFocus();
            QTRY_VERIFY2(ed->EdAssunto->hasFocus(), // the focus stays where it went
                         QApplication::focusWidget() ? qPrintable(QApplication::focusWidget()->objectName() + "/" +
                                                                  QApplication::focusWidget()->metaObject()->className())
                                                     : "none");
        } else {
            box->lineEdit()->setText(texto);
            box->lineEdit()->setFocus();
            QTest::keyClick(box->lineEdit(), Qt::Key_Return);
        }
        QVERIFY(ed->isVisible()); // Enter did not close the dialog
        QTextCursor dentro(ed->edtexto->document());
        // A cursor's character format is that of the character before it. Position 2 therefore
        // reads "b", inside the selection, and position 5 further down reads "e", outside it.
        dentro.setPosition(2);
        const QFont f = dentro.charFormat().font();
        const QFont base = ed->edtexto->document()->defaultFont();
        // Text without a family or size of its own shows neither in its format. The document's
        // default font stands in for them, so an untouched "b" still compares as Arial and 10.
        QCOMPARE(f.families().value(0, base.family()), familia);
        QCOMPARE(qRound(f.pointSizeF() > 0 ? f.pointSizeF() : base.pointSizeF()), pontos);
        QTextCursor fora(ed->edtexto->document());
        fora.setPosition(5);
        QCOMPARE(fora.charFormat().font().families().value(0, base.family()), QString("Arial"));
        ed->hide();
    }

    // A file dropped on the document: a picture goes in as a picture, an .htm/.html, .txt or .rtf
    // document as its content, any other file as a link to it.
    void droppedFiles_data() {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QByteArray>("conteudo");
        QTest::addColumn<QString>("texto"); // the document's text after the drop; "<link>": the path
        QTest::addColumn<int>("figuras");
        // A small picture made in memory, so the test needs no file of its own. In the document's
        // plain text a picture is one object replacement character, which is what that row
        // expects.
        QImage png(8, 8, QImage::Format_RGB32);
        png.fill(Qt::red);
        QByteArray bytes;
        QBuffer buf(&bytes);
        buf.open(QIODevice::WriteOnly);
        png.save(&buf, "PNG");
        QTest::newRow("picture") << "foto.png" << bytes << QString(QChar::ObjectReplacementCharacter) << 1;
        QTest::newRow("text") << "nota.txt" << QByteArray("Texto do arquivo") << "Texto do arquivo" << 0;
        QTest::newRow("rtf") << "carta.rtf" << QByteArray("{\\rtf1\\ansi Carta {\\b forte}\\par}") << "Carta forte" << 0;
        QTest::newRow("html") << "pagina.html" << QByteArray("<html><body><p>P\xC3\xA1gina <b>web</b></p></body></html>")
                              << "Página web" << 0;
        QTest::newRow("other-file-a-link") << "tabela.bin" << QByteArray("\x01\x02") << "<link>" << 0;
    }
    void droppedFiles() {
        QFETCH(QString, nome);
        QFETCH(QByteArray, conteudo);
        QFETCH(QString, texto);
        QFETCH(int, figuras);
        QTemporaryDir dir;
        const QString path = dir.filePath(nome);
        {
            // The block closes the file before the drop. Otherwise the editor might read it while
            // part of the content is still in the buffer.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write(conteudo) == conteudo.size());
        }
        compose::TFEditor_Mail* ed = Editor_Mail();
        ed->show();
        ed->edtexto->clear();
        QMimeData dados;
        dados.setUrls({QUrl::fromLocalFile(path)});
        // As a drag from the file manager arrives: enter, move, drop.
        QDragEnterEvent entra(QPoint(5, 5), Qt::CopyAction, &dados, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(ed->edtexto->viewport(), &entra);
        QDragMoveEvent move(QPoint(5, 5), Qt::CopyAction, &dados, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(ed->edtexto->viewport(), &move);
        QDropEvent solta(QPointF(5, 5), Qt::CopyAction, &dados, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(ed->edtexto->viewport(), &solta);
        const QString doc = ed->edtexto->toPlainText().trimmed();
        if (texto == "<link>") {
            QCOMPARE(doc, path);
            QTextCursor c(ed->edtexto->document());
            // Position 2 reads the character before it, the second of the inserted path, so it
            // lies within the link.
            c.setPosition(2);
            QCOMPARE(c.charFormat().anchorHref(), QUrl::fromLocalFile(path).toString());
        } else {
            QCOMPARE(doc, texto);
        }
        // A picture has to go in as exactly one image, and the other files must not bring any, the
        // link to a file included.
        QCOMPARE(ed->edtexto->toHtml().count("<img "), figuras);
        QVERIFY(st->messages.isEmpty());
        ed->hide();
    }

    // An address typed before a blank becomes a link; typing goes on as plain text.
    void typedAddressBecomesLink() {
        compose::TFEditor_Mail* ed = Editor_Mail();
        ed->show();
        ed->edtexto->clear();
        ed->edtexto->setFocus();
        digita(ed->edtexto, "veja www.listavo.test mais");
        QTextCursor c(ed->edtexto->document());
        c.setPosition(7);
        QVERIFY(c.charFormat().isAnchor());
        QCOMPARE(c.charFormat().anchorHref(), QString("http://www.listavo.test"));
        c.setPosition(24);
        QVERIFY(!c.charFormat().isAnchor());
        ed->hide();
    }

    // Ctrl+click opens web and mail links through the desktop; any other target is not opened.
    void linksOpenOnlyWebAndMail_data() {
        // The last two name the same program, once as a file link and once as a bare path without
        // a scheme. Neither may reach the desktop.
        QTest::addColumn<QString>("alvo");
        QTest::addColumn<bool>("aberto");
        QTest::newRow("http") << "http://www.listavo.test/a" << true;
        QTest::newRow("mailto") << "mailto:ana@x.com" << true;
        QTest::newRow("file") << "file:///usr/bin/xterm" << false;
        QTest::newRow("program") << "/usr/bin/xterm" << false;
    }
    void linksOpenOnlyWebAndMail() {
        QFETCH(QString, alvo);
        QFETCH(bool, aberto);
        compose::TFEditor_Mail* ed = Editor_Mail();
        ed->show();
        // With these handlers in place, a link opened by mistake is recorded in `links` and does
        // not start a browser or a program. "mailto" has had its handler since initTestCase().
        for (const char* esquema : {"http", "file"})
            QDesktopServices::setUrlHandler(esquema, &links, "abre");
        ed->edtexto->clear();
        ed->edtexto->setHtml("<p><a href=\"" + alvo.toHtmlEscaped() + "\">clique aqui</a> e mais texto</p>");
        QTextCursor c(ed->edtexto->document());
        c.setPosition(3);
        // Position 3 lies within the words "clique aqui". cursorRect() gives coordinates of the
        // viewport, which is also where the clicks are sent.
        const QPoint ponto = ed->edtexto->cursorRect(c).center();
        QTest::mouseClick(ed->edtexto->viewport(), Qt::LeftButton, {}, ponto);
        QVERIFY(links.abertos.isEmpty()); // a plain click edits
        QTest::mouseClick(ed->edtexto->viewport(), Qt::LeftButton, Qt::ControlModifier, ponto);
        // Taken out before the comparison, so that a failure does not leave them for the next
        // tests.
        for (const char* esquema : {"http", "file"})
            QDesktopServices::unsetUrlHandler(esquema);
        QCOMPARE(links.abertos, aberto ? QStringList{alvo} : QStringList{});
        ed->hide();
    }

    // The account button starts the sender's settings dialog.
    void setupStartsEmailConfig() {
        compose::TFEditor_Mail* ed = Editor_Mail();
        const QString email = spool() + spool::ProgramaEmail;
        // The count has to start at zero, or the wait below would be satisfied by a process that
        // was there before the click.
        QCOMPARE(processosDe(email), 0);
        QTest::mouseClick(ed->SetupButton, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(processosDe(email), 1, 20000);
        bool config = false;
        QDirIterator it(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
        while (it.hasNext()) {
            const QString d = it.next();
            if (QFileInfo(d + "/exe").symLinkTarget() == email)
                config = ler(d + "/cmdline").split('\0').value(1) == "config";
        }
        QVERIFY(config);
        platform::terminateProcesses(email);
        QTRY_COMPARE_WITH_TIMEOUT(processosDe(email), 0, 20000);
    }

    void findAndReplace() {
        compose::TFEditor_Mail* ed = Editor_Mail();
        ed->edtexto->setPlainText("Caro cliente, o CLIENTE especial: cliente.");
        // The search goes on from the cursor, so it is put at the start. In this text the word
        // begins at 5, 16 (in capitals) and 34, and the four searches stop at 5, 16, 34 and, past
        // the end, at 5 again.
        ed->edtexto->moveCursor(QTextCursor::Start);
        QVERIFY(ed->localiza("cliente"));
        QCOMPARE(ed->edtexto->textCursor().selectionStart(), 5);
        QVERIFY(ed->localiza("cliente"));
        QCOMPARE(ed->edtexto->textCursor().selectionStart(), 16);
        QVERIFY(ed->localiza("cliente", true));
        QCOMPARE(ed->edtexto->textCursor().selectionStart(), 34);
        QVERIFY(ed->localiza("cliente", true)); // wraps to the start
        QCOMPARE(ed->edtexto->textCursor().selectionStart(), 5);
        QVERIFY(!ed->localiza("fornecedor"));
        // Replaces all three places although the cursor stands in the middle of the text, the one
        // in capitals included. A single undo() then has to bring back the whole sentence, so the
        // replacements must form one step of the history.
        QCOMPARE(ed->substituiTudo("cliente", "amigo"), 3);
        QCOMPARE(ed->edtexto->toPlainText(), QString("Caro amigo, o amigo especial: amigo."));
        ed->edtexto->undo();
        QCOMPARE(ed->edtexto->toPlainText(), QString("Caro cliente, o CLIENTE especial: cliente."));
    }

    void statusBarShowsHints() {
        compose::TFEditor_Mail* ed = Editor_Mail();
        ed->show();
        QVERIFY(QTest::qWaitForWindowExposed(ed));
        // The pointer entering a control, as the window system reports it.
        const auto entra = [](QWidget* w) {
            // The same point three times: in the control, in its window and on the screen. Sent as
            // an event, it does not depend on where the real pointer is.
            QEnterEvent e(QPointF(2, 2), w->mapTo(w->window(), QPointF(2, 2)), w->mapToGlobal(QPointF(2, 2)));
            QApplication::sendEvent(w, &e);
        };
        entra(ed->AttachButton);
        QCOMPARE(ed->StatusBar->currentMessage(), QString("Anexar arquivo."));
        entra(ed->SendButton);
        QCOMPARE(ed->StatusBar->currentMessage(), QString("Enviar e-mail."));
        ed->hide();
    }

    // While a runner window exists nothing is written; a double click starts one runner, and the
    // button comes back once it answers.
    void sendGuard() {
        compose::TFEditor_Mail* ed = Editor_Mail();
        ed->show();
        // With no recipients the runner starts but has nobody to send to, and the recipient list
        // in the spool must come out empty, which is compared further down. The old file is
        // removed first, so its existence tells whether a send has written.
        ed->LsLista.clear();
        ed->EdAssunto->setText(QStringLiteral("Aviso aos clientes"));
        QFile::remove(spool() + spool::ListaDeEnvio);
        {
            // Plays the part of an open runner by listening under the same class and title. It is
            // gone at the end of the block, and only then can the next click be accepted.
            platform::WindowEndpoint janela("TFLog_Email", "Log");
            QVERIFY(janela.listen());
            QTest::mouseClick(ed->SendButton, Qt::LeftButton);
            QCOMPARE(textos(),
                     QStringList{"Você deve esperar terminar o envio de e-mail antes de começar outro.\r"
                                 "Caso já tenha finalizado, feche a tela de log."});
            QVERIFY(!QFile::exists(spool() + spool::ListaDeEnvio));
            QVERIFY(ed->SendButton->isEnabled());
        }
        st->messages.clear();
        // Three clicks in a row. The first disables the button, so the others must have no effect;
        // the button returns only when the runner has answered.
        QTest::mouseDClick(ed->SendButton, Qt::LeftButton);
        QTest::mouseClick(ed->SendButton, Qt::LeftButton);
        QVERIFY(!ed->SendButton->isEnabled());
        // Watched all along: never a second runner, not even one that ends at once.
        int mais = 0;
        QElapsedTimer relogio;
        relogio.start();
        // Counts the runner's processes every 5 ms until its window exists, for at most 30
        // seconds, and keeps the highest number seen. That number must be exactly 1: a 2 is a
        // second start, even if it ended before the window came, and a 0 means none was seen.
        while (!platform::windowExists("TFLog_Email", "Log") && relogio.elapsed() < 30000) {
            mais = qMax(mais, processosDe(spool() + spool::ProgramaLog));
            QTest::qWait(5);
        }
        QCOMPARE(mais, 1);
        QTRY_VERIFY(ed->SendButton->isEnabled());
        QCOMPARE(processosDe(spool() + spool::ProgramaLog), 1);
        QCOMPARE(ler(spool() + spool::ListaDeEnvio), QByteArray());
        QVERIFY(st->messages.isEmpty());
        // Handed to the runner: the editor closes without asking.
        QVERIFY(!ed->naoEnviado());
        // A message handed to the runner no longer counts as unsent, so leaving raises no question
        // although a subject is still there.
        ed->reject();
        QVERIFY(st->messages.isEmpty());
        QVERIFY(!ed->isVisible());
        ed->show();
        // The runner that is now open refuses the next send.
        QTest::mouseClick(ed->SendButton, Qt::LeftButton);
        QCOMPARE(st->messages.size(), 1);
        QCOMPARE(processosDe(spool() + spool::ProgramaLog), 1);
        fechaRunners();
        ed->hide();
    }

    void sendFailures_data() {
        QTest::addColumn<QString>("estrago");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("spool-not-writable") << "lista"
                                            << "Não foi possível gravar o e-mail na pasta de envio";
        QTest::newRow("runner-missing") << "log"
                                        << "não foi encontrado";
    }
    void sendFailures() {
        QFETCH(QString, estrago);
        QFETCH(QString, mensagem);
        compose::TFEditor_Mail* ed = Editor_Mail();
        ed->LsLista = {"ana@x.com"};
        const QString alvo = spool() + (estrago == "lista" ? spool::ListaDeEnvio : spool::ProgramaLog);
        QFile::remove(spool() + spool::ListaDeEnvio);
        // A folder under the file's name makes the write fail for any user. Taking away write
        // permission would not, since root may write all the same.
        if (estrago == "lista")
            QVERIFY(QDir().mkdir(alvo)); // a file that cannot be written there
        else
            QVERIFY(QFile::rename(alvo, alvo + ".fora"));
        QTest::mouseClick(ed->SendButton, Qt::LeftButton);
        // The damage is undone before the first check. A failed check returns from the test at
        // once and would otherwise leave the spool without its runner, or with a folder in the
        // place of the list.
        if (estrago == "lista")
            QDir().rmdir(alvo);
        else
            QFile::rename(alvo + ".fora", alvo);
        QCOMPARE(st->messages.size(), 1);
        QCOMPARE(st->messages.first().kind, shell::MessageKind::Erro);
        QVERIFY2(st->messages.first().text.contains(mensagem), qPrintable(st->messages.first().text));
        // The message must name the folder in the form the platform shows it, so that the user can
        // find the place that failed.
        QVERIFY2(st->messages.first().text.contains(QDir::toNativeSeparators(spool())),
                 qPrintable(st->messages.first().text));
        QVERIFY(ed->SendButton->isEnabled());
        QVERIFY(!ed->aguardandoRunner());
        QCOMPARE(processosDe(spool() + spool::ProgramaLog), 0);
    }

    // A spool that cannot be made: the error when the editor is made, the window all the same,
    // and a send that names the folder it could not write.
    void spoolCannotBeMade() {
        QTemporaryDir pasta;
        QFile envio(pasta.filePath(spool::PastaEnvio));
        QVERIFY(envio.open(QIODevice::WriteOnly)); // a file where the folder should be
        envio.close();
        // An editor of this test's own, on the stack and with its own folder, so the shared editor
        // and its spool are untouched. The constructor reports the error itself, and the object
        // must still be usable for the send that follows.
        compose::TFEditor_Mail ed(pasta.path());
        QCOMPARE(st->messages.size(), 1);
        QCOMPARE(st->messages.first().kind, shell::MessageKind::Erro);
        QVERIFY2(st->messages.first().text.contains(spool::PastaEnvio),
                 qPrintable(st->messages.first().text));
        st->messages.clear();
        ed.LsLista = {"ana@x.com"};
        QTest::mouseClick(ed.SendButton, Qt::LeftButton);
        QCOMPARE(st->messages.size(), 1);
        QVERIFY2(st->messages.first().text.startsWith("Não foi possível gravar o e-mail na pasta de envio " +
                                                      QDir::toNativeSeparators(ed.spoolPath())),
                 qPrintable(st->messages.first().text));
        QVERIFY(ed.SendButton->isEnabled());
    }

    // Each format command through its dialog, then the message through `log` and `email` to a
    // real SMTP server: what arrives says it all in inline CSS and attributes mail readers show
    // (none of the text engine's own properties, nothing only on <body>).
    void formatCommandsReachTheMail() {
        // `dir` is declared before `server`, so it is destroyed after it: the server's
        // certificates and received messages stay in place as long as the server exists.
        QTemporaryDir dir;
        mailtest::SmtpServer server;
        iniciaServidor(dir, server);
        if (QTest::currentTestFailed()) return;
        compose::TFEditor_Mail* ed = editorComDocumentoNovo();
        // One paragraph or pair of paragraphs for each command: the first for alignment and
        // spacing, the second for the border, two for the list and the last for the two font
        // dialogs. The texts differ so that seleciona() finds each by its words.
        ed->edtexto->setPlainText("Centro\nBorda\nitem um\nitem dois\nletras aqui");
        QStringList menus;
        // The "&" marks the letter that works with Alt in the menu, so this also fixes the
        // shortcut letters. They all differ within this group.
        for (const char* nome : {"AcFontes", "AcFonte", "AcParagrafo", "AcBordas", "AcMarcadores", "AcFundo"})
            menus << ed->findChild<QAction*>(nome)->text();
        QCOMPARE(menus, QStringList({"&Fontes (Padrão)…", "Fo&nte (Avançada)…", "Pará&grafo…", "&Bordas…",
                                     "Marcadores e n&umeração…", "F&undo…"}));

        seleciona(ed, "Centro");
        comando<compose::TFParagrafo>(ed, "AcParagrafo", [](compose::TFParagrafo* d) {
            QCOMPARE(d->windowTitle(), QString("Parágrafo"));
            QCOMPARE(shell::accessibilityProblems(d), QStringList());
            d->CbAlinhamento->setCurrentIndex(1);
            d->EdEsquerdo->setValue(2);
            d->EdDireito->setValue(0.5);
            d->EdPrimeiraLinha->setValue(1);
            d->EdAntes->setValue(12);
            d->EdDepois->setValue(6);
            d->CbEntrelinhas->setCurrentIndex(1);
        });
        seleciona(ed, "Borda");
        comando<compose::TFBordas>(ed, "AcBordas", [](compose::TFBordas* d) {
            QCOMPARE(d->windowTitle(), QString("Bordas"));
            QCOMPARE(shell::accessibilityProblems(d), QStringList());
            d->CbEstilo->setCurrentIndex(2);
            d->EdLargura->setValue(2);
            d->BtCor->setCor(QColor("#ff0000"));
            d->BtSombreamento->setCor(QColor("#ffff00"));
            d->EdEspaco->setValue(6);
        });
        // The border is made by putting the paragraph in a frame of its own, and the cursor has to
        // be inside it after the command.
        QVERIFY(ed->edtexto->textCursor().currentFrame() != ed->edtexto->document()->rootFrame());
        QTextCursor itens = ed->edtexto->document()->find("item um");
        // find() returns a cursor anchored at the start of "item um". Moving only its position to
        // the end of "item dois" stretches the selection over both paragraphs.
        itens.setPosition(ed->edtexto->document()->find("item dois").selectionEnd(), QTextCursor::KeepAnchor);
        ed->edtexto->setTextCursor(itens);
        comando<compose::TFMarcadores>(ed, "AcMarcadores", [](compose::TFMarcadores* d) {
            QCOMPARE(d->windowTitle(), QString("Marcadores e numeração"));
            QCOMPARE(shell::accessibilityProblems(d), QStringList());
            d->LsEstilos->setCurrentRow(7); // i, ii, iii
            d->EdInicio->setValue(3);
            d->EdNivel->setValue(2);
        });
        // The two paragraphs must belong to one list. Two lists of one item each would both begin
        // at the same number.
        QCOMPARE(ed->edtexto->textCursor().currentList()->count(), 2);
        comando<compose::TFFundo>(ed, "AcFundo", [](compose::TFFundo* d) {
            QCOMPARE(d->windowTitle(), QString("Fundo"));
            d->BtCor->setCor(QColor("#ccddee"));
        });
        seleciona(ed, "letras");
        comando<compose::TFFonte>(ed, "AcFonte", [](compose::TFFonte* d) {
            QCOMPARE(d->windowTitle(), QString("Fonte"));
            QCOMPARE(shell::accessibilityProblems(d), QStringList());
            d->BtCor->setCor(QColor("#aa0000"));
            d->CbSublinhado->setCurrentIndex(2);
            d->CkTachado->setChecked(true);
            d->CbPosicao->setCurrentIndex(1);
            d->EdEspacamento->setValue(2);
        });
        seleciona(ed, "aqui");
        comando<compose::TFFontes>(ed, "AcFontes", [](compose::TFFontes* d) {
            QCOMPARE(d->windowTitle(), QString("Fontes"));
            QVERIFY(!d->findChild<QCheckBox*>()); // the simple one: name, style and size only
            d->CbEstilo->setCurrentIndex(1);
            d->CbTamanho->setEditText("14");
        });
        ed->LsLista = QStringList{"ana@listavo.test"};
        ed->EdAssunto->setText("Formatos");
        ed->LsAnexos->clear();
        QTest::mouseClick(ed->SendButton, Qt::LeftButton);
        QVERIFY2(st->messages.isEmpty(), qPrintable(textos().join(" | ")));
        QTRY_COMPARE_WITH_TIMEOUT(server.messageCount(), 1, LongWait);
        const QString corpo = parte(partes(server.message(1)), "text/html").value("text").toString();
        const auto tem = [&](const QString& padrao) {
            return QRegularExpression(padrao).match(corpo).hasMatch();
        };
        // Paragraph: centred, 2 cm / 0.5 cm / 1 cm, 12 pt before and 6 pt after, one and a half lines.
        const QString centro = QRegularExpression("<p ([^>]*)>Centro").match(corpo).captured(1);
        // At 96 pixels to the inch, 12 pt are 16 px and 6 pt are 8 px; 2 cm are 2 / 2.54 × 96 =
        // 75.6 px, 0.5 cm 18.9 and 1 cm 37.8. The patterns leave the decimals open, because their
        // number depends on how the value is written.
        for (const char* css : {"align=\"center\"", "margin-top:16px;", "margin-bottom:8px;", "margin-left:75\\.\\d+px;",
                                "margin-right:18\\.\\d+px;", "text-indent:37\\.\\d+px;", "line-height:150%;"})
            QVERIFY2(QRegularExpression(css).match(centro).hasMatch(), qPrintable(QString(css) + "\n" + corpo));
        // Border and shading, with the space to the text.
        QVERIFY2(tem("<table [^>]*style=\"[^\"]*border:2px dashed #ff0000;[^\"]*background-color:#ffff00;"), qPrintable(corpo));
        QVERIFY2(tem("<td style=\"border: none; padding:6px;\">\\s*<(?:p|div)[^>]*>Borda"),
                 qPrintable(corpo));
        // Roman numerals from iii, on the second level.
        const QString lista = QRegularExpression("<ol ([^>]*)>").match(corpo).captured(1);
        // Start 3 and the second level must arrive both as attributes and as CSS, as mail readers
        // differ in what they follow.
        for (const char* atributo : {"type=\"i\"", "start=\"3\"", "padding-left:80px;", "list-style-type:lower-roman;"})
            QVERIFY2(lista.contains(atributo), qPrintable(QString(atributo) + "\n" + lista));
        // The page colour on a table around everything.
        QVERIFY2(tem("<body[^>]*>\\s*<table width=\"100%\"[^>]*bgcolor=\"#ccddee\" style=\"background-color:#ccddee;\">"),
                 qPrintable(corpo));
        // The advanced font: colour, dashed underline, strike-out, superscript, letter spacing.
        QVERIFY2(tem("<span style=\"[^\"]*letter-spacing:2px;[^\"]*\">letras</span>"), qPrintable(corpo));
        // Each property is looked for on its own, so their order in the style does not matter, but
        // all of them must be on the one span around "letras".
        for (const char* css : {"color:#aa0000;", "vertical-align:super;", "line-through", "underline"})
            QVERIFY2(QRegularExpression(QStringLiteral("<span style=\"[^\"]*%1[^\"]*\">letras</span>")
                                            .arg(QRegularExpression::escape(css)))
                         .match(corpo)
                         .hasMatch(),
                     qPrintable(QString(css) + "\n" + corpo));
        // Bold may be written as 600 or as 700, and either is accepted.
        QVERIFY2(tem("font-size:14pt; font-weight:[67]00;\">aqui</span>"), qPrintable(corpo));
        for (const char* proprio : {"-qt-block-indent", "-qt-list-indent"})
            QVERIFY2(!corpo.contains(proprio), proprio);
        fechaRunners();
        ed->hide();
    }

    // Fields in subject and text: each contact receives its own values, the preview shows them,
    // and the test send reaches only the sender, with the first recipient's values.
    void fieldsPreviewAndTestSend() {
        Editor_Mail();
        QTemporaryDir dir;
        mailtest::SmtpServer server;
        servidorComConta(dir, server);
        if (QTest::currentTestFailed()) return;
        // The company name holds "<", ">" and "&" to show that a value is escaped in the HTML and
        // left as it is in the plain text. Bruno has no company, so his message must use the
        // default, "sua empresa".
        st->addContact("Ana", "ana@listavo.test", {}, {}, {}, {}, {}, "Acme <b>&");
        st->addContact("Bruno", "bruno@listavo.test");
        lista();
        QString assuntoVisto, textoVisto;
        const QString falha = viaListavo("Listavo_todos", [&](compose::TFEditor_Mail* ed) -> QString {
            if (const QString e = escreveMensagemComCampos(ed); !e.isEmpty()) return e;
            st->messages.clear();
            ed->LsAnexos->clear();
            ed->edtexto->setFocus();
            ed->edtexto->moveCursor(QTextCursor::End);
            digita(ed->edtexto, " " + compose::textoMarca("Nome", {})); // typed: stays text

            Station::onModal([&](QWidget* w) {
                auto* v = qobject_cast<compose::TFVisualizar_Email*>(w);
                if (v) {
                    v->CbDestinatario->setCurrentIndex(1);
                    assuntoVisto = v->LbAssunto->text();
                    textoVisto = v->EdMensagem->toPlainText();
                }
                w->close();
            });
            QTest::mouseClick(ed->findChild<QPushButton*>("PreviewButton"), Qt::LeftButton);

            QTest::mouseClick(ed->SendButton, Qt::LeftButton);
            if (!st->messages.isEmpty()) return st->messages.first().text;
            // Plain loops, because the QTRY macros return without a value and do not compile in a
            // lambda that returns text. The one timer covers all the waits here, so together they
            // take at most LongWait.
            QElapsedTimer t;
            t.start();
            while (server.messageCount() < 2 && t.elapsed() < LongWait)
                QTest::qWait(50);
            // The log window of the first send has to be gone before the test send, since a send
            // is refused while one exists.
            platform::terminateProcesses(spool() + spool::ProgramaLog);
            while ((platform::windowExists("TFLog_Email", "Log") || ed->aguardandoRunner()) &&
                   t.elapsed() < LongWait)
                QTest::qWait(50);
            QTest::mouseClick(ed->findChild<QPushButton*>("TestButton"), Qt::LeftButton);
            if (!st->messages.isEmpty()) return st->messages.first().text;
            while (server.messageCount() < 3 && t.elapsed() < LongWait)
                QTest::qWait(50);
            return QString();
        });
        QVERIFY2(falha.isEmpty(), qPrintable(falha));
        QCOMPARE(assuntoVisto, QStringLiteral("Assunto: Olá Bruno"));
        QCOMPARE(textoVisto, QStringLiteral("Prezado Bruno de sua empresa «Nome»"));

        QCOMPARE(server.messageCount(), 3);
        // Still the two contacts after the test send, so that send must not have replaced the
        // recipient list of the real one.
        QCOMPARE(ler(spool() + spool::ListaDeEnvio),
                 QByteArray("ana@listavo.test\r\nbruno@listavo.test\r\n"));
        // Keyed by recipient, so the check does not depend on the order of arrival. Three entries
        // also mean that the three messages went to three different addresses.
        QHash<QString, QJsonObject> por;
        for (int n = 1; n <= 3; ++n)
            por.insert(server.envelope(n).value("rcpt_tos").toArray().at(0).toString(),
                       partes(server.message(n)));
        QCOMPARE(por.size(), 3);
        const struct {
            const char* para;
            QString assunto, texto, html;
        } casos[] = {
            {"ana@listavo.test", QStringLiteral("Olá Ana"), QStringLiteral("Prezado Ana de Acme <b>& «Nome»"),
             "Prezado Ana de Acme &lt;b&gt;&amp; &#171;Nome&#187;"},
            {"bruno@listavo.test", QStringLiteral("Olá Bruno"),
             QStringLiteral("Prezado Bruno de sua empresa «Nome»"),
             "Prezado Bruno de sua empresa &#171;Nome&#187;"},
            // The test: to the sender, with the first recipient's values.
            {"remetente@listavo.test", QStringLiteral("Olá Ana"),
             QStringLiteral("Prezado Ana de Acme <b>& «Nome»"),
             "Prezado Ana de Acme &lt;b&gt;&amp; &#171;Nome&#187;"},
        };
        for (const auto& c : casos) {
            const QJsonObject m = por.value(c.para);
            QCOMPARE(m.value("subject").toString(), c.assunto);
            QCOMPARE(parte(m, "text/plain").value("text").toString().remove('\r').trimmed(), c.texto);
            const QString corpo = parte(m, "text/html").value("text").toString();
            // The tags are removed first, because the text may be split into several spans. The
            // entities stay, so the expected string shows both the escaped company name and the
            // typed «Nome» as numbers.
            QVERIFY2(QString(corpo).remove(QRegularExpression("<[^>]*>")).contains(c.html),
                     qPrintable(corpo));
        }
        fechaRunners();
    }

    // Contacts whose e-mail field holds several addresses, some of them opted out: the send leaves
    // out each address on the list and goes to the rest of the line, with the contact's own
    // values; no opted-out address reaches the server. An entry made before the list kept one
    // address each still leaves out the line it names.
    void optedOutAddressesOfALine() {
        Editor_Mail();
        QTemporaryDir dir;
        mailtest::SmtpServer server;
        servidorComConta(dir, server);
        if (QTest::currentTestFailed()) return;
        db::Database& db = st->dm().Db;
        const QStringList fora{"bia@listavo.test", "cris@listavo.test", "dani@listavo.test",
                               "fabi@listavo.test"};
        // Each address is removed first, in case an interrupted run of this test left it: the
        // opt-out list is not emptied between tests.
        for (const QString& e : fora) {
            descadastro::remove(db, e);
            QVERIFY(descadastro::adiciona(db, e, descadastro::MotivoPedido, "t"));
        }
        const QString antiga = "ivo@listavo.test;joao@listavo.test";
        descadastro::remove(db, antiga);
        // Inserted by SQL because descadastro::adiciona() stores one address to an entry, and this
        // one has to be a whole line with two, as older entries are.
        testdb::executa(db, "insert into DESCADASTROS (EMAIL, DATA, MOTIVO, ESTACAO) values ('" + antiga +
                                "', current_timestamp, 'Importado', 'antiga')");
        st->addContact("Ana", "ana@listavo.test;Bia@Listavo.test");
        st->addContact("Cris", "cris@listavo.test,dani@listavo.test");
        st->addContact("Edu", "edu@listavo.test;fabi@listavo.test;gil@listavo.test");
        st->addContact("Hugo", "hugo@listavo.test");
        st->addContact("Ivo", "Ivo@listavo.test;joao@listavo.test");
        lista();
        QString antes, depois;
        const QString falha = viaListavo("Listavo_todos", [&](compose::TFEditor_Mail* ed) -> QString {
            // Read before anything is written, since the summary must already be there when the
            // editor opens. The send must later repeat the same numbers.
            antes = ed->StatusBar->currentMessage();
            if (const QString e = escreveMensagemComCampos(ed); !e.isEmpty()) return e;
            st->messages.clear();
            ed->LsAnexos->clear();
            QTest::mouseClick(ed->SendButton, Qt::LeftButton);
            if (!st->messages.isEmpty()) return st->messages.first().text;
            depois = ed->StatusBar->currentMessage();
            // Hugo comes after Edu's line: his message tells that every line has been tried.
            QElapsedTimer t;
            t.start();
            while (server.messageCount() < 2 && t.elapsed() < LongWait)
                QTest::qWait(50);
            return QString();
        });
        QVERIFY2(falha.isEmpty(), qPrintable(falha));
        // Sent: Ana's line without Bia, Edu's without Fabi, and Hugo's, so 3. Left out: Bia, Cris,
        // Dani and Fabi one by one, and Ivo's whole line as a single entry, so 5. Cris's line has
        // no address left and does not count among the 3.
        const QString resumo = "3 destinatário(s) serão enviados; 5 ficam de fora (5 descadastrado(s)).";
        QCOMPARE(antes, resumo);
        QCOMPARE(depois, "Envio iniciado: " + resumo);

        // Each row of the list, the values file and the run's file names the line as sent.
        const QStringList enviadas{"ana@listavo.test", "edu@listavo.test;gil@listavo.test",
                                   "hugo@listavo.test"};
        QCOMPARE(spool::readLines(spool() + spool::ListaDeEnvio).value_or(QStringList{"<unread>"}), enviadas);
        for (const QString& f : {QString("campos_de_envio.ini"), QString("identificadores_de_envio.ini")}) {
            QStringList primeiras;
            // The first line of each file is a heading and is skipped. The first column is the
            // recipient as sent, so a mismatch here would give a contact the values or the
            // identifier of another.
            for (const QString& l : spool::readLines(spool() + f).value_or(QStringList{}).mid(1))
                primeiras << l.section('\t', 0, 0);
            QCOMPARE(primeiras, enviadas);
        }
        const QString motivo = "£Descadastrado em " + QDate::currentDate().toString("dd/MM/yyyy") + " (%1).";
        QCOMPARE(spool::readLines(spool() + spool::NaoEnviados).value_or(QStringList{"<unread>"}),
                 QStringList({"Bia@Listavo.test" + motivo.arg("Pedido do contato"),
                              "cris@listavo.test" + motivo.arg("Pedido do contato"),
                              "dani@listavo.test" + motivo.arg("Pedido do contato"),
                              "fabi@listavo.test" + motivo.arg("Pedido do contato"),
                              "Ivo@listavo.test;joao@listavo.test" + motivo.arg("Importado")}));

        // What the server got: Ana with her own values; the two addresses left of Edu's line go as
        // one recipient, as such a line always went (this server refuses it).
        QCOMPARE(server.messageCount(), 2);
        QHash<QString, QString> assuntos;
        for (int n = 1; n <= 2; ++n)
            for (const auto& r : server.envelope(n).value("rcpt_tos").toArray())
                assuntos.insert(r.toString(), partes(server.message(n)).value("subject").toString());
        QCOMPARE(assuntos, (QHash<QString, QString>{{"ana@listavo.test", QStringLiteral("Olá Ana")},
                                                    {"hugo@listavo.test", QStringLiteral("Olá Hugo")}}));
        QStringList rcpt;
        // The line is cut from "RCPT TO:" on, which drops whatever the log puts before it, and
        // then reduced to its first two words, which drops options after the address. This shows
        // all attempts, the refused one included, while messageCount() shows only what was
        // accepted.
        for (const QByteArray& l : server.wireLog().split('\n'))
            if (l.contains("RCPT TO:"))
                rcpt << QString::fromLatin1(l.mid(l.indexOf("RCPT TO:"))).section(' ', 0, 1);
        QCOMPARE(rcpt,
                 QStringList({"RCPT TO:<ana@listavo.test>", "RCPT TO:<edu@listavo.test;gil@listavo.test>",
                              "RCPT TO:<hugo@listavo.test>"}));
        fechaRunners();
        // The entries would otherwise leave contacts of later tests out of their sends. That each
        // removal succeeds also shows that the send itself did not change the list.
        for (const QString& e : fora + QStringList{antiga})
            QVERIFY(descadastro::remove(db, e));
    }

    // The preview over a list as long as "all listed" makes of a large database: 200,000 lines,
    // three of them not recipients (the first, one near the end, one far down). The chooser is
    // driven as a user drives it — from the keyboard, with the mouse on its list, by a screen
    // reader's actions, by typing the start of an address — and the message shows the values of
    // the line chosen.
    void previewOverLargeList_data() {
        QTest::addColumn<Escolha>("escolha");
        QTest::addColumn<int>("linha");
        QTest::newRow("opens-on-first-recipient") << Escolha::Nenhuma << 1;
        QTest::newRow("position-far-down") << Escolha::Posicao << 150000;
        QTest::newRow("end-key") << Escolha::Fim << LinhasGrandes - 1;
        QTest::newRow("up-key-skips-empty-line") << Escolha::FimAcima << LinhasGrandes - 3;
        QTest::newRow("home-key-skips-non-address") << Escolha::FimInicio << 1;
        QTest::newRow("typed-address") << Escolha::Digita << 123456;
        QTest::newRow("mouse-on-the-list") << Escolha::Mouse << 180000;
        QTest::newRow("mouse-on-non-recipient") << Escolha::MouseNaoRecebe << 1;
        QTest::newRow("screen-reader") << Escolha::Leitor << LinhasGrandes - 3;
    }
    void previewOverLargeList() {
        QFETCH(Escolha, escolha);
        QFETCH(int, linha);
        compose::TFEditor_Mail* ed = Editor_Mail();
        ed->show();
        QVERIFY(QTest::qWaitForWindowExposed(ed));
        mensagemComCampos(ed);
        if (QTest::currentTestFailed()) return;
        // The values are found by position, so each list has one entry for each key of
        // chavesCampos(), in the same order. Only the two fields the message uses are filled.
        const int nome = int(compose::chavesCampos().indexOf("nome"));
        const int empresa = int(compose::chavesCampos().indexOf("empresa"));
        ed->LsLista.clear();
        QStringList valores(compose::chavesCampos().size());
        for (int i = 0; i < LinhasGrandes; ++i) {
            valores[nome] = QStringLiteral("Contato %1").arg(i);
            valores[empresa] = QStringLiteral("Empresa %1").arg(i);
            const QString endereco = i == 0                   ? QStringLiteral("config")
                                     : i == LinhasGrandes - 2 ? QString()
                                     : i == NaoRecebeLonge    ? QStringLiteral("sem arroba")
                                                           : QStringLiteral("contato%1@listavo.test").arg(i);
            ed->LsLista.append(endereco, valores);
        }
        QString visto, assunto, texto, lido, nota;
        int linhas = -1;
        Station::onModal([&](QWidget* w) {
            auto* v = qobject_cast<compose::TFVisualizar_Email*>(w);
            QVERIFY2(v, qPrintable(w->objectName()));
            QComboBox* cb = v->CbDestinatario;
            QAbstractItemView* lista = cb->view();
            linhas = cb->count();
            // Asked of the chooser by number, without scrolling there. The text must be the line's
            // content followed by the reason why it does not receive.
            nota = cb->itemText(NaoRecebeLonge);
            QCOMPARE(shell::accessibilityProblems(v), QStringList());
            // The mouse on a row of the open list, scrolled to it.
            const auto clicaLinha = [&](int r) {
                // The row is scrolled into view first, because visualRect() of a row outside the
                // view is not a place the mouse could reach.
                const QModelIndex i = cb->model()->index(r, 0);
                lista->scrollTo(i);
                const QPoint p = lista->visualRect(i).center();
                QTest::mouseClick(lista->viewport(), Qt::LeftButton, {}, p);
            };
            cb->setFocus();
            switch (escolha) {
            case Escolha::Nenhuma:
                break;
            case Escolha::Posicao:
                cb->setCurrentIndex(150000);
                break;
            case Escolha::Fim:
                QTest::keyClick(cb, Qt::Key_End);
                break;
            case Escolha::FimAcima:
                QTest::keyClick(cb, Qt::Key_End);
                QTest::keyClick(cb, Qt::Key_Up);
                break;
            case Escolha::FimInicio:
                QTest::keyClick(cb, Qt::Key_End);
                QTest::keyClick(cb, Qt::Key_Home);
                break;
            case Escolha::Digita:
                QTest::keyClicks(cb, "contato123456@");
                break;
            case Escolha::Mouse:
            case Escolha::MouseNaoRecebe:
                QTest::mouseClick(cb, Qt::LeftButton);
                QVERIFY(lista->isVisible());
                // A release right after the press that opened the list is not taken as a choice.
                QTest::qWait(QApplication::doubleClickInterval() + 100);
                clicaLinha(escolha == Escolha::Mouse ? 180000 : NaoRecebeLonge);
                break;
            case Escolha::Leitor:
                QVERIFY(acessivel::pressiona(cb));
                QVERIFY(lista->isVisible());
                // Goes the way of the "up" row, but in the open list and with Return to confirm:
                // End, then Up past the empty line to 199,997. The list must close by itself once
                // the choice is made.
                QTest::keyClick(lista, Qt::Key_End);
                QTest::keyClick(lista, Qt::Key_Up);
                QTest::keyClick(lista, Qt::Key_Return);
                QVERIFY(!lista->isVisible());
                break;
            }
            // A click on a line that cannot be chosen may leave the list open. It is closed before
            // the values are read and the window goes away.
            if (lista->isVisible()) cb->hidePopup();
            visto = cb->currentText();
            lido = QAccessible::queryAccessibleInterface(cb)->text(QAccessible::Value);
            assunto = v->LbAssunto->text();
            texto = v->EdMensagem->toPlainText();
            w->close();
        });
        QTest::mouseClick(ed->findChild<QPushButton*>("PreviewButton"), Qt::LeftButton);
        // A check that failed inside the handler has left only the handler. The test stops here,
        // before it compares strings that were not filled.
        QVERIFY(!QTest::currentTestFailed());
        // Emptied before the comparisons, which may return early, so that the 200,000 lines do not
        // stay in the shared editor.
        ed->LsLista.clear();
        ed->hide();
        // Row n is line n; a line that is not a recipient shows why.
        QCOMPARE(linhas, LinhasGrandes);
        QCOMPARE(nota, QStringLiteral("sem arroba — não recebe: não é um endereço de e-mail."));
        QCOMPARE(visto, QStringLiteral("contato%1@listavo.test").arg(linha));
        QCOMPARE(lido, visto);
        QCOMPARE(assunto, QStringLiteral("Assunto: Olá Contato %1").arg(linha));
        QCOMPARE(texto, QStringLiteral("Prezado Contato %1 de Empresa %1").arg(linha));
    }

    // A list without any recipient: one row that says so, and the fields stay empty.
    void previewWithoutRecipients() {
        compose::TFEditor_Mail* ed = Editor_Mail();
        ed->show();
        QVERIFY(QTest::qWaitForWindowExposed(ed));
        mensagemComCampos(ed);
        if (QTest::currentTestFailed()) return;
        // Neither line is a recipient: one is no address and the other is empty. They are not
        // listed with their reasons as in the large list; a single row takes their place.
        ed->LsLista = QStringList{"config", ""};
        QStringList itens;
        QString assunto, texto;
        Station::onModal([&](QWidget* w) {
            auto* v = qobject_cast<compose::TFVisualizar_Email*>(w);
            QVERIFY2(v, qPrintable(w->objectName()));
            for (int i = 0; i < v->CbDestinatario->count(); ++i)
                itens << v->CbDestinatario->itemText(i);
            assunto = v->LbAssunto->text();
            texto = v->EdMensagem->toPlainText();
            w->close();
        });
        QTest::mouseClick(ed->findChild<QPushButton*>("PreviewButton"), Qt::LeftButton);
        ed->LsLista.clear();
        ed->hide();
        QCOMPARE(itens, QStringList{"(nenhum destinatário: os campos ficam vazios)"});
        QCOMPARE(assunto, QStringLiteral("Assunto: Olá "));
        // Nome has no value and no default, so the blanks before and after it meet and two stand
        // in a row. Empresa still shows its default.
        QCOMPARE(texto, QStringLiteral("Prezado  de sua empresa"));
    }

    // An empty document whose one paragraph is a list item, from the list buttons on a new
    // document or from the seven bytes "<ol><li" opened with "Abrir": previewed, saved and sent
    // as it stands (the toolkit's own copy of such a document ended the program).
    void emptyListItem_data() {
        QTest::addColumn<QString>("botao"); // the list button pressed; empty: the file opened
        QTest::addColumn<QString>("lista"); // the list's tag in the HTML
        QTest::newRow("bullets") << QStringLiteral("•") << "<ul";
        QTest::newRow("numbering") << QStringLiteral("1.") << "<ol";
        QTest::newRow("file <ol><li") << QString() << "<ol";
    }
    void emptyListItem() {
        QFETCH(QString, botao);
        QFETCH(QString, lista);
        QTemporaryDir dir;
        mailtest::SmtpServer server;
        iniciaServidor(dir, server);
        if (QTest::currentTestFailed()) return;
        compose::TFEditor_Mail* ed = editorComDocumentoNovo();
        QVERIFY(QTest::qWaitForWindowExposed(ed));
        // Answers the file dialog of "Abrir" or "Salvar" with `arquivo`.
        const auto dialogo = [](const QString& arquivo, bool* visto) {
            Station::onModal([arquivo, visto](QWidget* w) {
                auto* d = qobject_cast<QFileDialog*>(w);
                QVERIFY2(d, qPrintable(w->objectName()));
                *visto = true;
                // The name box is filled only after the folder has changed and settled, as the
                // change may rewrite it. "fileNameEdit" is the name inside Qt's own file dialog,
                // so a native dialog would not do here. accept() is protected in QFileDialog and
                // is therefore called through the meta-object.
                d->setDirectory(QFileInfo(arquivo).absolutePath());
                QTest::qWait(50);
                auto* nome = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                QVERIFY(nome);
                nome->setText(QFileInfo(arquivo).fileName());
                QMetaObject::invokeMethod(d, "accept", Qt::DirectConnection);
            });
        };
        const auto acao = [ed](const QString& texto) -> QAction* {
            // Found by the text, "&" and dots included, and null when none fits. A change in the
            // menu's wording has to be repeated in the calls below.
            for (QAction* a : ed->actions())
                if (a->text() == texto) return a;
            return nullptr;
        };
        const QString arquivo = dir.filePath(botao.isEmpty() ? "lista.htm" : "salvo.htm");
        bool visto = false;
        if (botao.isEmpty()) {
            QFile f(arquivo);
            // Seven bytes, cut off in the middle of the tag on purpose. The file is closed before
            // the dialog names it, so the editor reads all of them.
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write("<ol><li") == 7);
            f.close();
            dialogo(arquivo, &visto);
            acao("&Abrir...")->trigger();
            QVERIFY(visto);
        } else {
            QToolButton* b = nullptr;
            for (QToolButton* t : ed->findChildren<QToolButton*>())
                if (t->defaultAction() && t->defaultAction()->iconText() == botao) b = t;
            QVERIFY2(b, qPrintable(botao));
            QTest::mouseClick(b, Qt::LeftButton);
        }
        // Both have to hold for the case to be the intended one: no text at all, and yet the one
        // paragraph belongs to a list.
        QVERIFY(ed->edtexto->document()->isEmpty());
        QVERIFY(ed->edtexto->textCursor().currentList());

        ed->LsLista = QStringList{"ana@listavo.test"};
        QString previa;
        Station::onModal([&previa](QWidget* w) {
            if (auto* v = qobject_cast<compose::TFVisualizar_Email*>(w)) previa = v->EdMensagem->toHtml();
            w->close();
        });
        QTest::mouseClick(ed->findChild<QPushButton*>("PreviewButton"), Qt::LeftButton);
        QVERIFY2(previa.contains(lista), qPrintable(previa));

        // "Salvar": a new document asks for its name, an opened one is written where it was.
        visto = false;
        if (!botao.isEmpty()) dialogo(arquivo, &visto);
        acao("&Salvar")->trigger();
        // The name is asked for only when the document came from the buttons. For the opened file
        // the dialog must not appear, and the check below reads the same path to see that it was
        // written.
        QCOMPARE(visto, !botao.isEmpty());
        QVERIFY2(st->messages.isEmpty(), qPrintable(textos().join(" | ")));
        QTextDocument salvo;
        QString erro;
        QVERIFY2(compose::openDocument(salvo, arquivo, &erro), qPrintable(erro));
        QVERIFY(salvo.isEmpty());
        // A new cursor stands at the start of the document, so this looks at its first paragraph:
        // the list must have survived the saving and the reading, not just the empty text.
        QVERIFY(QTextCursor(&salvo).currentList());

        ed->EdAssunto->setText("Lista vazia");
        ed->LsAnexos->clear();
        QTest::mouseClick(ed->SendButton, Qt::LeftButton);
        QVERIFY2(st->messages.isEmpty(), qPrintable(textos().join(" | ")));
        QTRY_COMPARE_WITH_TIMEOUT(server.messageCount(), 1, LongWait);
        const QString corpo = parte(partes(server.message(1)), "text/html").value("text").toString();
        QVERIFY2(corpo.contains(lista), qPrintable(corpo));
        fechaRunners();
        ed->hide();
    }

    // A message composed as a user would — typed text with a bold word and a link, a pasted
    // picture, an attachment — sent to the listed contacts through `log` and `email` to a real
    // SMTP server. The spool is checked file by file, then what arrived.
    void composedMessageArrives() {
        QTemporaryDir dir;
        mailtest::SmtpServer server;
        iniciaServidor(dir, server);
        if (QTest::currentTestFailed()) return;
        QByteArray anexo;
        // As 7 and 256 have no common divisor, i * 7 % 256 runs through all 256 byte values before
        // it repeats, and 3,000 bytes hold more than eleven rounds. NUL, CR and LF are among them,
        // so any handling of the attachment as text would change it.
        for (int i = 0; i < 3000; ++i)
            anexo += char(i * 7 % 256);
        {
            QFile f(dir.filePath("tabela.bin"));
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write(anexo) == anexo.size());
        }
        QImage figura(30, 30, QImage::Format_ARGB32);
        figura.fill(Qt::transparent);
        // Only the left half is painted and the right half stays transparent. JPEG has no
        // transparency, so the picture in the spool must have turned that half white, which is
        // checked at (25, 15).
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 15; ++x)
                figura.setPixelColor(x, y, QColor(0, 0, 200));

        // Ana and Bruno are sent. Carla has no address and does not reach the editor at all, so
        // she is not among the 2 left out; those are "config" and the line with a word after the
        // address.
        st->addContact("Ana", "ana@listavo.test");
        st->addContact("Bruno", "bruno@listavo.test");
        st->addContact("Carla");
        st->addContact("Dora", "config");
        st->addContact("Eva", "eva@listavo.test show");
        lista();
        const QString assunto = QStringLiteral("  Promoção de dezembro ");
        QStringList recebidos;
        const QString falha = viaListavo("Listavo_todos", [&](compose::TFEditor_Mail* ed) -> QString {
            recebidos = ed->LsLista;
            if (ed->StatusBar->currentMessage() !=
                "2 destinatário(s) serão enviados; 2 ficam de fora (2 sem endereço válido).")
                return "status bar: " + ed->StatusBar->currentMessage();
            ed->findChild<QAction*>("AcNovo")
                ->trigger(); // a new document; discarding the old one is confirmed
            st->messages.clear();
            ed->LsAnexos->clear();
            ed->edtexto->setFocus();
            digita(ed->edtexto, "Olá, ");
            QTest::keyClick(ed->edtexto, Qt::Key_B, Qt::ControlModifier);
            digita(ed->edtexto, "importante");
            QTest::keyClick(ed->edtexto, Qt::Key_B, Qt::ControlModifier);
            digita(ed->edtexto, " veja www.listavo.test ");
            // The picture gets a paragraph of its own. It leaves nothing in the plain text, which
            // is why email.txt ends with an empty line.
            QTest::keyClick(ed->edtexto, Qt::Key_Return);
            QApplication::clipboard()->setImage(figura);
            QTest::keyClick(ed->edtexto, Qt::Key_V, Qt::ControlModifier);
            ed->EdAssunto->setText(assunto);
            ed->adicionaAnexos({dir.filePath("tabela.bin")});
            QTest::mouseClick(ed->SendButton, Qt::LeftButton);
            if (!st->messages.isEmpty()) return st->messages.first().text;
            const QString status = ed->StatusBar->currentMessage();
            if (status != "Envio iniciado: 2 destinatário(s) serão enviados; 2 ficam de fora (2 sem endereço "
                          "válido).")
                return "status bar: " + status;
            return QString();
        });
        QVERIFY2(falha.isEmpty(), qPrintable(falha));
        QCOMPARE(recebidos,
                 QStringList({"ana@listavo.test", "bruno@listavo.test", "config", "eva@listavo.test show"}));

        // The spool, file by file.
        const QString msg = spool::messageFolder(spool());
        QCOMPARE(ler(spool() + spool::ListaDeEnvio),
                 QByteArray("ana@listavo.test\r\nbruno@listavo.test\r\n"));
        // The bytes are Latin-1: A3 is the "£" before the reason, E3 is "ã", E9 "é" and E7 "ç". In
        // a literal like this a letter from a to f right after such an escape would be read as
        // part of it, so take care when changing the words.
        QCOMPARE(ler(spool() + spool::NaoEnviados),
                 QByteArray("config\xA3N\xE3o \xE9 um endere\xE7o de e-mail.\r\n"
                            "eva@listavo.test show\xA3N\xE3o \xE9 um endere\xE7o de e-mail.\r\n"));
        QCOMPARE(spool::jpegPictures(msg), QStringList{"email1.jpg"});
        const QImage jpg(msg + "email1.jpg");
        QCOMPARE(jpg.size(), QSize(30, 30));
        // Not compared with pure white, because JPEG is lossy and may shift a value slightly.
        QVERIFY(qGray(jpg.pixel(25, 15)) > 245);
        const QString html = QString::fromLatin1(ler(msg + spool::EmailHtm));
        QVERIFY2(html.contains("src=\"cid:email1.jpg\""), qPrintable(html));
        QCOMPARE(html.count("email1.jpg"), 1);
        QVERIFY(html.contains("<title>Email</title>"));
        QVERIFY(html.endsWith("\r\n"));
        QCOMPARE(ler(msg + spool::EmailTxt), QByteArray("Ol\xE1, importante veja www.listavo.test \r\n\r\n"));
        // The blanks around the subject are kept, in the spool and in the message that arrives.
        QCOMPARE(ler(msg + spool::Assunto), QByteArray("  Promo\xE7\xE3o de dezembro \r\n"));
        QCOMPARE(ler(msg + spool::Anexos), QFile::encodeName(dir.filePath("tabela.bin")) + "\r\n");

        // What arrived.
        QTRY_COMPARE_WITH_TIMEOUT(server.messageCount(), 2, LongWait);
        QStringList para;
        for (int n = 1; n <= 2; ++n)
            para << server.envelope(n).value("rcpt_tos").toArray().at(0).toString();
        // Sorted because the test makes no claim about which of the two arrives first.
        para.sort();
        QCOMPARE(para, QStringList({"ana@listavo.test", "bruno@listavo.test"}));
        const QJsonObject m = partes(server.message(1));
        QCOMPARE(m.value("subject").toString(), assunto);
        const QString corpo = parte(m, "text/html").value("text").toString();
        QVERIFY2(QRegularExpression("font-weight:[67]00;\">importante</span>").match(corpo).hasMatch(),
                 qPrintable(corpo));
        QVERIFY2(corpo.contains("href=\"http://www.listavo.test\""), qPrintable(corpo));
        QVERIFY2(corpo.contains("Ol&#225;"), qPrintable(corpo));
        QCOMPARE(parte(m, "text/plain").value("text").toString().remove('\r'),
                 QString("Olá, importante veja www.listavo.test \n\n"));
        const QJsonObject img = parte(m, "image/jpeg");
        // The picture's Content-ID is an address, and the HTML names the picture by it.
        const QString cid = img.value("cid").toString();
        QVERIFY2(cid.startsWith("<email1.jpg.") && cid.endsWith("@listavo.test>"), qPrintable(cid));
        // The Content-ID header has angle brackets and the `cid:` link must not, so the first and
        // the last character are cut off before the comparison.
        QVERIFY2(corpo.contains("src=\"cid:" + cid.mid(1).chopped(1) + "\""), qPrintable(corpo));
        QCOMPARE(img.value("disposition").toString(), QString("inline"));
        // The picture must arrive with the bytes of the spool's JPEG: it is converted once, when
        // the spool is written, and not again on the way.
        QCOMPARE(QByteArray::fromHex(img.value("hex").toString().toLatin1()), ler(msg + "email1.jpg"));
        const QJsonObject arq = parte(m, "application/octet-stream");
        QCOMPARE(arq.value("filename").toString(), QString("tabela.bin"));
        QCOMPARE(arq.value("disposition").toString(), QString("attachment"));
        QCOMPARE(QByteArray::fromHex(arq.value("hex").toString().toLatin1()), anexo);
        fechaRunners();
    }

    // A typical campaign — some 300 characters of text typed in the editor, a pasted picture, a
    // PDF catalogue — sent through `log` and `email`: what arrives is clean MIME (the picture's
    // Content-ID an address, the PDF a PDF), and Debian's SpamAssassin, on local tests only,
    // scores it under 1 with none of the rules that read a message's build as spam's (MIME_*,
    // MPART_ALT_DIFF, T_OBFU_*), and of HTML_IMAGE_ONLY_* only the lowest band (see below).
    void typicalCampaignScoresLow() {
        QTemporaryDir dir;
        mailtest::SmtpServer server;
        iniciaServidor(dir, server);
        if (QTest::currentTestFailed()) return;
        // Replaces the account that iniciaServidor() wrote, to give the sender a name and address
        // fitting the text. The port must be the same server's, and the lines keep their places.
        QVERIFY(spool::writeLines(spool() + spool::ConfigMail,
                                  {"127.0.0.1", "contato@listavo.test", QStringLiteral("Papelaria Exemplo"),
                                   "N", "", "", QString::number(server.port()), "S"}));
        const QString pdf = dir.filePath(QStringLiteral("catálogo de março.pdf"));
        {
            // The painter is declared after the writer and so destroyed first, which ends the
            // document. At the end of the block the PDF is complete and can be attached.
            QPdfWriter writer(pdf);
            QPainter p(&writer);
            p.drawText(QRect(0, 0, 4000, 1000), QStringLiteral("Catálogo de março"));
        }
        QImage foto(320, 200, QImage::Format_RGB32);
        {
            QPainter p(&foto);
            QLinearGradient g(0, 0, 320, 200);
            g.setColorAt(0, QColor(30, 90, 160));
            g.setColorAt(1, QColor(240, 200, 60));
            p.fillRect(foto.rect(), g);
            p.setPen(Qt::white);
            p.drawText(foto.rect(), Qt::AlignCenter, QStringLiteral("Novidades"));
        }
        compose::TFEditor_Mail* ed = Editor_Mail();
        ed->show();
        st->answers = {true}; // a changed document may be discarded
        ed->findChild<QAction*>("AcNovo")->trigger();
        st->messages.clear();
        ed->LsAnexos->clear();
        ed->edtexto->setFocus();
        const QStringList paragrafos{
            QStringLiteral("Olá, cliente!"),
            QStringLiteral(
                "Neste mês a Papelaria Exemplo preparou condições especiais para o seu escritório: "
                "cadernos, agendas e material de escritório com entrega no mesmo dia para toda a cidade."),
            QStringLiteral(
                "Veja abaixo a foto das novidades e, em anexo, o catálogo completo com os preços de março."),
            QStringLiteral("Atenciosamente,"), QStringLiteral("Equipe da Papelaria Exemplo")};
        // After the third paragraph the picture is pasted on a line of its own, followed by
        // another Return for the closing words. No Return follows the last paragraph, so the text
        // does not end with an empty one.
        for (int i = 0; i < paragrafos.size(); ++i) {
            digita(ed->edtexto, paragrafos[i]);
            if (i + 1 < paragrafos.size()) QTest::keyClick(ed->edtexto, Qt::Key_Return);
            if (i == 2) {
                QApplication::clipboard()->setImage(foto);
                QTest::keyClick(ed->edtexto, Qt::Key_V, Qt::ControlModifier);
                QTest::keyClick(ed->edtexto, Qt::Key_Return);
            }
        }
        // Keeps the text near the length the test is about: the score of a message with a picture
        // depends on how much stands beside it, so shortening the paragraphs would change what is
        // measured.
        QVERIFY(paragrafos.join(' ').size() >= 280);
        ed->EdAssunto->setText(QStringLiteral("Novidades de março na Papelaria Exemplo"));
        ed->adicionaAnexos({pdf});
        ed->LsLista = QStringList{"cliente@listavo.test"};
        QTest::mouseClick(ed->SendButton, Qt::LeftButton);
        QVERIFY2(st->messages.isEmpty(), qPrintable(textos().join(" | ")));
        QTRY_COMPARE_WITH_TIMEOUT(server.messageCount(), 1, LongWait);
        fechaRunners();
        ed->hide();

        // What the spool holds: the editor's HTML without its own markers and sheet.
        const QString htm = QString::fromLatin1(ler(spool::messageFolder(spool()) + spool::EmailHtm));
        // These are marks of the text engine's own export: its document flag, its private
        // properties and its style sheet. The message is checked in the spool, before `email`
        // builds the MIME around it.
        for (const char* proprio : {"qrichtext", "-qt-", "<style"})
            QVERIFY2(!htm.contains(proprio), qPrintable(QString(proprio) + "\n" + htm));

        const QByteArray recebida = server.message(1);
        const QJsonObject m = partes(recebida);
        const QJsonObject img = parte(m, "image/jpeg");
        QVERIFY2(QRegularExpression("^<email1\\.jpg\\.[0-9a-z]+@listavo\\.test>$")
                     .match(img.value("cid").toString())
                     .hasMatch(),
                 qPrintable(img.value("cid").toString()));
        QVERIFY(parte(m, "text/html")
                    .value("text")
                    .toString()
                    .contains("src=\"cid:" + img.value("cid").toString().mid(1).chopped(1)));
        QCOMPARE(parte(m, "application/pdf").value("filename").toString(),
                 QStringLiteral("catálogo de março.pdf"));

        // SpamAssassin as a mailbox provider runs it, without the network.
        const QString eml = dir.filePath("recebida.eml");
        {
            QFile f(eml);
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write(recebida) == recebida.size());
        }
        QProcess sa;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", dir.path()); // no user's rules or learned data
        sa.setProcessEnvironment(env);
        sa.setStandardInputFile(eml);
        // -L keeps to local tests, -x leaves out a user's preference file, and -t adds the report
        // at the end, which the failure messages below quote. The input comes from a file, so the
        // program sees its end without a channel to close.
        sa.start("spamassassin", {"-L", "-x", "-t"});
        QVERIFY2(sa.waitForFinished(180000), "spamassassin did not finish");
        const QString saida = QString::fromUtf8(sa.readAllStandardOutput());
        // The list of tests is folded over several lines, each going on with a tab, so the pattern
        // takes these along and the split below drops the commas and blanks. Without the header
        // there is no score to judge, and the test fails with what the program printed.
        const QRegularExpressionMatch status =
            QRegularExpression(
                "X-Spam-Status: \\w+, score=(-?[0-9.]+) required=[0-9.]+ tests=([^\\n]*(?:\\n\\t[^\\n]*)*)")
                .match(saida);
        QVERIFY2(status.hasMatch(),
                 qPrintable(saida.left(3000) + QString::fromUtf8(sa.readAllStandardError())));
        const double score = status.captured(1).toDouble();
        const QStringList regras =
            status.captured(2).split(QRegularExpression("[,\\s]+"), Qt::SkipEmptyParts);
        const QString relatorio = saida.mid(saida.indexOf("Content analysis details:"));
        QVERIFY2(score < 1.0, qPrintable(relatorio));
        // HTML_IMAGE_ONLY_nn counts every byte of an HTML part that shows a picture: any HTML under
        // 3,200 bytes falls in one of its bands, words and markup alike. What is left is the band
        // of the fewest bytes and points, that of any short message with a picture.
        for (const QString& r : regras)
            QVERIFY2(!(r.startsWith("HTML_IMAGE_ONLY_") && r != "HTML_IMAGE_ONLY_08") &&
                         !r.startsWith("MIME_") && r != "MPART_ALT_DIFF" && !r.startsWith("T_OBFU_"),
                     qPrintable(r + "\n" + relatorio));
        // Printed on success too, so that a score creeping towards the limit can be noticed before
        // the test fails.
        qInfo().noquote() << "SpamAssassin:" << score << regras.join(',');
    }
};

// Makes the QApplication and runs the private slots in their order. The classes with Q_OBJECT are
// defined in a .cpp, so the generated moc code has to be included after them, at the end.
QTEST_MAIN(TstEditorWindow)
#include "tst_editor_window.moc"
