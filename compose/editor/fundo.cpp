#include "compose/editor/fundo.h"

#include "compose/editor/dialogos.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFrame>

namespace compose {

QColor fundoDocumento(const QTextDocument& doc) {
    const QBrush b = doc.rootFrame()->frameFormat().background();
    return b.style() == Qt::NoBrush ? QColor() : b.color();
}

void aplicaFundo(QTextDocument& doc, const QColor& cor) {
    QTextFrameFormat f = doc.rootFrame()->frameFormat();
    if (cor.isValid())
        f.setBackground(cor);
    else
        f.clearBackground();
    doc.rootFrame()->setFrameFormat(f);
}

TFFundo::TFFundo(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TFFundo"));
    setWindowTitle(QStringLiteral("Fundo"));
    auto* form = new QFormLayout(this);
    BtCor = new BotaoCor(QStringLiteral("Cor de fundo"), true, this);
    linha(form, QStringLiteral("&Cor de fundo:"), BtCor, "BtCor");
    form->addRow(botoesOkCancelar(this));
}

bool Fundo(QTextEdit* editor, QWidget* parent) {
    TFFundo d(parent);
    d.BtCor->setCor(fundoDocumento(*editor->document()));
    if (d.exec() != QDialog::Accepted) return false;
    aplicaFundo(*editor->document(), d.BtCor->cor());
    return true;
}

} // namespace compose
