// The editor's document files: new, open and save.
#include "compose/editor/documento.h"
#include "compose/editor/editor_mail.h"
#include "shell/messages.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QTextFrame>

namespace compose {

// Asks before discarding, but only when the document has changes, and with "no" as the default
// answer.
void TFEditor_Mail::novo() {
    if (edtexto->document()->isModified() &&
        !shell::Confirmar(QStringLiteral("O documento foi alterado. Deseja descartar as alterações?"),
                          edtexto, shell::Padrao::Nao))
        return;
    edtexto->clear();
    // A new document starts plain: no link, style or background carried over from the old one.
    edtexto->setCurrentCharFormat(QTextCharFormat());
    QTextFrameFormat raiz = edtexto->document()->rootFrame()->frameFormat();
    raiz.clearBackground();
    edtexto->document()->rootFrame()->setFrameFormat(raiz);
    // Comes after the clearing and the format change, which themselves count as alterations;
    // otherwise the next "Novo" would ask about an empty document.
    edtexto->document()->setModified(false);
    // Without a path, the next salvar asks for a name instead of writing over the file that was
    // open before.
    m_arquivo.clear();
}

void TFEditor_Mail::abrir() {
    const QString path =
        QFileDialog::getOpenFileName(this, QStringLiteral("Abrir"), QString(),
                                     QStringLiteral("Documentos (*.htm *.html);;Textos (*.txt);;"
                                                    "Todos os arquivos (*)"));
    if (!path.isEmpty()) abre(path);
}

bool TFEditor_Mail::abre(const QString& path) {
    QString erro;
    if (shell::Avisa_Se(!openDocument(*edtexto->document(), path, &erro), erro, edtexto,
                        shell::MessageKind::Erro))
        return false;
    // Set only after a successful read, so a failed one leaves the earlier path in place for
    // salvar.
    m_arquivo = path;
    return true;
}

void TFEditor_Mail::salvar() {
    if (m_arquivo.isEmpty())
        salvarComo();
    else
        salvaComo(m_arquivo);
}

void TFEditor_Mail::salvarComo() {
    QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Salvar como"), m_arquivo,
                                                QStringLiteral("Documentos (*.htm *.html)"));
    if (path.isEmpty()) return;
    // "carta" becomes "carta.htm", while "carta.html" or "carta.v2" already has a suffix and stays
    // as typed.
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".htm");
    salvaComo(path);
}

bool TFEditor_Mail::salvaComo(const QString& path) {
    QString erro;
    if (shell::Avisa_Se(!saveDocument(*edtexto->document(), path, &erro), erro, edtexto,
                        shell::MessageKind::Erro))
        return false;
    // The path is remembered and the flag cleared only once the file is written; after a failure
    // the document still counts as altered.
    m_arquivo = path;
    edtexto->document()->setModified(false);
    return true;
}

} // namespace compose
