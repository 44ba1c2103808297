#pragma once
// Adding addresses to the opt-out list from a window: the question that shows them, the
// station's name, and the one place the program's connection is taken for it.
#include "data/modules/descadastros.h"

#include <QList>
#include <QString>

class QWidget;

namespace descadastro {

// The program's connection, or null while there is none.
db::Database* base();
// The station that records an entry (the computer's name).
QString estacao();

struct Pedido {
    QString email;
    QString motivo;
};
// Asks `pergunta`, listing the addresses (and with `comMotivo` each one's reason), and adds them
// on "Sim". What is not one address (descadastro::motivoInvalido) is never added: the question
// lists it apart as left out, and when nothing else is left a message says so instead. Returns
// how many were added now (those already on the list are not counted); -1 when the user said no
// or nothing could be added. Database errors are shown, never thrown.
int adicionaComConfirmacao(const QList<Pedido>& pedidos, const QString& pergunta, bool comMotivo,
                           QWidget* foco);

// The same question, then every address that can be stored is added (what is not one address is
// left out as above), one failure stopping none
// of the others: a reason the table cannot keep as it is goes in as motivoGuardavel() makes it.
// The addresses that still cannot be stored come back in `naoGuardados` (their place in
// `pedidos` and the database's error), to be shown by the caller. Returns how many were added
// now; -1 when the user said no (or there was nothing to ask or no connection).
struct NaoGuardado {
    qsizetype indice = 0;
    QString erro;
};
int adicionaOsQuePuder(const QList<Pedido>& pedidos, const QString& pergunta, bool comMotivo, QWidget* foco,
                       QList<NaoGuardado>* naoGuardados);
// A reason as the table keeps it: blanks made single, each character the database cannot hold
// as "?", no longer than its column.
QString motivoGuardavel(const QString& motivo);

// The addresses of a question: the first ones, one per line, and how many more there are.
QString listaParaPergunta(const QStringList& linhas, int maximo = 25);

} // namespace descadastro
