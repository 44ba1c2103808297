#include "shell/accessibility.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTextEdit>

namespace shell {

static bool isInnerPart(QWidget* w) {
    if (w->objectName().startsWith(QLatin1String("qt_"))) return true;
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (qobject_cast<QComboBox*>(p) || qobject_cast<QAbstractSpinBox*>(p) ||
            qobject_cast<QAbstractItemView*>(p))
            return true;
    return false;
}

static bool isInput(QWidget* w) {
    return qobject_cast<QLineEdit*>(w) || qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w) ||
           qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w) ||
           qobject_cast<QAbstractItemView*>(w);
}

QStringList accessibilityProblems(QWidget* window) {
    QStringList problems;
    if (!window) return problems;
    const auto widgets = window->findChildren<QWidget*>();
    for (QWidget* w : widgets) {
        if (w->isHidden() || isInnerPart(w)) continue;
        const bool button = qobject_cast<QAbstractButton*>(w) != nullptr;
        if (!button && !isInput(w)) continue;
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
        const QString who =
            QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') + w->objectName();
        if (!iface) {
            problems << who + QStringLiteral(": sem interface acessível");
            continue;
        }
        if (iface->text(QAccessible::Name).trimmed().isEmpty())
            problems << who + (button ? QStringLiteral(": botão sem legenda")
                                      : QStringLiteral(": sem nome acessível"));
        if (qobject_cast<QTableView*>(w) && iface->role() != QAccessible::Table)
            problems << who + QStringLiteral(": grade não é anunciada como tabela");
    }
    return problems;
}

} // namespace shell
