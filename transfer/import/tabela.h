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
// Cells of the used range (rows x columns), so that two far-apart cells cannot make a huge grid.
constexpr qint64 Max_Celulas = 10000000;
// Bytes of a text or vCard file.
constexpr qint64 Max_Bytes_Texto = 256LL * 1024 * 1024;

// A reader's answer: empty `erro` on success; otherwise the reason, for a box naming the file.
struct Leitura {
    Tabela tabela;
    QString erro;
    bool ok() const { return erro.isEmpty(); }
};

} // namespace importacao
