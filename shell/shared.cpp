/*
 * Creates the program's shared helpers on first request and ties them together. Their overrides
 * find each other through the accessor functions at call time, so none has to exist before
 * another: lookup lists are reopened through Registro(), the form helpers hand a grid to Lista(),
 * and the list runner sends wheel and key events back to Formularios().
 */
#include "shell/shared.h"

#include "data/primeiro_uso.h"
#include "shell/messages.h"

namespace shell {

void SqlPrograma::SQL_Mensagem(const QString& texto) {
    Avisa_Se(true, texto, nullptr, MessageKind::Informacao);
}

void SqlPrograma::SQL_Open_Combos(const QString& tabela) {
    Registro()->SQL_Open_Combos(tabela);
}

void ListaPrograma::OnMouseWheelDown_Grid(QObject* sender, Qt::KeyboardModifiers shift, QPoint pos,
                                          bool& handled) {
    Formularios()->OnMouseWheelDown_Grid(sender, shift, pos, handled);
}

void ListaPrograma::OnMouseWheelUp_Grid(QObject* sender, Qt::KeyboardModifiers shift, QPoint pos,
                                        bool& handled) {
    Formularios()->OnMouseWheelUp_Grid(sender, shift, pos, handled);
}

void ListaPrograma::OnKeyPress_Pesquisa_Grid(QObject* sender, QChar& key) {
    Formularios()->OnKeyPress_Pesquisa_Grid(sender, key);
}

void FormulariosPrograma::Grid_Upgrade(DbGrid* grid) {
    Lista()->Grid_Upgrade(grid);
}

// The QPointer turns null if the object is deleted, so it never dangles; the other accessors rely
// on this too.
SqlPrograma* Sql() {
    static QPointer<SqlPrograma> unico;
    return primeiroUso(unico, [] { return new SqlPrograma; });
}

ListaPrograma* Lista() {
    static QPointer<ListaPrograma> unico;
    return primeiroUso(unico, [] { return new ListaPrograma; });
}

FormulariosPrograma* Formularios() {
    static QPointer<FormulariosPrograma> unico;
    return primeiroUso(unico, [] { return new FormulariosPrograma; });
}

Registro_Combos* Registro() {
    static QPointer<Registro_Combos> unico;
    return primeiroUso(unico, [] { return new Registro_Combos; });
}

} // namespace shell
