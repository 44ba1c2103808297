#include "transfer/import/coletor.h"

#include <limits>

namespace importacao {

namespace {
// Estimated bytes: a block in the collector's vector (with its growth), a text's own storage, a
// cell of the used range (its handle in the table's row and its offset in the preview grid), a
// row of the table, and each character a value puts in the preview grid's buffer per cell.
constexpr qint64 Custo_Bloco = 64, Custo_Texto = 32, Custo_Celula = 28, Custo_Linha = 64;

qint64 custoFaixa(qint64 linhas, qint64 colunas) {
    return linhas * colunas * Custo_Celula + linhas * Custo_Linha;
}
} // namespace

qint64 orcamentoDoArquivo(qint64 bytes) {
    if (bytes <= Orcamento_Minimo / Orcamento_Por_Byte) return Orcamento_Minimo;
    return bytes > std::numeric_limits<qint64>::max() / Orcamento_Por_Byte
               ? std::numeric_limits<qint64>::max()
               : bytes * Orcamento_Por_Byte;
}

bool Coletor::consome(qint64 bytes) {
    if (!m_erro.isEmpty()) return false;
    if (bytes < 0 || bytes > m_orcamento - m_gasto) return recusa();
    m_gasto += bytes;
    return true;
}

bool Coletor::recusa() {
    if (m_erro.isEmpty()) m_erro = QStringLiteral("A planilha é grande demais para a importação.");
    std::vector<Bloco>().swap(m_blocos);
    return false;
}

bool Coletor::poe(qint64 linha, qint64 coluna, const QString& texto, qint64 linhas, qint64 colunas) {
    if (!m_erro.isEmpty()) return false;
    if (texto.isEmpty() || linhas < 1 || colunas < 1) return true;
    if (linha < 0 || coluna < 0 || linha >= Max_Linhas || coluna >= Max_Colunas ||
        linhas > Max_Linhas - linha || colunas > Max_Colunas - coluna)
        return recusa();
    // Both counts are now below the limits, so their product fits.
    const qint64 celulas = linhas * colunas;
    if (celulas > Max_Celulas - m_celulas) return recusa();
    // The text counts once per cell it fills: that is what the table and the preview hold. The
    // cells are below Max_Celulas here, so the product fits.
    if (texto.size() > Max_Texto_Total) return recusa();
    const qint64 expandido = texto.size() * celulas;
    if (expandido > Max_Texto_Total - m_texto) return recusa();
    const qint64 linMin = std::min(m_linMin, linha), linMax = std::max(m_linMax, linha + linhas - 1);
    const qint64 colMin = std::min(m_colMin, coluna), colMax = std::max(m_colMax, coluna + colunas - 1);
    const qint64 altura = linMax - linMin + 1, largura = colMax - colMin + 1;
    if (altura * largura > Max_Celulas) return recusa();
    // Every term is below the limits above, far inside 64 bits.
    const qint64 gasto = Custo_Bloco + Custo_Texto + 2 * texto.size() + expandido * 2;
    if (gasto + custoFaixa(altura, largura) > m_orcamento - m_gasto) return recusa();
    m_gasto += gasto;
    m_celulas += celulas;
    m_texto += expandido;
    m_linMin = linMin;
    m_linMax = linMax;
    m_colMin = colMin;
    m_colMax = colMax;
    m_blocos.push_back({int(linha), int(coluna), int(linhas), int(colunas), texto});
    return true;
}

Leitura Coletor::tabela() const {
    Leitura r;
    if (!m_erro.isEmpty()) {
        r.erro = m_erro;
        return r;
    }
    if (m_blocos.empty()) return r;
    const qint64 altura = m_linMax - m_linMin + 1, largura = m_colMax - m_colMin + 1;
    if (altura * largura > Faixa_Livre && altura * largura / Max_Colunas > m_celulas) {
        r.erro = QStringLiteral("A planilha é grande demais para a importação: seus poucos valores "
                                "estão muito distantes uns dos outros.");
        return r;
    }
    r.tabela.linhas.reserve(altura);
    for (qint64 l = 0; l < altura; ++l) {
        QStringList linha;
        linha.resize(largura);
        r.tabela.linhas.append(std::move(linha));
    }
    for (const Bloco& b : m_blocos)
        for (int l = b.linha; l < b.linha + b.linhas; ++l) {
            QStringList& linha = r.tabela.linhas[l - m_linMin];
            for (int c = b.coluna; c < b.coluna + b.colunas; ++c)
                linha[c - m_colMin] = b.texto;
        }
    r.tabela.colunas = int(largura);
    return r;
}

} // namespace importacao
