/*
 * Prepares, lays out, draws and exports the printed contact list. Prepara must come first: it
 * reads the orientation, walks the list into a record file and counts each record's lines for both
 * orientations. medidas() turns those counts into page starts and keeps the result until the
 * resolution, orientation or paint area changes. paginas and desenhaPagina, called by the preview
 * and by printing, both go through it, and drawing reads back just the records of the page asked
 * for. Salva_Planilha writes the same record file out as a workbook.
 */
#include "reports/report/qr_contatos.h"

#include "data/db.h"
#include "data/grid/entrada_suspensa.h"
#include "data/grid/list_query.h"
#include "data/grid/list_read.h"
#include "data/grid/list_stream.h"
#include "reports/columns/colunas.h"
#include "reports/preview/registros.h"
#include "transfer/export/xlsx_writer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QRawFont>

#include <limits>

namespace {

// Vertical positions and the block width are kept in these units and multiplied by `k` when drawn,
// so one layout rule serves any printer resolution.
constexpr double Unidades_Polegada = 96.0;
constexpr double Altura_Titulo = 40.0; // title band, units
constexpr double Folga_Regua = 4.0;    // between a rule and the header text, units

const QString Titulo = QStringLiteral("Listagem de Contatos");

} // namespace

// What a page is laid out with, for one paper, orientation and resolution.
struct TQrContatos::Medidas {
    // The resolution, the orientation and the area are the key medidas() compares before it uses
    // this layout again.
    int resolucao = 0;
    bool retrato = true;
    QRectF area;
    double k = 1;            // device pixels per unit
    double alturaPagina = 0; // units
    double passo = 0;        // device pixels per character
    QFont titulo;
    QRawFont rawCabecalho, rawDetalhe;
    double alturaLinha = 0;
    QStringList linhasCabecalho;
    double alturaCabecalho = 0;
};

TQrContatos::TQrContatos(QObject* parent) : QObject(parent) {}

// Defined here because the header only declares Medidas and Registros, and unique_ptr needs the
// complete types to delete them.
TQrContatos::~TQrContatos() = default;

void TQrContatos::QuickRepBeforePrint(const QString& arquivoOrientacao) {
    Retrato = reports::Impressao_Retrato(arquivoOrientacao);
    Largura_Linha = Retrato ? reports::Largura_Retrato : reports::Largura_Paisagem;
    // Both blocks fit A4 inside its 5 mm margins: 200 mm are about 755.9 units and 287 mm about
    // 1084.7. A character gets 753 / 107 = 7.04 units in portrait and 1080 / 154 = 7.01 in
    // landscape.
    Largura_Bloco = Retrato ? 753 : 1080;
}

bool TQrContatos::Prepara(ListQuery* q, const QString& arquivoOrientacao, QString* erro) {
    // Must run before configuraImpressora, which sets the page from Retrato. A page turned in an
    // earlier preview thus goes back to the orientation in the file.
    QuickRepBeforePrint(arquivoOrientacao);
    m_colunas = q ? reports::Colunas_Impressao(*q) : QVector<reports::Coluna_Impressao>();
    m_registros.reset();
    m_linhasRetrato.clear();
    m_linhasPaisagem.clear();
    // The key of the kept layout knows nothing of the records, so without this reset a new list
    // could be drawn with the page starts of the one before.
    m_medidas.reset();
    m_inicios.clear();
    configuraImpressora();
    // No list, or a closed one, is not an error: the report has no records and prints one page
    // with title and header.
    if (!q || !q->isOpen()) return true;

    auto registros = std::make_unique<reports::Registros>();
    if (!registros->abre(erro)) return false;
    // Texts are kept whole: the printed lines cut them to their column, the spreadsheet does not.
    QStringList textos, cortados;
    // Turns false when a record cannot be written and ends either loop below; termina is called in
    // that case too.
    bool gravou = true;
    EntradaSuspensa suspensa;
    QElapsedTimer pintura;
    pintura.start();
    const auto grava = [&](const ListQuery& l, int r) {
        textos.clear();
        cortados.clear();
        for (const reports::Coluna_Impressao& c : m_colunas) {
            // The largest int as width means no cut, so the record file holds whole texts.
            textos << reports::Texto_Celula(l.value(r, c.campo), std::numeric_limits<int>::max());
            cortados << textos.last().left(c.largura);
        }
        if (!registros->acrescenta(textos)) return gravou = false;
        const auto conta = [&](int largura) {
            // A quint8 would wrap, 256 lines becoming 0, so the count stops at 255. Pages are laid
            // out from this number, while linhasDe builds the lines drawn; both must cut and break
            // in the same way.
            return quint8(qMin<qsizetype>(255, reports::Monta_Linhas(m_colunas, cortados, largura).size()));
        };
        // Counting for both orientations now lets the user turn the page later without reading the
        // record file again.
        m_linhasRetrato << conta(reports::Largura_Retrato);
        m_linhasPaisagem << conta(reports::Largura_Paisagem);
        ListStream::paint(pintura, 50);
        return true;
    };
    try {
        // Rows already fetched are read straight from the list; otherwise a stream walks them, and
        // `r` then counts within the current batch, not within the list.
        if (q->allFetched()) {
            for (int r = 0; r < q->fetchedCount() && gravou; ++r)
                grava(*q, r);
        } else {
            ListStream s(*q);
            while (gravou && s.next())
                for (int r = 0; r < s.rows() && gravou; ++r)
                    grava(s.batch(), r);
        }
    } catch (const db::Error& e) {
        // A list cut short must not print as the whole.
        m_linhasRetrato.clear();
        m_linhasPaisagem.clear();
        if (erro) *erro = e.text();
        return false;
    }
    if (!registros->termina(erro)) {
        m_linhasRetrato.clear();
        m_linhasPaisagem.clear();
        return false;
    }
    // Handed over only once the file is complete, so after a failed walk registros() gives 0.
    m_registros = std::move(registros);
    return true;
}

int TQrContatos::registros() const {
    return m_registros ? int(m_registros->quantos()) : 0;
}

QStringList TQrContatos::QRChildBand1BeforePrint() const {
    return reports::Linhas_Cabecalho(m_colunas, Largura_Linha);
}

QStringList TQrContatos::linhasDe(const QStringList& textos) const {
    QStringList cortados;
    // The file keeps texts whole, so they are cut here to the same widths as when the lines were
    // counted.
    for (int i = 0; i < m_colunas.size(); ++i)
        cortados << textos.value(i).left(m_colunas[i].largura);
    return reports::Monta_Linhas(m_colunas, cortados, Largura_Linha);
}

QStringList TQrContatos::DetailBand1BeforePrint(int linha) const {
    QStringList textos;
    if (m_registros) m_registros->le(linha, textos);
    return linhasDe(textos);
}

QPrinter& TQrContatos::printer() {
    if (!m_printer) configuraImpressora();
    return *m_printer;
}

void TQrContatos::configuraImpressora() {
    if (!m_printer) m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    m_printer->setDocName(Titulo);
    m_printer->setPageLayout(QPageLayout(QPageSize(QPageSize::A4),
                                         Retrato ? QPageLayout::Portrait : QPageLayout::Landscape,
                                         QMarginsF(5, 5, 5, 5), QPageLayout::Millimeter));
}

void TQrContatos::segueOrientacao(QPrinter& p) {
    // The preview lets the user turn the page; the lines follow the page so nothing is clipped.
    const bool retrato = p.pageLayout().orientation() == QPageLayout::Portrait;
    if (retrato != Retrato) {
        Retrato = retrato;
        Largura_Linha = Retrato ? reports::Largura_Retrato : reports::Largura_Paisagem;
        Largura_Bloco = Retrato ? 753 : 1080;
    }
}

// Gives the layout for the printer's present page and rebuilds m_inicios along with it, so callers
// must come here before they read m_inicios. The reference holds until a later call lays the pages
// out anew.
const TQrContatos::Medidas& TQrContatos::medidas(QPrinter& p) {
    segueOrientacao(p);
    const QRectF area = p.pageLayout().paintRectPixels(p.resolution());
    if (m_medidas && m_medidas->resolucao == p.resolution() && m_medidas->retrato == Retrato &&
        m_medidas->area == area)
        return *m_medidas;
    auto m = std::make_unique<Medidas>();
    m->resolucao = p.resolution();
    m->retrato = Retrato;
    m->area = area;
    // Work in units of 1/96 inch from the top-left margin corner.
    m->k = p.resolution() / Unidades_Polegada;
    m->alturaPagina = area.height() / m->k;
    m->titulo = QFont(QStringLiteral("Liberation Sans"));
    m->titulo.setStyleHint(QFont::SansSerif);
    m->titulo.setBold(true);
    // 18 points as pixels of this printer: at 1200 per inch, 18 * 1200 / 72 = 300.
    m->titulo.setPixelSize(qRound(18.0 * p.resolution() / 72.0));
    // Fixed pitch: every character is placed at its column, the block width over the line width
    // apart, whatever the font's own advance, so a full line fills the block exactly and nothing
    // wraps or is clipped.
    m->passo = Largura_Bloco * m->k / Largura_Linha;
    auto fonteFixa = [&](bool negrito) {
        QFont f(QStringLiteral("Liberation Mono"));
        f.setStyleHint(QFont::Monospace);
        f.setFixedPitch(true);
        f.setBold(negrito);
        f.setPixelSize(qRound(9.0 * p.resolution() / 72.0));
        return f;
    };
    const QFont detalhe = fonteFixa(false);
    m->rawCabecalho = QRawFont::fromFont(fonteFixa(true));
    m->rawDetalhe = QRawFont::fromFont(detalhe);
    m->alturaLinha = QFontMetricsF(detalhe, &p).lineSpacing() / m->k;
    m->linhasCabecalho = QRChildBand1BeforePrint();
    m->alturaCabecalho = 2 * Folga_Regua + m->linhasCabecalho.size() * m->alturaLinha + 2;

    // Where each page starts. A record is kept whole: it goes to the next page when it does not
    // fit (unless it is the first on its page, which no page can hold better).
    const QVector<quint8>& linhas = Retrato ? m_linhasRetrato : m_linhasPaisagem;
    m_inicios.clear();
    m_inicios << 0;
    // Must equal what topoPagina returns, or the records drawn would not match the page breaks.
    // With a header of 24 both give 40 + 24 + 2 = 66.
    const double topo = Altura_Titulo + m->alturaCabecalho + 2;
    double y = topo;
    for (qsizetype r = 0; r < linhas.size(); ++r) {
        const double altura = linhas[r] * m->alturaLinha;
        // The second test asks whether the page already holds a record. `y` starts at the header
        // plus 2, so the 2.5 leaves half a unit for rounding; without the test a record taller
        // than the page would leave an empty page before it.
        if (y + altura > m->alturaPagina && y > Altura_Titulo + m->alturaCabecalho + 2.5) {
            m_inicios << r;
            y = topo;
        }
        y += altura;
    }
    // The closing entry gives the last page its end: 25 records at 10 a page make 0, 10, 20, 25,
    // which is three pages. No records make 0, 0, one page.
    m_inicios << linhas.size();
    m_medidas = std::move(m);
    return *m_medidas;
}

void TQrContatos::texto(QPainter& painter, const Medidas& m, const QStringList& linhas, double y,
                        bool cabecalho) const {
    const QRawFont& fonte = cabecalho ? m.rawCabecalho : m.rawDetalhe;
    const double ascent = fonte.ascent();
    for (int i = 0; i < linhas.size(); ++i) {
        const QVector<quint32> glifos = fonte.glyphIndexesForString(linhas[i]);
        QVector<QPointF> posicoes(glifos.size());
        for (int c = 0; c < glifos.size(); ++c)
            posicoes[c] = QPointF(c * m.passo, 0);
        QGlyphRun run;
        run.setRawFont(fonte);
        run.setGlyphIndexes(glifos);
        run.setPositions(posicoes);
        // A glyph run is placed by its baseline, so the ascent is added to the top of the line; it
        // is already in device pixels and is not multiplied by `k`.
        painter.drawGlyphRun(QPointF(0, (y + i * m.alturaLinha) * m.k + ascent), run);
    }
}

double TQrContatos::topoPagina(QPainter& painter, const Medidas& m) const {
    painter.setFont(m.titulo);
    painter.drawText(QRectF(0, 0, Largura_Bloco * m.k, Altura_Titulo * m.k),
                     Qt::AlignHCenter | Qt::AlignVCenter, Titulo);
    double y = Altura_Titulo;
    painter.setPen(QPen(Qt::black, m.k));
    painter.drawLine(QPointF(0, y * m.k), QPointF(Largura_Bloco * m.k, y * m.k));
    texto(painter, m, m.linhasCabecalho, y + Folga_Regua, true);
    y += m.alturaCabecalho;
    painter.drawLine(QPointF(0, y * m.k), QPointF(Largura_Bloco * m.k, y * m.k));
    return y + 2;
}

int TQrContatos::paginas(QPrinter& printer) {
    medidas(printer);
    return int(m_inicios.size()) - 1;
}

void TQrContatos::desenhaPagina(QPainter& painter, QPrinter& printer, int pagina) {
    // Asked again for each page, since the printer's page may have been turned since the last one.
    const Medidas& m = medidas(printer);
    if (pagina < 0 || pagina + 1 >= m_inicios.size()) return;
    double y = topoPagina(painter, m);
    QStringList textos;
    for (qint64 r = m_inicios[pagina]; r < m_inicios[pagina + 1]; ++r) {
        if (m_registros) m_registros->le(r, textos);
        const QStringList linhas = linhasDe(textos);
        texto(painter, m, linhas, y, false);
        y += linhas.size() * m.alturaLinha;
    }
}

int TQrContatos::Imprime(QPrinter* p) {
    return p ? reports::preview::Imprime(*p, *this) : 0;
}

void TQrContatos::Visualiza(QWidget* parent) {
    // The preview keeps references to the printer and to this report, and the save callback holds
    // `this`, so the report must live as long as the preview is open.
    reports::preview::Abre_Preview(
        printer(), *this, Titulo, parent,
        [this](const QString& arquivo, QString* erro) { return Salva_Planilha(arquivo, erro); });
}

namespace {

// The printed list as the spreadsheet writer reads it (in order): the header, then the records
// read back from the record file.
class TabelaImpressa : public exportacao::Tabela {
public:
    // Keeps a reference and a plain pointer, so the columns and the record file must outlive the
    // table.
    TabelaImpressa(const QVector<reports::Coluna_Impressao>& colunas, const reports::Registros* registros)
        : m_colunas(colunas), m_registros(registros) {}
    int colunas() const override { return int(m_colunas.size()); }
    // One more than the records, for the header: 3 records make 4 rows, and row `i` is record i -
    // 1. Without a record file only row 0 exists, so linha() never reaches the null pointer.
    int linhas() const override { return int(m_registros ? m_registros->quantos() : 0) + 1; }
    void linha(int i, QStringList& celulas) const override {
        celulas.clear();
        if (i == 0) {
            for (const reports::Coluna_Impressao& c : m_colunas)
                celulas << c.rotulo;
            return;
        }
        // linha() has no way to report an error, so the failure is remembered for Salva_Planilha
        // to check, and the row is filled up with empty cells.
        if (!m_registros->le(i - 1, celulas)) m_falhou = true;
        while (celulas.size() < m_colunas.size())
            celulas << QString();
    }
    bool falhou() const { return m_falhou; }

private:
    const QVector<reports::Coluna_Impressao>& m_colunas;
    const reports::Registros* m_registros;
    mutable bool m_falhou = false;
};

} // namespace

bool TQrContatos::Salva_Planilha(const QString& arquivo, QString* erro) const {
    const QString temporario = arquivo + QStringLiteral(".parcial");
    // A leftover of an earlier save is removed first. The target file is not touched until the
    // last step, so a failed save leaves the old one as it was.
    QFile::remove(temporario);
    const TabelaImpressa tabela(m_colunas, m_registros.get());
    // A million rows and their compression take seconds: written away from the window, which
    // paints meanwhile (without input).
    bool escreveu = false;
    QString motivo;
    listread::executaAParte(
        [&] { escreveu = exportacao::escreveXlsx(temporario, tabela, QStringLiteral("Contatos"), &motivo); });
    // The writer's own failure comes first because it brings a reason; falhou() covers a workbook
    // that was written but lacks a record.
    if (!escreveu) {
        if (erro) *erro = motivo;
        QFile::remove(temporario);
        return false;
    }
    if (tabela.falhou()) {
        // A record that did not read back must not leave a spreadsheet short of it.
        QFile::remove(temporario);
        if (erro) *erro = QStringLiteral("Não foi possível gravar o arquivo \"%1\".").arg(arquivo);
        return false;
    }
    return reports::preview::Poe_No_Lugar(temporario, arquivo, erro);
}
