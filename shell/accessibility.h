#pragma once
// What a screen reader or a GUI automation tool needs from a window: every input field has a
// name (its label's text through setBuddy, or an accessible name), every button a caption, and
// grids are tables. Windows are checked with this in their tests.

#include <QStringList>

class QWidget;

namespace shell {

// One line per problem ("QLineEdit EdNome: sem nome acessível"); empty when there is none.
// Widgets hidden on purpose and the inner parts of composite controls are skipped.
QStringList accessibilityProblems(QWidget* window);

} // namespace shell
