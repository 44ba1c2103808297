#include "reports/labels/etiquetas_impressao.h"

#include "reports/preview/preview.h"

#include <QPageLayout>
#include <QPainter>
#include <QPrinter>

namespace etiquetas {

void Configura_Pagina(QPrinter& printer, const Configuracao& c) {
    const Geometria g = Carrega_Configuracoes(c);
    // The paper as it lies for drawing: in landscape the sheet's height runs across. Page sizes
    // are portrait by definition, so the shorter side goes first and the orientation says how.
    const double w = g.larguraPagina, h = g.alturaPagina;
    const QPageSize tamanho(QSizeF(qMin(w, h), qMax(w, h)), QPageSize::Millimeter, QString(),
                            QPageSize::ExactMatch);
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

void Desenha(QPainter& p, double porMm, const Configuracao& c, const QVector<QStringList>& etiquetas,
             bool bordas, const std::function<void()>& novaPagina) {
    const Geometria g = Carrega_Configuracoes(c);
    const auto mm = [porMm](const QRectF& r) {
        return QRectF(r.x() * porMm, r.y() * porMm, r.width() * porMm, r.height() * porMm);
    };
    const double unidade = 1.0 / 3.77; // mm per screen unit
    p.setFont(Fonte(c));
    const QPen pontilhada(Qt::black, 0, Qt::DotLine);
    int folha = 0;
    for (int n = 0; n < etiquetas.size(); ++n) {
        const Lugar l = lugar(c, g, n);
        if (l.folha != folha) {
            novaPagina();
            folha = l.folha;
        }
        const QRectF banda = mm(l.banda);
        if (bordas) {
            p.setPen(pontilhada);
            p.drawRect(banda);
        }
        p.setPen(Qt::black);
        // A line never runs into the neighbouring label, however long it is or high it starts.
        p.save();
        p.setClipRect(banda);
        const QStringList& linhas = etiquetas[n];
        for (int i = 0; i < 5 && i < linhas.size(); ++i) {
            if (linhas[i].isEmpty()) continue;
            const QRectF r = mm(QRectF(l.banda.x() + Geometria::Esquerda * unidade,
                                       l.banda.y() + g.topos[i] * unidade, 10000, 10000));
            p.drawText(r, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, linhas[i]);
        }
        p.restore();
    }
}

bool Salva_Pdf(const QString& arquivo, const Configuracao& c, const QVector<QStringList>& etiquetas,
               bool bordas) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("Etiquetas"));
    Configura_Pagina(printer, c);
    return reports::preview::Salva_PDF(
        printer, [&](QPrinter* p) { Desenha(*p, c, etiquetas, bordas); }, arquivo);
}

void Visualiza(const Configuracao& c, const QVector<QStringList>& etiquetas, bool bordas, QWidget* pai) {
    if (etiquetas.isEmpty()) return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("Etiquetas"));
    Configura_Pagina(printer, c);
    reports::preview::Abre_Preview(
        printer, [&](QPrinter* p) { Desenha(*p, c, etiquetas, bordas); },
        QStringLiteral("Visualização da Impressão"), pai);
}

} // namespace etiquetas
