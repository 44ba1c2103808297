#pragma once
// "Bordas": a border around the selected paragraphs and their shading. The paragraphs move into
// a frame of their own (drawn by the document, written to the mail as a one-cell table with CSS
// borders); a frame made before is changed in place.

#include <QColor>
#include <QDialog>

class QComboBox;
class QDoubleSpinBox;
class QTextEdit;

namespace compose {

class BotaoCor;

struct FormatoBorda {
    int estilo = 1;         // 0 none, 1 solid, 2 dashed, 3 dotted, 4 double
    double largura = 1;     // px
    QColor cor = Qt::black; // the border's
    QColor fundo;           // the shading; invalid: none
    double espaco = 4;      // px between border and text
};

// The border of the frame the cursor stands in (one the command made), or the defaults.
FormatoBorda formatoBorda(const QTextEdit* editor);
// Puts the selected paragraphs (whole) in a bordered frame, or changes the one they are in.
void aplicaBorda(QTextEdit* editor, const FormatoBorda& f);

class TFBordas : public QDialog {
    Q_OBJECT
public:
    explicit TFBordas(QWidget* parent = nullptr);
    void mostra(const FormatoBorda& f);
    FormatoBorda formato() const;

    QComboBox* CbEstilo = nullptr;
    QDoubleSpinBox *EdLargura = nullptr, *EdEspaco = nullptr;
    BotaoCor *BtCor = nullptr, *BtSombreamento = nullptr;
};

bool Bordas(QTextEdit* editor, QWidget* parent);

} // namespace compose
