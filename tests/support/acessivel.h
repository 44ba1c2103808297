#pragma once
// What a screen reader sees and does, through Qt's accessibility interfaces: whether an object
// shows, a control's press action, and the names and press actions of an object's children.

#include <QAccessible>
#include <QStringList>
#include <QWidget>

namespace acessivel {

// True when the object shows itself to a screen reader: an interface, visible, with the role.
inline bool mostrado(QObject* o, QAccessible::Role papel) {
    QAccessibleInterface* i = QAccessible::queryAccessibleInterface(o);
    return i && i->isValid() && i->role() == papel && !i->state().invisible;
}

// Runs the object's press action as a screen reader does; false when it has none.
inline bool pressiona(QObject* o) {
    QAccessibleInterface* i = QAccessible::queryAccessibleInterface(o);
    if (!i || !i->actionInterface()) return false;
    const QString press = QAccessibleActionInterface::pressAction();
    if (!i->actionInterface()->actionNames().contains(press)) return false;
    i->actionInterface()->doAction(press);
    return true;
}

// The names of the accessible children of `o` (a menu's items; separators have none).
inline QStringList filhos(QObject* o) {
    QStringList n;
    QAccessibleInterface* i = QAccessible::queryAccessibleInterface(o);
    for (int c = 0; i && c < i->childCount(); ++c)
        if (QAccessibleInterface* f = i->child(c); f && f->role() != QAccessible::Separator)
            n << f->text(QAccessible::Name);
    return n;
}

// Presses the accessible child of `o` named `nome`; false when there is none.
inline bool pressionaFilho(QObject* o, const QString& nome) {
    QAccessibleInterface* i = QAccessible::queryAccessibleInterface(o);
    for (int c = 0; i && c < i->childCount(); ++c) {
        QAccessibleInterface* f = i->child(c);
        if (!f || f->text(QAccessible::Name) != nome || !f->actionInterface()) continue;
        f->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        return true;
    }
    return false;
}

} // namespace acessivel
