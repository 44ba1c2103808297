// The font boxes and the formatting commands: character, paragraph, lists and colours.
#include "compose/editor/editor_mail.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QFontComboBox>
#include <QFontDatabase>
#include <QTextBlock>
#include <QTextFrame>
#include <QTextList>
#include <QToolButton>

namespace compose {

namespace {

// True when the focus has gone on from the box to another control (not into its own list).
bool foiAdiante(QComboBox* caixa) {
    QWidget* f = QApplication::focusWidget();
    return f && f != caixa && !caixa->isAncestorOf(f) && !caixa->view()->isAncestorOf(f) &&
           f != caixa->view();
}

} // namespace

void TFEditor_Mail::aplicaFormato(const QTextCharFormat& f) {
    QTextCursor c = edtexto->textCursor();
    c.mergeCharFormat(f);
    edtexto->mergeCurrentCharFormat(f);
}

void TFEditor_Mail::preencheTamanhos(const QString& familia) {
    QList<int> tamanhos = QFontDatabase::pointSizes(familia);
    if (tamanhos.isEmpty()) tamanhos = QFontDatabase::standardSizes();
    const QString atual = cmbFontSize->currentText();
    cmbFontSize->clear();
    for (int t : tamanhos)
        cmbFontSize->addItem(QString::number(t));
    cmbFontSize->setEditText(atual);
}

void TFEditor_Mail::edtextoCurTextStyleChanged() {
    m_guarda = true;
    const QFont f = edtexto->currentFont();
    cmbFont->setCurrentFont(f);
    preencheTamanhos(f.family());
    const qreal pt = f.pointSizeF() > 0 ? f.pointSizeF() : edtexto->document()->defaultFont().pointSizeF();
    cmbFontSize->setEditText(QString::number(qRound(pt)));
    m_guarda = false;
}

void TFEditor_Mail::cmbFontClick() {
    if (m_guarda) return;
    const QString nome = cmbFont->currentText().trimmed();
    m_guarda = true;
    preencheTamanhos(nome);
    m_guarda = false;
    QString achado;
    for (const QString& fam : QFontDatabase::families())
        if (fam.compare(nome, Qt::CaseInsensitive) == 0) achado = fam;
    if (achado.isEmpty()) {
        QApplication::beep();
    } else {
        QTextCharFormat f;
        f.setFontFamilies({achado});
        aplicaFormato(f);
    }
    if (!foiAdiante(cmbFont)) edtexto->setFocus();
}

void TFEditor_Mail::cmbFontSizeClick() {
    if (m_guarda) return;
    bool ok = false;
    const int t = cmbFontSize->currentText().trimmed().toInt(&ok);
    if (!ok || t <= 0) {
        QApplication::beep();
    } else {
        QTextCharFormat f;
        f.setFontPointSize(t);
        aplicaFormato(f);
    }
    if (!foiAdiante(cmbFontSize)) edtexto->setFocus();
}

void TFEditor_Mail::mudaTamanho(int passo, bool umPonto) {
    const QFont f = edtexto->currentFont();
    const int atual = qRound(f.pointSizeF() > 0 ? f.pointSizeF() : 10);
    int novo = atual + passo;
    if (!umPonto) {
        const QList<int> padrao = QFontDatabase::standardSizes();
        novo = atual;
        if (passo > 0) {
            for (int t : padrao)
                if (t > atual) {
                    novo = t;
                    break;
                }
        } else {
            for (auto it = padrao.rbegin(); it != padrao.rend(); ++it)
                if (*it < atual) {
                    novo = *it;
                    break;
                }
        }
    }
    if (novo < 1) return;
    QTextCharFormat fmt;
    fmt.setFontPointSize(novo);
    aplicaFormato(fmt);
}

void TFEditor_Mail::escolheCor(int qual) {
    static const char* titulos[] = {"Cor do texto", "Cor de fundo do texto", "Cor de fundo do parágrafo",
                                    "Cor de fundo"};
    QColor inicial = Qt::black;
    if (qual == 0) inicial = edtexto->textColor();
    // The button that asked for the colour stays pressed while the picker is open.
    auto* botao =
        qobject_cast<QToolButton*>(qual == 0 ? findChild<QWidget*>(QStringLiteral("ToolButton36")) : nullptr);
    if (botao) botao->setDown(true);
    const QColor c = QColorDialog::getColor(inicial, this, QString::fromUtf8(titulos[qual]));
    if (botao) botao->setDown(false);
    if (!c.isValid()) return;
    if (qual == 0 || qual == 1) {
        QTextCharFormat f;
        if (qual == 0)
            f.setForeground(c);
        else
            f.setBackground(c);
        aplicaFormato(f);
    } else if (qual == 2) {
        QTextBlockFormat b;
        b.setBackground(c);
        edtexto->textCursor().mergeBlockFormat(b);
    } else {
        QTextFrameFormat ff = edtexto->document()->rootFrame()->frameFormat();
        ff.setBackground(c);
        edtexto->document()->rootFrame()->setFrameFormat(ff);
    }
}

void TFEditor_Mail::alinha(Qt::Alignment a) {
    edtexto->setAlignment(a);
}

void TFEditor_Mail::lista(int estilo) {
    QTextCursor c = edtexto->textCursor();
    if (QTextList* l = c.currentList(); l && l->format().style() == QTextListFormat::Style(estilo)) {
        // The same command again ends the list for this paragraph.
        l->remove(c.block());
        QTextBlockFormat b = c.blockFormat();
        b.setIndent(0);
        c.setBlockFormat(b);
        return;
    }
    QTextListFormat f;
    f.setStyle(QTextListFormat::Style(estilo));
    f.setIndent(qMax(1, c.blockFormat().indent() + 1));
    c.createList(f);
}

void TFEditor_Mail::recua(int passo) {
    QTextCursor c = edtexto->textCursor();
    QTextBlockFormat b = c.blockFormat();
    b.setIndent(qMax(0, b.indent() + passo));
    c.setBlockFormat(b);
}

void TFEditor_Mail::espacamento(int percent) {
    QTextBlockFormat b;
    b.setLineHeight(percent, QTextBlockFormat::ProportionalHeight);
    edtexto->textCursor().mergeBlockFormat(b);
}

} // namespace compose
