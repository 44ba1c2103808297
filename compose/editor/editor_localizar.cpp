// Find and replace in the document.
#include "compose/editor/editor_mail.h"
#include "shell/messages.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTextDocument>

namespace compose {

bool TFEditor_Mail::localiza(const QString& texto, bool maiusculas) {
    if (texto.isEmpty()) return false;
    m_ultimaBusca = texto;
    const QTextDocument::FindFlags flags =
        maiusculas ? QTextDocument::FindCaseSensitively : QTextDocument::FindFlags();
    QTextCursor c = edtexto->document()->find(texto, edtexto->textCursor(), flags);
    if (c.isNull()) c = edtexto->document()->find(texto, 0, flags);
    if (c.isNull()) return false;
    edtexto->setTextCursor(c);
    return true;
}

int TFEditor_Mail::substituiTudo(const QString& texto, const QString& por, bool maiusculas) {
    if (texto.isEmpty()) return 0;
    const QTextDocument::FindFlags flags =
        maiusculas ? QTextDocument::FindCaseSensitively : QTextDocument::FindFlags();
    QTextCursor editar(edtexto->document());
    editar.beginEditBlock();
    int n = 0;
    QTextCursor c = edtexto->document()->find(texto, 0, flags);
    while (!c.isNull()) {
        c.insertText(por);
        ++n;
        c = edtexto->document()->find(texto, c, flags);
    }
    editar.endEditBlock();
    return n;
}

void TFEditor_Mail::localizar() {
    bool ok = false;
    const QString t = QInputDialog::getText(this, QStringLiteral("Localizar"), QStringLiteral("Localizar:"),
                                            QLineEdit::Normal, m_ultimaBusca, &ok);
    if (!ok || t.isEmpty()) return;
    shell::Avisa_Se(!localiza(t), QStringLiteral("Texto não encontrado: \"%1\".").arg(t), edtexto,
                    shell::MessageKind::Informacao);
}

void TFEditor_Mail::localizarProxima() {
    if (m_ultimaBusca.isEmpty()) {
        localizar();
        return;
    }
    shell::Avisa_Se(!localiza(m_ultimaBusca),
                    QStringLiteral("Texto não encontrado: \"%1\".").arg(m_ultimaBusca), edtexto,
                    shell::MessageKind::Informacao);
}

void TFEditor_Mail::substituir() {
    QDialog d(this);
    d.setWindowTitle(QStringLiteral("Substituir"));
    auto* form = new QFormLayout(&d);
    auto* de = new QLineEdit(m_ultimaBusca, &d);
    auto* por = new QLineEdit(&d);
    form->addRow(QStringLiteral("&Localizar:"), de);
    form->addRow(QStringLiteral("&Substituir por:"), por);
    auto* botoes = new QDialogButtonBox(&d);
    QPushButton* proxima =
        botoes->addButton(QStringLiteral("Localizar &próxima"), QDialogButtonBox::ActionRole);
    QPushButton* um = botoes->addButton(QStringLiteral("&Substituir"), QDialogButtonBox::ActionRole);
    QPushButton* todos = botoes->addButton(QStringLiteral("Substituir &tudo"), QDialogButtonBox::ActionRole);
    botoes->addButton(QStringLiteral("&Fechar"), QDialogButtonBox::RejectRole);
    form->addRow(botoes);
    connect(botoes, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    connect(proxima, &QPushButton::clicked, &d, [&] {
        shell::Avisa_Se(!localiza(de->text()), QStringLiteral("Texto não encontrado."), de,
                        shell::MessageKind::Informacao);
    });
    connect(um, &QPushButton::clicked, &d, [&] {
        QTextCursor c = edtexto->textCursor();
        if (c.hasSelection() && c.selectedText().compare(de->text(), Qt::CaseInsensitive) == 0)
            c.insertText(por->text());
        shell::Avisa_Se(!localiza(de->text()), QStringLiteral("Texto não encontrado."), de,
                        shell::MessageKind::Informacao);
    });
    connect(todos, &QPushButton::clicked, &d, [&] {
        const int n = substituiTudo(de->text(), por->text());
        shell::Avisa_Se(true, QStringLiteral("%1 ocorrência(s) substituída(s).").arg(n), de,
                        shell::MessageKind::Informacao);
    });
    d.exec();
}

} // namespace compose
