#pragma once
// Where the opt-out list is reached: "Descadastros" in the main window's "Utilitários" menu and
// "Descadastrar contato(s) selecionado(s)" in the contacts page's e-mail menu.
class TFrContatos;

namespace contacts {

// Adds both to every contacts page made from now on (and the menu item once).
void registerDescadastros();
// The e-mail texts of the marked contacts, or of the current one when none is marked.
void DescadastrarSelecionados(TFrContatos* page);

} // namespace contacts
