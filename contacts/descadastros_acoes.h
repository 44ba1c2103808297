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

// The addresses of a question: the first ones, one per line, and how many more there are.
QString listaParaPergunta(const QStringList& linhas, int maximo = 25);

} // namespace descadastro
