#pragma once
// "Fonte": the advanced font dialog. Beyond name, style and size: colour, underline and its
// style, strike-out, superscript or subscript, and the spacing between letters.

#include "compose/editor/fontes.h"

class QCheckBox;
class QDoubleSpinBox;

namespace compose {

class BotaoCor;

class TFFonte : public TFFontes {
    Q_OBJECT
public:
    explicit TFFonte(QWidget* parent = nullptr);
    void mostra(const QTextCharFormat& f) override;
    QTextCharFormat formato() const override;

    BotaoCor* BtCor = nullptr;
    QComboBox *CbSublinhado = nullptr, *CbPosicao = nullptr;
    QCheckBox* CkTachado = nullptr;
    QDoubleSpinBox* EdEspacamento = nullptr;

private:
    QTextCharFormat m_inicial;
};

bool Fonte(QTextEdit* editor, QWidget* parent);

} // namespace compose
