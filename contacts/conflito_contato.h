#pragma once
// The window shown when this station and another changed the same items of a contact: one line
// per item with "Seu valor" and "Valor gravado por outra estação" to choose from and "Valor
// original" to compare with. "Gravar" takes the choices once every line has one; "Cancelar"
// returns with nothing chosen, and the caller writes nothing.

#include "contacts/contato.h"

#include <QDialog>
#include <QList>

class QButtonGroup;
class QPushButton;
class QRadioButton;

class TFConflito_Contato : public QDialog {
    Q_OBJECT
public:
    explicit TFConflito_Contato(const contacts::Mescla& mescla, QWidget* parent = nullptr);

    // The merge with the choices made: what to save once the window was accepted.
    const contacts::Mescla& mescla() const { return m_mescla; }

    // Per conflict, in its order.
    QList<QRadioButton*> Seus, Outros;
    QPushButton* BtGravar = nullptr;
    QPushButton* BtCancelar = nullptr;

private:
    void escolheu();
    contacts::Mescla m_mescla;
    QList<QButtonGroup*> m_grupos;
};
