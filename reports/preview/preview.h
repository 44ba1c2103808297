#pragma once
// The print preview the printed lists share: a modal QPrintPreviewDialog opened maximised and
// zoomed to fit the page, from which the user prints, and a "Salvar PDF" button that writes the
// same pages as PDF through the preview's printer (and, for a list, "Salvar Planilha").

#include <QString>
#include <functional>

class QPrinter;
class QWidget;

namespace reports::preview {

// Paints the whole document on the printer it is given (called again for every repaint of the
// preview and for the PDF).
using Render = std::function<void(QPrinter*)>;

// Writes the document's records as a spreadsheet file; false with the reason in `erro`.
using Planilha = std::function<bool(const QString& arquivo, QString* erro)>;

// Shows the preview of `printer` modally over `parent` with `titulo` as its caption. With
// `planilha`, a "Salvar Planilha" button beside "Salvar PDF" writes an .xlsx through it.
void Abre_Preview(QPrinter& printer, const Render& render, const QString& titulo, QWidget* parent,
                  const Planilha& planilha = {});

// Writes the document as PDF to `arquivo` through `printer`: rendered into a temporary file beside
// it, then renamed into place, so a failure never leaves half a file under the chosen name. The
// printer goes back to its own output afterwards. False with the reason in `erro` on failure.
bool Salva_PDF(QPrinter& printer, const Render& render, const QString& arquivo, QString* erro = nullptr);
// Renames the finished `temporario` to `arquivo`, replacing it in one step; on failure removes
// `temporario` and says so in `erro`.
bool Poe_No_Lugar(const QString& temporario, const QString& arquivo, QString* erro);

} // namespace reports::preview
