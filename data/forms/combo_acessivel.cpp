/*
 * Gives marked combo boxes an accessibility interface of their own. mantemNomeAcessivel registers
 * a factory with Qt and sets a marker property on the box; when Qt later needs an interface for an
 * object, the factory checks class and marker and builds a ComboComNome, which reads its state
 * live from the box. The marker has to be set before Qt first asks, since the interface it gets is
 * then kept.
 */
#include "data/forms/combo_acessivel.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QLineEdit>

namespace forms {

namespace {

// The factory, mantemNome and mantemNomeAcessivel share this property name.
const char* const Marca = "MantemNomeAcessivel";

class ComboComNome : public QAccessibleWidget {
public:
    explicit ComboComNome(QComboBox* c) : QAccessibleWidget(c, QAccessible::ComboBox) {}
    QComboBox* caixa() const { return static_cast<QComboBox*>(widget()); }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value)
            return caixa()->isEditable() ? caixa()->lineEdit()->text() : caixa()->currentText();
        return QAccessibleWidget::text(t); // the name: accessible name, else the label's text
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        s.expanded = caixa()->view()->isVisible();
        s.collapsed = !s.expanded;
        s.editable = caixa()->isEditable();
        return s;
    }
    // Child 0 is the list and child 1, in an editable box, the line edit; childCount, child and
    // indexOfChild must agree on this order.
    int childCount() const override { return caixa()->isEditable() ? 2 : 1; }
    QAccessibleInterface* child(int i) const override {
        if (i == 0) return QAccessible::queryAccessibleInterface(caixa()->view());
        if (i == 1 && caixa()->isEditable())
            return QAccessible::queryAccessibleInterface(caixa()->lineEdit());
        return nullptr;
    }
    int indexOfChild(const QAccessibleInterface* filho) const override {
        if (!filho) return -1;
        if (filho->object() == caixa()->view()) return 0;
        if (caixa()->isEditable() && filho->object() == caixa()->lineEdit()) return 1;
        return -1;
    }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QStringList actionNames() const override {
        return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& acao) override {
        if (acao != showMenuAction() && acao != pressAction()) return QAccessibleWidget::doAction(acao);
        if (caixa()->view()->isVisible())
            caixa()->hidePopup();
        else
            caixa()->showPopup();
    }
};

// Null hands the object on to Qt's other factories, so an unmarked combo box keeps its usual
// interface.
QAccessibleInterface* fabrica(const QString& classe, QObject* objeto) {
    if (classe != QLatin1String("QComboBox") || !objeto || !objeto->property(Marca).toBool()) return nullptr;
    auto* c = qobject_cast<QComboBox*>(objeto);
    return c ? new ComboComNome(c) : nullptr;
}

} // namespace

bool mantemNome(const QComboBox* caixa) {
    return caixa && caixa->property(Marca).toBool();
}

void mantemNomeAcessivel(QComboBox* caixa) {
    // The static's initialiser runs once per process, so marking many boxes registers a single
    // factory; the comma expression just supplies the true.
    static const bool instalada = (QAccessible::installFactory(&fabrica), true);
    Q_UNUSED(instalada);
    caixa->setProperty(Marca, true);
}

} // namespace forms
