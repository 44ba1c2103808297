#pragma once
// The cells of a spreadsheet read in any order, turned into the table of their used range.
// Positions and repeat counts come from the file: each is compared with the limits before it is
// added to anything, and a repeated value is kept once with its counts, so that a file cannot
// make the reader allocate more than the table it would be allowed to show.
//
// Besides the limits of tabela.h, a collector has a budget: the bytes that its texts, the table
// of its used range and the preview grid built from that table will take, estimated as each value
// comes (the used range's cells, each value's text once and once per cell it fills). A packed
// spreadsheet inflates a thousandfold, so its budget follows the size of the file
// (orcamentoDoArquivo): a file of a few hundred kilobytes can no longer fill the memory that the
// limits allow a large one.

#include "transfer/import/tabela.h"

#include <vector>

namespace importacao {

// The budget of a file of `bytes` bytes: Orcamento_Minimo for files up to 1 MB, then
// Orcamento_Por_Byte per byte.
constexpr qint64 Orcamento_Minimo = 128LL * 1024 * 1024;
constexpr qint64 Orcamento_Por_Byte = 128;
qint64 orcamentoDoArquivo(qint64 bytes);

class Coletor {
public:
    explicit Coletor(qint64 orcamento) : m_orcamento(orcamento) {}
    // Counts `bytes` the reader holds for the table's sake (a workbook's shared strings) against
    // the budget. False (with `erro` set) when the budget is spent.
    bool consome(qint64 bytes);
    // `texto` in `linhas` rows from `linha` and `colunas` columns from `coluna` (0-based). False
    // (with `erro` set) when that passes the limits; an empty text is nothing and always fits.
    bool poe(qint64 linha, qint64 coluna, const QString& texto, qint64 linhas = 1, qint64 colunas = 1);
    // The used range, a later value over an earlier one in the same cell; or the reason.
    Leitura tabela() const;
    const QString& erro() const { return m_erro; }

private:
    bool recusa();
    struct Bloco {
        int linha, coluna, linhas, colunas;
        QString texto;
    };
    std::vector<Bloco> m_blocos;
    QString m_erro;
    qint64 m_orcamento;
    qint64 m_gasto = 0; // bytes of the texts and blocks, without the used range's cells
    qint64 m_celulas = 0, m_texto = 0;
    qint64 m_linMin = Max_Linhas, m_linMax = -1, m_colMin = Max_Colunas, m_colMax = -1;
};

// A position plus a repeat count read from a file, stopping at `limite` (a saturated position
// stays past every cell that can be stored).
inline qint64 avanca(qint64 posicao, qint64 quantos, qint64 limite) {
    if (quantos < 0 || posicao >= limite || quantos >= limite - posicao) return limite;
    return posicao + quantos;
}

} // namespace importacao
