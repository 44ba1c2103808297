#pragma once
// Small builders the screens share, so every window makes its buttons and reads its keys alike.
#include <QPushButton>

namespace forms {

inline bool ehEnter(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// A push button with its object name and hint; it never becomes a dialog's default by focus.
inline QPushButton* botao(const char* nome, const QString& texto, const QString& dica, QWidget* pai) {
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(QString::fromLatin1(nome));
    b->setToolTip(dica);
    b->setAutoDefault(false);
    return b;
}

} // namespace forms
