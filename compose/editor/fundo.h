#pragma once
// "Formatar" > "Fundo…": the colour behind the whole document (written to the mail on a table
// around the text, which web mail keeps), or none.

#include <QColor>
#include <QDialog>

class QTextDocument;
class QTextEdit;

namespace compose {

class BotaoCor;

QColor fundoDocumento(const QTextDocument& doc);
void aplicaFundo(QTextDocument& doc, const QColor& cor);

class TFFundo : public QDialog {
    Q_OBJECT
public:
    explicit TFFundo(QWidget* parent = nullptr);
    BotaoCor* BtCor = nullptr;
};

bool Fundo(QTextEdit* editor, QWidget* parent);

} // namespace compose
