#pragma once
// The column choice and the printed contact list on the contacts page and the main window:
// "Imprimir", the grid's "Escolher Colunas" and the menu item "Configurar Colunas da Listagem de
// Contatos"; the contacts grid follows "colunas.ini" when it is shown and after the dialog.

#include <QString>
#include <functional>

class TFrContatos;
class TFConfigurar_Colunas;
class TQrContatos;

namespace reports {

// Attaches the work above to every contacts page and to the main window's menu item.
void registerContactList();

// Where the settings files are named from: the main window's save path unless another source
// was given (a test's folder).
QString Save_Path();
void setSavePathSource(std::function<QString()> source);

// The dialog and the report of this run, created on first use and kept.
TFConfigurar_Colunas* Configurar_Colunas();
TQrContatos* QrContatos();

// The menu item's work for `page`: the dialog over the page's list; when confirmed, `mostrar`
// shows the contacts page (the main window's "Contatos") and the grid takes the new columns.
void MiConfigurar_ColunasClick(TFrContatos* page, const std::function<void()>& mostrar);
// "Imprimir": with rows in the list, the grid takes "colunas.ini" and the preview opens over
// every row of the list.
void BtImprimirClick(TFrContatos* page);

} // namespace reports
