#pragma once
// The print preview the printed lists share, "FPreview": a modal window opened maximised and
// zoomed to fit the page that draws only the page on screen, asking the document for it. A
// document of a million records never sits in memory as pages: the document is a page source
// (how many pages for this paper, draw page N) over its records on disk (registros.h). From the
// preview the user prints, saves the pages as PDF ("Salvar PDF") and, for a list, "Salvar
// Planilha"; printing and the PDF walk the pages one at a time while the window keeps painting.
// Keyboard: Page Up / Page Down, Home, End go through the pages; the commands stand in a column
// beside the page, each a tab stop with an accessible name and its key in its hint; the page
// area is named "Página" and described "Página n de m".

#include <QDialog>
#include <QImage>
#include <QString>
#include <functional>

class QAction;
class QLabel;
class QPainter;
class QPrinter;
class QScrollArea;
class QSpinBox;
class QToolBar;
class QWidget;

namespace reports::preview {

// What the preview, the printer and the PDF ask of a document.
class Documento {
public:
    virtual ~Documento() = default;
    // The number of pages as laid out for `printer` (its paper, orientation and resolution).
    virtual int paginas(QPrinter& printer) = 0;
    // Draws page `pagina` (from 0) on `painter`, whose units are the printer's device pixels from
    // the top-left corner of its printable area. Never throws: a record that cannot be read back
    // is left blank.
    virtual void desenhaPagina(QPainter& painter, QPrinter& printer, int pagina) = 0;
};

// Paints the pages of `doc` on `printer`, one after the other on one painter; between pages the
// windows paint (without input). Returns the number of pages, 0 when the printer could not start.
int Imprime(QPrinter& printer, Documento& doc);

// Paints the whole document on the printer it is given.
using Render = std::function<void(QPrinter*)>;

// Writes the document's records as a spreadsheet file; false with the reason in `erro`.
using Planilha = std::function<bool(const QString& arquivo, QString* erro)>;

class TFPreview : public QDialog {
    Q_OBJECT
public:
    // With `planilha`, a "Salvar Planilha" button beside "Salvar PDF" writes an .xlsx through it.
    TFPreview(QPrinter& printer, Documento& doc, const QString& titulo, QWidget* parent = nullptr,
              const Planilha& planilha = {});
    ~TFPreview() override;

    QPrinter* printer() const { return &m_printer; }
    int pageCount() const { return m_paginas; }
    // The page shown, from 1.
    int currentPage() const { return m_atual; }
    void setCurrentPage(int pagina);
    // Whether the page is zoomed to fit the window (the opening zoom).
    bool ajustada() const { return m_ajustada; }
    double zoom() const { return m_zoom; }
    // Page `pagina` (from 0) as the screen shows it at `zoom` screen pixels per printer pixel.
    QImage imagemDaPagina(int pagina, double zoom) const;

    // "Salvar PDF" and "Salvar Planilha" to a name already chosen; false with the reason in `erro`.
    bool salvaPdf(const QString& arquivo, QString* erro);
    bool salvaPlanilha(const QString& arquivo, QString* erro);

    QToolBar* Barra = nullptr;
    QAction* AcPrimeira = nullptr;
    QAction* AcAnterior = nullptr;
    QAction* AcProxima = nullptr;
    QAction* AcUltima = nullptr;
    QAction* AcAjustar = nullptr;
    QAction* AcAjustar_Largura = nullptr;
    QAction* AcZoom_Mais = nullptr;
    QAction* AcZoom_Menos = nullptr;
    QAction* AcRetrato = nullptr;
    QAction* AcPaisagem = nullptr;
    QAction* AcConfigurar_Pagina = nullptr;
    QAction* AcImprimir = nullptr;
    QAction* AcSalvar_PDF = nullptr;
    QAction* AcSalvar_Planilha = nullptr;
    QSpinBox* EdPagina = nullptr;
    QLabel* LbPaginas = nullptr;

protected:
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    class Vista;
    void repagina();
    void atualiza();
    void imprimir();
    void salvarPdf();
    void salvarPlanilha();
    void orientacao(bool retrato);
    void trata(const std::function<void()>& acao);

    QPrinter& m_printer;
    Documento& m_doc;
    Planilha m_planilha;
    QScrollArea* m_rolagem = nullptr;
    Vista* m_vista = nullptr;
    int m_paginas = 0;
    int m_atual = 1;
    bool m_ajustada = true;
    double m_zoom = 1.0; // screen pixels per printer pixel
};

// Shows the preview of `doc` on `printer` modally over `parent` with `titulo` as its caption.
void Abre_Preview(QPrinter& printer, Documento& doc, const QString& titulo, QWidget* parent,
                  const Planilha& planilha = {});

// Writes the document as PDF to `arquivo` through `printer`: rendered into a temporary file beside
// it, then renamed into place, so a failure never leaves half a file under the chosen name. The
// printer goes back to its own output afterwards. False with the reason in `erro` on failure.
bool Salva_PDF(QPrinter& printer, const Render& render, const QString& arquivo, QString* erro = nullptr);
bool Salva_PDF(QPrinter& printer, Documento& doc, const QString& arquivo, QString* erro = nullptr);
// Renames the finished `temporario` to `arquivo`, replacing it in one step; on failure removes
// `temporario` and says so in `erro`.
bool Poe_No_Lugar(const QString& temporario, const QString& arquivo, QString* erro);

} // namespace reports::preview
