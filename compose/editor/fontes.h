#pragma once
// "Fontes": the simple font dialog (name, style, size) for the selection. Only what the user
// changed is applied, so a selection of mixed fonts keeps what was left alone.

#include <QDialog>
#include <QTextCharFormat>

class QComboBox;
class QFormLayout;
class QFontComboBox;
class QTextEdit;

namespace compose {

class TFFontes : public QDialog {
    Q_OBJECT
public:
    explicit TFFontes(QWidget* parent = nullptr) : TFFontes(parent, false) {}
    // Shows the format of the text under the cursor.
    virtual void mostra(const QTextCharFormat& f);
    // The format to merge into the selection.
    virtual QTextCharFormat formato() const;

    QFontComboBox* CbNome = nullptr;
    QComboBox *CbEstilo = nullptr, *CbTamanho = nullptr;

protected:
    // A subclass adds its fields to m_form and then calls fecha() for the "OK"/"Cancelar" row.
    TFFontes(QWidget* parent, bool subclasse);
    QFormLayout* m_form = nullptr;
    void fecha();

private:
    QTextCharFormat m_inicial;
};

// The format under the cursor with its font complete (the document's default filled in).
QTextCharFormat formatoAtual(const QTextEdit* editor);
// Applies `f` to the selection of `editor` (and to what is typed next).
void aplicaFonte(QTextEdit* editor, const QTextCharFormat& f);
bool Fontes(QTextEdit* editor, QWidget* parent);

} // namespace compose
