#pragma once
// What the main program's screens share and that keeps state, one owner per concern, each made
// on first use (data/primeiro_uso.h) and deleted when the event loop ends, before the data
// modules: the keyed reads' shared query, the list runner's searching panels and count labels,
// the form helpers' event filter and type-ahead timer, the lookup-list registry.

#include "data/forms/form_util.h"
#include "data/grid/lista_util.h"
#include "data/modules/combos.h"
#include "data/sql_util.h"

#include <QObject>

namespace shell {

// The keyed reads, deletions and single-field changes of the program: its notices are
// information boxes, and a deletion reopens the lookup lists of its table. Its shared query is
// deleted before the connection module's transactions.
class SqlPrograma : public QObject, public SqlUtil {
    Q_OBJECT
public:
    void SQL_Mensagem(const QString& texto) override;

protected:
    void SQL_Open_Combos(const QString& tabela) override;
};

// The list runner of the program's pages; the grids it prepares get the form helpers' handlers.
class ListaPrograma : public QObject, public ListaUtil {
    Q_OBJECT
public:
    void OnMouseWheelDown_Grid(QObject* sender, Qt::KeyboardModifiers shift, QPoint pos,
                               bool& handled) override;
    void OnMouseWheelUp_Grid(QObject* sender, Qt::KeyboardModifiers shift, QPoint pos,
                             bool& handled) override;
    void OnKeyPress_Pesquisa_Grid(QObject* sender, QChar& key) override;
};

// The form helpers of the program's windows; a grid they prepare goes through the list runner.
class FormulariosPrograma : public QObject, public FormUtil {
    Q_OBJECT
public:
    void Grid_Upgrade(DbGrid* grid) override;
};

SqlPrograma* Sql();
ListaPrograma* Lista();
FormulariosPrograma* Formularios();
// The lookup lists; a list's rows are read from the database start-up connected.
Registro_Combos* Registro();

} // namespace shell
