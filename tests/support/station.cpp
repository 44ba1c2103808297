/*
 * Sets up the application's modules around a temporary database so that window tests can press
 * real buttons. The constructor connects, creates the modules, makes the host window and installs
 * responders that record messages and take replies from queues. Tests fill tables through insert
 * helpers, each committing its own transaction so that others see the rows, and call reset()
 * between cases. onModal() has to be armed before the action that opens a window, since exec()
 * blocks the caller.
 */
#include "station.h"

#include "data/modules/modules.h"
#include "shell/dm_db.h"
#include "shell/hosted_page.h"
#include "shell/messages.h"
#include "shell/modulos.h"
#include "shell/shared.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

namespace station {

Station::Station() : m_base(std::make_unique<testdb::TempDatabase>()) {
    m_dm = std::make_unique<TDmDB>(qEnvironmentVariable("LISTAVO_BIN"));
    m_dm->setConfigLines({m_base->name(), m_base->folder()});
    m_dm->connect();
    shell::Registro()->setDatabase(&m_dm->Db);
    m_modulos = std::make_unique<QObject>();
    shell::criaModulos(*m_dm, m_modulos.get());

    m_host = std::make_unique<QWidget>();
    m_host->setObjectName(QStringLiteral("FPrincipal"));
    m_host->resize(1000, 700);
    // Given the host as parent, the layout installs itself there; showPage() fetches it back with
    // layout().
    new QVBoxLayout(m_host.get());
    // The main window's hidden commands: F5 and F2 press the visible page's buttons.
    m_f5 = new QAction(QStringLiteral("Atualizar Listas"), m_host.get());
    m_f5->setShortcut(QKeySequence(Qt::Key_F5));
    m_f2 = new QAction(QStringLiteral("Limpar_Pesquisas"), m_host.get());
    m_f2->setShortcut(QKeySequence(Qt::Key_F2));
    m_host->addAction(m_f5);
    m_host->addAction(m_f2);
    QWidget* host = m_host.get();
    QObject::connect(m_f5, &QAction::triggered, host,
                     [host] { shell::Clica_Botao_Frame_Aberto(QStringLiteral("btpesquisar"), host); });
    QObject::connect(m_f2, &QAction::triggered, host,
                     [host] { shell::Clica_Botao_Frame_Aberto(QStringLiteral("btlimpar"), host); });
    Dm()->contexto.atualizarListas = m_f5;
    shell::Registro()->SQL_Open_Combos(QString());

    // Each message is recorded before it is answered. With answers = {false}, the first question
    // gets no and the second yes.
    shell::testing::setMessageResponder([this](const shell::ShownMessage& m) {
        messages << m;
        return answers.isEmpty() ? true : answers.takeFirst();
    });
    // With choices empty and answers = {false} the result is Nao. A reply taken from choices
    // leaves answers untouched.
    shell::testing::setChoiceResponder([this](const shell::ShownMessage& m) {
        messages << m;
        if (!choices.isEmpty()) return int(choices.takeFirst());
        return answers.isEmpty() || answers.takeFirst() ? int(shell::Answer::Sim) : int(shell::Answer::Nao);
    });
}

// The responders capture this, so they are removed first. The temporary database outlives host,
// modules and connection, because m_base is declared first and members are destroyed in reverse
// order.
Station::~Station() {
    shell::testing::setChoiceResponder({});
    shell::testing::setMessageResponder({});
    m_host.reset();
    m_modulos.reset();
    m_dm.reset();
}

Modulos& Station::modulos() {
    return *Dm();
}

// A page enters the host's layout on its first visit; later calls just switch visibility. Only
// direct children are hidden, so a HostedPage nested inside another page is left alone. Inicializa
// runs on every call, even when the page was already showing.
void Station::showPage(shell::HostedPage* page) {
    if (page->parentWidget() != m_host.get()) {
        page->setParent(m_host.get());
        m_host->layout()->addWidget(page);
    }
    for (QWidget* w : m_host->findChildren<shell::HostedPage*>(Qt::FindDirectChildrenOnly))
        if (w != page) w->setVisible(false);
    m_host->show();
    page->setVisible(true);
    page->Inicializa();
}

// Link and telephone rows go before the contacts and categories they point at, and all four
// deletes commit together.
void Station::reset() {
    db::Transaction t(m_base->database());
    for (const char* sql :
         {"delete from contatos_telefones", "delete from contatos_categorias",
          "delete from contatos where cod_contato > 0", "delete from categorias where cod_categoria > 0"}) {
        db::Query q(t, QString::fromLatin1(sql));
        q.exec();
    }
    t.commit();
    messages.clear();
    answers.clear();
    choices.clear();
    // Comes after the commit, because other transactions cannot see the deletes before it.
    shell::Registro()->SQL_Open_Combos(QString());
}

// Optional fields left out arrive as null strings and are bound as empty, non-null ones; nome is
// bound as given.
int Station::addContact(const QString& nome, const QString& email, const QString& endereco,
                        const QString& bairro, const QString& cidade, const QString& cep,
                        const QString& estado, const QString& empresa) {
    db::Transaction t(m_base->database());
    db::Query q(t, QStringLiteral(
                       "insert into contatos (nome, email, endereco, bairro, cidade, cep, estado, empresa) "
                       "values (:nome, :email, :endereco, :bairro, :cidade, :cep, :estado, :empresa) "
                       "returning cod_contato"));
    q.bind(QStringLiteral("nome"), nome);
    q.bind(QStringLiteral("email"), email.isNull() ? QString("") : email);
    q.bind(QStringLiteral("endereco"), endereco.isNull() ? QString("") : endereco);
    q.bind(QStringLiteral("bairro"), bairro.isNull() ? QString("") : bairro);
    q.bind(QStringLiteral("cidade"), cidade.isNull() ? QString("") : cidade);
    q.bind(QStringLiteral("cep"), cep.isNull() ? QString("") : cep);
    q.bind(QStringLiteral("estado"), estado.isNull() ? QString("") : estado);
    q.bind(QStringLiteral("empresa"), empresa.isNull() ? QString("") : empresa);
    q.exec();
    // Firebird folds unquoted column names to upper case, hence the capitals.
    const int key = int(q.asInt(QStringLiteral("COD_CONTATO")));
    t.commit();
    return key;
}

int Station::addCategory(const QString& nome) {
    db::Transaction t(m_base->database());
    db::Query q(t, QStringLiteral("insert into categorias (nome) values (:nome) returning cod_categoria"));
    q.bind(QStringLiteral("nome"), nome);
    q.exec();
    const int key = int(q.asInt(QStringLiteral("COD_CATEGORIA")));
    t.commit();
    shell::Registro()->SQL_Open_Combos(QStringLiteral("CATEGORIAS"));
    return key;
}

// The telephone gets the lowest positive cod_tipo: with types 0, 1 and 2 it is 1.
void Station::addPhone(int contato, const QString& telefone, bool principal, const QString& ddd) {
    db::Transaction t(m_base->database());
    db::Query q(
        t, QStringLiteral(
               "insert into contatos_telefones (cod_contato, telefone, ddd_ddi, cod_tipo, principal) "
               "values (:c, :t, :d, (select min(cod_tipo) from tipos_telefones where cod_tipo > 0), :p)"));
    q.bind(QStringLiteral("c"), contato);
    q.bind(QStringLiteral("t"), telefone);
    q.bind(QStringLiteral("d"), ddd.isNull() ? QString("") : ddd);
    q.bind(QStringLiteral("p"), principal ? QStringLiteral("P") : QString(""));
    q.exec();
    t.commit();
}

void Station::link(int contato, int categoria) {
    db::Transaction t(m_base->database());
    db::Query q(
        t, QStringLiteral("insert into contatos_categorias (cod_contato, cod_categoria) values (:c, :k)"));
    q.bind(QStringLiteral("c"), contato);
    q.bind(QStringLiteral("k"), categoria);
    q.exec();
    t.commit();
}

// The condition is appended to the SQL as it is, so it needs its own "where". count(*) gives one
// row even for an empty table, so the result of next() is not checked.
int Station::count(const QString& tabela, const QString& condicao) {
    db::Transaction t(m_base->database());
    db::Query q(t, QStringLiteral("select count(*) as n from ") + tabela + QLatin1Char(' ') + condicao);
    q.open();
    q.next();
    const int n = int(q.asInt(QStringLiteral("N")));
    q.close();
    t.commit();
    return n;
}

// Polls every 20 ms, also from inside the window's own event loop, and handles one window at most.
// Without one it gives up quietly after timeoutMs; until then it could catch a later test's
// window, and whatever act captured by reference must stay alive.
void Station::onModal(std::function<void(QWidget*)> act, int timeoutMs) {
    auto* timer = new QTimer;
    auto* clock = new QElapsedTimer;
    clock->start();
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, clock, act, timeoutMs] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || !w->isVisible()) {
            if (clock->elapsed() < timeoutMs) return;
        } else {
            // Turns null if act destroys the window, which the check after it relies on.
            QPointer<QWidget> aberta = w;
            act(w);
            // A failed check inside `act` returns from it with the window still open: close it so
            // that the test goes on to report the failure instead of waiting in the window's loop.
            if (aberta && aberta->isVisible()) {
                if (!QTest::currentTestFailed())
                    QTest::qFail("a janela modal ficou aberta depois do teste", __FILE__, __LINE__);
                if (auto* d = qobject_cast<QDialog*>(aberta))
                    d->reject();
                else
                    aberta->close();
            }
        }
        timer->stop();
        // The timer is still emitting, so its deletion waits for the event loop; the clock can go
        // at once because no timeout follows stop().
        timer->deleteLater();
        delete clock;
    });
    timer->start();
}

} // namespace station
