/*
 * Shows, prints and saves a paged document through one shared printer and one drawing interface.
 * Screen, paper and PDF ask the same document for its page count and then for single pages, so
 * what is drawn is the same in all three. The dialog keeps the current page, the zoom and the fit
 * mode; commands change that state or the printer and then refresh. A change that can alter the
 * paper must go through the page recount, which ends in the refresh; a change of page or zoom
 * needs the refresh alone. The refresh sets the controls and drops the cached page image, which
 * the next paint event draws again. Saving writes to a temporary file first and renames it when it
 * is complete.
 */
#include "reports/preview/preview.h"

#include "data/grid/entrada_suspensa.h"
#include "data/grid/list_stream.h"
#include "shell/messages.h"

#include <QAction>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtMath>

#include <cstdio>
#include <exception>

namespace reports::preview {

namespace {

// Zoom is in screen pixels per printer pixel, so 1.0 shows each printer dot as one pixel and keeps
// the page image from growing beyond the printer's own pixel size. At 0.02 a page of 5000 by 7000
// printer pixels is 100 by 140 on screen.
constexpr double Zoom_Minimo = 0.02, Zoom_Maximo = 1.0;
constexpr int Borda = 12; // screen pixels around the page

} // namespace

// The pages are counted here for the printer as it is now, not taken from the preview, because a
// print dialog or a change of output format may have altered the paper since. A return of 0 means
// that nothing was painted, either because the document has no pages or because the painter did
// not start.
int Imprime(QPrinter& printer, Documento& doc) {
    const int n = doc.paginas(printer);
    if (n <= 0) return 0;
    QPainter p;
    if (!p.begin(&printer)) return 0;
    // Thousands of pages take a while: the windows paint meanwhile but take no input, which
    // could turn the page or close the preview under the printer.
    EntradaSuspensa suspensa;
    QElapsedTimer pintura;
    pintura.start();
    for (int i = 0; i < n; ++i) {
        // Starting the painter already opens the first page, so a new one is asked for only
        // between pages: three pages take two calls. A call at i = 0 would put a blank sheet in
        // front.
        if (i > 0) printer.newPage();
        doc.desenhaPagina(p, printer, i);
        ListStream::paint(pintura, 50);
    }
    p.end();
    return n;
}

// Borrows the printer for one PDF: its format, file name and printer name are noted first, changed
// for the rendering and put back before the result is judged, so both the failure and the success
// return leave after the restore.
bool Salva_PDF(QPrinter& printer, const Render& render, const QString& arquivo, QString* erro) {
    const QString temporario = arquivo + QStringLiteral(".parcial");
    const QPrinter::OutputFormat formato = printer.outputFormat();
    const QString nomeAntigo = printer.outputFileName();
    const QString impressora = printer.printerName();
    // A partial file left from an earlier run must go first, or the size check below could take it
    // for the result of this one.
    QFile::remove(temporario);
    // QPrinter infers PDF from a name ending in .pdf; the temporary name ends in .parcial, so the
    // format has to be set explicitly.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(temporario);
    render(&printer);
    // Back to where the preview prints.
    printer.setOutputFileName(nomeAntigo);
    // Going back to the native format makes QPrinter select the system's default printer, so the
    // printer the user had chosen is named again after the format, not before it.
    if (formato == QPrinter::NativeFormat) {
        printer.setOutputFormat(QPrinter::NativeFormat);
        if (!impressora.isEmpty()) printer.setPrinterName(impressora);
    }
    // The render callback returns nothing, so the file itself tells the outcome. A missing file
    // also has size 0, which covers a painter that never started and a document without pages.
    if (QFileInfo(temporario).size() <= 0) {
        QFile::remove(temporario);
        if (erro) *erro = QStringLiteral("Não foi possível gravar o arquivo \"%1\".").arg(arquivo);
        return false;
    }
    return Poe_No_Lugar(temporario, arquivo, erro);
}

// The page count from Imprime is dropped here; the size check in the other overload decides
// success.
bool Salva_PDF(QPrinter& printer, Documento& doc, const QString& arquivo, QString* erro) {
    return Salva_PDF(
        printer, [&doc](QPrinter* p) { Imprime(*p, doc); }, arquivo, erro);
}

// Takes charge of the temporary file: it is either renamed or removed, so callers have nothing to
// clean up. Both names must be on the same file system for the rename, which holds for Salva_PDF
// because it only appends a suffix to the target name.
bool Poe_No_Lugar(const QString& temporario, const QString& arquivo, QString* erro) {
    // rename() replaces the old file in one step.
    if (std::rename(QFile::encodeName(temporario).constData(), QFile::encodeName(arquivo).constData()) != 0) {
        QFile::remove(temporario);
        if (erro) *erro = QStringLiteral("Não foi possível gravar o arquivo \"%1\".").arg(arquivo);
        return false;
    }
    return true;
}

// The page shown: drawn once into an image at the zoom of the moment, redrawn only when the
// page, the zoom or the paper changes.
class TFPreview::Vista : public QWidget {
public:
    explicit Vista(TFPreview* dono) : QWidget(dono), m_dono(dono) {
        setObjectName(QStringLiteral("Vista"));
        // This tells Qt not to clear the background before painting, so paintEvent has to cover
        // the whole widget itself; its first fillRect does that.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    // The page's size in printer pixels.
    QSizeF pagina() const {
        // Measures the whole sheet, margins included, and reads the printer each time, so a new
        // paper or orientation counts at once.
        QPrinter& p = m_dono->m_printer;
        return p.pageLayout().fullRectPixels(p.resolution()).size();
    }
    // Sizes the widget to the zoomed page plus the border on both sides: a page of 1000 by 1400 at
    // zoom 0.5 gives 524 by 724.
    void ajusta() {
        const QSizeF s = pagina() * m_dono->m_zoom;
        const QSize novo(qCeil(s.width()) + 2 * Borda, qCeil(s.height()) + 2 * Borda);
        if (size() != novo) resize(novo);
        // The image is dropped even if the size stayed the same, because new margins, for example,
        // change the drawing without changing the page's pixel size.
        m_imagem = QImage();
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Dark));
        if (m_dono->m_paginas <= 0) return;
        const QSizeF s = pagina() * m_dono->m_zoom;
        // This rounding must match the one in imagemDaPagina. If the two differed by a pixel, the
        // size test below would fail on every paint and the page would be drawn again each time.
        const QSize tamanho(qMax(1, qCeil(s.width())), qMax(1, qCeil(s.height())));
        // The dialog counts pages from 1, the document from 0.
        const int n = m_dono->m_atual - 1;
        if (m_imagem.isNull() || m_imagem.size() != tamanho || m_pagina != n) {
            m_imagem = m_dono->imagemDaPagina(n, m_dono->m_zoom);
            m_pagina = n;
        }
        // The shadow is filled first, 3 pixels right and down, and the page then covers all but
        // its edge; the offset has to stay below Borda to remain visible.
        const QPoint canto((width() - tamanho.width()) / 2, Borda);
        p.fillRect(QRect(canto + QPoint(3, 3), tamanho), Qt::black);
        p.drawImage(canto, m_imagem);
    }

private:
    TFPreview* m_dono;
    QImage m_imagem;
    int m_pagina = -1;
};

// The printer and the document are held by reference and must outlive the dialog, while the
// spreadsheet function is copied. The controls are all created before the first repagina, which
// writes to them.
TFPreview::TFPreview(QPrinter& printer, Documento& doc, const QString& titulo, QWidget* parent,
                     const Planilha& planilha)
    : QDialog(parent), m_printer(printer), m_doc(doc), m_planilha(planilha) {
    setObjectName(QStringLiteral("FPreview"));
    setWindowTitle(titulo);
    // The commands stand in a column beside the page: all of them fit on a small screen, none
    // hidden in a bar's overflow button.
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    Barra = new QToolBar(this);
    Barra->setObjectName(QStringLiteral("Barra"));
    Barra->setOrientation(Qt::Vertical);
    Barra->setAccessibleName(QStringLiteral("Comandos da visualização"));
    layout->addWidget(Barra);
    m_rolagem = new QScrollArea(this);
    m_rolagem->setObjectName(QStringLiteral("Rolagem"));
    m_rolagem->setAccessibleName(QStringLiteral("Página"));
    m_rolagem->setBackgroundRole(QPalette::Dark);
    m_rolagem->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_vista = new Vista(this);
    // The scroll area takes ownership of the view. It is not set to resize its widget, so the size
    // given in ajusta stands and scroll bars appear when the page is larger than the window.
    m_rolagem->setWidget(m_vista);
    m_rolagem->setFocusPolicy(Qt::StrongFocus);
    layout->addWidget(m_rolagem, 1);

    // Builds one command completely: action, hint, keys, error handling and the button's
    // accessibility. Commands added through it get the same treatment; only the first key goes
    // into the hint.
    const auto acao = [this](const char* nome, const QString& texto, const QString& dica,
                             const QList<QKeySequence>& teclas, const std::function<void()>& faz) {
        QAction* a = Barra->addAction(texto);
        a->setObjectName(QString::fromLatin1(nome));
        // The hint says the key too.
        a->setToolTip(teclas.isEmpty()
                          ? dica
                          : dica + QStringLiteral(" (") + teclas.first().toString(QKeySequence::NativeText) +
                                QLatin1Char(')'));
        a->setShortcuts(teclas);
        a->setShortcutContext(Qt::WindowShortcut);
        // The function is captured by copy because the reference ends when this helper returns,
        // long before the action is triggered.
        connect(a, &QAction::triggered, this, [this, faz] { trata(faz); });
        // A screen reader names the button by its action; Tab reaches it, Space presses it.
        if (QWidget* b = Barra->widgetForAction(a)) {
            b->setAccessibleName(texto);
            b->setAccessibleDescription(a->toolTip());
            b->setFocusPolicy(Qt::TabFocus);
            b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        }
        return a;
    };
    AcPrimeira = acao("AcPrimeira", QStringLiteral("Primeira"), QStringLiteral("Primeira página"),
                      {QKeySequence(Qt::Key_Home), QKeySequence(Qt::CTRL | Qt::Key_Home)},
                      [this] { setCurrentPage(1); });
    AcAnterior = acao("AcAnterior", QStringLiteral("Anterior"), QStringLiteral("Página anterior"),
                      {QKeySequence(Qt::Key_PageUp)}, [this] { setCurrentPage(m_atual - 1); });
    EdPagina = new QSpinBox(Barra);
    EdPagina->setObjectName(QStringLiteral("EdPagina"));
    EdPagina->setAccessibleName(QStringLiteral("Número da página"));
    // Without this, typing 125 would show pages 1 and 12 on the way; now the value arrives once,
    // on Enter or when the field loses focus.
    EdPagina->setKeyboardTracking(false);
    Barra->addWidget(EdPagina);
    LbPaginas = new QLabel(Barra);
    LbPaginas->setObjectName(QStringLiteral("LbPaginas"));
    LbPaginas->setAccessibleName(QStringLiteral("Total de páginas"));
    Barra->addWidget(LbPaginas);
    connect(EdPagina, &QSpinBox::valueChanged, this, [this](int v) { setCurrentPage(v); });
    AcProxima = acao("AcProxima", QStringLiteral("Próxima"), QStringLiteral("Próxima página"),
                     {QKeySequence(Qt::Key_PageDown)}, [this] { setCurrentPage(m_atual + 1); });
    AcUltima = acao("AcUltima", QStringLiteral("Última"), QStringLiteral("Última página"),
                    {QKeySequence(Qt::Key_End), QKeySequence(Qt::CTRL | Qt::Key_End)},
                    [this] { setCurrentPage(m_paginas); });
    Barra->addSeparator();
    AcAjustar = acao("AcAjustar", QStringLiteral("Ajustar"), QStringLiteral("Ajustar a página à janela"),
                     {QKeySequence(Qt::CTRL | Qt::Key_0)}, [this] {
                         m_ajustada = true;
                         atualiza();
                     });
    AcAjustar->setCheckable(true);
    AcAjustar->setChecked(true);
    AcAjustar_Largura = acao("AcAjustar_Largura", QStringLiteral("Largura"),
                             QStringLiteral("Ajustar a largura da página à janela"), {}, [this] {
                                 // Fit mode is switched off first, otherwise atualiza would
                                 // replace the width zoom with the whole-page one. The scroll
                                 // bar's width is set aside in advance, since a page this wide
                                 // usually needs it: a viewport of 1000 with a bar of 16 leaves
                                 // 960, and a page 4800 wide gets zoom 0.2.
                                 m_ajustada = false;
                                 const double largura = m_vista->pagina().width();
                                 const int area = m_rolagem->viewport()->width() - 2 * Borda -
                                                  m_rolagem->verticalScrollBar()->sizeHint().width();
                                 if (largura > 0 && area > 0)
                                     m_zoom = qBound(Zoom_Minimo, area / largura, Zoom_Maximo);
                                 atualiza();
                             });
    AcZoom_Mais = acao("AcZoom_Mais", QStringLiteral("Aumentar"), QStringLiteral("Aumentar o zoom"),
                       {QKeySequence::ZoomIn}, [this] {
                           m_ajustada = false;
                           m_zoom = qMin(Zoom_Maximo, m_zoom * 1.25);
                           atualiza();
                       });
    AcZoom_Menos = acao("AcZoom_Menos", QStringLiteral("Diminuir"), QStringLiteral("Diminuir o zoom"),
                        {QKeySequence::ZoomOut}, [this] {
                            m_ajustada = false;
                            // Undoes one step of enlarging, except after a limit was hit: 0.9
                            // enlarged stops at 1.0, and reducing from there gives 0.8.
                            m_zoom = qMax(Zoom_Minimo, m_zoom / 1.25);
                            atualiza();
                        });
    Barra->addSeparator();
    AcRetrato = acao("AcRetrato", QStringLiteral("Retrato"), QStringLiteral("Página em pé"), {},
                     [this] { orientacao(true); });
    AcPaisagem = acao("AcPaisagem", QStringLiteral("Paisagem"), QStringLiteral("Página deitada"), {},
                      [this] { orientacao(false); });
    AcConfigurar_Pagina = acao("AcConfigurar_Pagina", QStringLiteral("Configurar Página"),
                               QStringLiteral("Configurar a página"), {}, [this] {
                                   // The dialog writes its choices straight into the shared
                                   // printer, so accepting it requires a recount of the pages.
                                   QPageSetupDialog dialogo(&m_printer, this);
                                   if (dialogo.exec() == QDialog::Accepted) repagina();
                               });
    Barra->addSeparator();
    AcImprimir = acao("AcImprimir", QStringLiteral("Imprimir"), QStringLiteral("Imprimir"),
                      {QKeySequence::Print}, [this] { imprimir(); });
    AcSalvar_PDF = acao("AcSalvar_PDF", QStringLiteral("Salvar PDF"),
                        QStringLiteral("Salvar a listagem em um arquivo PDF"), {QKeySequence::Save},
                        [this] { salvarPdf(); });
    // Without a spreadsheet function the action is not created and its pointer stays null; code
    // that uses it must check.
    if (m_planilha)
        AcSalvar_Planilha =
            acao("AcSalvar_Planilha", QStringLiteral("Salvar Planilha"),
                 QStringLiteral("Salvar a listagem em uma planilha do Excel"),
                 {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)}, [this] { salvarPlanilha(); });
    // Tab walks the commands from the top, then the page.
    QWidget* anterior = nullptr;
    // Each focusable widget is linked to the one before it. Separators and the page total, which
    // takes no focus, are passed over, while the spin box keeps its place between the buttons.
    for (QAction* a : Barra->actions())
        if (QWidget* w = Barra->widgetForAction(a);
            w && !a->isSeparator() && w->focusPolicy() != Qt::NoFocus) {
            if (anterior) setTabOrder(anterior, w);
            anterior = w;
        }
    if (anterior) setTabOrder(anterior, m_rolagem);
    repagina();
    // With the focus on the page, the arrow keys scroll it from the start.
    m_rolagem->setFocus();
}

TFPreview::~TFPreview() = default;

// Renders independently of the page shown and of the dialog's zoom. The image covers the whole
// sheet, and the painter's scaling lets the document go on drawing in printer pixels.
QImage TFPreview::imagemDaPagina(int pagina, double zoom) const {
    const QSizeF s = m_vista->pagina() * zoom;
    QImage imagem(qMax(1, qCeil(s.width())), qMax(1, qCeil(s.height())), QImage::Format_RGB32);
    imagem.fill(Qt::white);
    // Fonts sized in points take their size from the device's resolution: the image's must be the
    // printer's, or the text comes out as many times smaller as the printer's dots are finer.
    const int porMetro = qRound(m_printer.resolution() / 0.0254);
    imagem.setDotsPerMeterX(porMetro);
    imagem.setDotsPerMeterY(porMetro);
    QPainter ip(&imagem);
    ip.setRenderHint(QPainter::Antialiasing);
    ip.setRenderHint(QPainter::TextAntialiasing);
    // Scaling comes before the margin offset, so that the offset is given in printer pixels and
    // shrinks with the page: 100 printer pixels at zoom 0.2 become 20 on screen.
    ip.scale(zoom, zoom);
    // The printer's painter starts at the printable area's corner.
    if (!m_printer.fullPage())
        ip.translate(m_printer.pageLayout().paintRectPixels(m_printer.resolution()).topLeft());
    try {
        m_doc.desenhaPagina(ip, m_printer, pagina);
    } catch (const std::exception&) {
        // A page that cannot be drawn stays blank; the preview goes on.
    }
    return imagem;
}

// Every command's action runs through here because Qt does not support exceptions leaving a slot
// and passing through its event loop.
void TFPreview::trata(const std::function<void()>& acao) {
    // Whatever a button runs into is told to the user; the preview stays open.
    try {
        acao();
    } catch (const std::exception& e) {
        shell::Avisa_Se(true, QString::fromLocal8Bit(e.what()), nullptr, shell::MessageKind::Erro);
    } catch (...) {
        shell::Avisa_Se(true, QStringLiteral("Erro inesperado na impressão."), nullptr,
                        shell::MessageKind::Erro);
    }
}

// Counts the pages again for the printer's present paper and keeps the current page within the new
// total: on page 10, a layout of 7 pages moves to page 7. With no pages the current page stays 1
// and the view paints only its background.
void TFPreview::repagina() {
    m_paginas = qMax(0, m_doc.paginas(m_printer));
    // A smaller range can change the spin box's value by itself; its signal is held back so that
    // setCurrentPage does not run before m_atual is adjusted.
    EdPagina->blockSignals(true);
    EdPagina->setRange(m_paginas > 0 ? 1 : 0, qMax(1, m_paginas));
    EdPagina->blockSignals(false);
    LbPaginas->setText(QStringLiteral(" de %1 ").arg(m_paginas));
    m_atual = qBound(1, m_atual, qMax(1, m_paginas));
    atualiza();
}

// Clamps what it is given, so the commands can pass the current page plus or minus one without
// checking the ends.
void TFPreview::setCurrentPage(int pagina) {
    const int nova = qBound(1, pagina, qMax(1, m_paginas));
    // The spin box is compared too: if it shows another number than the current page, the refresh
    // must still run to correct it.
    if (nova == m_atual && EdPagina->value() == nova) return;
    m_atual = nova;
    atualiza();
}

// Brings every control in line with the page, the zoom, the fit mode and the printer. The zoom is
// settled first because the view's size, set last, depends on it.
void TFPreview::atualiza() {
    if (m_ajustada) {
        const QSizeF pagina = m_vista->pagina();
        // The smaller ratio makes both sides fit: a viewport of 1000 by 724 leaves 976 by 700, a
        // page of 4880 by 7000 gives 0.2 and 0.1, and 0.1 is used. If the window has no usable
        // area yet, the old zoom stays.
        const QSize area = m_rolagem->viewport()->size() - QSize(2 * Borda, 2 * Borda);
        if (pagina.width() > 0 && pagina.height() > 0 && area.width() > 0 && area.height() > 0)
            m_zoom = qBound(Zoom_Minimo, qMin(area.width() / pagina.width(), area.height() / pagina.height()),
                            Zoom_Maximo);
    }
    // Triggering a checkable action flips its mark, so the mark is set again from the real mode;
    // choosing the fit while it is on leaves it on.
    AcAjustar->setChecked(m_ajustada);
    EdPagina->blockSignals(true);
    EdPagina->setValue(m_atual);
    EdPagina->blockSignals(false);
    AcPrimeira->setEnabled(m_atual > 1);
    AcAnterior->setEnabled(m_atual > 1);
    AcProxima->setEnabled(m_atual < m_paginas);
    AcUltima->setEnabled(m_atual < m_paginas);
    m_rolagem->setAccessibleDescription(
        QStringLiteral("Página %1 de %2").arg(m_paginas > 0 ? m_atual : 0).arg(m_paginas));
    // Read from the printer rather than from the button pressed, so an orientation chosen in the
    // page setup or print dialog shows here as well.
    const bool retrato = m_printer.pageLayout().orientation() == QPageLayout::Portrait;
    AcRetrato->setCheckable(true);
    AcPaisagem->setCheckable(true);
    AcRetrato->setChecked(retrato);
    AcPaisagem->setChecked(!retrato);
    m_vista->ajusta();
}

void TFPreview::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    // A zoom chosen by hand survives resizing; only the fitted one follows the window.
    if (m_ajustada) atualiza();
}

void TFPreview::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // The pass made in the constructor had only a provisional window size, so the fit is worked
    // out again once the dialog is shown.
    atualiza();
}

void TFPreview::orientacao(bool retrato) {
    // This changes the printer itself, so printing and the PDF follow the orientation seen on
    // screen.
    m_printer.setPageOrientation(retrato ? QPageLayout::Portrait : QPageLayout::Landscape);
    repagina();
}

void TFPreview::imprimir() {
    QPrintDialog dialogo(&m_printer, this);
    if (dialogo.exec() != QDialog::Accepted) return;
    if (Imprime(m_printer, m_doc) <= 0)
        shell::Avisa_Se(true, QStringLiteral("Não foi possível imprimir."), nullptr,
                        shell::MessageKind::Erro);
    // Runs after a failed print too, because the accepted dialog may already have changed the
    // paper.
    repagina();
}

bool TFPreview::salvaPdf(const QString& arquivo, QString* erro) {
    const bool ok = Salva_PDF(m_printer, m_doc, arquivo, erro);
    // The printer has been through another output format, so the layout is taken anew whether or
    // not the file was saved.
    repagina();
    return ok;
}

bool TFPreview::salvaPlanilha(const QString& arquivo, QString* erro) {
    // In this case the reason is left as the caller passed it; otherwise the writer fills it in.
    if (!m_planilha) return false;
    return m_planilha(arquivo, erro);
}

void TFPreview::salvarPdf() {
    QString arquivo = QFileDialog::getSaveFileName(this, QStringLiteral("Salvar PDF"), QString(),
                                                   QStringLiteral("Arquivos PDF (*.pdf)"));
    // An empty name means the user cancelled, which is not reported as an error.
    if (arquivo.isEmpty()) return;
    if (!arquivo.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) arquivo += QStringLiteral(".pdf");
    QString erro;
    if (!salvaPdf(arquivo, &erro)) shell::Avisa_Se(true, erro, nullptr, shell::MessageKind::Erro);
}

void TFPreview::salvarPlanilha() {
    QString arquivo = QFileDialog::getSaveFileName(this, QStringLiteral("Salvar Planilha"), QString(),
                                                   QStringLiteral("Planilhas do Excel (*.xlsx)"));
    if (arquivo.isEmpty()) return;
    // The ending is compared without regard to case: "lista.XLSX" stays as it is, while "lista"
    // becomes "lista.xlsx".
    if (!arquivo.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive)) arquivo += QStringLiteral(".xlsx");
    QString erro;
    if (!salvaPlanilha(arquivo, &erro)) shell::Avisa_Se(true, erro, nullptr, shell::MessageKind::Erro);
}

// Returns only when the dialog closes, so the printer and the document need to live just as long
// as this call. Paper and orientation chosen in the preview remain set on the caller's printer.
void Abre_Preview(QPrinter& printer, Documento& doc, const QString& titulo, QWidget* parent,
                  const Planilha& planilha) {
    TFPreview dialogo(printer, doc, titulo, parent, planilha);
    dialogo.setWindowState(dialogo.windowState() | Qt::WindowMaximized);
    dialogo.exec();
}

} // namespace reports::preview
