/*
 * Reads, edits and writes the border and shading of a text frame in a QTextEdit. A run goes from
 * the frame around the cursor to a FormatoBorda, through the dialog's fields and back, then onto
 * that frame or a new one. The property PropriedadeQuadroBorda, set on writing and tested on
 * reading, ties the two ends together. The style travels as an index, so the list of Qt styles and
 * the combo box must keep the same order.
 */
#include "compose/editor/bordas.h"

#include "compose/editor/dialogos.h"
#include "compose/editor/html_email.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextFrame>

namespace compose {

namespace {

const QList<QTextFrameFormat::BorderStyle> Estilos{
    QTextFrameFormat::BorderStyle_None, QTextFrameFormat::BorderStyle_Solid, QTextFrameFormat::BorderStyle_Dashed,
    QTextFrameFormat::BorderStyle_Dotted, QTextFrameFormat::BorderStyle_Double};

// currentFrame() gives the innermost frame, which may be the document's root or a table; without
// the property it counts as none, so those are not reformatted.
QTextFrame* quadroDe(const QTextCursor& c) {
    QTextFrame* f = c.currentFrame();
    return f && f->frameFormat().boolProperty(PropriedadeQuadroBorda) ? f : nullptr;
}

} // namespace

FormatoBorda formatoBorda(const QTextEdit* editor) {
    FormatoBorda b;
    const QTextFrame* q = quadroDe(editor->textCursor());
    if (!q) return b;
    const QTextFrameFormat f = q->frameFormat();
    // A dotted border is found at index 3, which selects "Pontilhada"; a style that is not in the
    // list gives -1, which qMax turns into 0, no border.
    b.estilo = f.border() > 0 ? qMax(0, int(Estilos.indexOf(f.borderStyle()))) : 0;
    // A frame without a border reads back as width 1, since 0 is below the dialog's minimum of
    // 0.5.
    b.largura = f.border() > 0 ? f.border() : 1;
    b.cor = f.borderBrush().color();
    b.fundo = f.background().style() == Qt::NoBrush ? QColor() : f.background().color();
    b.espaco = f.padding();
    return b;
}

void aplicaBorda(QTextEdit* editor, const FormatoBorda& b) {
    QTextFrameFormat f;
    f.setProperty(PropriedadeQuadroBorda, true);
    f.setBorder(b.estilo == 0 ? 0 : b.largura);
    f.setBorderStyle(Estilos.value(b.estilo));
    f.setBorderBrush(b.cor);
    // Left unset when the colour is invalid, so the brush stays NoBrush and formatoBorda reads it
    // back as no shading.
    if (b.fundo.isValid()) f.setBackground(b.fundo);
    f.setPadding(b.espaco);
    f.setMargin(2);
    QTextCursor c = editor->textCursor();
    if (QTextFrame* q = quadroDe(c)) {
        q->setFrameFormat(f);
        return;
    }
    // Whole paragraphs go in the frame.
    const int inicio = c.selectionStart(), fim = c.selectionEnd();
    QTextCursor s(editor->document());
    s.setPosition(inicio);
    s.movePosition(QTextCursor::StartOfBlock);
    const int a = s.position();
    s.setPosition(fim);
    s.movePosition(QTextCursor::EndOfBlock);
    // The anchor is at the end of the last paragraph and the position moves back to the start of
    // the first; insertFrame encloses that selection.
    s.setPosition(a, QTextCursor::KeepAnchor);
    s.beginEditBlock();
    s.insertFrame(f);
    s.endEditBlock();
}

TFBordas::TFBordas(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TFBordas"));
    setWindowTitle(QStringLiteral("Bordas"));
    auto* form = new QFormLayout(this);
    CbEstilo = new QComboBox(this);
    CbEstilo->addItems({QStringLiteral("Nenhuma"), QStringLiteral("Contínua"), QStringLiteral("Tracejada"),
                        QStringLiteral("Pontilhada"), QStringLiteral("Dupla")});
    linha(form, QStringLiteral("&Borda:"), CbEstilo, "CbEstilo");
    EdLargura = new QDoubleSpinBox(this);
    EdLargura->setRange(0.5, 20);
    EdLargura->setDecimals(1);
    EdLargura->setSuffix(QStringLiteral(" px"));
    linha(form, QStringLiteral("&Largura:"), EdLargura, "EdLargura");
    BtCor = new BotaoCor(QStringLiteral("Cor da borda"), false, this);
    linha(form, QStringLiteral("&Cor da borda:"), BtCor, "BtCor");
    BtSombreamento = new BotaoCor(QStringLiteral("Sombreamento"), true, this);
    linha(form, QStringLiteral("&Sombreamento:"), BtSombreamento, "BtSombreamento");
    EdEspaco = new QDoubleSpinBox(this);
    EdEspaco->setRange(0, 50);
    EdEspaco->setDecimals(1);
    EdEspaco->setSuffix(QStringLiteral(" px"));
    linha(form, QStringLiteral("&Distância do texto:"), EdEspaco, "EdEspaco");
    form->addRow(botoesOkCancelar(this));
}

void TFBordas::mostra(const FormatoBorda& f) {
    CbEstilo->setCurrentIndex(f.estilo);
    EdLargura->setValue(f.largura);
    BtCor->setCor(f.cor);
    BtSombreamento->setCor(f.fundo);
    EdEspaco->setValue(f.espaco);
}

FormatoBorda TFBordas::formato() const {
    FormatoBorda f;
    f.estilo = CbEstilo->currentIndex();
    f.largura = EdLargura->value();
    f.cor = BtCor->cor();
    f.fundo = BtSombreamento->cor();
    f.espaco = EdEspaco->value();
    return f;
}

bool Bordas(QTextEdit* editor, QWidget* parent) {
    TFBordas d(parent);
    d.mostra(formatoBorda(editor));
    // Cancelling returns before aplicaBorda, so the document is untouched.
    if (d.exec() != QDialog::Accepted) return false;
    aplicaBorda(editor, d.formato());
    return true;
}

} // namespace compose
