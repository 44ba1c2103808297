#pragma once
// Who a send leaves out: recipient lines that are not addresses and addresses on the opt-out
// list. The list is read from the database when the spool is written, never kept, so an address
// opted out on another station a moment ago is left out too.
#include "compose/spool.h"
#include "data/modules/descadastros.h"

#include <QHash>
#include <QStringList>

class QWidget;

namespace compose {

struct Separacao {
    QStringList destinatarios; // what goes into "lista_de_envio.ini", in order (not for a ListaEnvio)
    QStringList naoEnviados;   // "<address>£<reason>", in order
    QList<qsizetype> mantidas; // for each recipient, its index among the lines separated
    // A line kept without the addresses of it that are on the opt-out list (a contact's field of
    // several addresses): by the line's index, what is written for it instead.
    QHash<qsizetype, QString> reduzidas;
    int descadastrados = 0;
    int invalidos = 0;
};

// Empty lines stay in the list (the runner reports them as not informed).
Separacao separa(const QStringList& linhas, const QHash<QString, descadastro::Entrada>& descadastros);
// separa() against the opt-out list as the database holds it now; without a connection only the
// lines that are not addresses are left out. Throws db::Error when the list cannot be read.
Separacao separaPelaBase(const QStringList& linhas);
// The same over a ListaEnvio: only the numbers of the lines kept, not the lines.
Separacao separa(const spool::ListaEnvio& lista, const QHash<QString, descadastro::Entrada>& descadastros);
Separacao separaPelaBase(const spool::ListaEnvio& lista);
// The editor's status line before sending.
QString resumo(const Separacao& s);
// The editor's status line for its list now; without the opt-out list (unreadable) it says so.
QString resumoDaLista(const QStringList& linhas);
QString resumoDaLista(const spool::ListaEnvio& lista);
// Leaves out of `m`'s recipients (of its ListaEnvio, when it has one: by the numbers of the lines
// kept), with their values, the lines that are not addresses and the
// addresses on the opt-out list as the database holds it now, and names them in its lines not
// sent; a line of several addresses loses those on the list and goes to the rest. False (after
// saying why) when the opt-out list cannot be read: nothing is sent then.
bool deixaDeFora(spool::Mensagem* m, Separacao* s, QWidget* foco);

// The permanent refusals a finished run left in the spool: offered to the opt-out list after a
// question that shows them, so each run asks once. "Não" or every address recorded: the file goes.
// Addresses that could not be recorded are shown and stay in the file, for the next offer (the
// runner keeps them there). Returns how many were added.
int ofereceRecusas(const QString& spoolFolder, QWidget* foco);

} // namespace compose
