#pragma once
// A station for window tests: the lookup lists, a connection module on a fresh database made
// from the schema, the data modules, and a host that plays the main window (it holds the pages
// and the hidden F5 "Atualizar Listas" and F2 "Limpar_Pesquisas" commands). Messages and
// questions go to a recorder instead of boxes; questions are answered from a queue ("Sim" when
// it is empty; a question that may be called off takes the next of its own queue first).

#include "shell/messages.h"
#include "testdb.h"

#include <QList>
#include <QWidget>
#include <functional>
#include <memory>

class QAction;
class TDmDB;
struct Modulos;
namespace shell {
class HostedPage;
}

namespace station {

class Station {
public:
    // One per test program: the data modules and the editors are process-wide, like the program's.
    Station();
    ~Station();

    testdb::TempDatabase& base() { return *m_base; }
    TDmDB& dm() { return *m_dm; }
    Modulos& modulos();
    QWidget* host() { return m_host.get(); }
    QAction* atualizarListas() const { return m_f5; }
    QAction* limparPesquisas() const { return m_f2; }

    // Places the page in the host and shows it the way the main window does (hides the other
    // pages, shows this one, runs Inicializa).
    void showPage(shell::HostedPage* page);

    // Empties the contact and category tables (keeps the schema's own rows) and forgets messages.
    void reset();
    // Inserts through the second attachment-free writer of the test (committed at once).
    int addContact(const QString& nome, const QString& email = {}, const QString& endereco = {},
                   const QString& bairro = {}, const QString& cidade = {}, const QString& cep = {},
                   const QString& estado = {}, const QString& empresa = {});
    int addCategory(const QString& nome);
    void addPhone(int contato, const QString& telefone, bool principal, const QString& ddd = {});
    void link(int contato, int categoria);
    // Rows of a table matching an optional condition (" where ..."), read committed.
    int count(const QString& tabela, const QString& condicao = {});

    // Messages shown since the last reset (questions included).
    QList<shell::ShownMessage> messages;
    // Answers for the next questions, first in first out.
    QList<bool> answers;
    // Answers for the next questions that may be called off; when empty, such a question takes
    // the next of `answers` ("Sim" when both are empty).
    QList<shell::Answer> choices;
    // Runs `act` on the next modal window as soon as it is shown (from inside its exec()).
    static void onModal(std::function<void(QWidget*)> act, int timeoutMs = 60000);

private:
    std::unique_ptr<testdb::TempDatabase> m_base;
    std::unique_ptr<TDmDB> m_dm;
    std::unique_ptr<QObject> m_modulos; // owns the data modules; they go before the connection
    std::unique_ptr<QWidget> m_host;
    QAction *m_f5 = nullptr, *m_f2 = nullptr;
};

} // namespace station
