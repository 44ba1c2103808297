/*
 * Extends the basic font dialog with colour, underline, strike-out, position and letter spacing.
 * The format under edit goes in through mostra, which fills the controls and keeps a copy in
 * m_inicial. After the user accepts, formato compares each added control with that copy and
 * returns the differences on top of what the base dialog reports. mostra therefore has to run
 * before formato, as Fonte does.
 */
#include "compose/editor/fonte_avancada.h"

#include "compose/editor/dialogos.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QTextEdit>

namespace compose {

namespace {

// The index in this list is the index in CbSublinhado, so both must keep the same order and
// length: entry 6 is WaveUnderline here and "Ondulado" there. Posicoes is tied to CbPosicao in the
// same way.
const QList<QTextCharFormat::UnderlineStyle> Sublinhados{
    QTextCharFormat::NoUnderline,       QTextCharFormat::SingleUnderline,     QTextCharFormat::DashUnderline,
    QTextCharFormat::DotLine,           QTextCharFormat::DashDotLine,         QTextCharFormat::DashDotDotLine,
    QTextCharFormat::WaveUnderline};
const QList<QTextCharFormat::VerticalAlignment> Posicoes{QTextCharFormat::AlignNormal,
                                                         QTextCharFormat::AlignSuperScript,
                                                         QTextCharFormat::AlignSubScript};

} // namespace

TFFonte::TFFonte(QWidget* parent) : TFFontes(parent, true) {
    setObjectName(QStringLiteral("TFFonte"));
    setWindowTitle(QStringLiteral("Fonte"));
    BtCor = new BotaoCor(QStringLiteral("Cor do texto"), false, this);
    linha(m_form, QStringLiteral("&Cor:"), BtCor, "BtCor");
    CbSublinhado = new QComboBox(this);
    CbSublinhado->addItems({QStringLiteral("Nenhum"), QStringLiteral("Simples"), QStringLiteral("Tracejado"),
                            QStringLiteral("Pontilhado"), QStringLiteral("Traço e ponto"),
                            QStringLiteral("Traço e dois pontos"), QStringLiteral("Ondulado")});
    linha(m_form, QStringLiteral("&Sublinhado:"), CbSublinhado, "CbSublinhado");
    CkTachado = new QCheckBox(QStringLiteral("T&achado"), this);
    CkTachado->setObjectName(QStringLiteral("CkTachado"));
    m_form->addRow(QString(), CkTachado);
    CbPosicao = new QComboBox(this);
    CbPosicao->addItems({QStringLiteral("Normal"), QStringLiteral("Sobrescrito"), QStringLiteral("Subscrito")});
    linha(m_form, QStringLiteral("&Posição:"), CbPosicao, "CbPosicao");
    EdEspacamento = new QDoubleSpinBox(this);
    // Negative values draw the letters closer together.
    EdEspacamento->setRange(-5, 50);
    EdEspacamento->setDecimals(1);
    EdEspacamento->setSuffix(QStringLiteral(" px"));
    linha(m_form, QStringLiteral("&Espaçamento entre letras:"), EdEspacamento, "EdEspacamento");
    fecha();
}

void TFFonte::mostra(const QTextCharFormat& f) {
    TFFontes::mostra(f);
    m_inicial = f;
    // Text without a colour of its own has no brush, so the button shows black for it.
    BtCor->setCor(f.foreground().style() == Qt::NoBrush ? QColor(Qt::black) : f.foreground().color());
    CbSublinhado->setCurrentIndex(qMax(0, int(Sublinhados.indexOf(f.fontUnderline() ? f.underlineStyle()
                                                                                     : QTextCharFormat::NoUnderline))));
    CkTachado->setChecked(f.fontStrikeOut());
    CbPosicao->setCurrentIndex(qMax(0, int(Posicoes.indexOf(f.verticalAlignment()))));
    // Spacing stored as a percentage cannot be shown in pixels and appears as 0.
    EdEspacamento->setValue(f.fontLetterSpacingType() == QFont::AbsoluteSpacing ? f.fontLetterSpacing() : 0);
}

QTextCharFormat TFFonte::formato() const {
    QTextCharFormat f = TFFontes::formato();
    // Uses the same fallback to black as mostra. Otherwise text without a colour would count as
    // changed and receive an explicit black even though nobody touched the button.
    const QColor antes =
        m_inicial.foreground().style() == Qt::NoBrush ? QColor(Qt::black) : m_inicial.foreground().color();
    if (BtCor->cor() != antes) f.setForeground(BtCor->cor());
    const auto sublinhado = Sublinhados.value(CbSublinhado->currentIndex());
    if (sublinhado != (m_inicial.fontUnderline() ? m_inicial.underlineStyle() : QTextCharFormat::NoUnderline))
        f.setUnderlineStyle(sublinhado);
    if (CkTachado->isChecked() != m_inicial.fontStrikeOut()) f.setFontStrikeOut(CkTachado->isChecked());
    const auto posicao = Posicoes.value(CbPosicao->currentIndex());
    if (posicao != m_inicial.verticalAlignment()) f.setVerticalAlignment(posicao);
    const double espacamento =
        m_inicial.fontLetterSpacingType() == QFont::AbsoluteSpacing ? m_inicial.fontLetterSpacing() : 0;
    // qFuzzyCompare is unreliable when one value is 0, the usual spacing, so both are shifted by
    // 1. Going from 0 to 1.5 compares 2.5 with 1 and writes 1.5; an untouched 0 compares 1 with 1
    // and leaves a percentage spacing as it was.
    if (!qFuzzyCompare(EdEspacamento->value() + 1, espacamento + 1)) {
        // The type goes with the value, because under percentage spacing 1.5 would mean 1.5
        // percent rather than pixels.
        f.setFontLetterSpacingType(QFont::AbsoluteSpacing);
        f.setFontLetterSpacing(EdEspacamento->value());
    }
    return f;
}

// Cancelling returns false before anything is applied to the editor. True means the dialog was
// accepted, even if no control was changed.
bool Fonte(QTextEdit* editor, QWidget* parent) {
    TFFonte d(parent);
    d.mostra(formatoAtual(editor));
    if (d.exec() != QDialog::Accepted) return false;
    aplicaFonte(editor, d.formato());
    return true;
}

} // namespace compose
