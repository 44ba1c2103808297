#pragma once
// The message and question boxes of the main program. Screens call Avisa_Se, Confirmar and
// Confirmar_Ou_Cancelar; the rest of this header builds and shows the boxes.

#include <QString>
#include <QStringList>
#include <functional>

class QMessageBox;
class QWidget;

namespace shell {

// What a box says: a warning, an error, an information or a question. The numbers are the ones
// a test helper prints for a message.
enum class MessageKind { Aviso = 0, Erro = 1, Informacao = 2, Confirmacao = 3 };

// "Atenção", "Erro", "Informação", "Confirme".
QString messageTitle(MessageKind kind);

// The button a question opens with, the one Enter answers: "Sim", or "Não" for a question whose
// "Sim" cannot be undone (deleting, anonymising, replacing a file), so that a stray Enter keeps all.
enum class Padrao { Sim, Nao };

// A box of the given kind with `text` (a CR is a line break) and the button "OK", or for a
// question "&Sim" and "&Não", where "&Não" also answers the close button and Escape. Not shown.
QMessageBox* buildMessageBox(MessageKind kind, const QString& text, bool question, QWidget* parent = nullptr,
                             Padrao padrao = Padrao::Sim);

// Shows a notice and waits until it is closed.
void showMessage(MessageKind kind, const QString& text);
// Asks a question; true only when "&Sim" was chosen.
bool askQuestion(const QString& text, Padrao padrao = Padrao::Sim);

// The answers of a question that may also be called off.
enum class Answer { Sim = 0, Nao = 1, Cancelar = 2 };
// Asks a question with "&Sim", "&Não" and "&Cancelar"; Escape and the close button answer
// "&Cancelar", which leaves everything as it was.
Answer askQuestionOrCancel(const QString& text);

// ---- What the screens call ---------------------------------------------------------------------
// When `condicao` holds: shows `texto` (unless it is blank) as a box of kind `tipo`, then focuses
// `controle`. Returns `condicao`.
bool Avisa_Se(bool condicao, const QString& texto, QWidget* controle, MessageKind tipo);
// Asks a yes/no question; on any answer but "Sim" focuses `controle`. True on "Sim". A question
// whose "Sim" cannot be undone opens with `Padrao::Nao` as its default button.
bool Confirmar(const QString& texto, QWidget* controle, Padrao padrao = Padrao::Sim);
// Asks a question that may also be called off ("Sim", "Não", "Cancelar"); on any answer but
// "Sim" focuses `controle`.
Answer Confirmar_Ou_Cancelar(const QString& texto, QWidget* controle);

// What a box would have shown, as handed to a test responder.
struct ShownMessage {
    MessageKind kind = MessageKind::Aviso;
    QString title;
    QString text; // as the caller passed it
    QStringList buttons;
    QString defaultButton; // the button the box opens with: one of `buttons`
};

namespace testing {
// For automated tests only (a program that links this library and installs it): while a
// responder is installed no box is shown; each message goes to it instead and, for a question,
// its result is the answer (true = "Sim"). Pass an empty function to show boxes again.
void setMessageResponder(std::function<bool(const ShownMessage&)> responder);
// For the questions that may be called off: the responder returns the index of the button chosen
// (0 "&Sim", 1 "&Não", 2 "&Cancelar"). Without one, the message responder answers them ("Sim" or
// "Não").
void setChoiceResponder(std::function<int(const ShownMessage&)> responder);
} // namespace testing

} // namespace shell
