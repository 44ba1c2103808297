#pragma once
// What a screen reader or a GUI automation tool needs from a window, and what a keyboard-only
// user needs to get around it. Windows are checked with this in their tests.
//
// Every control a screen reader lands on says what it is: each input field and each focusable
// control has a name (its label's text through setBuddy, or an accessible name), a combo box a
// label (a screen reader on Linux reads its value as its name), a button a caption of words, not
// a symbol ("Negrito", not "N"); lists and tables have names, grids are announced as tables, a
// label that takes the focus is a link, and a count ("12") is tied to the label that says what it
// counts (the label's buddy). For the keyboard: no table keeps Tab to walk its cells, no button
// stays out of the Tab order, no tool bar hides commands in its overflow button, no two items of
// one menu share an access key, and no caption or label is cut. In a shown window, Tab walks
// every control and comes back to the first, and Shift+Tab walks the same way back; a text area
// that keeps Tab for the text is left with Ctrl+Tab.

#include <QStringList>

class QWidget;

namespace shell {

// One line per problem ("QLineEdit EdNome: sem nome acessível"); empty when there is none.
// Widgets hidden on purpose and the inner parts of composite controls are skipped. The layout
// checks (cut texts, tool bars) and the Tab walk run only when `window` is a shown window; the
// walk gives the focus back to the control that had it.
QStringList accessibilityProblems(QWidget* window);

// Whether a text area keeps Tab for its text (the walk then leaves it with Ctrl+Tab).
bool keepsTab(const QWidget* w);

// The controls of a shown window in the order Tab reaches them, from the one with the focus (or
// the first) once round, pressing the keys as the user does; the focus goes back afterwards.
QList<QWidget*> tabOrder(QWidget* window);

} // namespace shell
