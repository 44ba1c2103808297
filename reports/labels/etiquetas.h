#pragma once
// Address labels on the contacts page: the "Imp. Etiquetas" menu (selected or all listed
// contacts, and the settings), and the main menu's "Configurar Etiquetas".

#include "reports/labels/etiquetas_config.h"

#include <QVector>

class TFrContatos;

namespace etiquetas {

// Attaches the labels to every contacts page made from now on and to the main window's menu.
void registerLabels();

// The labels of the page's list, in list order: all rows, or the rows whose contact is selected
// in the grid (the current one when none is; Ctrl+T's marks walked from the list). Held in
// memory: for tests and short lists; printing walks the list into a record file instead.
QVector<QStringList> Etiquetas_Da_Lista(TFrContatos* pagina, bool todos, const Configuracao& c);
// Prints (through the preview) the labels of the selected or of all listed contacts, walked into
// a record file; a database error or a temp file that cannot be written is told in a message box.
void Imprime_Etiquetas(TFrContatos* pagina, bool todos);

} // namespace etiquetas
