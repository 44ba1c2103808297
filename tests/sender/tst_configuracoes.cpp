// The SMTP settings dialog through its real widgets, and the file it writes.
#include "compose/spool.h"
#include "sender/configuracoes.h"
#include "sender/envio.h"
#include "sender/settings.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// Run by TstConfiguracoes::wholeTexts in a process of its own, on a screen of the size it gives
// (the offscreen platform's configuration) and at its scale.
class TstTela : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    // The visible widgets are walked for their geometry, then the labels and the fields for their
    // accessible names. A failing check returns from the method at once, so the output shows the
    // first text that is cut, not all of them.
    void wholeTexts() {
        // Set before the dialog is built, so that the password key is looked for in the temporary
        // directory.
        qputenv("LISTAVO_KEY_DIR", (m_dir.path() + "/key").toLocal8Bit());
        QScreen* screen = QGuiApplication::primaryScreen();
        const double escala = qEnvironmentVariable("QT_SCALE_FACTOR", "1").toDouble();
        // Qt gives the size in scaled pixels: 1024 x 768 stays as it is at scale 1 and becomes 512
        // x 384 at scale 2. If the platform ignored the screen configuration, the checks below
        // would measure some other screen.
        QCOMPARE(screen->geometry().size(), (QSizeF(1024, 768) / escala).toSize());
        TFConfiguracoes d(m_dir.path() + "/config_mail.ini", nullptr);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        // The frame is measured too, against the part of the screen that windows may use; on
        // failure the message is the size of the dialog.
        QVERIFY2(screen->availableGeometry().contains(d.frameGeometry()),
                 qPrintable(QString("%1x%2").arg(d.width()).arg(d.height())));
        // Nothing cut in width; in height the groups scroll.
        auto* area = d.findChild<QScrollArea*>("SbConfiguracoes");
        // findChild gives null when no scroll area has this object name, so this must come before
        // area is used.
        QVERIFY(area);
        QWidget* conteudo = area->widget();
        QVERIFY(!area->horizontalScrollBar()->isVisible());
        // A hidden scroll bar alone does not prove that everything fits, since a bar can also be
        // switched off; the widths settle it.
        QVERIFY(conteudo->width() <= area->viewport()->width());
        int textos = 0;
        for (QWidget* w : d.findChildren<QWidget*>()) {
            // isVisible stays true for a widget that is merely scrolled out of sight, so the lower
            // groups are measured as well. Names beginning with qt_ belong to the parts Qt builds
            // inside its own widgets.
            if (!w->isVisible() || w->objectName().startsWith("qt_")) continue;
            QString texto;
            if (auto* l = qobject_cast<QLabel*>(w)) {
                texto = l->text();
                // An empty label has nothing to cut and is not counted in textos.
                if (texto.isEmpty()) continue;
                // A wrapped label needs a height that depends on the width it was given, so
                // heightForWidth is asked; an unwrapped one must simply reach its size hint both
                // ways.
                if (l->wordWrap())
                    QVERIFY2(l->height() >= l->heightForWidth(l->width()), qPrintable(texto));
                else
                    QVERIFY2(l->width() >= l->sizeHint().width() && l->height() >= l->sizeHint().height(),
                             qPrintable(texto));
            } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
                // Check boxes and push buttons both arrive here, through their common base class.
                texto = b->text();
                QVERIFY2(b->width() >= b->sizeHint().width() && b->height() >= b->sizeHint().height(),
                         qPrintable(texto));
            } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
                texto = g->title();
                // The minimum size hint of a group box takes in the width of its title, so a
                // narrower box would cut it.
                QVERIFY2(g->width() >= g->minimumSizeHint().width(), qPrintable(texto));
            } else {
                continue;
            }
            // Within what holds it: the dialog, or the scrolled groups.
            QWidget* dentro = conteudo->isAncestorOf(w) ? conteudo : static_cast<QWidget*>(&d);
            // mapTo needs an ancestor of the widget. Inside the scroll area the position is taken
            // relative to the whole content, so being scrolled away is no failure but sticking out
            // of the content is.
            const QRect r(w->mapTo(dentro, QPoint(0, 0)), w->size());
            QVERIFY2(dentro->rect().contains(r), qPrintable(texto));
            ++textos;
        }
        // The floor also keeps the loop from passing because it skipped nearly everything.
        QVERIFY(textos >= 17); // every label, box, button and group of the dialog was looked at
        // Every field is announced by its label's text.
        int rotulados = 0;
        for (QLabel* l : d.findChildren<QLabel*>()) {
            // Labels without a buddy are plain text and announce no field.
            if (!l->buddy()) continue;
            QAccessibleInterface* i = QAccessible::queryAccessibleInterface(l->buddy());
            QVERIFY(i);
            if (qobject_cast<QComboBox*>(l->buddy())) {
                // Here a combo box's name is its current item; its label is told as a relation.
                bool rotulado = false;
                // Each relation pairs an accessible interface with its kind; the object behind one
                // of them must be this very label.
                for (const auto& r : i->relations(QAccessible::Label))
                    rotulado = rotulado || r.first->object() == l;
                QVERIFY2(rotulado, qPrintable(l->text()));
            } else {
                QCOMPARE(i->text(QAccessible::Name), l->text());
            }
            ++rotulados;
        }
        // An exact count: adding or removing a labelled field in the dialog means changing this
        // number.
        QCOMPARE(rotulados, 16);
        // The same question from the side of the fields. The loop above starts from labels and
        // cannot notice a field that no label points to.
        for (QWidget* w : d.findChildren<QWidget*>()) {
            // The line edit inside a spin box is left out, by its qt_ name or by its parent,
            // because the spin box itself carries the name.
            if (!(qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractSpinBox*>(w) ||
                  qobject_cast<QComboBox*>(w)) ||
                w->objectName().startsWith("qt_") || qobject_cast<QAbstractSpinBox*>(w->parentWidget()))
                continue;
            QAccessibleInterface* i = QAccessible::queryAccessibleInterface(w);
            QVERIFY2(i && !i->text(QAccessible::Name).isEmpty(), qPrintable(w->objectName()));
        }
    }
};

// The tests share one temporary directory for the whole run. The settings file is removed before
// each test, but the key directory is not, so a key made by one test is still there for the next.
class TstConfiguracoes : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString path() const { return m_dir.path() + "/config_mail.ini"; }

    // Returns the raw bytes, so line ends and encoding can be compared. A file that cannot be
    // opened gives an empty array, the same as an empty file.
    QByteArray read() const {
        QFile f(path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Opening for writing alone empties an existing file first. The file is closed when f goes out
    // of scope, so a dialog made afterwards reads the full content. A failed QVERIFY leaves only
    // this helper: the test is marked failed but its next lines still run.
    void write(const QByteArray& b) {
        QFile f(path());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(b);
    }
    // Clicks OK on the next message box and returns its text.
    void answerNextBox(QString* text) {
        // Call this before the click that opens the box: a modal box runs its own event loop and
        // the click does not return until it is closed. The zero timer fires inside that loop, and
        // arms itself again while no message box is up. The string behind text must outlive the
        // wait.
        QTimer::singleShot(0, this, [this, text] {
            // The cast also gives null for a modal window of another kind, which is then waited
            // out like no window at all.
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) {
                answerNextBox(text);
                return;
            }
            *text = box->text();
            // The text is taken first, since the click closes the box and lets the waiting code go
            // on.
            box->buttons().first()->click();
        });
    }

private slots:
    // Qt Test calls this before every test function and every data row, so each starts without a
    // settings file.
    void init() {
        QFile::remove(path());
        qputenv("LISTAVO_KEY_DIR", (m_dir.path() + "/key").toLocal8Bit());
    }

    // With no file the dialog shows its defaults, and leaving it with Escape must neither confirm
    // nor create the file.
    void firstShowing() {
        TFConfiguracoes d(path(), nullptr);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QCOMPARE(d.windowTitle(), QStringLiteral("Configurações do E-mail"));
        QVERIFY(d.minimumSize() != d.maximumSize()); // resizable
        QVERIFY(d.windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(d.EdSMTP->text(), QString());
        QVERIFY(!d.CkAutenticacao->isChecked());
        QCOMPARE(d.CbSeguranca->currentText(), QString("Nenhuma"));
        QCOMPARE(d.EdPorta->value(), 25);
        // User and password open only once authentication is ticked, which the click below does.
        QVERIFY(!d.EdUsuario->isEnabled() && !d.EdSenha->isEnabled());
        QCOMPARE(d.EdSenha->echoMode(), QLineEdit::Password);
        QTest::mouseClick(d.CkAutenticacao, Qt::LeftButton);
        QVERIFY(d.EdUsuario->isEnabled() && d.EdSenha->isEnabled());
        QTRY_VERIFY(!d.Timer->isActive()); // the bring-forward ran once and stopped
        // Escape goes to the dialog itself, as for any QDialog, and rejects it.
        QTest::keyClick(&d, Qt::Key_Escape);
        QVERIFY(!d.isVisible());
        QVERIFY(!d.confirmou);
        QVERIFY(!QFile::exists(path()));
    }

    // Both rows use blanks instead of empty strings, so a check that only looked for empty text
    // would let them through.
    void checks_data() {
        QTest::addColumn<QString>("smtp");
        QTest::addColumn<QString>("mail");
        QTest::addColumn<QString>("message");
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
        // Armed before the click. When mouseClick returns, the box has been answered and shown is
        // filled.
        answerNextBox(&shown);
        QTest::mouseClick(d.Btconfirma, Qt::LeftButton);
        QCOMPARE(shown, message);
        // After the message the dialog stays open with nothing written, so the entry can be
        // corrected.
        QVERIFY(d.isVisible());
        QVERIFY(!d.confirmou);
        QVERIFY(!QFile::exists(path()));
    }

    // Compares the whole file byte for byte: twenty-one lines ended by CR LF, in Latin-1, where
    // the ã of the address is the single byte E3. A change to the order or the defaults of the
    // lines shows up here.
    void minimalFile() {
        QStringList list;
        // On confirming, the lines also go into this list; the other tests pass null and read only
        // the file.
        TFConfiguracoes d(path(), &list);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        // The blanks around the server are typed on purpose: they are written as typed and dropped
        // only on reading, as the last checks show.
        QTest::keyClicks(d.EdSMTP, " smtp.exemplo.com ");
        d.EdMail->setText(QStringLiteral("joão@exemplo.com"));
        QTest::mouseClick(d.Btconfirma, Qt::LeftButton);
        QVERIFY(d.confirmou);
        QVERIFY(!d.isVisible());
        QCOMPARE(
            read(),
            QByteArray(" smtp.exemplo.com \r\njo\xE3o@exemplo.com\r\n\r\nN\r\n\r\n\r\n25\r\nN\r\n0\r\n0\r\n"
                       "N\r\nN\r\nPara n\xE3o receber mais nossos e-mails, responda com a palavra SAIR.\r\n"
                       "Nenhuma\r\n\r\n\r\n993\r\nSSL/TLS\r\n\r\n\r\n\r\n"));
        QCOMPARE(list.size(), 21);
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
            d.EdRodape->setText("Responda SAIR\nBcc: x@y");
            QTest::mouseClick(d.Btconfirma, Qt::LeftButton);
            QVERIFY(d.confirmou);
        }
        // An unreadable file becomes an empty list, so the size check below fails plainly instead
        // of an empty optional being read.
        const QStringList l = spool::readLines(path()).value_or(QStringList{});
        QCOMPARE(l.size(), 21);
        QCOMPARE(l.mid(10, 3), QStringList({"S", "S", "Responda SAIR Bcc: x@y"}));
        TFConfiguracoes again(path(), nullptr);
        again.show();
        QVERIFY(again.CkListUnsubscribe->isChecked());
        QVERIFY(again.CkRodape->isChecked());
        QCOMPARE(again.EdRodape->text(), QString("Responda SAIR Bcc: x@y"));
    }

    // Follows one password through saving, reading back and saving again with authentication off.
    // Its ç shows that letters outside ASCII survive the protection.
    void passwordProtected() {
        TFConfiguracoes d(path(), nullptr);
        d.show();
        d.EdSMTP->setText("smtp.x.com");
        d.EdMail->setText("a@x.com");
        QTest::mouseClick(d.CkAutenticacao, Qt::LeftButton);
        d.EdUsuario->setText("usuario");
        d.EdSenha->setText(QStringLiteral("minha senha ç"));
        d.EdPorta->setValue(587);
        d.setSeguranca(sender::Seguranca::StartTls);
        QTest::mouseClick(d.Btconfirma, Qt::LeftButton);
        QVERIFY(d.confirmou);
        const QList<QByteArray> lines = read().split('\n');
        // Splitting after the last line end leaves one empty piece, hence 22 for twenty-one lines.
        // Each piece still ends in CR, which the comparisons include.
        QCOMPARE(lines.size(), 22); // twenty-one lines, each ended
        QCOMPARE(lines[3], "S\r");
        QCOMPARE(lines[6], "587\r");
        QCOMPARE(lines[7], "S\r"); // either TLS mode, for an older sender
        QCOMPARE(lines[13], "STARTTLS\r");
        const QByteArray six = lines[5].chopped(1);
        QVERIFY2(six.startsWith("LSVAES1:") && !six.contains("senha"), six.constData());
        QCOMPARE(sender::unprotectPassword(QString::fromLatin1(six)), QStringLiteral("minha senha ç"));
        // The mask 0x0077 covers the read, write and execute bits of group and others; none may be
        // set on the key file. The owner's bits are not looked at.
        QCOMPARE(QFile::permissions(sender::keyFilePath()) & 0x0077, QFile::Permissions());
        // Turning authentication off keeps user and password in the file.
        TFConfiguracoes again(path(), nullptr);
        again.show();
        QCOMPARE(again.EdSenha->text(), QStringLiteral("minha senha ç"));
        // The box was loaded ticked from the file, so this click clears it.
        QTest::mouseClick(again.CkAutenticacao, Qt::LeftButton);
        QVERIFY(!again.EdSenha->isEnabled());
        QTest::mouseClick(again.Btconfirma, Qt::LeftButton);
        const QList<QByteArray> after = read().split('\n');
        QCOMPARE(after[3], "N\r");
        QCOMPARE(after[4], "usuario\r");
        // Compared after unprotecting, so the test does not ask for the same protected bytes as in
        // the first save.
        QCOMPARE(sender::unprotectPassword(QString::fromLatin1(after[5].chopped(1))),
                 QStringLiteral("minha senha ç"));
    }

    void loading_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("senha");
        QTest::addColumn<int>("porta");
        QTest::addColumn<QString>("modo");
        // Plain password from an older file; seven lines leave the mode as it was (SSL/TLS here).
        QTest::newRow("plain password, seven lines")
            << QByteArray("h\r\nm\r\nn\r\nS\r\nu\r\n segredo \r\n465\r\n") << "segredo" << 465 << "SSL/TLS";
        QTest::newRow("port not a number stops there")
            << QByteArray("h\r\nm\r\nn\r\nS\r\nu\r\nx\r\nabc\r\nN\r\n") << "x" << 25 << "SSL/TLS";
        // Our marker that no key opens is no password: it must be typed again. Without SSL an older
        // file always went to port 25, and the dialog shows the port used.
        QTest::newRow("unreadable marker")
            << QByteArray("h\r\nm\r\nn\r\nS\r\nu\r\nLSVAES1:QUJD\r\n1\r\nN\r\n") << "" << 25 << "Nenhuma";
        // Files without line 14 keep their meaning.
        QTest::newRow("old file, SSL on 465")
            << QByteArray("h\r\nm\r\nn\r\nN\r\n\r\n\r\n465\r\nS\r\n") << "" << 465 << "SSL/TLS";
        QTest::newRow("old file, SSL on 587")
            << QByteArray("h\r\nm\r\nn\r\nN\r\n\r\n\r\n587\r\nS\r\n0\r\n0\r\nN\r\nN\r\n\r\n") << "" << 587
            << "STARTTLS";
        QTest::newRow("old file, no SSL, port 587")
            << QByteArray("h\r\nm\r\nn\r\nN\r\n\r\n\r\n587\r\nN\r\n") << "" << 25 << "Nenhuma";
        // Line 14 decides, on any port.
        QTest::newRow("SSL/TLS on 2465")
            << QByteArray("h\r\nm\r\nn\r\nN\r\n\r\n\r\n2465\r\nS\r\n0\r\n0\r\nN\r\nN\r\n\r\nSSL/TLS\r\n")
            << "" << 2465 << "SSL/TLS";
        QTest::newRow("Nenhuma on 2525, line 8 notwithstanding")
            << QByteArray("h\r\nm\r\nn\r\nN\r\n\r\n\r\n2525\r\nS\r\n0\r\n0\r\nN\r\nN\r\n\r\n nenhuma \r\n")
            << "" << 2525 << "Nenhuma";
        QTest::newRow("a mode this version does not know")
            << QByteArray("h\r\nm\r\nn\r\nN\r\n\r\n\r\n587\r\nS\r\n0\r\n0\r\nN\r\nN\r\n\r\nDANE\r\n") << ""
            << 587 << "STARTTLS";
    }
    void loading() {
        QFETCH(QByteArray, file);
        QFETCH(QString, senha);
        QFETCH(int, porta);
        QFETCH(QString, modo);
        write(file);
        TFConfiguracoes d(path(), nullptr);
        // The file is read on showing, not on construction. Setting the mode in between makes
        // visible which files leave it alone: those rows still show SSL/TLS, the others replace
        // it.
        d.setSeguranca(sender::Seguranca::SslTls);
        d.show();
        QCOMPARE(d.EdSMTP->text(), "h");
        QCOMPARE(d.EdSenha->text(), senha);
        QCOMPARE(d.EdPorta->value(), porta);
        QCOMPARE(d.CbSeguranca->currentText(), modo);
    }

    // Choosing a mode proposes its usual port, but never replaces a port the user chose: typed in
    // this showing, or loaded when it is none of the usual ones.
    void portProposal_data() {
        QTest::addColumn<int>("loaded");    // the file's port (mode STARTTLS)
        QTest::addColumn<QString>("typed"); // typed into the port before the mode changes; empty: nothing
        QTest::addColumn<QStringList>("modes");
        QTest::addColumn<QList<int>>("ports"); // the port after each mode
        // The loaded 587 is one of the usual ports, so it gives way: 465 for SSL/TLS, 25 for
        // Nenhuma, 587 for STARTTLS.
        QTest::newRow("usual ports follow the mode")
            << 587 << QString() << QStringList{"SSL/TLS", "Nenhuma", "STARTTLS"} << QList<int>{465, 25, 587};
        QTest::newRow("a port typed stays")
            << 587 << "2525" << QStringList{"SSL/TLS", "Nenhuma"} << QList<int>{2525, 2525};
        // 25 is usual for Nenhuma, but having been typed it counts as chosen and is not replaced
        // by 465.
        QTest::newRow("a usual port typed stays too")
            << 587 << "25" << QStringList{"SSL/TLS"} << QList<int>{25};
        QTest::newRow("an unusual port loaded stays")
            << 2587 << QString() << QStringList{"SSL/TLS"} << QList<int>{2587};
    }
    void portProposal() {
        QFETCH(int, loaded);
        QFETCH(QString, typed);
        QFETCH(QStringList, modes);
        QFETCH(QList<int>, ports);
        write("h\r\nm\r\nn\r\nN\r\n\r\n\r\n" + QByteArray::number(loaded) +
              "\r\nS\r\n0\r\n0\r\nN\r\nN\r\n\r\nSTARTTLS\r\n");
        TFConfiguracoes d(path(), nullptr);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QCOMPARE(d.EdPorta->value(), loaded);
        if (!typed.isEmpty()) {
            // The old number is selected so that the typed digits replace it. Key events are used
            // because setting the value from code would not be typing.
            d.EdPorta->setFocus();
            d.EdPorta->selectAll();
            QTest::keyClicks(d.EdPorta, typed);
            QCOMPARE(d.EdPorta->value(), typed.toInt());
        }
        for (int i = 0; i < modes.size(); ++i) {
            // Chosen from the keyboard, as a user does it.
            d.CbSeguranca->setFocus();
            // The names in the data must match the items of the combo box exactly: the loop below
            // ends only when this index is reached.
            const int alvo = d.CbSeguranca->findText(modes[i]);
            // Each key moves by one item, so modes in between may be selected on the way. The port
            // is compared only at the target and must be right whatever was passed.
            while (d.CbSeguranca->currentIndex() != alvo)
                QTest::keyClick(d.CbSeguranca,
                                d.CbSeguranca->currentIndex() < alvo ? Qt::Key_Down : Qt::Key_Up);
            QCOMPARE(d.EdPorta->value(), ports[i]);
        }
        QTest::mouseClick(d.Btconfirma, Qt::LeftButton);
        const QStringList l = spool::readLines(path()).value_or(QStringList{});
        QCOMPARE(l.value(6), QString::number(ports.last()));
        QCOMPARE(l.value(7), modes.last() == "Nenhuma" ? QString("N") : QString("S"));
        QCOMPARE(l.value(13), modes.last());
    }

    // Lines a newer version wrote after those this one knows come back as they were.
    void laterLinesKept() {
        // Twenty-one known lines and three more, the middle one empty, since an empty line is the
        // one most easily lost.
        write("h\r\nm@x.com\r\nn\r\nN\r\n\r\n\r\n465\r\nS\r\n0\r\n0\r\nN\r\nN\r\n\r\nSSL/TLS\r\n"
              "IMAP\r\nimap.exemplo.com\r\n993\r\nSSL/TLS\r\n\r\n\r\nRetornos\r\n"
              "futura 1\r\n\r\nfutura 3\r\n");
        TFConfiguracoes d(path(), nullptr);
        d.show();
        // A known field is changed, so the save is shown to rewrite its own lines while passing on
        // the rest.
        d.EdNome->setText("Outro");
        QTest::mouseClick(d.Btconfirma, Qt::LeftButton);
        QVERIFY(d.confirmou);
        const QStringList l = spool::readLines(path()).value_or(QStringList{});
        QCOMPARE(l.size(), 24);
        QCOMPARE(l.value(2), QString("Outro"));
        QCOMPARE(l.mid(13, 8),
                 (QStringList{"SSL/TLS", "IMAP", "imap.exemplo.com", "993", "SSL/TLS", "", "", "Retornos"}));
        QCOMPARE(l.mid(21), (QStringList{"futura 1", "", "futura 3"}));
    }

    // The return mailbox: an older file (no lines 15 to 21) means none; what the group shows is
    // what the file says, and a check reads it with the SMTP account's login unless it has its own.
    void returnMailbox_data() {
        // The seven lines are, in order, protocol, server, port, security mode, user, password and
        // folder.
        QTest::addColumn<QByteArray>("tail"); // lines 15 to 21
        QTest::addColumn<bool>("set");
        QTest::addColumn<int>("port");     // what the check connects to
        QTest::addColumn<QString>("user"); // and logs in as
        QTest::addColumn<QString>("folder");
        QTest::newRow("older file") << QByteArray() << false << 0 << ""
                                    << "";
        // Blank fields are filled in: port 993 for IMAP over SSL/TLS, the SMTP login for the user,
        // INBOX for the folder.
        QTest::newRow("IMAP, usual port, SMTP login")
            << QByteArray("IMAP\r\nimap.x.com\r\n\r\nSSL/TLS\r\n\r\n\r\n\r\n") << true << 993 << "smtpuser"
            << "INBOX";
        // The protocol is accepted in lower case with blanks around it, and the blank port becomes
        // 110 for POP3 with STARTTLS.
        QTest::newRow("POP3 STARTTLS, own login")
            << QByteArray(" pop3 \r\npop.x.com\r\n\r\nSTARTTLS\r\ncaixa\r\nsegredo\r\n\r\n") << true << 110
            << "caixa"
            << "INBOX";
        QTest::newRow("IMAP, own port and folder")
            << QByteArray("IMAP\r\nimap.x.com\r\n1993\r\nNenhuma\r\n\r\n\r\nRetornos\r\n") << true << 1993
            << "smtpuser"
            << "Retornos";
        // A blank protocol alone turns the mailbox off; the server that follows is still shown, in
        // a disabled field.
        QTest::newRow("turned off: fields kept, none set")
            << QByteArray("\r\nimap.x.com\r\n993\r\nSSL/TLS\r\n\r\n\r\n\r\n") << false << 0 << ""
            << "";
    }
    void returnMailbox() {
        QFETCH(QByteArray, tail);
        QFETCH(bool, set);
        QFETCH(int, port);
        QFETCH(QString, user);
        QFETCH(QString, folder);
        write("h\r\nm@x."
              "com\r\nn\r\nS\r\nsmtpuser\r\nsmtppass\r\n587\r\nS\r\n0\r\n0\r\nN\r\nN\r\n\r\nSTARTTLS\r\n" +
              tail);
        // Read before the dialog touches the file, and kept to compare with what is read after
        // saving.
        const std::optional<sender::CaixaRetorno> antes =
            sender::caixaRetorno(spool::readLines(path()).value_or(QStringList{}));
        QCOMPARE(antes.has_value(), set);
        if (set) {
            QCOMPARE(antes->porta, port);
            QCOMPARE(antes->usuario, user);
            // User and password come from the same account: caixa goes with its own segredo,
            // smtpuser with smtppass.
            QCOMPARE(antes->senha, user == "caixa" ? QString("segredo") : QString("smtppass"));
            QCOMPARE(antes->pasta, folder);
        }
        TFConfiguracoes d(path(), nullptr);
        d.show();
        QCOMPARE(d.CkRetorno->isChecked(), set);
        QCOMPARE(d.EdRetornoServidor->isEnabled(), set);
        if (!tail.isEmpty())
            QCOMPARE(d.EdRetornoServidor->text(), QString(tail.contains("pop") ? "pop.x.com" : "imap.x.com"));
        // The user field opens only when the mailbox has a login of its own, not when it borrows
        // the SMTP one.
        QCOMPARE(d.EdRetornoUsuario->isEnabled(), set && user == "caixa");
        // Confirming again writes the same meaning back (the own password protected).
        QTest::mouseClick(d.Btconfirma, Qt::LeftButton);
        QVERIFY(d.confirmou);
        const QStringList l = spool::readLines(path()).value_or(QStringList{});
        // A file of fourteen lines, as in the first row, grows to twenty-one on saving.
        QCOMPARE(l.size(), 21);
        if (user == "caixa") QVERIFY(l.value(19).startsWith(QLatin1String("LSVAES1:")));
        // The meaning is compared, not the bytes, since the password line has changed its form.
        const std::optional<sender::CaixaRetorno> depois = sender::caixaRetorno(l);
        QCOMPARE(depois.has_value(), set);
        if (set) {
            QCOMPARE(depois->porta, port);
            QCOMPARE(depois->usuario, antes->usuario);
            QCOMPARE(depois->senha, antes->senha);
            QCOMPARE(depois->pasta, folder);
            QCOMPARE(depois->servico, antes->servico);
            QCOMPARE(depois->seguranca, antes->seguranca);
        }
    }

    void returnMailboxNeedsItsServer() {
        TFConfiguracoes d(path(), nullptr);
        d.show();
        // Server and address are filled in so that the checks made for them pass and the message
        // is the one about the return mailbox.
        d.EdSMTP->setText("smtp.x.com");
        d.EdMail->setText("a@x.com");
        QTest::mouseClick(d.CkRetorno, Qt::LeftButton);
        QVERIFY(d.EdRetornoServidor->isEnabled());
        // Switching to POP3 proposes its port and leaves the folder out.
        d.CbRetornoProtocolo->setCurrentIndex(d.CbRetornoProtocolo->findText("POP3"));
        // The mailbox starts on SSL/TLS, for which 995 is the POP3 port.
        QCOMPARE(d.EdRetornoPorta->value(), 995);
        QVERIFY(!d.EdRetornoPasta->isEnabled());
        QString shown;
        answerNextBox(&shown);
        QTest::mouseClick(d.Btconfirma, Qt::LeftButton);
        QCOMPARE(shown, QString("Você deve informar o servidor da caixa de retorno."));
        QVERIFY(!d.confirmou);
        QVERIFY(!QFile::exists(path()));
    }

    // A damaged key makes the saved password unreadable, but must not stop the user from typing a
    // new one and saving it.
    void keyFileOfWrongSize() {
        // A password saved under a sound key, then the key file cut short.
        QStringList lines;
        // The file is made through the settings functions, without a dialog, so the one tested
        // below is the first to meet the damaged key.
        sender::Configuracoes c;
        c.smtp = "h";
        c.mail = "m@x.com";
        c.autenticacao = true;
        c.usuario = "u";
        c.senha = "antiga";
        QVERIFY(sender::settingsLines(c, &lines));
        QVERIFY(spool::writeLines(path(), lines));
        {
            QFile key(sender::keyFilePath());
            QVERIFY(key.open(QIODevice::ReadWrite));
            // Ten bytes instead of the 32 of a whole key.
            QVERIFY(key.resize(10));
        }
        TFConfiguracoes d(path(), nullptr);
        d.show();
        // The lost password shows as an empty field, and the placeholder tells the user why.
        QCOMPARE(d.EdSenha->text(), QString());
        QCOMPARE(d.EdSenha->placeholderText(), TFConfiguracoes::SenhaPerdida);
        d.EdSenha->setText("nova");
        QTest::mouseClick(d.Btconfirma, Qt::LeftButton);
        QVERIFY(d.confirmou);
        QVERIFY(!d.isVisible()); // saved: the damaged key was replaced
        QCOMPARE(QFileInfo(sender::keyFilePath()).size(), 32);
        QCOMPARE(QFile::permissions(sender::keyFilePath()) & 0x0077, QFile::Permissions());
        TFConfiguracoes again(path(), nullptr);
        again.show();
        // Reading the new password back proves that the replaced key opens what was saved with it.
        QCOMPARE(again.EdSenha->text(), QString("nova"));
        QCOMPARE(again.EdSenha->placeholderText(), QString());
    }

    void paceLines_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("intervalo");
        QTest::addColumn<int>("maximo");
        QTest::newRow("eight lines") << QByteArray("h\r\nm\r\nn\r\nN\r\n\r\n\r\n25\r\nN\r\n") << 0 << 0;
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
        QCOMPARE(d.findChild<QSpinBox*>("EdIntervalo")->value(), intervalo);
        QCOMPARE(d.findChild<QSpinBox*>("EdMaximoHora")->value(), maximo);
        // Only the interval changes, from 0 to 1 or from 7 to 8, so the maximum must come back as
        // it was loaded.
        d.findChild<QSpinBox*>("EdIntervalo")->setValue(intervalo + 1);
        QTest::mouseClick(d.Btconfirma, Qt::LeftButton);
        const QList<QByteArray> lines = read().split('\n');
        QCOMPARE(lines.size(), 22); // twenty-one lines, each ended
        QCOMPARE(lines[0], "h\r");
        QCOMPARE(lines[7], "N\r");
        QCOMPARE(lines[8], QByteArray::number(intervalo + 1) + "\r");
        QCOMPARE(lines[9], QByteArray::number(maximo) + "\r");
    }

    // On a 1024 x 768 screen and at twice the scale on it (512 x 384 in the dialog's own pixels):
    // the dialog fits, every text is whole and every field is announced by its label. Each runs
    // in a process of its own, since a screen's size and scale are set when a program starts.
    void wholeTexts_data() {
        QTest::addColumn<QString>("escala");
        QTest::newRow("1024 x 768") << "1";
        QTest::newRow("1024 x 768 at twice the scale") << "2";
    }
    // Starts this same program again under another screen and judges it by its exit and its
    // output.
    void wholeTexts() {
        QFETCH(QString, escala);
        const QString json = m_dir.path() + "/tela.json";
        QFile f(json);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The screen itself has 96 dpi and ratio 1, which leaves QT_SCALE_FACTOR as the only scale
        // at work.
        f.write(R"({"screens": [{"name": "Tela", "x": 0, "y": 0, "width": 1024, "height": 768,
                    "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
        // Closed before the child starts, so that the configuration is fully on disk when it is
        // read.
        f.close();
        QProcess filho;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen:configfile=" + json);
        env.insert("QT_SCALE_FACTOR", escala);
        // main looks for this variable and then runs TstTela, so the child does not start children
        // of its own.
        env.insert("LISTAVO_TELA_FILHA", "1");
        filho.setProcessEnvironment(env);
        // Both output channels in one, so that a failure here prints all the child had to say.
        filho.setProcessChannelMode(QProcess::MergedChannels);
        // No arguments are passed on, so a test name given to the parent does not select anything
        // in the child.
        filho.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(filho.waitForFinished(120000));
        const QString saida = QString::fromLocal8Bit(filho.readAll());
        // The exit code means something only after a normal exit, so a crash is tested for as
        // well.
        QVERIFY2(filho.exitStatus() == QProcess::NormalExit && filho.exitCode() == 0, qPrintable(saida));
        // An exit code of 0 does not prove that the test ran; its own pass line does. The text
        // must match Qt Test's plain output, spaces included.
        QVERIFY2(saida.contains("PASS   : TstTela::wholeTexts()"), qPrintable(saida));
    }

    // A sending run without settings whose dialog is not confirmed reports it, naming no recipient.
    void runWithoutSettings() {
        QTemporaryDir spool;
        QDir().mkpath(spool.path() + "/email.d");
        sender::Envio envio(spool.path().toStdString(), {"x@y.com"});
        bool asked = false;
        // The comma expression notes that the question was asked and returns false, as a dialog
        // left unconfirmed would.
        envio.pedirConfiguracoes = [&](sender::Linhas*) { return asked = true, false; };
        QStringList shown;
        envio.mostrarMensagem = [&](const std::string& m) { shown << QString::fromStdString(m); };
        envio.executar();
        QVERIFY(asked);
        QVERIFY(shown.isEmpty()); // no "show" argument
        // The same run with "show" added, which lets the message through.
        sender::Envio withShow(spool.path().toStdString(), {"x@y.com", "show"});
        withShow.pedirConfiguracoes = [](sender::Linhas*) { return false; };
        withShow.mostrarMensagem = [&](const std::string& m) { shown << QString::fromStdString(m); };
        withShow.executar();
        // The list was empty before, so this also proves that the message comes exactly once.
        QCOMPARE(shown, QStringList{QStringLiteral("ERRO: Configurações do servidor SMTP não encontradas.")});
    }
};

// One program plays both parts: the whole suite, or the single screen test when wholeTexts starts
// it as a child. The application object must exist before any widget is made.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QTEST_SET_MAIN_SOURCE_PATH
    if (qEnvironmentVariableIsSet("LISTAVO_TELA_FILHA")) {
        TstTela tela;
        // qExec returns the number of failed tests, which becomes the exit code the parent checks.
        return QTest::qExec(&tela, argc, argv);
    }
    TstConfiguracoes t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_configuracoes.moc"
