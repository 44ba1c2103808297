#pragma once
// While it lives, the program's windows keep painting (a progress line stays on screen) but take
// no input: a page pressed, a search typed or a deletion started meanwhile would pull a list or a
// transaction from under the work in progress. Closing from the window system waits too; the
// program's own close (a signal) still goes through.

#include <QObject>

class EntradaSuspensa : public QObject {
public:
    EntradaSuspensa();
    ~EntradaSuspensa() override;

protected:
    bool eventFilter(QObject*, QEvent* e) override;
};
