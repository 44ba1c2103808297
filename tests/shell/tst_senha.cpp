// The access password: its stored form, and the login and password windows driven through their
// real widgets against a real database, with every message recorded instead of shown.

#include "shell/accessibility.h"
#include "shell/dm_db.h"
#include "shell/messages.h"
#include "shell/principal.h"
#include "shell/senha.h"
#include "shell/senha_hash.h"
#include "support/station.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

using station::Station;
using namespace shell::senha;

class TstSenha : public QObject {
    Q_OBJECT
    std::unique_ptr<Station> st;

    QString guardada() {
        db::Transaction t(st->base().database());
        db::Query q(t, QStringLiteral("select valor from opcoes where cod_opcao = 1"));
        q.open();
        if (!q.next()) return QStringLiteral("<sem registro>");
        return q.isNull(QStringLiteral("VALOR")) ? QStringLiteral("<null>")
                                                 : q.asString(QStringLiteral("VALOR"));
    }
    void guarda(const QString& valor) {
        db::Transaction t(st->base().database());
        db::Query q(t, QStringLiteral("update opcoes set valor = :v where cod_opcao = 1"));
        q.bind(QStringLiteral("v"), valor);
        q.exec();
        t.commit();
    }
    QStringList textos() const {
        QStringList l;
        for (const auto& m : st->messages)
            l << QStringLiteral("%1|%2").arg(int(m.kind)).arg(m.text);
        return l;
    }
    // Key presses carrying each character, as a keyboard sends them (also letters beyond ASCII).
    static void teclas(QWidget* w, const QString& texto) {
        for (QChar c : texto)
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    static void digita(QLineEdit* ed, const QString& texto) {
        ed->setFocus();
        ed->clear();
        teclas(ed, texto);
    }

private slots:
    void initTestCase() { st = std::make_unique<Station>(); }
    void init() {
        st->reset();
        guarda(QString(QLatin1String("")));
    }
    void cleanupTestCase() { st.reset(); }

    void storedForm_data() {
        QTest::addColumn<QString>("guardado");
        QTest::addColumn<QString>("digitada");
        QTest::addColumn<bool>("aceita");
        QTest::addColumn<bool>("trocar");
        const QString h = Gera_Hash(QStringLiteral("SEGREDO"));
        QTest::newRow("hash, right") << h << "SEGREDO" << true << false;
        QTest::newRow("hash, wrong") << h << "SEGREDA" << false << false;
        QTest::newRow("hash, lower case is another password") << h << "segredo" << false << false;
        QTest::newRow("hash typed back as text") << h << h << false << false;
        QTest::newRow("plain, exact") << "ANTIGA"
                                      << "ANTIGA" << true << true;
        QTest::newRow("plain, prefix only") << "ANTIGA"
                                            << "ANTIG" << false << false;
        QTest::newRow("nothing stored") << ""
                                        << "" << false << false;
        QTest::newRow("damaged hash") << h.left(h.size() - 4) << "SEGREDO" << false << false;
        QTest::newRow("forged huge count")
            << QStringLiteral("pbkdf2-sha256$2000000000$AAAAAAAAAAAAAAAAAAAAAA==$") + QString(44, 'A') << "X"
            << false << false;
    }
    void storedForm() {
        QFETCH(QString, guardado);
        QFETCH(QString, digitada);
        QFETCH(bool, aceita);
        QFETCH(bool, trocar);
        bool t = !trocar;
        QCOMPARE(Confere(digitada, guardado, &t), aceita);
        QCOMPARE(t, trocar);
    }

    void hashNeverHoldsThePassword() {
        const QString a = Gera_Hash(QStringLiteral("SEGREDO")), b = Gera_Hash(QStringLiteral("SEGREDO"));
        QVERIFY(a != b); // salted
        QVERIFY(!a.contains(QStringLiteral("SEGREDO")));
        QVERIFY(a.startsWith(QStringLiteral("pbkdf2-sha256$600000$")));
        QVERIFY(a.size() <= 250);
        QVERIFY(E_Hash(a));
        // No typed password (upper case, 19 characters at most) has the stored form.
        QVERIFY(!E_Hash(QStringLiteral("PBKDF2-SHA256$600000$")));
    }

    void passwordField_data() {
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QString>("texto");
        QTest::newRow("lower case") << "segredo"
                                    << "SEGREDO";
        QTest::newRow("accents") << "ação"
                                 << "AÇÃO";
        QTest::newRow("sharp s stays") << "aß1"
                                       << "Aß1";
        QTest::newRow("19 at most") << "abcdefghijklmnopqrstuvwxyz"
                                    << "ABCDEFGHIJKLMNOPQRS";
    }
    void passwordField() {
        QFETCH(QString, digitado);
        QFETCH(QString, texto);
        for (QLineEdit* ed : {FLogin()->EdSenha, FOpcoes()->EdSenha, FOpcoes()->EdConfirma}) {
            ed->clear();
            teclas(ed, digitado);
            QCOMPARE(ed->text(), texto);
            QCOMPARE(ed->displayText(), QString(texto.size(), QLatin1Char('*')));
        }
    }

    void windowsAreAccessible() {
        QCOMPARE(shell::accessibilityProblems(FLogin()), QStringList());
        QCOMPARE(shell::accessibilityProblems(FOpcoes()), QStringList());
        QCOMPARE(FLogin()->EdSenha->property("Tag").toInt(), -2);
    }

    void noStoredValueNoLogin() {
        bool mostrou = false;
        Station::onModal(
            [&](QWidget* w) {
                mostrou = true;
                w->close();
            },
            300);
        QVERIFY(Verifica_Senha_Acesso(nullptr));
        QTest::qWait(400);
        QVERIFY(!mostrou);
        QVERIFY(st->messages.isEmpty());
    }

    void wrongThenRightInLowerCase() {
        guarda(Gera_Hash(QStringLiteral("SEGREDO")));
        QStringList falhas;
        Station::onModal([&](QWidget* w) {
            TFLogin* l = qobject_cast<TFLogin*>(w);
            if (!l) {
                falhas << "not the login";
                w->close();
                return;
            }
            for (const char* errada : {"segred", "segredoo"}) {
                digita(l->EdSenha, QString::fromLatin1(errada));
                l->BtConfirmar->click();
                if (!l->isVisible()) falhas << "closed on a wrong password";
            }
            digita(l->EdSenha, QStringLiteral("segredo"));
            QTest::keyClick(l->EdSenha, Qt::Key_Return); // Enter presses "Entrar"
            if (l->isVisible()) {
                falhas << "still open after the right password";
                l->Sucesso = false;
                st->answers << true;
                l->close();
            }
        });
        QVERIFY(Verifica_Senha_Acesso(nullptr));
        QCOMPARE(falhas, QStringList());
        QCOMPARE(textos(), QStringList({"1|Senha inválida.", "1|Senha inválida."}));
    }

    void closingAsksFirst_data() {
        QTest::addColumn<int>("modo");
        QTest::newRow("Sair") << 0;
        QTest::newRow("close box") << 1;
        QTest::newRow("Escape") << 2;
    }
    void closingAsksFirst() {
        QFETCH(int, modo);
        guarda(Gera_Hash(QStringLiteral("X")));
        st->answers << false << true; // "Não" keeps it, then "Sim" lets it close
        QStringList falhas;
        Station::onModal([&](QWidget* w) {
            auto* l = static_cast<TFLogin*>(w);
            const auto fecha = [&] {
                if (modo == 0)
                    l->BtSair->click();
                else if (modo == 1)
                    l->close();
                else
                    QTest::keyClick(l->EdSenha, Qt::Key_Escape);
            };
            fecha();
            if (!l->isVisible()) falhas << "closed on Não";
            fecha();
            if (l->isVisible()) {
                falhas << "open after Sim";
                l->done(QDialog::Rejected);
            }
        });
        QVERIFY(!Verifica_Senha_Acesso(nullptr));
        QCOMPARE(falhas, QStringList());
        const QString q = QStringLiteral("3|Você realmente deseja sair do sistema?");
        QCOMPARE(textos(), QStringList({q, q}));
    }

    void plainStoredValueIsReplacedByItsHash() {
        guarda(QStringLiteral("ANTIGA"));
        Station::onModal([&](QWidget* w) {
            auto* l = static_cast<TFLogin*>(w);
            digita(l->EdSenha, QStringLiteral("antiga"));
            l->BtConfirmar->click();
            if (l->isVisible()) l->done(QDialog::Rejected);
        });
        QVERIFY(Verifica_Senha_Acesso(nullptr));
        const QString agora = guardada();
        QVERIFY2(E_Hash(agora), qPrintable(agora));
        QVERIFY(Confere(QStringLiteral("ANTIGA"), agora));
        QVERIFY(st->messages.isEmpty());
    }

    // Runs the password dialog with the two fields typed and "Confirmar" pressed (or Enter in the
    // confirmation); says whether the dialog closed.
    bool confirma(const QString& senha, const QString& confirmacao, bool comEnter = false) {
        bool fechou = false;
        Station::onModal([&](QWidget* w) {
            auto* o = static_cast<TFOpcoes*>(w);
            digita(o->EdSenha, senha);
            digita(o->EdConfirma, confirmacao);
            if (comEnter)
                QTest::keyClick(o->EdConfirma, Qt::Key_Return);
            else
                o->BtConfirmar->click();
            fechou = !o->isVisible();
            if (!fechou) o->reject();
        });
        MiCriar_Alterar_SenhaClick();
        return fechou;
    }

    void changeThenRemove() {
        QVERIFY(confirma(QStringLiteral("nova"), QStringLiteral("nova")));
        const QString primeira = guardada();
        QVERIFY(E_Hash(primeira));
        QVERIFY(!primeira.contains(QStringLiteral("NOVA")));
        QVERIFY(Confere(QStringLiteral("NOVA"), primeira));
        QVERIFY(confirma(QStringLiteral("nova"), QStringLiteral("nova"), true));
        QVERIFY(guardada() != primeira);
        QVERIFY(Confere(QStringLiteral("NOVA"), guardada()));
        const QString pergunta =
            QStringLiteral("3|Você realmente deseja alterar a senha de acesso ao sistema?");
        const QString ok = QStringLiteral("2|Senha alterada com sucesso.");
        QCOMPARE(textos(), QStringList({pergunta, ok, pergunta, ok}));

        st->messages.clear();
        QVERIFY(confirma(QString(), QString()));
        QCOMPARE(guardada(), QString(""));
        QCOMPARE(textos(), QStringList({pergunta, ok}));
        bool mostrou = false;
        Station::onModal(
            [&](QWidget* w) {
                mostrou = true;
                w->close();
            },
            300);
        QVERIFY(Verifica_Senha_Acesso(nullptr));
        QTest::qWait(400);
        QVERIFY(!mostrou);
    }

    // The password is written as the SQL helpers write one column of one row: the key column
    // found in the system tables, the value bound, only positive keys, and row 1 alone.
    void writtenThroughTheKeyColumnRule() {
        QStringList escritas;
        const auto ligacao = QObject::connect(st->dm().Db.monitor(), &db::StatementMonitor::statementExecuted,
                                              [&](const QString& sql) {
                                                  if (sql.contains("update", Qt::CaseInsensitive)) escritas << sql.simplified();
                                              });
        const auto desliga = qScopeGuard([&] { QObject::disconnect(ligacao); });
        QVERIFY(confirma(QStringLiteral("nova"), QStringLiteral("nova")));
        QCOMPARE(escritas, QStringList{"update OPCOES set valor=:valor where COD_OPCAO>0 and COD_OPCAO=1"});
        QVERIFY(Confere(QStringLiteral("NOVA"), guardada()));
    }

    void refusals_data() {
        QTest::addColumn<QString>("senha");
        QTest::addColumn<QString>("confirmacao");
        QTest::addColumn<QList<bool>>("respostas");
        QTest::addColumn<bool>("semRegistro");
        QTest::addColumn<QStringList>("mensagens");
        const QString pergunta =
            QStringLiteral("3|Você realmente deseja alterar a senha de acesso ao sistema?");
        QTest::newRow("mismatch") << "abc"
                                  << "abd" << QList<bool>() << false
                                  << QStringList{"2|Confirmação da senha não confere."};
        QTest::newRow("answered Não") << "abc"
                                      << "abc" << QList<bool>{false} << false << QStringList{pergunta};
        QTest::newRow("row 1 missing")
            << "abc"
            << "abc" << QList<bool>{true} << true
            << QStringList{pergunta,
                           "1|A senha não foi gravada: a base de dados não tem o registro de opções 1."};
    }
    void refusals() {
        QFETCH(QString, senha);
        QFETCH(QString, confirmacao);
        QFETCH(QList<bool>, respostas);
        QFETCH(bool, semRegistro);
        QFETCH(QStringList, mensagens);
        guarda(QStringLiteral("ANTIGA"));
        if (semRegistro) {
            db::Transaction t(st->base().database());
            db::Query q(t, QStringLiteral("delete from opcoes where cod_opcao = 1"));
            q.exec();
            t.commit();
        }
        st->answers = respostas;
        QVERIFY(!confirma(senha, confirmacao));
        QCOMPARE(textos(), mensagens);
        QCOMPARE(guardada(), semRegistro ? QStringLiteral("<sem registro>") : QStringLiteral("ANTIGA"));
        if (semRegistro) {
            db::Transaction t(st->base().database());
            db::Query q(t, QStringLiteral("insert into opcoes (cod_opcao, valor) values (1, '')"));
            q.exec();
            t.commit();
        }
    }

    void mainMenuOpensTheDialog() {
        TFPrincipal principal;
        bool abriu = false;
        Station::onModal([&](QWidget* w) {
            abriu = qobject_cast<TFOpcoes*>(w) != nullptr;
            static_cast<QDialog*>(w)->reject();
        });
        principal.MiCriar_Alterar_Senha->trigger();
        QVERIFY(abriu);
    }

    void enterInNewPasswordMovesOn() {
        QWidget* foco = nullptr;
        Station::onModal([&](QWidget* w) {
            auto* o = static_cast<TFOpcoes*>(w);
            o->EdSenha->setFocus();
            QTest::keyClick(o->EdSenha, Qt::Key_Return);
            foco = QApplication::focusWidget();
            o->reject();
        });
        MiCriar_Alterar_SenhaClick();
        QCOMPARE(foco, static_cast<QWidget*>(FOpcoes()->EdConfirma));
        QVERIFY(st->messages.isEmpty());
    }
};

QTEST_MAIN(TstSenha)
#include "tst_senha.moc"
