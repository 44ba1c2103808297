#include "transfer/import/coletor.h"

namespace importacao {

bool Coletor::recusa() {
    if (m_erro.isEmpty()) m_erro = QStringLiteral("A planilha é grande demais para a importação.");
    m_blocos.clear();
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
    if (texto.size() > Max_Texto_Total - m_texto) return recusa();
    const qint64 linMin = std::min(m_linMin, linha), linMax = std::max(m_linMax, linha + linhas - 1);
    const qint64 colMin = std::min(m_colMin, coluna), colMax = std::max(m_colMax, coluna + colunas - 1);
    if ((linMax - linMin + 1) * (colMax - colMin + 1) > Max_Celulas) return recusa();
    m_celulas += celulas;
    m_texto += texto.size();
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
