#pragma once
// The import page's preview: a read-only table view over the file's cells, kept compact (all the
// texts in one UTF-8 buffer with an offset per cell) so that a file of 100,000 rows stays a few
// times its own size in memory instead of one item object per cell.

#include "transfer/import/tabela.h"

#include <QAbstractTableModel>
#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QTableView>
#include <functional>

namespace importacao {

class ModeloCelulas : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ModeloCelulas(QObject* parent = nullptr);

    // Replaces every cell with the table's; at least one row and one column are always there. False
    // (and the grid left empty) when the texts are too large to index.
    bool carrega(const Tabela& t);
    // One empty cell, no titles.
    void esvazia();
    QString texto(int linha, int coluna) const;
    QString titulo(int coluna) const { return m_titulos.value(coluna); }
    void defineTitulo(int coluna, const QString& titulo);
    // The file's first row taken out of the rows as their titles (true), or put back (false).
    void defineCabecalho(bool cabecalho);
    bool temCabecalho() const { return m_primeira == 1; }
    // The file's title of a column, while the first row is the titles; else empty.
    QString tituloDoArquivo(int coluna) const;
    // A column added at the right, each row's value from `valor` (the title row's from `titulo`).
    // False (the grid left as it was) when the texts would be too large to index.
    bool acrescentaColuna(const QString& titulo, const std::function<QString(int linha)>& valor);
    void removeLinha(int linha);
    void removeColuna(int coluna);
    void esvaziaLinha(int linha);
    void esvaziaColuna(int coluna);

    int rowCount(const QModelIndex& pai = {}) const override;
    int columnCount(const QModelIndex& pai = {}) const override;
    QVariant data(const QModelIndex& indice, int papel) const override;
    QVariant headerData(int secao, Qt::Orientation orientacao, int papel) const override;
    Qt::ItemFlags flags(const QModelIndex& indice) const override;

private:
    struct Linha {
        quint32 primeira; // its first cell in m_inicio
        quint32 celulas;  // cells it has (the rest of the row is empty)
    };
    void reconstroi(int sem, int vazia, int linhaVazia);
    QByteArray m_texto;      // every cell's text, one after the other
    QList<quint32> m_inicio; // where each cell starts in m_texto; one more entry marks the end
    QList<Linha> m_linhas;   // the title row first, when there is one
    int m_primeira = 0;      // 1 while m_linhas[0] is the title row
    bool m_vaziaPosta = false; // the empty row that stands for a file of titles alone
    int m_colunas = 1;
    QStringList m_titulos;
};

// The view with the few grid operations the page and its tests use.
class GradeImportacao : public QTableView {
    Q_OBJECT
public:
    explicit GradeImportacao(QWidget* parent = nullptr);
    ModeloCelulas* modelo() const { return m_modelo; }
    int rowCount() const { return m_modelo->rowCount(); }
    int columnCount() const { return m_modelo->columnCount(); }
    QString texto(int linha, int coluna) const { return m_modelo->texto(linha, coluna); }
    QString titulo(int coluna) const { return m_modelo->titulo(coluna); }
    void setCurrentCell(int linha, int coluna);
    int currentRow() const { return currentIndex().row(); }
    int currentColumn() const { return currentIndex().column(); }

private:
    ModeloCelulas* m_modelo;
};

} // namespace importacao
