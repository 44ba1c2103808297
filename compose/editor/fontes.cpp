#include "compose/editor/fontes.h"

#include "compose/editor/dialogos.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontComboBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QLineEdit>
#include <QTextCursor>
#include <QTextEdit>

namespace compose {

TFFontes::TFFontes(QWidget* parent, bool subclasse) : QDialog(parent) {
    setObjectName(QStringLiteral("TFFontes"));
    setWindowTitle(QStringLiteral("Fontes"));
    m_form = new QFormLayout(this);
    CbNome = new QFontComboBox(this);
    CbNome->setCompleter(nullptr);
    linha(m_form, QStringLiteral("&Fonte:"), CbNome, "CbNome");
    CbEstilo = new QComboBox(this);
    CbEstilo->addItems({QStringLiteral("Normal"), QStringLiteral("Negrito"), QStringLiteral("Itálico"),
                        QStringLiteral("Negrito itálico")});
    linha(m_form, QStringLiteral("&Estilo:"), CbEstilo, "CbEstilo");
    CbTamanho = new QComboBox(this);
    CbTamanho->setEditable(true);
    CbTamanho->setCompleter(nullptr);
    for (int t : QFontDatabase::standardSizes())
        CbTamanho->addItem(QString::number(t));
    linha(m_form, QStringLiteral("&Tamanho:"), CbTamanho, "CbTamanho");
    if (!subclasse) fecha();
}

void TFFontes::fecha() {
    m_form->addRow(botoesOkCancelar(this));
}

void TFFontes::mostra(const QTextCharFormat& f) {
    m_inicial = f;
    const QFont fonte = f.font();
    CbNome->setCurrentFont(fonte);
    CbEstilo->setCurrentIndex((fonte.bold() ? 1 : 0) + (fonte.italic() ? 2 : 0));
    CbTamanho->setEditText(QString::number(qRound(fonte.pointSizeF() > 0 ? fonte.pointSizeF() : 10)));
}

QTextCharFormat TFFontes::formato() const {
    QTextCharFormat f;
    const QFont antes = m_inicial.font();
    if (CbNome->currentFont().family() != antes.family()) f.setFontFamilies({CbNome->currentFont().family()});
    const int estilo = CbEstilo->currentIndex();
    if ((estilo & 1) != (antes.bold() ? 1 : 0)) f.setFontWeight(estilo & 1 ? QFont::Bold : QFont::Normal);
    if ((estilo & 2) != (antes.italic() ? 2 : 0)) f.setFontItalic(estilo & 2);
    bool ok = false;
    const double tamanho = CbTamanho->currentText().trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (ok && tamanho > 0 && qRound(tamanho) != qRound(antes.pointSizeF())) f.setFontPointSize(tamanho);
    return f;
}

QTextCharFormat formatoAtual(const QTextEdit* editor) {
    QTextCharFormat f = editor->currentCharFormat();
    f.setFont(f.font().resolve(editor->document()->defaultFont()));
    return f;
}

void aplicaFonte(QTextEdit* editor, const QTextCharFormat& f) {
    QTextCursor c = editor->textCursor();
    c.mergeCharFormat(f);
    editor->mergeCurrentCharFormat(f);
}

bool Fontes(QTextEdit* editor, QWidget* parent) {
    TFFontes d(parent);
    d.mostra(formatoAtual(editor));
    if (d.exec() != QDialog::Accepted) return false;
    aplicaFonte(editor, d.formato());
    return true;
}

} // namespace compose
