#pragma once
// Drawing a sheet of labels on a printer (paper, PDF or the print preview), and the preview
// window the labels open in.

#include "reports/labels/etiquetas_config.h"

#include "reports/preview/preview.h"

#include <QFont>
#include <QVector>
#include <functional>

namespace reports {
class Registros;
}

class QPainter;
class QPrinter;
class QWidget;

namespace etiquetas {

// Sets the printer's paper to the sheet (its own size, no margins, the orientation chosen), fed
// from the first tray.
void Configura_Pagina(QPrinter& printer, const Configuracao& c);
// Draws the labels (five lines each) filled across then down, sheet after sheet. Each line is
// clipped to its own label; with `bordas` the four edges of every label are drawn dotted (the
// sample sheet of the settings dialog). Nothing is drawn for an empty list.
void Desenha(QPrinter& printer, const Configuracao& c, const QVector<QStringList>& etiquetas, bool bordas);
// The drawing itself on any painter, `porMm` device pixels per millimetre; `novaPagina` is called
// before each sheet after the first.
void Desenha(QPainter& p, double porMm, const Configuracao& c, const QVector<QStringList>& etiquetas,
             bool bordas, const std::function<void()>& novaPagina);
// The same into a PDF file; false when it could not be written.
bool Salva_Pdf(const QString& arquivo, const Configuracao& c, const QVector<QStringList>& etiquetas,
               bool bordas);
// The font of the labels' lines, with a metric-compatible fallback where the named one is missing.
QFont Fonte(const Configuracao& c);

// One label's lines drawn at place `n`: what both the sheet above and the pages below draw.
void Desenha_Etiqueta(QPainter& p, double porMm, const Configuracao& c, const Geometria& g, qint64 n,
                      const QStringList& linhas, bool bordas);

// The sheets as a page source for the preview, the printer and the PDF: sheet N holds the labels
// of places N * per-sheet onwards, taken from `etiqueta(n)` (the record file of a long list, or
// the labels in memory).
class Folhas : public reports::preview::Documento {
public:
    Folhas(const Configuracao& c, bool bordas, qint64 quantas, std::function<QStringList(qint64)> etiqueta);
    int paginas(QPrinter& printer) override;
    void desenhaPagina(QPainter& painter, QPrinter& printer, int pagina) override;
    qint64 porFolha() const;

private:
    Configuracao m_c;
    Geometria m_g;
    bool m_bordas;
    qint64 m_quantas;
    std::function<QStringList(qint64)> m_etiqueta;
};

// The print preview "Visualização da Impressão", modal, maximised and zoomed to fit, with a
// button that saves the sheets as PDF.
void Visualiza(const Configuracao& c, const QVector<QStringList>& etiquetas, bool bordas,
               QWidget* pai = nullptr);
// The same over the labels in a record file (one record of five lines per label).
void Visualiza(const Configuracao& c, const reports::Registros& etiquetas, bool bordas,
               QWidget* pai = nullptr);

} // namespace etiquetas
