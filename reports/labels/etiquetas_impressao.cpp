/*
 * Draws labels onto pages for the preview, the printer and PDF files. Salva_Pdf and both Visualiza
 * functions set up the page with Configura_Pagina before any drawing, and each label is then drawn
 * by Desenha_Etiqueta at the place lugar gives it. Salva_Pdf goes through Desenha, which takes the
 * whole list in one pass; Visualiza hands the preview a Folhas, which fetches labels by number and
 * draws one page at a time, so a record file need not be loaded whole.
 */
#include "reports/labels/etiquetas_impressao.h"

#include "reports/preview/preview.h"
#include "reports/preview/registros.h"

#include <QPageLayout>
#include <QPainter>
#include <QPrinter>

namespace etiquetas {

// The orientation follows from the sides, not from c.orientacao: a sheet 100 mm wide and 50 mm
// high in "Retrato" becomes a 50 x 100 page turned to landscape, still 100 mm wide for drawing.
void Configura_Pagina(QPrinter& printer, const Configuracao& c) {
    const Geometria g = Carrega_Configuracoes(c);
    // The paper as it lies for drawing: in landscape the sheet's height runs across. Page sizes
    // are portrait by definition, so the shorter side goes first and the orientation says how.
    const double w = g.larguraPagina, h = g.alturaPagina;
    const QPageSize tamanho(QSizeF(qMin(w, h), qMax(w, h)), QPageSize::Millimeter, QString(),
                            QPageSize::ExactMatch);
    // Puts the origin at the paper's corner, from which lugar already counts the margins.
    printer.setFullPage(true);
    // Label sheets go in the first tray; a printer with a single source takes this as its own.
    printer.setPaperSource(QPrinter::Upper);
    printer.setPageLayout(QPageLayout(tamanho, w > h ? QPageLayout::Landscape : QPageLayout::Portrait,
                                      QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
}

QFont Fonte(const Configuracao& c) {
    const QString nome = Get_Nome_Fonte(c.fonte);
    QFont f(nome);
    // The stations' fonts are not on every system: the Liberation fonts have the same metrics.
    const QString reserva = nome == QLatin1String("Times New Roman") ? QStringLiteral("Liberation Serif")
                                                                     : QStringLiteral("Liberation Sans");
    f.setFamilies({nome, reserva});
    f.setPointSize(qMax(1, c.tamanhoFonte));
    return f;
}

void Desenha(QPrinter& printer, const Configuracao& c, const QVector<QStringList>& etiquetas, bool bordas) {
    if (etiquetas.isEmpty()) return;
    QPainter p(&printer);
    if (!p.isActive()) return;
    Desenha(p, printer.resolution() / 25.4, c, etiquetas, bordas, [&] { printer.newPage(); });
}

// The first page already exists, so novaPagina is called only when the sheet number changes: with
// 30 labels a sheet, first at label 30.
void Desenha(QPainter& p, double porMm, const Configuracao& c, const QVector<QStringList>& etiquetas,
             bool bordas, const std::function<void()>& novaPagina) {
    const Geometria g = Carrega_Configuracoes(c);
    p.setFont(Fonte(c));
    int folha = 0;
    for (int n = 0; n < etiquetas.size(); ++n) {
        const Lugar l = lugar(c, g, n);
        if (l.folha != folha) {
            novaPagina();
            folha = l.folha;
        }
        Desenha_Etiqueta(p, porMm, c, g, n, etiquetas[n], bordas);
    }
}

void Desenha_Etiqueta(QPainter& p, double porMm, const Configuracao& c, const Geometria& g, qint64 n,
                      const QStringList& linhas, bool bordas) {
    const auto mm = [porMm](const QRectF& r) {
        return QRectF(r.x() * porMm, r.y() * porMm, r.width() * porMm, r.height() * porMm);
    };
    const double unidade = 1.0 / 3.77; // mm per screen unit
    const QPen pontilhada(Qt::black, 0, Qt::DotLine);
    const Lugar l = lugar(c, g, int(n));
    const QRectF banda = mm(l.banda);
    if (bordas) {
        p.setPen(pontilhada);
        p.drawRect(banda);
    }
    p.setPen(Qt::black);
    // A line never runs into the neighbouring label, however long it is or high it starts.
    p.save();
    p.setClipRect(banda);
    for (int i = 0; i < 5 && i < linhas.size(); ++i) {
        if (linhas[i].isEmpty()) continue;
        // The huge box leaves the cutting to the clip. With the default settings the first line
        // starts 14 / 3.77 = 3.71 mm below the band's top.
        const QRectF r = mm(QRectF(l.banda.x() + Geometria::Esquerda * unidade,
                                   l.banda.y() + g.topos[i] * unidade, 10000, 10000));
        p.drawText(r, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, linhas[i]);
    }
    // Drops the clip as well; otherwise the next label's dotted frame would be clipped to this
    // band.
    p.restore();
}

Folhas::Folhas(const Configuracao& c, bool bordas, qint64 quantas,
               std::function<QStringList(qint64)> etiqueta)
    : m_c(c), m_g(Carrega_Configuracoes(c)), m_bordas(bordas), m_quantas(quantas),
      m_etiqueta(std::move(etiqueta)) {}

// Must match the count lugar works with, or a page would ask for labels that belong on another
// sheet.
qint64 Folhas::porFolha() const {
    return qint64(qMax(1, m_c.colunas)) * qMax(1, m_g.linhasPorFolha);
}

// Rounds up: 61 labels at 30 a sheet give (61 + 29) / 30 = 3 pages.
int Folhas::paginas(QPrinter&) {
    return m_quantas <= 0 ? 0 : int((m_quantas + porFolha() - 1) / porFolha());
}

// Pages count from 0, and each can be drawn without the ones before it. With 61 labels at 30 a
// sheet, page 2 draws label 60 alone. n stays the number in the whole run, since lugar reduces it
// to a place on the sheet.
void Folhas::desenhaPagina(QPainter& painter, QPrinter& printer, int pagina) {
    const double porMm = printer.resolution() / 25.4;
    painter.setFont(Fonte(m_c));
    const qint64 inicio = pagina * porFolha();
    const qint64 fim = qMin(m_quantas, inicio + porFolha());
    for (qint64 n = inicio; n < fim; ++n)
        Desenha_Etiqueta(painter, porMm, m_c, m_g, n, m_etiqueta(n), m_bordas);
}

bool Salva_Pdf(const QString& arquivo, const Configuracao& c, const QVector<QStringList>& etiquetas,
               bool bordas) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("Etiquetas"));
    Configura_Pagina(printer, c);
    return reports::preview::Salva_PDF(
        printer, [&](QPrinter* p) { Desenha(*p, c, etiquetas, bordas); }, arquivo);
}

// The printer and folhas last only for this call, and folhas refers to the caller's list, so
// Abre_Preview must be finished with them when it returns.
void Visualiza(const Configuracao& c, const QVector<QStringList>& etiquetas, bool bordas, QWidget* pai) {
    if (etiquetas.isEmpty()) return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("Etiquetas"));
    Configura_Pagina(printer, c);
    Folhas folhas(c, bordas, etiquetas.size(), [&etiquetas](qint64 n) { return etiquetas.value(int(n)); });
    reports::preview::Abre_Preview(printer, folhas, QStringLiteral("Visualização da Impressão"), pai);
}

void Visualiza(const Configuracao& c, const reports::Registros& etiquetas, bool bordas, QWidget* pai) {
    if (etiquetas.quantos() == 0) return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("Etiquetas"));
    Configura_Pagina(printer, c);
    // A label that does not read back is left blank rather than shifting the others.
    QStringList linhas;
    Folhas folhas(c, bordas, etiquetas.quantos(), [&](qint64 n) {
        etiquetas.le(n, linhas);
        return linhas;
    });
    reports::preview::Abre_Preview(printer, folhas, QStringLiteral("Visualização da Impressão"), pai);
}

} // namespace etiquetas
