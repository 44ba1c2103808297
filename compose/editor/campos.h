#pragma once
// Contact fields in the e-mail editor: "Inserir campo" puts a marker such as «Nome» (or
// «Nome|cliente», with a text for an empty value) in the document or the subject. A marker is
// known by a property of its characters (in the subject, by the place the command put it), never
// by its look: text typed to look like one stays text.
#include "compose/spool.h"

#include <QDialog>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

class DbGrid;
class ListQuery;
class QComboBox;
class QLabel;
class QTextBrowser;
class QLineEdit;
class QMenu;
class QTextDocument;
class QTextEdit;

namespace compose {

class ModeloDestinatarios;
class TFEditor_Mail;

struct CampoContato {
    QString chave;  // key in the spool (the column's name in lower case)
    QString rotulo; // the label the user sees
    QString coluna; // the contacts list's column
};
// The contact fields offered, in menu order.
const QList<CampoContato>& camposContato();
QStringList chavesCampos();

// The marker as shown: "«" + label + ("|" + fallback) + "»".
QString textoMarca(const QString& rotulo, const QString& padrao);

// The values of one row of the contacts list (in the order of camposContato()).
QStringList valoresDaLinha(const ListQuery& query, int row);
// Appends to `lista` the address of every row of the grid's list (`todos`) or of every marked row
// (Ctrl+T's unread rows included), each with its values, in list order; rows without an address
// are left out. Rows the grid has not read are walked from the list's statement a batch at a
// time, with the windows painting now and then (the caller holds their input). Database errors
// are thrown: a list cut short must not pass for the whole. Returns the rows visited.
qint64 destinatariosDaGrade(DbGrid* grid, bool todos, spool::ListaEnvio& lista);
// What a send gives spool::Mensagem::aoAndar: the windows paint every 50 ms (the caller holds
// their input).
std::function<void()> pintaAoAndar();

// Inserts a marker at the cursor of the document.
void insereCampo(QTextEdit& editor, const CampoContato& campo, const QString& padrao);

// The markers of a one-line field (the subject): they follow the edits of its text; an edit that
// touches a marker makes it plain text.
class MarcasLinha : public QObject {
    Q_OBJECT
public:
    explicit MarcasLinha(QLineEdit* edit);
    static MarcasLinha* de(QLineEdit* edit); // the one attached to `edit`, made on first use
    void insere(const CampoContato& campo, const QString& padrao);
    // The text with every marker as the spool's field (U+0001 ... U+0002); those two characters
    // typed in the text are left out.
    QString comCampos() const;
    int quantas() const { return int(m_marcas.size()); }

private:
    struct Marca {
        int inicio = 0, tamanho = 0;
        QString chave, padrao;
    };
    void mudou(const QString& novo);
    QLineEdit* m_edit;
    QString m_texto;
    QList<Marca> m_marcas;
};

// A copy of the document for the spool: every marker becomes the field it stands for; characters
// that could pass for one in typed text are left out. Its exports write the fields as the spool
// holds them (see compose/campos_text.h).
std::unique_ptr<QTextDocument> documentoComCampos(const QTextDocument& doc);
// The editor's field characters in an exported text as the spool's (U+E000 -> U+0001, U+E001 -> U+0002).
QString camposParaArquivo(QString texto);

// A field text (from comCampos or an export) with one recipient's values, as `email` does it for
// a text part or a subject.
QString substituiTexto(const QString& texto, const QStringList& valores, bool assunto);

// The message the editor writes for a send (`teste`: to the sender's own address, with the first
// recipient's values). False with `erro` when it cannot be made.
struct Preparo {
    spool::Mensagem mensagem;
    std::unique_ptr<QTextDocument> documento;
};
bool preparaEnvio(TFEditor_Mail& editor, bool teste, Preparo* out, QString* erro);

// The sender's own address (line 2 of the account file in the spool); empty when there is none.
QString enderecoRemetente(const QString& spoolFolder);

// The choice of a field with a text for an empty value.
class DialogoCampo : public QDialog {
    Q_OBJECT
public:
    explicit DialogoCampo(QWidget* parent = nullptr);
    QComboBox* CbCampo = nullptr;
    QLineEdit* EdPadrao = nullptr;
};

// "Inserir campo": one item per field, then one that asks for a text for an empty value. The
// marker goes into the subject when it had the focus last, else (and always with `noDocumento`,
// the document's pop-up menu) into the document.
QMenu* menuCampos(TFEditor_Mail& editor, bool noDocumento);

// The editor's commands for fields: "Inserir campo" in the Insert menu and the pop-up menus,
// "Visualizar" and "Enviar teste" beside the send button. Returns the submenu for the document's
// pop-up menu.
QMenu* instalaCampos(TFEditor_Mail& editor, QMenu* menuInserir);

// The message as one recipient will receive it: a choice of recipient, the subject and the text.
// The choice has one row per line of the editor's list, read as it is shown (ModeloDestinatarios);
// it starts on the first recipient, and the lines that are not recipients cannot be chosen.
class TFVisualizar_Email : public QDialog {
    Q_OBJECT
public:
    explicit TFVisualizar_Email(TFEditor_Mail& editor);
    QComboBox* CbDestinatario = nullptr;
    QLabel* LbAssunto = nullptr;
    QTextBrowser* EdMensagem = nullptr;
    // Shows the message of the recipient in row `indice` of CbDestinatario.
    void mostra(int indice);

private:
    TFEditor_Mail& m_ed;
    ModeloDestinatarios* m_modelo = nullptr;
};

} // namespace compose
