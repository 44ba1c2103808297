// The Insert menu: a picture, a file, a link or a symbol at the cursor.
#include "compose/editor/documento.h"
#include "compose/editor/editor_mail.h"
#include "compose/editor/enderecos.h"
#include "shell/messages.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTextDocumentFragment>

namespace compose {

void TFEditor_Mail::insereFiguraDeArquivo() {
    const QString path = QFileDialog::getOpenFileName(
        this, QStringLiteral("Inserir figura"), QString(),
        QStringLiteral("Figuras (*.png *.jpg *.jpeg *.gif *.bmp);;Todos os arquivos (*)"));
    if (path.isEmpty()) return;
    const QImage img(path);
    if (shell::Avisa_Se(img.isNull(), QStringLiteral("O arquivo não contém uma figura que possa ser lida."),
                        edtexto, shell::MessageKind::Aviso))
        return;
    edtexto->insereFigura(img);
}

void TFEditor_Mail::insereArquivo() {
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Inserir arquivo"), QString(),
                                                      QStringLiteral("Documentos (*.htm *.html *.txt);;"
                                                                     "Todos os arquivos (*)"));
    if (path.isEmpty()) return;
    QTextDocument lido;
    QString erro;
    if (shell::Avisa_Se(!openDocument(lido, path, &erro), erro, edtexto, shell::MessageKind::Erro)) return;
    edtexto->textCursor().insertFragment(QTextDocumentFragment(&lido));
}

void TFEditor_Mail::insereHyperlink() {
    QDialog d(this);
    d.setWindowTitle(QStringLiteral("Inserir hiperlink"));
    auto* form = new QFormLayout(&d);
    auto* texto = new QLineEdit(edtexto->textCursor().selectedText(), &d);
    auto* alvo = new QLineEdit(QStringLiteral("http://"), &d);
    form->addRow(QStringLiteral("&Texto:"), texto);
    form->addRow(QStringLiteral("&Endereço:"), alvo);
    auto* botoes = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
    botoes->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    botoes->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
    form->addRow(botoes);
    connect(botoes, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    connect(botoes, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    if (d.exec() != QDialog::Accepted || alvo->text().trimmed().isEmpty()) return;
    QTextCharFormat link = edtexto->currentCharFormat();
    link.setAnchor(true);
    link.setAnchorHref(linkTarget(alvo->text().trimmed()));
    link.setFontUnderline(true);
    link.setForeground(QColor(Qt::blue));
    QTextCursor c = edtexto->textCursor();
    c.insertText(texto->text().isEmpty() ? alvo->text().trimmed() : texto->text(), link);
    QTextCharFormat simples = link;
    simples.setAnchor(false);
    simples.clearProperty(QTextFormat::AnchorHref);
    simples.setFontUnderline(false);
    simples.clearForeground();
    edtexto->setCurrentCharFormat(simples);
}

void TFEditor_Mail::insereSimbolo() {
    static const QStringList simbolos =
        QStringLiteral("© ® ™ § ¶ ° ± × ÷ € £ ¥ ¢ µ ½ ¼ ¾ ¹ ² ³ « » • … – — ‘ ’ “ ” "
                       "← → ↑ ↓ ✓ ✔ ★ ☎ ✉ ♥ ∞ ≤ ≥ ≠ ≈ √ ∑ Ω α β π")
            .split(QLatin1Char(' '), Qt::SkipEmptyParts);
    bool ok = false;
    const QString s = QInputDialog::getItem(this, QStringLiteral("Inserir símbolo"),
                                            QStringLiteral("&Símbolo:"), simbolos, 0, false, &ok);
    if (ok && !s.isEmpty()) edtexto->textCursor().insertText(s);
}

} // namespace compose
