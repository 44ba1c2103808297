#pragma once
// "Parágrafo": alignment, left, right and first-line indents, spacing before and after, and line
// spacing of the selected paragraphs. Indents are shown in centimetres, spacing in points; the
// document keeps pixels (96 per inch), as its HTML does.

#include <QDialog>

class QComboBox;
class QDoubleSpinBox;
class QSpinBox;
class QTextCursor;
class QTextEdit;

namespace compose {

struct FormatoParagrafo {
    Qt::Alignment alinhamento = Qt::AlignLeft;
    double esquerdo = 0, direito = 0, primeiraLinha = 0; // cm
    double antes = 0, depois = 0;                         // pt
    int entrelinhas = 100;                                // per cent of a single line
};

// The format of the cursor's paragraph (a level of indent counts in the left indent).
FormatoParagrafo formatoParagrafo(const QTextCursor& c, double larguraRecuo);
// Applies `f` to every paragraph the cursor's selection touches.
void aplicaParagrafo(QTextCursor c, const FormatoParagrafo& f);

class TFParagrafo : public QDialog {
    Q_OBJECT
public:
    explicit TFParagrafo(QWidget* parent = nullptr);
    void mostra(const FormatoParagrafo& f);
    FormatoParagrafo formato() const;

    QComboBox *CbAlinhamento = nullptr, *CbEntrelinhas = nullptr;
    QDoubleSpinBox *EdEsquerdo = nullptr, *EdDireito = nullptr, *EdPrimeiraLinha = nullptr;
    QDoubleSpinBox *EdAntes = nullptr, *EdDepois = nullptr;
    QSpinBox* EdEntrelinhas = nullptr;
};

// Runs the dialog over the cursor of `editor`'s selection; true when applied.
bool Paragrafo(QTextEdit* editor, QWidget* parent);

} // namespace compose
