// The SMTP settings dialog through its real widgets, and the file it writes.
#include "compose/spool.h"
#include "sender/configuracoes.h"
#include "sender/envio.h"
#include "sender/settings.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// Opens the dialog on a settings file in a temporary folder, works its widgets, confirms, and then
// checks the bytes written or what a second dialog on the same path shows. The dialog reads the
// file when shown, not when constructed, so a test must write the file before show(). The folder
// lasts for the whole run; init() clears the settings file between tests but leaves the key folder
// alone. The last test leaves the dialog out and runs Envio with callbacks in its place.
class TstConfiguracoes : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString path() const { return m_dir.path() + "/config_mail.ini"; }

    // Opened without text mode, so the CR of each line end stays visible to the comparisons. A
    // missing file reads as empty, which is why tests for "nothing saved" ask QFile::exists
    // instead.
    QByteArray read() const {
        QFile f(path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The QFile closes on return, so the bytes are on disk before a dialog reads them. A failed
    // QVERIFY leaves just this helper, not the test that called it.
    void write(const QByteArray& b) {
        QFile f(path());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(b);
    }
    // Clicks OK on the next message box and returns its text.
    void answerNextBox(QString* text) {
        // Must be called before the click that opens the box: that click does not return until the
        // box closes, and the timer fires inside the box's own event loop. The string behind text
        // must still exist then.
        QTimer::singleShot(0, this, [this, text] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) {
                // No box is up yet, so try again on the next turn of the event loop.
                answerNextBox(text);
                return;
            }
            *text = box->text();
            box->buttons().first()->click();
        });
    }

private slots:
    // QTest calls this before each test function and again before each data row, so no row sees
    // the settings saved by the one before.
    void init() {
        QFile::remove(path());
        qputenv("LISTAVO_KEY_DIR", (m_dir.path() + "/key").toLocal8Bit());
    }

    void firstShowing() {
        TFConfiguracoes d(path(), nullptr);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QCOMPARE(d.windowTitle(), QStringLiteral("Configurações do E-mail"));
        // The height is the base 312 plus the room for the opt-out controls, so a change to
        // AlturaDescadastro needs no change here.
        QCOMPARE(d.size(), QSize(339, 312 + TFConfiguracoes::AlturaDescadastro));
        QVERIFY(d.windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(d.EdSMTP->text(), QString());
        QVERIFY(!d.CkAutenticacao->isChecked() && !d.CkSsl->isChecked());
        // With no file to read, the port shows 25.
        QCOMPARE(d.EdPorta->value(), 25);
        QVERIFY(!d.EdUsuario->isEnabled() && !d.EdSenha->isEnabled());
        QCOMPARE(d.EdSenha->echoMode(), QLineEdit::Password);
        QTest::mouseClick(d.CkAutenticacao, Qt::LeftButton);
        QVERIFY(d.EdUsuario->isEnabled() && d.EdSenha->isEnabled());
        QTRY_VERIFY(!d.Timer->isActive()); // the bring-forward ran once and stopped
        // Escape must act as a cancel: the dialog hides, confirmou stays false and no file
        // appears.
        QTest::keyClick(&d, Qt::Key_Escape);
        QVERIFY(!d.isVisible());
        QVERIFY(!d.confirmou);
        QVERIFY(!QFile::exists(path()));
    }

    void checks_data() {
        QTest::addColumn<QString>("smtp");
        QTest::addColumn<QString>("mail");
        QTest::addColumn<QString>("message");
        // The server is two blanks, so the check must judge trimmed text. The address is valid
        // here, which leaves one message that can appear.
        QTest::newRow("no server") << "  "
                                   << "a@b.com"
                                   << "Você deve informar o endereço de SMTP do seu provedor de e-mail.";
        QTest::newRow("no address") << "smtp.x.com"
                                    << " "
                                    << "Você deve informar o seu endereço de e-mail.";
    }
    void checks() {
        QFETCH(QString, smtp);
        QFETCH(QString, mail);
        QFETCH(QString, message);
        TFConfiguracoes d(path(), nullptr);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        d.EdSMTP->setText(smtp);
        d.EdMail->setText(mail);
        QString shown;
        // Armed first, because the click below blocks until the box is answered.
        answerNextBox(&shown);
        QTest::mouseClick(d.Btconfirma, Qt::LeftButton);
        QCOMPARE(shown, message);
        // A failed check keeps the dialog open with its entries, so the user can correct them.
        QVERIFY(d.isVisible());
        QVERIFY(!d.confirmou);
        QVERIFY(!QFile::exists(path()));
    }

    void minimalFile() {
        QStringList list;
        TFConfiguracoes d(path(), &list);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        // Typed with blanks at both ends: the file keeps them, and the second dialog below trims
        // them on reading.
        QTest::keyClicks(d.EdSMTP, " smtp.exemplo.com ");
        d.EdMail->setText(QStringLiteral("joão@exemplo.com"));
        QTest::mouseClick(d.Btconfirma, Qt::LeftButton);
        QVERIFY(d.confirmou);
        QVERIFY(!d.isVisible());
        QCOMPARE(read(),
                 QByteArray(
                     " smtp.exemplo.com \r\njo\xE3o@exemplo.com\r\n\r\nN\r\n\r\n\r\n25\r\nN\r\n0\r\n0\r\n"
                     "N\r\nN\r\nPara n\xE3o receber mais nossos e-mails, responda com a palavra SAIR.\r\n"));
        // On confirming, the caller's list is filled too, with as many lines as the file.
        QCOMPARE(list.size(), 13);
        TFConfiguracoes again(path(), nullptr);
        again.show();
        QCOMPARE(again.EdSMTP->text(), "smtp.exemplo.com"); // read back trimmed
        QVERIFY(!again.CkListUnsubscribe->isChecked());
        QVERIFY(!again.CkRodape->isChecked());
        QVERIFY(!again.EdRodape->isEnabled());
    }

    // The opt-out header and footer: written as lines 11 to 13 and read back; a footer with a
    // line break pasted into it stays one line.
    void optOutLines() {
        {
            TFConfiguracoes d(path(), nullptr);
            d.show();
            d.EdSMTP->setText("smtp.exemplo.com");
            d.EdMail->setText("loja@exemplo.com");
            d.CkListUnsubscribe->setChecked(true);
            d.CkRodape->setChecked(true);
            QVERIFY(d.EdRodape->isEnabled());
            // Written as it stands, this break would add a fourteenth line to a format that goes
            // by line position.
            d.EdRodape->setText("Responda SAIR\nBcc: x@y");
            QTest::mouseClick(d.Btconfirma, Qt::LeftButton);
            QVERIFY(d.confirmou);
        }
        // A failed read becomes an empty list, which the size check then reports.
        const QStringList l = spool::readLines(path()).value_or(QStringList{});
        QCOMPARE(l.size(), 13);
        QCOMPARE(l.mid(10), QStringList({"S", "S", "Responda SAIR Bcc: x@y"}));
        TFConfiguracoes again(path(), nullptr);
        again.show();
        QVERIFY(again.CkListUnsubscribe->isChecked());
        QVERIFY(again.CkRodape->isChecked());
        QCOMPARE(again.EdRodape->text(), QString("Responda SAIR Bcc: x@y"));
    }

    void passwordProtected() {
        TFConfiguracoes d(path(), nullptr);
        d.show();
        d.EdSMTP->setText("smtp.x.com");
        d.EdMail->setText("a@x.com");
        QTest::mouseClick(d.CkAutenticacao, Qt::LeftButton);
        d.EdUsuario->setText("usuario");
        // The ç makes the round trip cover a non-ASCII password as well.
        d.EdSenha->setText(QStringLiteral("minha senha ç"));
        d.EdPorta->setValue(587);
        QTest::mouseClick(d.CkSsl, Qt::LeftButton);
        QTest::mouseClick(d.Btconfirma, Qt::LeftButton);
        QVERIFY(d.confirmou);
        const QList<QByteArray> lines = read().split('\n');
        QCOMPARE(lines.size(), 14); // thirteen lines, each ended
        QCOMPARE(lines[3], "S\r");
        QCOMPARE(lines[6], "587\r");
        QCOMPARE(lines[7], "S\r");
        // Splitting at LF leaves the CR on the line; it must go before the value is decrypted.
        const QByteArray six = lines[5].chopped(1);
        // The marker must be there and the typed text must not; on failure the line itself is
        // printed.
        QVERIFY2(six.startsWith("LSVAES1:") && !six.contains("senha"), six.constData());
        QCOMPARE(sender::unprotectPassword(QString::fromLatin1(six)), QStringLiteral("minha senha ç"));
        // In Qt's flags 0x0077 covers read, write and execute for group and others. The result
        // must be empty, so just the owner has access to the key.
        QCOMPARE(QFile::permissions(sender::keyFilePath()) & 0x0077, QFile::Permissions());
        // Turning authentication off keeps user and password in the file.
        TFConfiguracoes again(path(), nullptr);
        again.show();
        QCOMPARE(again.EdSenha->text(), QStringLiteral("minha senha ç"));
        // The box was loaded ticked, so this click clears it. The password field is disabled, yet
        // its content must still be saved.
        QTest::mouseClick(again.CkAutenticacao, Qt::LeftButton);
        QVERIFY(!again.EdSenha->isEnabled());
        QTest::mouseClick(again.Btconfirma, Qt::LeftButton);
        const QList<QByteArray> after = read().split('\n');
        QCOMPARE(after[3], "N\r");
        QCOMPARE(after[4], "usuario\r");
        // Compared after decryption, so the test does not depend on the stored bytes being the
        // same after a second save.
        QCOMPARE(sender::unprotectPassword(QString::fromLatin1(after[5].chopped(1))),
                 QStringLiteral("minha senha ç"));
    }

    void loading_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("senha");
        QTest::addColumn<int>("porta");
        QTest::addColumn<bool>("ssl");
        // Plain password from an older file; seven lines leave the SSL box as it was (ticked here).
        QTest::newRow("plain password, seven lines")
            << QByteArray("h\r\nm\r\nn\r\nS\r\nu\r\n segredo \r\n465\r\n") << "segredo" << 465 << true;
        QTest::newRow("port not a number stops there")
            << QByteArray("h\r\nm\r\nn\r\nS\r\nu\r\nx\r\nabc\r\nN\r\n") << "x" << 25 << true;
        // Our marker that no key opens is no password: it must be typed again.
        QTest::newRow("unreadable marker")
            << QByteArray("h\r\nm\r\nn\r\nS\r\nu\r\nLSVAES1:QUJD\r\n1\r\nN\r\n") << "" << 1 << false;
    }
    void loading() {
        QFETCH(QByteArray, file);
        QFETCH(QString, senha);
        QFETCH(int, porta);
        QFETCH(bool, ssl);
        write(file);
        TFConfiguracoes d(path(), nullptr);
        d.CkSsl->setChecked(true);
        d.show();
        QCOMPARE(d.EdSMTP->text(), "h");
        QCOMPARE(d.EdSenha->text(), senha);
        QCOMPARE(d.EdPorta->value(), porta);
        QCOMPARE(d.CkSsl->isChecked(), ssl);
    }

    void keyFileOfWrongSize() {
        // A password saved under a sound key, then the key file cut short.
        QStringList lines;
        sender::Configuracoes c;
        c.smtp = "h";
        c.mail = "m@x.com";
        c.autenticacao = true;
        c.usuario = "u";
        c.senha = "antiga";
        // Turns the settings into file lines, with the password protected under the current key,
        // without opening a dialog.
        QVERIFY(sender::settingsLines(c, &lines));
        QVERIFY(spool::writeLines(path(), lines));
        {
            // The inner block closes the key file before the dialog tries to use it.
            QFile key(sender::keyFilePath());
            QVERIFY(key.open(QIODevice::ReadWrite));
            // A sound key file has 32 bytes, so ten cannot be a key.
            QVERIFY(key.resize(10));
        }
        TFConfiguracoes d(path(), nullptr);
        d.show();
        QCOMPARE(d.EdSenha->text(), QString());
        // The hint tells the user why the field is empty although a password had been saved.
        QCOMPARE(d.EdSenha->placeholderText(), TFConfiguracoes::SenhaPerdida);
        d.EdSenha->setText("nova");
        QTest::mouseClick(d.Btconfirma, Qt::LeftButton);
        QVERIFY(d.confirmou);
        QVERIFY(!d.isVisible()); // saved: the damaged key was replaced
        // Saving must write a full new key in place of the short one, with the same owner-only
        // access checked below.
        QCOMPARE(QFileInfo(sender::keyFilePath()).size(), 32);
        QCOMPARE(QFile::permissions(sender::keyFilePath()) & 0x0077, QFile::Permissions());
        TFConfiguracoes again(path(), nullptr);
        again.show();
        QCOMPARE(again.EdSenha->text(), QString("nova"));
        // The hint goes away once the stored password can be read again.
        QCOMPARE(again.EdSenha->placeholderText(), QString());
    }

    void paceLines_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("intervalo");
        QTest::addColumn<int>("maximo");
        QTest::newRow("eight lines") << QByteArray("h\r\nm\r\nn\r\nN\r\n\r\n\r\n25\r\nN\r\n") << 0 << 0;
        // The blanks around 7 are ignored when the number is read.
        QTest::newRow("ten lines") << QByteArray("h\r\nm\r\nn\r\nN\r\n\r\n\r\n25\r\nN\r\n 7 \r\n120\r\n") << 7
                                   << 120;
    }
    void paceLines() {
        QFETCH(QByteArray, file);
        QFETCH(int, intervalo);
        QFETCH(int, maximo);
        write(file);
        TFConfiguracoes d(path(), nullptr);
        d.show();
        // Found by object name, so renaming these two spin boxes breaks the test.
        QCOMPARE(d.findChild<QSpinBox*>("EdIntervalo")->value(), intervalo);
        QCOMPARE(d.findChild<QSpinBox*>("EdMaximoHora")->value(), maximo);
        // Changes one value to show that the other survives: the ten-line row must be saved with 8
        // and 120, the eight-line row with 1 and 0.
        d.findChild<QSpinBox*>("EdIntervalo")->setValue(intervalo + 1);
        QTest::mouseClick(d.Btconfirma, Qt::LeftButton);
        const QList<QByteArray> lines = read().split('\n');
        // Saving writes the full format, so a file of eight or ten lines grows to thirteen.
        QCOMPARE(lines.size(), 14); // thirteen lines, each ended
        QCOMPARE(lines[0], "h\r");
        QCOMPARE(lines[7], "N\r");
        QCOMPARE(lines[8], QByteArray::number(intervalo + 1) + "\r");
        QCOMPARE(lines[9], QByteArray::number(maximo) + "\r");
    }

    // A sending run without settings whose dialog is not confirmed reports it, naming no recipient.
    void runWithoutSettings() {
        // Within this function the local name hides the spool namespace.
        QTemporaryDir spool;
        QDir().mkpath(spool.path() + "/email.d");
        sender::Envio envio(spool.path().toStdString(), {"x@y.com"});
        bool asked = false;
        // The comma expression records the call and then returns false, the answer of a dialog
        // that was not confirmed.
        envio.pedirConfiguracoes = [&](sender::Linhas*) { return asked = true, false; };
        QStringList shown;
        envio.mostrarMensagem = [&](const std::string& m) { shown << QString::fromStdString(m); };
        envio.executar();
        QVERIFY(asked);
        QVERIFY(shown.isEmpty()); // no "show" argument
        // The word "show" after the address is what lets the error reach mostrarMensagem.
        sender::Envio withShow(spool.path().toStdString(), {"x@y.com", "show"});
        withShow.pedirConfiguracoes = [](sender::Linhas*) { return false; };
        withShow.mostrarMensagem = [&](const std::string& m) { shown << QString::fromStdString(m); };
        withShow.executar();
        // The whole list is compared: exactly one message, and no address in it.
        QCOMPARE(shown, QStringList{QStringLiteral("ERRO: Configurações do servidor SMTP não encontradas.")});
    }
};

// Widgets need a QApplication, which this macro creates before it runs the tests.
QTEST_MAIN(TstConfiguracoes)
#include "tst_configuracoes.moc"
