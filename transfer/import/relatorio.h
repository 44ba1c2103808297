#pragma once
// The import run's report: the rows not imported with their reason and every value moved or
// changed so that a row could be imported, as the page's "Relatório" tab lists them and as the
// CSV saved beside the imported file holds them.

#include "transfer/import/importador.h"

#include <QAbstractTableModel>

namespace importacao {

// The report as a table: "Linha" (the preview's row, from 1), "Nome", "E-mail", "Situação"
// ("Não importado", "Importado com ajuste"), "Campo", "Detalhe".
class ModeloRelatorio : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    void define(QList<Ocorrencia> ocorrencias);
    const QList<Ocorrencia>& ocorrencias() const { return m_ocorrencias; }
    static QStringList titulos();
    QStringList linha(int i) const;

    int rowCount(const QModelIndex& pai = {}) const override;
    int columnCount(const QModelIndex& pai = {}) const override;
    QVariant data(const QModelIndex& indice, int papel) const override;
    QVariant headerData(int secao, Qt::Orientation orientacao, int papel) const override;

private:
    QList<Ocorrencia> m_ocorrencias;
};

// Where the report of importing `arquivo` is saved: beside it, "<nome> - relatório da importação.csv".
QString arquivoDoRelatorio(const QString& arquivo);

// Writes the report as CSV (";" between fields, a title line, CR LF; Windows-1252 while its text
// fits, else UTF-8 with its mark), to a temporary file renamed into place. False with the reason.
bool salvaRelatorio(const QString& caminho, const QList<Ocorrencia>& ocorrencias, QString* erro = nullptr);

} // namespace importacao
