#pragma once
// What every import reader produces: the rows of a file as texts, ready for the preview grid.
// Readers never trust sizes or counts stated inside a file; they stop with an error at the limits
// below instead of allocating what a damaged or crafted file asks for.

#include <QList>
#include <QString>
#include <QStringList>

namespace importacao {

struct Tabela {
    QList<QStringList> linhas; // one entry per file row; a row may be shorter than `colunas`
    int colunas = 0;           // the longest row's field count
    void acrescenta(QStringList linha) {
        if (linha.size() > colunas) colunas = int(linha.size());
        linhas.append(std::move(linha));
    }
};

// Limits of a preview: past them the file is refused (the grid could not show it anyway).
constexpr int Max_Linhas = 1000000;
constexpr int Max_Colunas = 1000;
// Cells of a spreadsheet's used range (rows x columns): what a preview grid holds at most, some
// 120 MB of cells (250,000 contacts of twenty columns).
constexpr qint64 Max_Celulas = 5000000;
// A used range past this many cells must hold at least one value per Max_Colunas cells: a few
// values far apart (a handful of bytes in the file) would otherwise make a grid of empty cells.
constexpr qint64 Faixa_Livre = 100000;
// Characters of one cell (a spreadsheet's own limit), and of every cell of a file together (a
// value repeated over several cells counting once per cell).
constexpr qsizetype Max_Texto_Celula = 32767;
constexpr qint64 Max_Texto_Total = 128LL * 1024 * 1024;
// Bytes of a text or vCard file.
constexpr qint64 Max_Bytes_Texto = 256LL * 1024 * 1024;

// A reader's answer: empty `erro` on success; otherwise the reason, for a box naming the file.
struct Leitura {
    Tabela tabela;
    QString erro;
    bool ok() const { return erro.isEmpty(); }
    // A workbook's sheets by name, in their order (empty for other files), and which was read.
    QStringList planilhas;
    int planilha = -1;
    // When the active sheet was read and is empty: the other sheets that are not.
    QList<int> outrasComDados;
};

// The sheet the workbook marks as active.
constexpr int Planilha_Ativa = -1;
// Sheets of a workbook named at most (a workbook may claim any number).
constexpr int Max_Planilhas = 10000;

} // namespace importacao
