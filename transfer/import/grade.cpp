#include "transfer/import/grade.h"

#include <QHeaderView>
#include <limits>

namespace importacao {

namespace {
// Offsets are 32-bit: four of them per row of three cells instead of eight bytes each.
constexpr qsizetype Max_Offset = std::numeric_limits<quint32>::max();
} // namespace

ModeloCelulas::ModeloCelulas(QObject* parent) : QAbstractTableModel(parent) {
    esvazia();
}

void ModeloCelulas::esvazia() {
    beginResetModel();
    m_texto.clear();
    m_inicio = {0};
    m_linhas = {Linha{0, 0}};
    m_primeira = 0;
    m_vaziaPosta = false;
    m_colunas = 1;
    m_titulos = QStringList(1);
    endResetModel();
}

bool ModeloCelulas::carrega(const Tabela& t) {
    if (t.linhas.isEmpty() || t.colunas <= 0) {
        esvazia();
        return true;
    }
    qsizetype celulas = 0, letras = 0;
    for (const QStringList& linha : t.linhas) {
        celulas += linha.size();
        for (const QString& s : linha)
            letras += s.size();
    }
    if (celulas >= Max_Offset) {
        esvazia();
        return false;
    }
    QByteArray texto;
    QList<quint32> inicio;
    QList<Linha> linhas;
    texto.reserve(letras + letras / 8);
    inicio.reserve(celulas + 1);
    linhas.reserve(t.linhas.size());
    inicio.append(0);
    for (const QStringList& linha : t.linhas) {
        // Empty cells at the end of a row take no room: they read as empty anyway.
        qsizetype n = linha.size();
        while (n > 0 && linha[n - 1].isEmpty())
            --n;
        linhas.append(Linha{quint32(inicio.size() - 1), quint32(n)});
        for (qsizetype c = 0; c < n; ++c) {
            texto.append(linha[c].toUtf8());
            inicio.append(quint32(std::min(texto.size(), Max_Offset)));
        }
        if (texto.size() >= Max_Offset) {
            esvazia();
            return false;
        }
    }
    beginResetModel();
    m_texto = std::move(texto);
    m_inicio = std::move(inicio);
    m_linhas = std::move(linhas);
    m_primeira = 0;
    m_vaziaPosta = false;
    m_colunas = t.colunas;
    m_titulos = QStringList(t.colunas);
    endResetModel();
    return true;
}

QString ModeloCelulas::texto(int linha, int coluna) const {
    linha += m_primeira;
    if (linha < m_primeira || linha >= m_linhas.size() || coluna < 0) return {};
    const Linha& l = m_linhas[linha];
    if (quint32(coluna) >= l.celulas) return {};
    const qsizetype k = qsizetype(l.primeira) + coluna;
    return QString::fromUtf8(m_texto.constData() + m_inicio[k], m_inicio[k + 1] - m_inicio[k]);
}

void ModeloCelulas::defineTitulo(int coluna, const QString& titulo) {
    if (coluna < 0 || coluna >= m_titulos.size() || m_titulos[coluna] == titulo) return;
    m_titulos[coluna] = titulo;
    emit headerDataChanged(Qt::Horizontal, coluna, coluna);
}

void ModeloCelulas::removeLinha(int linha) {
    if (linha < 0 || linha >= rowCount() || rowCount() == 1) return;
    // Its texts stay in the buffer until the next rebuild; only the row's entry goes.
    beginRemoveRows({}, linha, linha);
    m_linhas.removeAt(linha + m_primeira);
    endRemoveRows();
}

void ModeloCelulas::defineCabecalho(bool cabecalho) {
    if (cabecalho == temCabecalho()) return;
    if (cabecalho) {
        beginRemoveRows({}, 0, 0);
        m_primeira = 1;
        endRemoveRows();
        // A file of titles alone still shows one (empty) row.
        if (rowCount() == 0) {
            beginInsertRows({}, 0, 0);
            m_linhas.append(Linha{quint32(m_inicio.size() - 1), 0});
            m_vaziaPosta = true;
            endInsertRows();
        }
    } else {
        if (m_vaziaPosta && rowCount() == 1 && m_linhas.last().celulas == 0) {
            beginRemoveRows({}, 0, 0);
            m_linhas.removeLast();
            endRemoveRows();
        }
        m_vaziaPosta = false;
        beginInsertRows({}, 0, 0);
        m_primeira = 0;
        endInsertRows();
    }
    emit headerDataChanged(Qt::Horizontal, 0, m_colunas - 1);
}

QString ModeloCelulas::tituloDoArquivo(int coluna) const {
    if (!temCabecalho() || coluna < 0) return {};
    const Linha& l = m_linhas[0];
    if (quint32(coluna) >= l.celulas) return {};
    const qsizetype k = qsizetype(l.primeira) + coluna;
    return QString::fromUtf8(m_texto.constData() + m_inicio[k], m_inicio[k + 1] - m_inicio[k]);
}

bool ModeloCelulas::acrescentaColuna(const QString& titulo, const std::function<QString(int linha)>& valor) {
    QByteArray texto;
    QList<quint32> inicio;
    QList<Linha> linhas;
    texto.reserve(m_texto.size() + m_texto.size() / 8);
    inicio.reserve(m_inicio.size() + m_linhas.size());
    linhas.reserve(m_linhas.size());
    inicio.append(0);
    for (qsizetype r = 0; r < m_linhas.size(); ++r) {
        const Linha& l = m_linhas[r];
        const quint32 primeira = quint32(inicio.size() - 1);
        for (quint32 c = 0; c < l.celulas; ++c) {
            const qsizetype k = qsizetype(l.primeira) + c;
            texto.append(m_texto.constData() + m_inicio[k], m_inicio[k + 1] - m_inicio[k]);
            inicio.append(quint32(std::min(texto.size(), Max_Offset)));
        }
        const QString novo = r < m_primeira ? titulo : valor(int(r) - m_primeira);
        quint32 n = l.celulas;
        if (!novo.isEmpty()) {
            // The row's empty cells up to the new one, then its value.
            for (int c = int(l.celulas); c < m_colunas; ++c)
                inicio.append(quint32(std::min(texto.size(), Max_Offset)));
            texto.append(novo.toUtf8());
            inicio.append(quint32(std::min(texto.size(), Max_Offset)));
            n = quint32(m_colunas) + 1;
        }
        if (texto.size() >= Max_Offset || inicio.size() >= Max_Offset) return false;
        linhas.append(Linha{primeira, n});
    }
    beginInsertColumns({}, m_colunas, m_colunas);
    m_texto = std::move(texto);
    m_inicio = std::move(inicio);
    m_linhas = std::move(linhas);
    ++m_colunas;
    m_titulos.append(QString());
    endInsertColumns();
    return true;
}

void ModeloCelulas::removeColuna(int coluna) {
    if (coluna < 0 || coluna >= m_colunas || m_colunas == 1) return;
    beginRemoveColumns({}, coluna, coluna);
    reconstroi(coluna, -1, -1);
    --m_colunas;
    m_titulos.removeAt(coluna);
    endRemoveColumns();
}

void ModeloCelulas::esvaziaLinha(int linha) {
    if (linha < 0 || linha >= rowCount()) return;
    reconstroi(-1, -1, linha + m_primeira);
    emit dataChanged(index(linha, 0), index(linha, m_colunas - 1));
}

void ModeloCelulas::esvaziaColuna(int coluna) {
    if (coluna < 0 || coluna >= m_colunas) return;
    reconstroi(-1, coluna, -1);
    emit dataChanged(index(0, coluna), index(rowCount() - 1, coluna));
}

// Copies every kept cell into new buffers, leaving out column `sem`, emptying column `vazia` and
// row `linhaVazia` (-1: none), and dropping the texts of removed rows.
void ModeloCelulas::reconstroi(int sem, int vazia, int linhaVazia) {
    QByteArray texto;
    QList<quint32> inicio;
    QList<Linha> linhas;
    texto.reserve(m_texto.size());
    inicio.reserve(m_inicio.size());
    linhas.reserve(m_linhas.size());
    inicio.append(0);
    for (qsizetype r = 0; r < m_linhas.size(); ++r) {
        const Linha& l = m_linhas[r];
        const quint32 primeira = quint32(inicio.size() - 1);
        quint32 n = 0;
        if (r != linhaVazia) {
            for (quint32 c = 0; c < l.celulas; ++c) {
                if (int(c) == sem) continue;
                const qsizetype k = qsizetype(l.primeira) + c;
                if (int(c) != vazia) texto.append(m_texto.constData() + m_inicio[k], m_inicio[k + 1] - m_inicio[k]);
                inicio.append(quint32(texto.size()));
                ++n;
            }
        }
        linhas.append(Linha{primeira, n});
    }
    m_texto = std::move(texto);
    m_inicio = std::move(inicio);
    m_linhas = std::move(linhas);
}

int ModeloCelulas::rowCount(const QModelIndex& pai) const {
    return pai.isValid() ? 0 : int(m_linhas.size()) - m_primeira;
}

int ModeloCelulas::columnCount(const QModelIndex& pai) const {
    return pai.isValid() ? 0 : m_colunas;
}

QVariant ModeloCelulas::data(const QModelIndex& indice, int papel) const {
    if (!indice.isValid() || (papel != Qt::DisplayRole && papel != Qt::EditRole && papel != Qt::AccessibleTextRole))
        return {};
    return texto(indice.row(), indice.column());
}

QVariant ModeloCelulas::headerData(int secao, Qt::Orientation orientacao, int papel) const {
    if (orientacao == Qt::Horizontal && papel == Qt::DisplayRole && secao >= 0 && secao < m_titulos.size() &&
        !m_titulos[secao].isEmpty())
        return m_titulos[secao];
    return QAbstractTableModel::headerData(secao, orientacao, papel);
}

Qt::ItemFlags ModeloCelulas::flags(const QModelIndex& indice) const {
    return indice.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

GradeImportacao::GradeImportacao(QWidget* parent) : QTableView(parent), m_modelo(new ModeloCelulas(this)) {
    setModel(m_modelo);
    // Tab goes on to the next control; the arrows walk the cells.
    setTabKeyNavigation(false);
}

void GradeImportacao::setCurrentCell(int linha, int coluna) {
    setCurrentIndex(m_modelo->index(linha, coluna));
}

} // namespace importacao
