#include "transfer/import/xls.h"

#include "transfer/import/celulas.h"

#include <QFile>
#include <freexl.h>

namespace importacao {

namespace {

struct Pasta {
    const void* h = nullptr;
    ~Pasta() {
        if (h) freexl_close(h);
    }
};

QString textoDaCelula(const FreeXL_CellValue& v) {
    switch (v.type) {
    case FREEXL_CELL_INT:
        return QString::number(v.value.int_value);
    case FREEXL_CELL_DOUBLE:
        return formataNumero(v.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_TIME:
        return v.value.text_value ? QString::fromUtf8(v.value.text_value) : QString();
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
        return v.value.text_value ? formataDataIso(QString::fromUtf8(v.value.text_value)) : QString();
    default:
        return QString();
    }
}

} // namespace

Leitura carregaXls(const QString& arquivo) {
    Leitura r;
    const QString invalida = QStringLiteral("O arquivo não é uma planilha do Excel (.xls) válida.");
    if (!QFile::exists(arquivo)) {
        r.erro = QStringLiteral("O arquivo não existe.");
        return r;
    }
    Pasta p;
    if (freexl_open(QFile::encodeName(arquivo).constData(), &p.h) != FREEXL_OK) {
        p.h = nullptr;
        r.erro = invalida;
        return r;
    }
    unsigned int info = 0;
    if (freexl_get_info(p.h, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED) {
        r.erro = QStringLiteral("A planilha está protegida por senha.");
        return r;
    }
    if (freexl_get_info(p.h, FREEXL_BIFF_SHEET_COUNT, &info) != FREEXL_OK || info < 1 ||
        freexl_select_active_worksheet(p.h, 0) != FREEXL_OK) {
        r.erro = invalida;
        return r;
    }
    unsigned int linhas = 0;
    unsigned short colunas = 0;
    if (freexl_worksheet_dimensions(p.h, &linhas, &colunas) != FREEXL_OK) {
        r.erro = invalida;
        return r;
    }
    if (linhas > unsigned(Max_Linhas) || colunas > Max_Colunas) {
        r.erro = QStringLiteral("A planilha é grande demais para a importação.");
        return r;
    }
    // First the bounds of the non-empty cells, then only the cells inside them.
    auto celula = [&](unsigned int l, unsigned short c) {
        FreeXL_CellValue v;
        return freexl_get_cell_value(p.h, l, c, &v) == FREEXL_OK ? textoDaCelula(v) : QString();
    };
    int primeiraL = -1, ultimaL = -1, primeiraC = colunas, ultimaC = -1;
    for (unsigned int l = 0; l < linhas; ++l)
        for (unsigned short c = 0; c < colunas; ++c)
            if (!celula(l, c).isEmpty()) {
                if (primeiraL < 0) primeiraL = int(l);
                ultimaL = int(l);
                primeiraC = std::min<int>(primeiraC, c);
                ultimaC = std::max<int>(ultimaC, c);
            }
    if (primeiraL < 0) return r; // an empty sheet: nothing to show
    if (qint64(ultimaL - primeiraL + 1) * (ultimaC - primeiraC + 1) > Max_Celulas) {
        r.erro = QStringLiteral("A planilha é grande demais para a importação.");
        return r;
    }
    for (int l = primeiraL; l <= ultimaL; ++l) {
        QStringList linha;
        for (int c = primeiraC; c <= ultimaC; ++c)
            linha << celula(unsigned(l), static_cast<unsigned short>(c));
        r.tabela.acrescenta(std::move(linha));
    }
    return r;
}

} // namespace importacao
