#pragma once
// A push button that opens a pop-up menu: from the left mouse button (at the pointer), from the
// keyboard (Space, Enter) and from a screen reader's press action (under the button). The menu
// is a QMenu, so it announces itself on the accessibility bus when it opens.

#include <QPoint>
#include <functional>

class QPushButton;

namespace forms {

// `abre` receives the global point where the menu belongs; it decides whether it opens (it may
// refuse with a message). The other mouse buttons do nothing. The button never stays pressed.
void menuNoBotao(QPushButton* botao, std::function<void(const QPoint& onde)> abre);

} // namespace forms
