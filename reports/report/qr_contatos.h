#pragma once
// The printed contact list: A4, 5 mm margins; on every page the title "Listagem de Contatos" and
// the column header between two rules; then one block per record, never split across pages. The
// header and records are fixed-pitch text (see linhas.h) laid on a character pitch that makes a
// full line exactly as wide as the text block (753 units portrait, 1080 landscape, 96 per inch).

#include "reports/report/linhas.h"

#include <QObject>
#include <QStringList>
#include <QVector>
#include <memory>

class ListQuery;
class QPainter;
class QPrinter;
class QWidget;

class TQrContatos : public QObject {
    Q_OBJECT
public:
    explicit TQrContatos(QObject* parent = nullptr);
    ~TQrContatos() override;

    // Orientation, line width and block width from the orientation file (portrait when it cannot
    // be read).
    void QuickRepBeforePrint(const QString& arquivoOrientacao);
    // Binds the report to the list: its printed columns and all its rows (read now, since the
    // grid reads lazily). The list's current row stays where it is.
    void Prepara(ListQuery* q, const QString& arquivoOrientacao);

    // The header lines and the lines of record `linha`.
    QStringList QRChildBand1BeforePrint() const;
    QStringList DetailBand1BeforePrint(int linha) const;

    // The printer the preview and the PDF use: A4, 5 mm margins, the run's orientation.
    QPrinter& printer();
    // Paints every page on `p`, laid out for the orientation of its page (the preview lets the
    // user turn it); returns the number of pages.
    int Imprime(QPrinter* p);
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
    void configuraImpressora();
    ListQuery* m_q = nullptr;
    QVector<reports::Coluna_Impressao> m_colunas;
    std::unique_ptr<QPrinter> m_printer;
};
