#pragma once
// The values of the dynamic property "Tag" (an integer, 0 when absent) that the windows and the
// form helpers (data/forms/form_util.h) give each other. The helpers skip a control whose mark is
// below 0 when they prepare keys and focus colours, and clear only marks of -1 and above.

namespace grid::tag {

inline constexpr char Propriedade[] = "Tag";

// A page hosted in the main window's panel (shell::HostedPage); the main window finds its pages
// by it.
inline constexpr int Pagina = 1;
// A window whose keys are prepared (Prepara_Teclado_Form sets it so a second call does nothing);
// its controls are still cleared with the form.
inline constexpr int TecladoPreparado = -1;
// A window whose focus colours are prepared (Prepara_Foco_Form sets it), or a control the
// helpers leave alone: neither prepared nor cleared (the password field, a container).
inline constexpr int FocoPreparado = -2;
// The contact editor's category fields, cleared together when a category is added.
inline constexpr int Categoria = 3;
// The contact editor's telephone fields, cleared together when a telephone is added.
inline constexpr int Telefone = 4;
// A grid whose titles sort the list on a click and show the order's arrow (Grid_Upgrade).
inline constexpr int GridOrdenavel = 100;

} // namespace grid::tag
