#pragma once
// A combo box that a screen reader announces by its name, also once it holds a value. Qt's own
// interface for a combo box gives, on Linux, its current text as its name (the label is left to an
// AT-SPI relation that screen readers do not always read), so a field whose value is chosen is
// announced as "Consentimento" instead of "Base legal". The interface given here takes the name
// from the accessible name or the buddy label, as every other field, and the text as the value;
// it stays a combo box with its list (and line edit) as children and "press"/"showMenu" actions
// that open and close the list.

class QComboBox;

namespace forms {

// Call right after creating the box: its interface is made once, and setting it up (setEditable,
// for one) may already ask for it.
void mantemNomeAcessivel(QComboBox* caixa);
// Whether the box was given that interface (its accessible name is what is heard).
bool mantemNome(const QComboBox* caixa);

} // namespace forms
