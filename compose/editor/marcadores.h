#pragma once
// "Marcadores e numeração": the list style of the selected paragraphs (bullets, numbers, letters,
// roman numerals, or none), the number the list starts from and its indent level. The start is
// kept on the list and written to the mail as the list's "start"; the editor's own view counts
// from 1, as its text engine does.

#include <QDialog>
#include <QTextListFormat>

class QListWidget;
class QSpinBox;
class QTextEdit;

namespace compose {

struct FormatoLista {
    QTextListFormat::Style estilo = QTextListFormat::ListStyleUndefined; // undefined: no list
    int inicio = 1;
    int nivel = 1;
};

FormatoLista formatoLista(const QTextEdit* editor);
// Makes the selected paragraphs one list of that format, or ends their list (no style).
void aplicaLista(QTextEdit* editor, const FormatoLista& f);

class TFMarcadores : public QDialog {
    Q_OBJECT
public:
    explicit TFMarcadores(QWidget* parent = nullptr);
    void mostra(const FormatoLista& f);
    FormatoLista formato() const;

    QListWidget* LsEstilos = nullptr;
    QSpinBox *EdInicio = nullptr, *EdNivel = nullptr;
};

bool Marcadores(QTextEdit* editor, QWidget* parent);

} // namespace compose
