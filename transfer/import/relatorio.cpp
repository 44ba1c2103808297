/*
 * Shows the occurrences of an import as a flat, read-only table and saves the same table as a CSV
 * file. Titles and row texts both come from the model, so the screen and the file agree: the
 * adapter given to the exporter holds a model of its own and puts the titles in front of its rows.
 * A save writes to a temporary file, and the target changes only when that file is committed.
 */
#include "transfer/import/relatorio.h"

#include "transfer/export/texto_writers.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace importacao {

void ModeloRelatorio::define(QList<Ocorrencia> ocorrencias) {
    beginResetModel();
    m_ocorrencias = std::move(ocorrencias);
    endResetModel();
}

QStringList ModeloRelatorio::titulos() {
    return {QStringLiteral("Linha"), QStringLiteral("Nome"),  QStringLiteral("E-mail"),
            QStringLiteral("Situação"), QStringLiteral("Campo"), QStringLiteral("Detalhe")};
}

QStringList ModeloRelatorio::linha(int i) const {
    const Ocorrencia& o = m_ocorrencias[i];
    // o.linha counts from 0 and the report from 1, so 0 reads "1". The caller must pass an `i`
    // within the list.
    return {QString::number(o.linha + 1), o.nome, o.email,
            o.importado ? QStringLiteral("Importado com ajuste") : QStringLiteral("Não importado"), o.campo,
            o.texto};
}

int ModeloRelatorio::rowCount(const QModelIndex& pai) const {
    return pai.isValid() ? 0 : int(m_ocorrencias.size());
}

int ModeloRelatorio::columnCount(const QModelIndex& pai) const {
    return pai.isValid() ? 0 : int(titulos().size());
}

QVariant ModeloRelatorio::data(const QModelIndex& indice, int papel) const {
    if (!indice.isValid() || (papel != Qt::DisplayRole && papel != Qt::AccessibleTextRole)) return {};
    return linha(indice.row()).value(indice.column());
}

QVariant ModeloRelatorio::headerData(int secao, Qt::Orientation orientacao, int papel) const {
    if (orientacao == Qt::Horizontal && papel == Qt::DisplayRole) return titulos().value(secao);
    return QAbstractTableModel::headerData(secao, orientacao, papel);
}

QString arquivoDoRelatorio(const QString& arquivo) {
    const QFileInfo f(arquivo);
    // Only the last suffix is cut: "lista.sp.csv" gives "lista.sp - relatório da importação.csv".
    return f.absoluteDir().filePath(f.completeBaseName() + QStringLiteral(" - relatório da importação.csv"));
}

namespace {

class TabelaRelatorio : public exportacao::Tabela {
public:
    explicit TabelaRelatorio(const QList<Ocorrencia>& o) { m_modelo.define(o); }
    int colunas() const override { return int(ModeloRelatorio::titulos().size()); }
    int linhas() const override { return m_modelo.rowCount() + 1; }
    void linha(int i, QStringList& celulas) const override {
        // Row 0 is the title row, so exported row 1 is occurrence 0; linhas() counts that extra
        // row.
        celulas = i == 0 ? ModeloRelatorio::titulos() : m_modelo.linha(i - 1);
    }

private:
    ModeloRelatorio m_modelo;
};

} // namespace

bool salvaRelatorio(const QString& caminho, const QList<Ocorrencia>& ocorrencias, QString* erro) {
    QSaveFile f(caminho);
    if (!f.open(QIODevice::WriteOnly)) {
        if (erro) *erro = f.errorString();
        return false;
    }
    // The commit runs only after a successful write. On either failure the temporary file is
    // dropped and a report already at `caminho` stays as it was.
    if (!exportacao::escreveDelimitado(f, TabelaRelatorio(ocorrencias), QLatin1Char(';')) || !f.commit()) {
        if (erro) *erro = f.errorString();
        return false;
    }
    return true;
}

} // namespace importacao
