#include "contacts/estado_descadastro.h"

#include "contacts/descadastros_acoes.h"
#include "shell/messages.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace contacts {

EstadoDescadastro::EstadoDescadastro(QLineEdit* email, QWidget* parent) : QWidget(parent), m_email(email) {
    setObjectName(QStringLiteral("EstadoDescadastro"));
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    LbDescadastro = new QLabel(this);
    LbDescadastro->setObjectName(QStringLiteral("LbDescadastro"));
    LbDescadastro->setStyleSheet(QStringLiteral("color: #800000;"));
    BtDescadastro = new QPushButton(this);
    BtDescadastro->setObjectName(QStringLiteral("BtDescadastro"));
    BtDescadastro->setAutoDefault(false);
    l->addWidget(LbDescadastro);
    l->addWidget(BtDescadastro);
    l->addStretch(1);
    connect(m_email, &QLineEdit::textChanged, this, &EstadoDescadastro::atualiza);
    connect(BtDescadastro, &QPushButton::clicked, this, &EstadoDescadastro::BtDescadastroClick);
    atualiza();
}

void EstadoDescadastro::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    atualiza(); // another station may have changed it meanwhile
}

void EstadoDescadastro::atualiza() {
    db::Database* db = descadastro::base();
    const QString email = descadastro::normaliza(m_email->text());
    std::optional<descadastro::Entrada> e;
    if (db && !email.isEmpty()) {
        try {
            e = descadastro::consulta(*db, email);
        } catch (const db::Error&) {
            // Unreadable now: the line says nothing rather than something untrue.
        }
    }
    m_descadastrado = e.has_value();
    LbDescadastro->setText(m_descadastrado
                               ? QStringLiteral("Não recebe e-mails desde %1")
                                     .arg(e->data.toString(QStringLiteral("dd/MM/yyyy")))
                               : QString());
    LbDescadastro->setToolTip(m_descadastrado ? e->motivo : QString());
    LbDescadastro->setVisible(m_descadastrado);
    BtDescadastro->setText(m_descadastrado ? QStringLiteral("Voltar a receber e-mails")
                                           : QStringLiteral("Não enviar mais e-mails"));
    // Only one address can be put on the list (a field of several goes through the contacts page).
    BtDescadastro->setVisible(db && (m_descadastrado || descadastro::ehEndereco(email)));
}

void EstadoDescadastro::BtDescadastroClick() {
    db::Database* db = descadastro::base();
    const QString email = descadastro::normaliza(m_email->text());
    if (!db || email.isEmpty()) return;
    atualiza(); // decide on the state as it is now
    if (m_descadastrado) {
        if (!shell::Confirmar(QStringLiteral("Deseja que %1 volte a receber e-mails?").arg(email),
                              BtDescadastro, shell::Padrao::Nao))
            return;
        try {
            descadastro::remove(*db, email);
        } catch (const db::Error& err) {
            shell::Avisa_Se(true, err.text(), BtDescadastro, shell::MessageKind::Erro);
        }
    } else {
        descadastro::adicionaComConfirmacao({{email, descadastro::MotivoPedido}},
                                            QStringLiteral("Deseja que este endereço não receba mais e-mails?"),
                                            false, BtDescadastro);
    }
    atualiza();
}

} // namespace contacts
