#pragma once
// The backup copies of the main program: "Cópia de Segurança" and "Restaurar Cópia" in the
// Utilitários menu, the automatic copy at start with the status bar's "Última cópia", the warning
// after seven days without one, and the swap of a restored copy at the next start. The work
// itself, without windows, is data/copias/copias.h.

#include <QString>
#include <functional>

class QWidget;

namespace copias {

// Adds the menu items, the status bar's last copy and the start-up steps to the main window.
// Called before start-up.
void registerCopias();

// Backs the database up (a verified copy, as "Cópia de Segurança" makes, kept in the folder of
// copies), restores that copy beside the working database and, once the user agrees to `pergunta`
// (with what the copy holds), puts it in place at a new start of the program: the way to give
// back the space that deleted or anonymised rows leave in the database file. The rules of
// "Restaurar Cópia" hold: refused while another station is connected (the user is told who).
// With `apagaSubstituida` the database it replaces is wiped (overwritten and removed) instead of
// kept beside it: after an anonymisation it is what still holds the deleted texts, and the copy
// just made holds everything else. False when it stopped, the reason shown; true when the
// program is restarting.
bool copiaERestaura(QWidget* janela, const QString& pergunta, bool apagaSubstituida = false);

namespace testing {
// For automated tests only: what is called instead of restarting the program once a restored
// copy waits to be put in place. Pass an empty function to restart again.
void setReinicio(std::function<void()> reinicio);
} // namespace testing

} // namespace copias
