#pragma once
// The list query runner and its display operations, shared by every list of the program (the main
// program's one is shell::Lista()). It has no QObject base of its own.

#include "data/grid/db_grid.h"

#include <QHash>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QStringList>

class QFrame;
class QGroupBox;
class QLabel;
class QPainter;
class QPlainTextEdit;
class SearchAnimation;

class ListaUtil {
public:
    ListaUtil();
    virtual ~ListaUtil();
    ListaUtil(const ListaUtil&) = delete;
    ListaUtil& operator=(const ListaUtil&) = delete;

    static QString Texto_Sem_Resultados();

    // Rewrites the condition and ordering lines, reopens the list keeping the user's row where it
    // can, counts the rows and drives the page's feedback. Returns the number of rows, or -1 while
    // a list that counts apart (ListQuery::setCountApart) is still being counted for its label:
    // the label then shows "..." until the query's countReady, and exactCount() waits for it.
    // A failure of the list's own open goes to the caller (as db::Error).
    int SQL_Open_Qy_Lista(const QString& chave, const QStringList& condicoes, const QString& ordem,
                          ListQuery& qy, const QList<int>& linhasCondicao, int linhaOrdem,
                          DbGrid* grid = nullptr, QLabel* total = nullptr, QPlainTextEdit* texto = nullptr);
    void Abre_Fecha_Grid(bool on, DbGrid* grid);
    void Mostra_Animacao_Pesquisa(bool on, QGroupBox* gb);
    virtual void Grid_Upgrade(DbGrid* grid);
    // Title click: orders the list by the column, descending first, then alternately.
    void Ordena_Coluna(DbGrid* grid, int coluna);
    // Title painting: the arrow of the column the list is ordered by.
    void Desenha_Seta_Ordem(DbGrid* grid, QPainter* painter, const QRect& rect, int coluna);

    // Glyph 0 for a descending ordering, 1 for an ascending one.
    QPixmap Glifo_Ordem(int i);
    // The searching animation of a group box (null before its first search).
    SearchAnimation* Animacao_Pesquisa(QGroupBox* gb) const;

    // The grid handlers of the form helpers that Grid_Upgrade installs; the program's list runner
    // routes them to its FormUtil.
    virtual void OnMouseWheelDown_Grid(QObject* sender, Qt::KeyboardModifiers shift, QPoint pos,
                                       bool& handled) = 0;
    virtual void OnMouseWheelUp_Grid(QObject* sender, Qt::KeyboardModifiers shift, QPoint pos,
                                     bool& handled) = 0;
    virtual void OnKeyPress_Pesquisa_Grid(QObject* sender, QChar& key) = 0;

private:
    // Hides the searching panel without painting anything yet.
    void escondeAnimacao(QGroupBox* gb);
    static QGroupBox* grupoDoGrid(DbGrid* grid);
    // Shows the group box's panel once the event loop turns, unless the search ended first.
    void mostraAnimacaoAdiada(QGroupBox* gb);
    QList<QPointer<QFrame>> m_paineis;
    QPointer<QGroupBox> m_animacaoAdiada; // the group box whose panel waits to be shown
    // Per list, the label its count goes to when it arrives.
    QHash<const ListQuery*, QMetaObject::Connection> m_contagens;
    QPixmap m_glifos[2];
};

namespace grid {
// Shows or hides a page's text memo over its list (and sets its lines; a null `texto` leaves them
// as they are).
void Abre_Fecha_Texto(bool on, QPlainTextEdit* memo, const QString& texto = QString());
} // namespace grid
