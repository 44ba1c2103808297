#include "shell/messages.h"

#include "data/forms/form_util.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace shell {

namespace {
std::function<bool(const ShownMessage&)>& responder() {
    static std::function<bool(const ShownMessage&)> r;
    return r;
}

std::function<int(const ShownMessage&)>& choiceResponder() {
    static std::function<int(const ShownMessage&)> r;
    return r;
}

QString displayText(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

QStringList buttonsFor(bool question) {
    if (question) return {QStringLiteral("&Sim"), QStringLiteral("&Não")};
    return {QStringLiteral("OK")};
}
} // namespace

QString messageTitle(MessageKind kind) {
    switch (kind) {
    case MessageKind::Aviso:
        return QStringLiteral("Atenção");
    case MessageKind::Erro:
        return QStringLiteral("Erro");
    case MessageKind::Confirmacao:
        return QStringLiteral("Confirme");
    default:
        return QStringLiteral("Informação");
    }
}

QMessageBox* buildMessageBox(MessageKind kind, const QString& text, bool question, QWidget* parent,
                             Padrao padrao) {
    QMessageBox::Icon icon = QMessageBox::Information;
    if (kind == MessageKind::Aviso) icon = QMessageBox::Warning;
    if (kind == MessageKind::Erro) icon = QMessageBox::Critical;
    if (kind == MessageKind::Confirmacao) icon = QMessageBox::Question;
    auto* box = new QMessageBox(icon, messageTitle(kind), displayText(text), QMessageBox::NoButton, parent);
    box->setTextFormat(Qt::PlainText);
    box->setObjectName(QStringLiteral("MessageBox"));
    // Screen readers announce the box by its title and read its text.
    box->setAccessibleName(messageTitle(kind));
    box->setAccessibleDescription(displayText(text));
    if (question) {
        QPushButton* sim = box->addButton(QStringLiteral("&Sim"), QMessageBox::YesRole);
        QPushButton* nao = box->addButton(QStringLiteral("&Não"), QMessageBox::NoRole);
        sim->setObjectName(QStringLiteral("BtSim"));
        nao->setObjectName(QStringLiteral("BtNao"));
        box->setDefaultButton(padrao == Padrao::Nao ? nao : sim);
        box->setEscapeButton(nao);
    } else {
        QPushButton* ok = box->addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        ok->setObjectName(QStringLiteral("BtOK"));
        box->setDefaultButton(ok);
        box->setEscapeButton(ok);
    }
    return box;
}

static bool run(MessageKind kind, const QString& text, bool question, Padrao padrao = Padrao::Sim) {
    if (responder()) {
        const QStringList buttons = buttonsFor(question);
        ShownMessage m{kind, messageTitle(kind), text, buttons,
                       question && padrao == Padrao::Nao ? buttons.value(1) : buttons.value(0)};
        return responder()(m) && question;
    }
    QMessageBox* box = buildMessageBox(kind, text, question, QApplication::activeWindow(), padrao);
    box->setWindowModality(Qt::ApplicationModal);
    box->exec();
    const bool sim =
        question && box->clickedButton() && box->buttonRole(box->clickedButton()) == QMessageBox::YesRole;
    delete box;
    return sim;
}

void showMessage(MessageKind kind, const QString& text) {
    run(kind, text, false);
}

bool askQuestion(const QString& text, Padrao padrao) {
    return run(MessageKind::Confirmacao, text, true, padrao);
}

Answer askQuestionOrCancel(const QString& text) {
    const QStringList buttons{QStringLiteral("&Sim"), QStringLiteral("&Não"), QStringLiteral("&Cancelar")};
    if (choiceResponder() || responder()) {
        const ShownMessage m{MessageKind::Confirmacao, messageTitle(MessageKind::Confirmacao), text, buttons};
        if (choiceResponder()) {
            const int i = choiceResponder()(m);
            return i == 0 ? Answer::Sim : i == 1 ? Answer::Nao : Answer::Cancelar;
        }
        return responder()(m) ? Answer::Sim : Answer::Nao;
    }
    QMessageBox* box = buildMessageBox(MessageKind::Confirmacao, text, true, QApplication::activeWindow());
    // The same role as "&Não", so that it stands after it in every style's order of buttons.
    QPushButton* cancelar = box->addButton(buttons[2], QMessageBox::NoRole);
    cancelar->setObjectName(QStringLiteral("BtCancelar"));
    box->setEscapeButton(cancelar);
    box->setWindowModality(Qt::ApplicationModal);
    box->exec();
    QAbstractButton* clicado = box->clickedButton();
    Answer r = Answer::Cancelar;
    if (clicado && clicado != cancelar)
        r = box->buttonRole(clicado) == QMessageBox::YesRole ? Answer::Sim : Answer::Nao;
    delete box;
    return r;
}

bool Avisa_Se(bool condicao, const QString& texto, QWidget* controle, MessageKind tipo) {
    if (!condicao) return false;
    if (!texto.trimmed().isEmpty()) showMessage(tipo, texto);
    if (controle) forms::Focus_Component(controle);
    return true;
}

bool Confirmar(const QString& texto, QWidget* controle, Padrao padrao) {
    const bool sim = askQuestion(texto, padrao);
    if (!sim && controle) forms::Focus_Component(controle);
    return sim;
}

Answer Confirmar_Ou_Cancelar(const QString& texto, QWidget* controle) {
    const Answer r = askQuestionOrCancel(texto);
    if (r != Answer::Sim && controle) forms::Focus_Component(controle);
    return r;
}

void testing::setMessageResponder(std::function<bool(const ShownMessage&)> r) {
    responder() = std::move(r);
}

void testing::setChoiceResponder(std::function<int(const ShownMessage&)> r) {
    choiceResponder() = std::move(r);
}

} // namespace shell
