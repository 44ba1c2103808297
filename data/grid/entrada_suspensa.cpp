#include "data/grid/entrada_suspensa.h"

#include <QCoreApplication>
#include <QEvent>

EntradaSuspensa::EntradaSuspensa() {
    QCoreApplication::instance()->installEventFilter(this);
}

EntradaSuspensa::~EntradaSuspensa() {
    QCoreApplication::instance()->removeEventFilter(this);
}

bool EntradaSuspensa::eventFilter(QObject*, QEvent* e) {
    switch (e->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
        return true;
    case QEvent::Close:
        if (!e->spontaneous()) return false;
        e->ignore();
        return true;
    default:
        return false;
    }
}
