#pragma once
// The exported table as the writers see it: a number of rows and columns and, on request, the
// cell texts of one row. Rows are asked for one at a time, so a writer never holds the whole
// list as strings; a writer may ask for a row again.

#include <QStringList>
#include <QVector>

namespace exportacao {

class Tabela {
public:
    virtual ~Tabela() = default;
    virtual int colunas() const = 0;
    virtual int linhas() const = 0;
    // Fills `celulas` with the texts of row `i` (exactly colunas() of them).
    virtual void linha(int i, QStringList& celulas) const = 0;
};

// A table held in memory (tests, small lists).
class TabelaMemoria : public Tabela {
public:
    TabelaMemoria(int colunas, QVector<QStringList> linhas)
        : m_colunas(colunas), m_linhas(std::move(linhas)) {}
    int colunas() const override { return m_colunas; }
    int linhas() const override { return int(m_linhas.size()); }
    void linha(int i, QStringList& celulas) const override {
        celulas = m_linhas[i];
        while (celulas.size() < m_colunas)
            celulas << QString();
    }

private:
    int m_colunas;
    QVector<QStringList> m_linhas;
};

} // namespace exportacao
