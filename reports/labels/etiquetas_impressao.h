#pragma once
// Drawing a sheet of labels on a printer (paper, PDF or the print preview), and the preview
// window the labels open in.

#include "reports/labels/etiquetas_config.h"

#include <QFont>
#include <QVector>
#include <functional>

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

// The print preview "Visualização da Impressão", modal, maximised and zoomed to fit, with a
// button that saves the sheets as PDF.
void Visualiza(const Configuracao& c, const QVector<QStringList>& etiquetas, bool bordas,
               QWidget* pai = nullptr);

} // namespace etiquetas
