#include "reports/report/qr_contatos.h"

#include "data/grid/list_query.h"
#include "reports/columns/colunas.h"
#include "reports/preview/preview.h"
#include "transfer/export/xlsx_writer.h"

#include <QFile>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QRawFont>

#include <limits>

namespace {

constexpr double Unidades_Polegada = 96.0;
constexpr double Altura_Titulo = 40.0; // title band, units
constexpr double Folga_Regua = 4.0;    // between a rule and the header text, units

const QString Titulo = QStringLiteral("Listagem de Contatos");

} // namespace

TQrContatos::TQrContatos(QObject* parent) : QObject(parent) {}

TQrContatos::~TQrContatos() = default;

void TQrContatos::QuickRepBeforePrint(const QString& arquivoOrientacao) {
    Retrato = reports::Impressao_Retrato(arquivoOrientacao);
    Largura_Linha = Retrato ? reports::Largura_Retrato : reports::Largura_Paisagem;
    Largura_Bloco = Retrato ? 753 : 1080;
}

void TQrContatos::Prepara(ListQuery* q, const QString& arquivoOrientacao) {
    m_q = q;
    QuickRepBeforePrint(arquivoOrientacao);
    m_colunas = q ? reports::Colunas_Impressao(*q) : QVector<reports::Coluna_Impressao>();
    if (q && q->isOpen()) q->fetchAll();
    configuraImpressora();
}

int TQrContatos::registros() const {
    return m_q && m_q->isOpen() ? m_q->fetchedCount() : 0;
}

QStringList TQrContatos::QRChildBand1BeforePrint() const {
    return reports::Linhas_Cabecalho(m_colunas, Largura_Linha);
}

QStringList TQrContatos::DetailBand1BeforePrint(int linha) const {
    return reports::Linhas_Registro(m_colunas, *m_q, linha, Largura_Linha);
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

int TQrContatos::Imprime(QPrinter* p) {
    QPainter painter;
    if (!p || !painter.begin(p)) return 0;
    // The preview lets the user turn the page; the lines follow the page so nothing is clipped.
    const bool retrato = p->pageLayout().orientation() == QPageLayout::Portrait;
    if (retrato != Retrato) {
        Retrato = retrato;
        Largura_Linha = Retrato ? reports::Largura_Retrato : reports::Largura_Paisagem;
        Largura_Bloco = Retrato ? 753 : 1080;
    }
    // Work in units of 1/96 inch from the top-left margin corner.
    const double k = p->resolution() / Unidades_Polegada;
    const QRectF area = p->pageLayout().paintRectPixels(p->resolution());
    const double alturaPagina = area.height() / k;

    QFont titulo(QStringLiteral("Liberation Sans"));
    titulo.setStyleHint(QFont::SansSerif);
    titulo.setBold(true);
    titulo.setPixelSize(qRound(18.0 * p->resolution() / 72.0));

    // Fixed pitch: every character is placed at its column, the block width over the line width
    // apart, whatever the font's own advance, so a full line fills the block exactly and nothing
    // wraps or is clipped.
    const double passo = Largura_Bloco * k / Largura_Linha;
    auto fonteFixa = [&](bool negrito) {
        QFont f(QStringLiteral("Liberation Mono"));
        f.setStyleHint(QFont::Monospace);
        f.setFixedPitch(true);
        f.setBold(negrito);
        f.setPixelSize(qRound(9.0 * p->resolution() / 72.0));
        return f;
    };
    const QFont cabecalho = fonteFixa(true);
    const QFont detalhe = fonteFixa(false);
    const QRawFont rawCabecalho = QRawFont::fromFont(cabecalho);
    const QRawFont rawDetalhe = QRawFont::fromFont(detalhe);
    const double alturaLinha = QFontMetricsF(detalhe, p).lineSpacing() / k;

    const QStringList linhasCabecalho = QRChildBand1BeforePrint();
    const double alturaCabecalho = 2 * Folga_Regua + linhasCabecalho.size() * alturaLinha + 2;

    auto texto = [&](const QStringList& linhas, double y, const QRawFont& fonte) {
        const double ascent = fonte.ascent();
        for (int i = 0; i < linhas.size(); ++i) {
            const QVector<quint32> glifos = fonte.glyphIndexesForString(linhas[i]);
            QVector<QPointF> posicoes(glifos.size());
            for (int c = 0; c < glifos.size(); ++c)
                posicoes[c] = QPointF(c * passo, 0);
            QGlyphRun run;
            run.setRawFont(fonte);
            run.setGlyphIndexes(glifos);
            run.setPositions(posicoes);
            painter.drawGlyphRun(QPointF(0, (y + i * alturaLinha) * k + ascent), run);
        }
    };
    auto topoPagina = [&]() -> double {
        painter.setFont(titulo);
        painter.drawText(QRectF(0, 0, Largura_Bloco * k, Altura_Titulo * k),
                         Qt::AlignHCenter | Qt::AlignVCenter, Titulo);
        double y = Altura_Titulo;
        painter.setPen(QPen(Qt::black, k));
        painter.drawLine(QPointF(0, y * k), QPointF(Largura_Bloco * k, y * k));
        texto(linhasCabecalho, y + Folga_Regua, rawCabecalho);
        y += alturaCabecalho;
        painter.drawLine(QPointF(0, y * k), QPointF(Largura_Bloco * k, y * k));
        return y + 2;
    };

    int paginas = 1;
    double y = topoPagina();
    const int total = registros();
    for (int r = 0; r < total; ++r) {
        const QStringList linhas = DetailBand1BeforePrint(r);
        const double altura = linhas.size() * alturaLinha;
        // A record is kept whole: it goes to the next page when it does not fit (unless it is
        // the first on its page, which no page can hold better).
        if (y + altura > alturaPagina && y > Altura_Titulo + alturaCabecalho + 2.5) {
            p->newPage();
            ++paginas;
            y = topoPagina();
        }
        texto(linhas, y, rawDetalhe);
        y += altura;
    }
    painter.end();
    return paginas;
}

void TQrContatos::Visualiza(QWidget* parent) {
    reports::preview::Abre_Preview(
        printer(), [this](QPrinter* p) { Imprime(p); }, Titulo, parent,
        [this](const QString& arquivo, QString* erro) { return Salva_Planilha(arquivo, erro); });
}

namespace {

// The printed list as the spreadsheet writer reads it: the header, then the records.
class TabelaImpressa : public exportacao::Tabela {
public:
    TabelaImpressa(const QVector<reports::Coluna_Impressao>& colunas, const ListQuery* q, int registros)
        : m_colunas(colunas), m_q(q), m_registros(registros) {}
    int colunas() const override { return int(m_colunas.size()); }
    int linhas() const override { return m_registros + 1; }
    void linha(int i, QStringList& celulas) const override {
        celulas.clear();
        for (const reports::Coluna_Impressao& c : m_colunas)
            celulas << (i == 0 ? c.rotulo
                               : reports::Texto_Celula(m_q->value(i - 1, c.campo), std::numeric_limits<int>::max()));
    }

private:
    const QVector<reports::Coluna_Impressao>& m_colunas;
    const ListQuery* m_q;
    int m_registros;
};

} // namespace

bool TQrContatos::Salva_Planilha(const QString& arquivo, QString* erro) const {
    const QString temporario = arquivo + QStringLiteral(".parcial");
    QFile::remove(temporario);
    const TabelaImpressa tabela(m_colunas, m_q, registros());
    if (!exportacao::escreveXlsx(temporario, tabela, QStringLiteral("Contatos"), erro)) {
        QFile::remove(temporario);
        return false;
    }
    return reports::preview::Poe_No_Lugar(temporario, arquivo, erro);
}
