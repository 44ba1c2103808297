#pragma once
// The contact editor's line about e-mail: "Não recebe e-mails desde dd/mm/aaaa" for an address on
// the opt-out list, with the command that takes it off (after a question), or the command that
// puts it there. Read from the database whenever the address changes or the editor is shown.
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace contacts {

class EstadoDescadastro : public QWidget {
    Q_OBJECT
public:
    EstadoDescadastro(QLineEdit* email, QWidget* parent = nullptr);

    QLabel* LbDescadastro = nullptr;
    QPushButton* BtDescadastro = nullptr;

    // Reads the state of the address now in the e-mail field.
    void atualiza();
    void BtDescadastroClick();

protected:
    void showEvent(QShowEvent* e) override;

private:
    QLineEdit* m_email;
    bool m_descadastrado = false;
};

} // namespace contacts
