#pragma once
// Small builders the screens share, so every window makes its buttons and reads its keys alike.
#include "data/grid/db_grid.h"
#include "data/grid/tag.h"

#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace forms {

inline bool ehEnter(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// A push button with its object name and hint; it never becomes a dialog's default by focus.
inline QPushButton* botao(const char* nome, const QString& texto, const QString& dica, QWidget* pai) {
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(QString::fromLatin1(nome));
    b->setToolTip(dica);
    b->setAutoDefault(false);
    return b;
}

// Ties a count to the caption before it: a screen reader reads the count with `oQue` ("Total de
// contatos"), the caption's name, and not as a number alone.
inline void rotuloDaContagem(QLabel* rotulo, QLabel* contagem, const QString& oQue) {
    rotulo->setBuddy(contagem);
    rotulo->setAccessibleName(oQue);
}

// The "Listagem" group of a list page: the grid (marked for sorting, zoom and type-ahead, with
// keys of its own) and, laid over it, the memo that says when a search found nothing.
struct Listagem {
    QGroupBox* grupo;
    QGridLayout* layout;
    DbGrid* grid;
    QPlainTextEdit* texto;
};

inline Listagem listagem(QWidget* pai, const QString& nomeAcessivel, bool multipla, ListQuery* query) {
    Listagem l;
    l.grupo = new QGroupBox(QStringLiteral(" Listagem "), pai);
    l.grupo->setObjectName(QStringLiteral("GbListagem"));
    l.layout = new QGridLayout(l.grupo);
    l.layout->setContentsMargins(4, 4, 4, 2);
    l.layout->setVerticalSpacing(2);
    l.grid = new DbGrid(l.grupo);
    l.grid->setObjectName(QStringLiteral("Grid"));
    l.grid->setProperty(grid::tag::Propriedade, grid::tag::GridOrdenavel);
    // The mark that turns type-ahead on; a property, so it never shows as a tool tip.
    l.grid->setProperty("Hint", QStringLiteral("keypress"));
    l.grid->setProperty("OnKeyDown", true);
    l.grid->setAccessibleName(nomeAcessivel);
    l.grid->setMultiSelect(multipla);
    l.grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    l.grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    l.grid->setQuery(query);
    l.texto = new QPlainTextEdit(l.grupo);
    l.texto->setObjectName(QStringLiteral("EdTexto"));
    l.texto->setEnabled(false);
    l.texto->setFont(QFont(QStringLiteral("Arial")));
    l.texto->setAccessibleName(QStringLiteral("Mensagem da listagem"));
    l.texto->setVisible(false);
    l.layout->addWidget(l.grid, 0, 0);
    l.layout->addWidget(l.texto, 0, 0); // over the grid: it hides the list while shown
    return l;
}

} // namespace forms
