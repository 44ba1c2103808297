#pragma once
// The printed contact list: A4, 5 mm margins; on every page the title "Listagem de Contatos" and
// the column header between two rules; then one block per record, never split across pages. The
// header and records are fixed-pitch text (see linhas.h) laid on a character pitch that makes a
// full line exactly as wide as the text block (753 units portrait, 1080 landscape, 96 per inch).
// The records are walked from the list once, a batch at a time, into a file of their own
// (registros.h) with their line counts; pages are laid out from the counts and drawn one at a
// time from the file, so a list of a million contacts never sits in memory.

#include "reports/preview/preview.h"
#include "reports/report/linhas.h"

#include <QObject>
#include <QStringList>
#include <QVector>
#include <memory>

class ListQuery;
class QPainter;
class QPrinter;
class QWidget;

namespace reports {
class Registros;
}

class TQrContatos : public QObject, public reports::preview::Documento {
    Q_OBJECT
public:
    explicit TQrContatos(QObject* parent = nullptr);
    ~TQrContatos() override;

    // Orientation, line width and block width from the orientation file (portrait when it cannot
    // be read).
    void QuickRepBeforePrint(const QString& arquivoOrientacao);
    // Binds the report to the list: its printed columns and all its rows, walked now from the
    // list's statement a batch at a time into the record file (the grid reads lazily) while the
    // window paints without input. The list and its current row stay as they are. False with the
    // reason in `erro` when the database stopped the walk or the record file could not be written
    // (the report then has no records).
    bool Prepara(ListQuery* q, const QString& arquivoOrientacao, QString* erro = nullptr);

    // The header lines and the lines of record `linha`.
    QStringList QRChildBand1BeforePrint() const;
    QStringList DetailBand1BeforePrint(int linha) const;

    // The printer the preview and the PDF use: A4, 5 mm margins, the run's orientation.
    QPrinter& printer();
    // Paints every page on `p`, one at a time, laid out for the orientation of its page (the
    // preview lets the user turn it); returns the number of pages.
    int Imprime(QPrinter* p);
    // The page source the preview draws from.
    int paginas(QPrinter& printer) override;
    void desenhaPagina(QPainter& painter, QPrinter& printer, int pagina) override;
    // The modal preview over `parent`.
    void Visualiza(QWidget* parent);
    // The printed list as an .xlsx workbook: the header labels, then one row per record, the
    // printed columns in their order, values as printed but whole. Written beside `arquivo` and
    // renamed into place; false with the reason in `erro`.
    bool Salva_Planilha(const QString& arquivo, QString* erro) const;

    bool Retrato = true;
    int Largura_Linha = reports::Largura_Retrato;
    int Largura_Bloco = 753; // units of 1/96 inch
    int registros() const;

private:
    struct Medidas;
    void configuraImpressora();
    void segueOrientacao(QPrinter& p);
    const Medidas& medidas(QPrinter& p);
    double topoPagina(QPainter& painter, const Medidas& m) const;
    void texto(QPainter& painter, const Medidas& m, const QStringList& linhas, double y,
               bool cabecalho) const;
    QStringList linhasDe(const QStringList& textos) const;
    QVector<reports::Coluna_Impressao> m_colunas;
    std::unique_ptr<QPrinter> m_printer;
    std::unique_ptr<reports::Registros> m_registros;
    // Lines of each record in portrait and in landscape (a record is at most a few lines).
    QVector<quint8> m_linhasRetrato, m_linhasPaisagem;
    std::unique_ptr<Medidas> m_medidas;
    // First record of each page, and one past the last, for the layout in m_medidas.
    QVector<qint64> m_inicios;
};
