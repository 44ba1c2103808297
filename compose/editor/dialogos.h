#pragma once
// Pieces the editor's format dialogs share: the "OK"/"Cancelar" row, a labelled field, and a
// button that shows and picks a colour.

#include <QColor>
#include <QPushButton>

class QDialog;
class QDialogButtonBox;
class QFormLayout;

namespace compose {

// "OK" (accepts) and "Cancelar" (rejects) at the foot of `d`.
QDialogButtonBox* botoesOkCancelar(QDialog* d);
// Adds `campo` to `form` under a label with `texto` that names it for screen readers.
void linha(QFormLayout* form, const QString& texto, QWidget* campo, const char* nome);

// A button painted with its colour; a click opens the colour picker. An invalid colour reads
// "Nenhuma" (no colour) when `permiteNenhuma`, and the picker's "Cancelar" keeps the colour.
class BotaoCor : public QPushButton {
    Q_OBJECT
public:
    BotaoCor(const QString& titulo, bool permiteNenhuma, QWidget* parent = nullptr);
    QColor cor() const { return m_cor; }
    void setCor(const QColor& c);

signals:
    void corMudou(const QColor& c);

private:
    void escolhe();
    QString m_titulo;
    bool m_permiteNenhuma;
    QColor m_cor;
};

} // namespace compose
