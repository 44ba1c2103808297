// The printed contact list written as PDF, against reading the same rows alone and against
// printing the same lines with plain drawText calls (the obvious way, which lets the font's own
// advance decide the pitch). Ratios only; run on demand.
// Then "Imprimir" as the user runs it (rows walked into the record file, the preview opened and
// paged through, PDF and .xlsx saved from it), each in a process of its own: its memory peak over
// the idle program (the list open and its first rows read) and the window's longest stall, against
// walking the same rows alone; and, with "antigo", the same for the way it was done before (every
// row read into the list, the preview holding every page). Last, the old way's PDF and .xlsx
// against the new on the first rows: they must be the same bytes but for the dates.
#include "data/grid/list_query.h"
#include "data/grid/list_stream.h"
#include "data/modules/modules.h"
#include "data/schema.h"
#include "reports/preview/preview.h"
#include "reports/report/linhas.h"
#include "reports/report/qr_contatos.h"
#include "support/driver.h"
#include "support/event_gap.h"
#include "support/proc_status.h"
#include "support/median.h"
#include "transfer/export/xlsx_writer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QRawFont>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>
#include <QWidget>
#include <algorithm>
#include <limits>

namespace {

// Reopens the list on the contacts whose code is at most `limite`; zero or less clears the filter
// line and lists them all. The bound is on cod_contato and not on a number of rows: with a limit
// of 2000 and ten codes missing below it, at most 1990 rows come.
void abre(ListQuery& q, int limite) {
    q.close();
    q.setLine(4, limite > 0 ? QStringLiteral(" and c.cod_contato <= %1").arg(limite) : QString());
    q.open();
}

// Every row's lines drawn with drawText, 75 records a page, A4 portrait.
int ingenuo(ListQuery& q, const QString& arquivo) {
    // The painter is declared after the writer, so it is destroyed first and ends its drawing
    // while the writer still exists.
    QPdfWriter pdf(arquivo);
    pdf.setResolution(1200);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    QPainter p(&pdf);
    QFont f(QStringLiteral("Liberation Mono"));
    // At 1200 dots per inch 150 pixels are 9 points (150 / 1200 * 72), the same size imprimeAntigo
    // gives its rows.
    f.setPixelSize(150);
    p.setFont(f);
    const auto colunas = reports::Colunas_Impressao(q);
    // The loop below stops at fetchedCount, so all rows must be read first; the caller's timing
    // therefore covers the reading as well as the drawing.
    q.fetchAll();
    int paginas = 1, y = 0;
    for (int r = 0; r < q.fetchedCount(); ++r) {
        for (const QString& l : reports::Linhas_Registro(colunas, q, r, reports::Largura_Retrato)) {
            // Tested before each line and not each record, so a record of several lines can run
            // over to the next page. The line at y = 12750 (75 * 170) still goes on the page,
            // which makes 76 lines from y = 0; the next, at 12920, opens a new page.
            if (y > 75 * 170) {
                pdf.newPage();
                ++paginas;
                y = 0;
            }
            p.drawText(0, 600 + y, l);
            y += 170;
        }
    }
    return paginas;
}

// The printed list as it was drawn before the record file: every row read into the list and all
// pages drawn in one go (kept here as the baseline the new output must equal).
int imprimeAntigo(QPrinter* p, const QVector<reports::Coluna_Impressao>& colunas, const ListQuery& q) {
    constexpr double Unidades_Polegada = 96.0, Altura_Titulo = 40.0, Folga_Regua = 4.0;
    const QString Titulo = QStringLiteral("Listagem de Contatos");
    QPainter painter;
    // Without a printer, or when painting on it cannot begin, nothing is drawn and the count is 0
    // pages.
    if (!p || !painter.begin(p)) return 0;
    const bool Retrato = p->pageLayout().orientation() == QPageLayout::Portrait;
    const int Largura_Linha = Retrato ? reports::Largura_Retrato : reports::Largura_Paisagem;
    // In units of 1/96 inch. On A4 with the 5 mm margins set by the callers here, the printable
    // width is 200 mm (about 756 units) upright and 287 mm (about 1085) on its side, so both
    // blocks fit.
    const int Largura_Bloco = Retrato ? 753 : 1080;
    // Device pixels per unit: at 1200 dots per inch k is 12.5. Positions are kept in units and
    // multiplied by k only when drawn, so the layout does not depend on the resolution.
    const double k = p->resolution() / Unidades_Polegada;
    const QRectF area = p->pageLayout().paintRectPixels(p->resolution());
    const double alturaPagina = area.height() / k;
    QFont titulo(QStringLiteral("Liberation Sans"));
    titulo.setStyleHint(QFont::SansSerif);
    titulo.setBold(true);
    titulo.setPixelSize(qRound(18.0 * p->resolution() / 72.0));
    // The width of one character cell in device pixels: the block shared equally among the
    // characters of a full line. Columns stay aligned whatever advance the font itself has.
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
    // The metrics are taken for the printer and come in its pixels; dividing by k brings the line
    // height back to units, like the other heights.
    const double alturaLinha = QFontMetricsF(detalhe, p).lineSpacing() / k;
    const QStringList linhasCabecalho = reports::Linhas_Cabecalho(colunas, Largura_Linha);
    const double alturaCabecalho = 2 * Folga_Regua + linhasCabecalho.size() * alturaLinha + 2;
    // Draws lines from `y`, the top of the first one in units. A glyph run is placed by its
    // baseline, so the ascent is added, after the scaling because it is already in device pixels.
    auto texto = [&](const QStringList& linhas, double y, const QRawFont& fonte) {
        const double ascent = fonte.ascent();
        for (int i = 0; i < linhas.size(); ++i) {
            const QVector<quint32> glifos = fonte.glyphIndexesForString(linhas[i]);
            QVector<QPointF> posicoes(glifos.size());
            // Each glyph is put at its column times the cell width, in place of the positions the
            // font would give.
            for (int c = 0; c < glifos.size(); ++c)
                posicoes[c] = QPointF(c * passo, 0);
            QGlyphRun run;
            run.setRawFont(fonte);
            run.setGlyphIndexes(glifos);
            run.setPositions(posicoes);
            painter.drawGlyphRun(QPointF(0, (y + i * alturaLinha) * k + ascent), run);
        }
    };
    // Draws the title and the column header between two rules, and returns the height, in units,
    // where the first record goes. It draws on whatever page is current, so on later pages it must
    // come after newPage.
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
    // Only rows already fetched are printed, and `q` is const here, so the caller must have called
    // fetchAll before.
    for (int r = 0; r < q.fetchedCount(); ++r) {
        const QStringList linhas = reports::Linhas_Registro(colunas, q, r, Largura_Linha);
        const double altura = linhas.size() * alturaLinha;
        // A record is never split: if it does not fit whole, it goes to a new page. The second
        // test is false at the top of a page, where y is 40 + header + 2, below the 42.5 + header
        // compared with; so a record taller than a page is drawn there and does not leave a page
        // with only its header.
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

// The old spreadsheet: the header, then the rows read into the list.
class TabelaAntiga : public exportacao::Tabela {
public:
    // Keeps references and no copies: the columns and the list must outlive the table, and the
    // list must not be reopened while the table is in use.
    TabelaAntiga(const QVector<reports::Coluna_Impressao>& colunas, const ListQuery& q)
        : m_colunas(colunas), m_q(q) {}
    int colunas() const override { return int(m_colunas.size()); }
    // One more than the rows fetched, for the header. Sheet row 0 holds the labels and sheet row i
    // holds list row i - 1, so row 1 is the list's row 0.
    int linhas() const override { return m_q.fetchedCount() + 1; }
    void linha(int i, QStringList& celulas) const override {
        celulas.clear();
        for (const reports::Coluna_Impressao& c : m_colunas)
            celulas << (i == 0 ? c.rotulo
                               : reports::Texto_Celula(m_q.value(i - 1, c.campo),
                                                       std::numeric_limits<int>::max()));
    }

private:
    const QVector<reports::Coluna_Impressao>& m_colunas;
    const ListQuery& m_q;
};

QByteArray pdfSemData(const QString& arquivo) {
    QFile f(arquivo);
    // A file that cannot be opened gives an empty result, which compara counts as a difference.
    if (!f.open(QIODevice::ReadOnly)) return {};
    static const QRegularExpression data(QStringLiteral("/CreationDate \\(D:[^)]*\\)"));
    // Latin-1 maps each byte to one character and back, so the compressed streams pass through the
    // text replacement unchanged; UTF-8 would alter them.
    return QString::fromLatin1(f.readAll()).replace(data, QString()).toLatin1();
}

// The workbook's parts but the document properties (which hold its date), through unzip.
QByteArray xlsxSemData(const QString& arquivo) {
    QProcess lista;
    lista.start(QStringLiteral("unzip"), {QStringLiteral("-Z1"), arquivo});
    lista.waitForFinished(60000);
    QByteArray tudo;
    // unzip prints one name a line. If it cannot be run there are no names, the result is empty,
    // and compara reports a difference instead of two equal blanks.
    for (const QByteArray& parte : lista.readAllStandardOutput().split('\n')) {
        if (parte.isEmpty() || parte == "docProps/core.xml") continue;
        QProcess p;
        p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), arquivo, QString::fromUtf8(parte)});
        p.waitForFinished(60000);
        // The name goes in ahead of the output, so a part renamed or stored in another order also
        // shows as a difference.
        tudo += parte + '\n' + p.readAllStandardOutput();
    }
    return tudo;
}

void camposTipicos(ListQuery& q) {
    // The default columns (Nome, E-mail) plus the address, like a typical choice.
    QVector<ListField> campos = q.fieldDefs();
    // Changes a copy of the definitions, which takes effect through setFields; both callers do
    // this before abre opens the list.
    for (ListField& f : campos)
        f.visible = f.tag == 1 || f.name == QStringLiteral("ENDERECO");
    q.setFields(campos);
}

// One measured run in a process of its own (its peak is its own): prints
// "idle_kb walk_peak_kb walk_stall_ms peak_kb stall_ms pages rows".
int memoria(const QStringList& args, const QString& bin, QTextStream& out) {
    // The arguments come from mede in this order: database, limit, then "antigo" or "novo".
    const QString banco = args.value(0);
    const int limite = args.value(1).toInt();
    const bool antigo = args.value(2) == QStringLiteral("antigo");
    QTemporaryDir pasta;
    db::Database database;
    bench::connect(database, banco);
    db::Transaction t(database), tu(database);
    ModulosContexto ctx;
    TDmContatos dm(t, tu, ctx);
    ListQuery& q = dm.Qy_Lista;
    camposTipicos(q);
    abre(q, limite);
    // The program idle: a window up, the list open with its first rows.
    QWidget janela;
    janela.resize(800, 600);
    janela.show();
    QCoreApplication::processEvents();
    // Resident memory at rest, the base both peaks are measured from. It is taken after the window
    // is shown and the list opened, so their cost is not charged to the walk or to the printing.
    const qint64 ocioso = procStatusKb("VmRSS");
    EventGap lacuna;

    // Baseline: the rows walked alone, a batch at a time.
    resetPeakKb();
    // The same gap meter serves twice: here for the walk alone, then again for the printing, each
    // time from start to stop.
    lacuna.start();
    qint64 linhas = 0;
    {
        QElapsedTimer pintura;
        pintura.start();
        ListStream s(q);
        while (s.next()) {
            linhas += s.rows();
            ListStream::paint(pintura, 50);
        }
    }
    const qint64 paradaLeitura = lacuna.stop();
    // VmHWM is the highest resident size the kernel has recorded, so memory already given back
    // still counts. Less the idle figure, it is the growth: a peak of 80000 over an idle 50000
    // gives 30000.
    const qint64 picoLeitura = procStatusKb("VmHWM") - ocioso;

    // The peak is reset between the two measurements, or a high walk would hide a smaller peak in
    // the printing.
    resetPeakKb();
    lacuna.start();
    int paginas = 0;
    const QString pdf = pasta.filePath(QStringLiteral("lista.pdf")),
                  xlsx = pasta.filePath(QStringLiteral("lista.xlsx"));
    if (!antigo) {
        TQrContatos r;
        QString erro;
        // A failure goes to stdout with exit code 1, and mede prints that text in place of the
        // figures.
        if (!r.Prepara(&q, pasta.filePath(QStringLiteral("colunas_imp.ini")), &erro)) {
            out << "falhou: " << erro << "\n";
            return 1;
        }
        // The preview draws from `r` and its printer, and the spreadsheet callback holds `r` by
        // reference. Declared after `r`, the preview is destroyed before it.
        reports::preview::TFPreview previa(
            r.printer(), r, QStringLiteral("Listagem de Contatos"), nullptr,
            [&r](const QString& a, QString* e) { return r.Salva_Planilha(a, e); });
        previa.resize(1000, 800);
        previa.show();
        QCoreApplication::processEvents();
        paginas = previa.pageCount();
        // Paged through: a few pages on, the end, back to the start.
        for (int i = 0; i < 5; ++i) {
            previa.AcProxima->trigger();
            QCoreApplication::processEvents();
        }
        previa.AcUltima->trigger();
        QCoreApplication::processEvents();
        previa.AcPrimeira->trigger();
        QCoreApplication::processEvents();
        previa.salvaPdf(pdf, &erro);
        previa.salvaPlanilha(xlsx, &erro);
    } else {
        // Opened again and read whole, because imprimeAntigo and TabelaAntiga see only fetched
        // rows. This reading is part of the old way's cost, so it falls after the reset of the
        // peak.
        abre(q, limite);
        q.fetchAll();
        const QVector<reports::Coluna_Impressao> colunas = reports::Colunas_Impressao(q);
        QPrinter printer(QPrinter::HighResolution);
        printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                          QMarginsF(5, 5, 5, 5), QPageLayout::Millimeter));
        QPrintPreviewWidget previa(&printer);
        // The widget asks for its pages through this signal, and the lambda then draws the whole
        // list into it. The columns, the list and the printer are declared earlier and so outlive
        // the widget.
        QObject::connect(&previa, &QPrintPreviewWidget::paintRequested, &previa,
                         [&](QPrinter* p) { imprimeAntigo(p, colunas, q); });
        previa.resize(1000, 800);
        previa.show();
        previa.updatePreview();
        QCoreApplication::processEvents();
        paginas = previa.pageCount();
        for (int i = 0; i < 5; ++i) {
            previa.setCurrentPage(previa.currentPage() + 1);
            QCoreApplication::processEvents();
        }
        previa.setCurrentPage(paginas);
        QCoreApplication::processEvents();
        reports::preview::Salva_PDF(
            printer, [&](QPrinter* p) { imprimeAntigo(p, colunas, q); }, pdf);
        QString erro;
        exportacao::escreveXlsx(xlsx, TabelaAntiga(colunas, q), QStringLiteral("Contatos"), &erro);
    }
    // By now the report or the old preview has been destroyed at the end of its block, so a stall
    // while closing it counts too.
    const qint64 parada = lacuna.stop();
    const qint64 pico = procStatusKb("VmHWM") - ocioso;
    // mede reads these seven fields by position, so a change of order or number here must be made
    // there as well.
    out << ocioso << ' ' << picoLeitura << ' ' << paradaLeitura << ' ' << pico << ' ' << parada << ' '
        << paginas << ' ' << linhas << "\n";
    return 0;
}

QString mib(qint64 kb) {
    return QString::number(kb / 1024.0, 'f', 1) + QStringLiteral(" MiB");
}

// "Imprimir" measured in a child process; its lines, or why there are none.
void mede(QTextStream& out, const QString& banco, int limite, bool antigo) {
    const bench::Child filho = bench::runChild({QStringLiteral("--memoria"), banco, QString::number(limite),
                                                antigo ? QStringLiteral("antigo") : QStringLiteral("novo")},
                                               QProcess::ForwardedErrorChannel);
    const QStringList& v = filho.fields;
    // Fewer than seven fields or a non-zero exit means there are no figures; what the child
    // printed, such as its "falhou:" line, is shown instead.
    if (filho.exitCode != 0 || v.size() < 7) {
        out << (antigo ? "old" : "new") << " Imprimir: not measured (" << v.join(QLatin1Char(' ')) << ")\n";
        return;
    }
    const qint64 ocioso = v[0].toLongLong(), picoLeitura = v[1].toLongLong(),
                 paradaLeitura = v[2].toLongLong(), pico = v[3].toLongLong(), parada = v[4].toLongLong();
    const QString quem = antigo ? QStringLiteral("old Imprimir ") : QStringLiteral("Imprimir     ");
    // Both runs measure the walk, but its line is printed only with the new way, so it appears
    // once.
    if (!antigo)
        out << "walk rows only, memory peak over idle / idle  "
            << QString::number(double(picoLeitura) / ocioso, 'f', 2) << "  (" << mib(picoLeitura)
            << " over idle " << mib(ocioso) << ", " << v[6] << " rows); longest stall " << paradaLeitura
            << " ms\n";
    // The peak is already the growth over idle: 25600 KiB over an idle 51200 prints 0.50 and 25.0
    // MiB. The budgets are only printed beside the figures; no code compares against them.
    out << quem << "memory peak over idle / idle  " << QString::number(double(pico) / ocioso, 'f', 2) << "  ("
        << mib(pico) << " over idle " << mib(ocioso) << "; budget 100 MiB, " << v[5] << " pages)\n";
    // A walk with no measurable stall gives 0 ms, so the divisor is at least 1: 120 ms against 0
    // prints 120.00.
    out << quem << "longest stall / walk's       "
        << QString::number(double(parada) / qMax<qint64>(1, paradaLeitura), 'f', 2) << "  (" << parada
        << " ms against " << paradaLeitura << " ms; budget 200 ms)\n";
}

// The old way and the new on the first `n` rows: the same PDF and .xlsx but for their dates.
void compara(QTextStream& out, ListQuery& q, int n) {
    QTemporaryDir pasta;
    abre(q, n);
    q.fetchAll();
    const QVector<reports::Coluna_Impressao> colunas = reports::Colunas_Impressao(q);
    QPrinter printer(QPrinter::HighResolution);
    // The document name is written into the PDF, and the page size and margins decide the breaks
    // and positions. Any of them set differently from the report's own printer would make the two
    // files differ.
    printer.setDocName(QStringLiteral("Listagem de Contatos"));
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(5, 5, 5, 5),
                                      QPageLayout::Millimeter));
    const QString pdfVelho = pasta.filePath(QStringLiteral("velho.pdf")),
                  xlsxVelho = pasta.filePath(QStringLiteral("velho.xlsx"));
    reports::preview::Salva_PDF(
        printer, [&](QPrinter* p) { imprimeAntigo(p, colunas, q); }, pdfVelho);
    QString erro;
    exportacao::escreveXlsx(xlsxVelho, TabelaAntiga(colunas, q), QStringLiteral("Contatos"), &erro);
    // Reopened with the same bound, so the new way starts from a fresh list and not from the rows
    // fetched for the old one.
    abre(q, n);
    TQrContatos r;
    r.Prepara(&q, pasta.filePath(QStringLiteral("colunas_imp.ini")));
    const QString pdfNovo = pasta.filePath(QStringLiteral("novo.pdf")),
                  xlsxNovo = pasta.filePath(QStringLiteral("novo.xlsx"));
    reports::preview::Salva_PDF(r.printer(), r, pdfNovo);
    r.Salva_Planilha(xlsxNovo, &erro);
    const QByteArray a = pdfSemData(pdfVelho), b = pdfSemData(pdfNovo);
    const QByteArray x = xlsxSemData(xlsxVelho), y = xlsxSemData(xlsxNovo);
    // Equal bytes count as identical only when they are not empty, since two files that could not
    // be read would also compare equal.
    out << "old vs new on " << r.registros() << " rows: PDF "
        << (!a.isEmpty() && a == b ? "identical" : "DIFFERENT") << " (" << a.size() / 1024 << " KiB), xlsx "
        << (!x.isEmpty() && x == y ? "identical" : "DIFFERENT") << "\n";
}

} // namespace

int main(int argc, char** argv) {
    // Must come before QApplication, which chooses its display platform as it is constructed.
    bench::offscreen();
    QApplication app(argc, argv);
    QTextStream out(stdout);
    const QStringList args = app.arguments().mid(1);
    const QString bin = bench::useEngine();
    if (args.isEmpty()) {
        out << "uso: LISTAVO_BIN=<build>/bin bench_report <base com contatos> [linhas] [antigo] "
               "[sem-tempos]\n";
        return 2;
    }
    // The branch mede's child processes take. It comes before the timings and the comparison, so a
    // child does its one measurement and ends.
    if (args[0] == QStringLiteral("--memoria")) {
        try {
            return memoria(args.mid(1), bin, out);
        } catch (const std::exception& e) {
            out << "falhou: " << e.what() << "\n";
            return 1;
        }
    }
    // "sem-tempos": only the figures below (a million rows read five times over takes long).
    const bool tempos = !args.contains(QStringLiteral("sem-tempos"));
    // A missing argument or a word such as "antigo" converts to 0, which abre takes as the whole
    // list. The limit has to be the second argument, while the two words are looked for anywhere.
    const int limite = args.value(1).toInt();
    QTemporaryDir pasta;
    const QString orientacao = pasta.filePath(QStringLiteral("colunas_imp.ini"));
    try {
        db::Database database;
        bench::connect(database, args[0]);
        db::Transaction t(database), tu(database);
        ModulosContexto ctx;
        TDmContatos dm(t, tu, ctx);
        ListQuery& q = dm.Qy_Lista;
        camposTipicos(q);

        QVector<double> leitura, simples, relatorio;
        int linhas = 0, paginasSimples = 0, paginas = 0;
        qint64 bytes = 0;
        // The three ways run in turn within each round, so a slow spell of the machine tends to
        // touch them all, and the median of five sets aside a stray round. Each time includes
        // reopening the list; with "sem-tempos" no round runs.
        for (int rodada = 0; rodada < (tempos ? 5 : 0); ++rodada) {
            QElapsedTimer c;
            c.start();
            abre(q, limite);
            q.fetchAll();
            linhas = q.fetchedCount();
            leitura << c.nsecsElapsed() / 1e6;

            c.restart();
            abre(q, limite);
            paginasSimples = ingenuo(q, pasta.filePath(QStringLiteral("simples.pdf")));
            simples << c.nsecsElapsed() / 1e6;

            c.restart();
            abre(q, limite);
            TQrContatos r;
            r.Prepara(&q, orientacao);
            const QString arquivo = pasta.filePath(QStringLiteral("relatorio.pdf"));
            // Salva_PDF calls back to draw, and the lambda is there to keep the page count Imprime
            // returns.
            reports::preview::Salva_PDF(
                r.printer(), [&](QPrinter* p) { paginas = r.Imprime(p); }, arquivo);
            relatorio << c.nsecsElapsed() / 1e6;
            bytes = QFileInfo(arquivo).size();
        }
        const double l = median(leitura), s = median(simples), rel = median(relatorio);
        if (tempos) {
            out << "rows " << linhas << ", report pages " << paginas << " (plain " << paginasSimples
                << "), PDF " << bytes / 1024 << " KiB\n";
            // Reading alone is the unit. With medians of 200 ms for reading, 500 for plain and 400
            // for the report, the lines show 2.50, 2.00 and 0.80 of plain.
            out << "read rows only        1.00  (" << l << " ms)\n";
            out << "plain drawText PDF    " << QString::number(s / l, 'f', 2) << "\n";
            out << "report PDF            " << QString::number(rel / l, 'f', 2) << "  ("
                << QString::number(rel / s, 'f', 2) << " of plain)\n";
        }
        // The timings are sent out before the child runs, which can take long on a large database.
        out.flush();
        mede(out, args[0], limite, false);
        if (args.contains(QStringLiteral("antigo"))) mede(out, args[0], limite, true);
        // Last, because it reopens the shared list with its own bound of 2000 in place of
        // `limite`.
        compara(out, q, 2000);
    } catch (const std::exception& e) {
        out << "falhou: " << e.what() << "\n";
        return 1;
    }
    // Reached whatever the figures and the comparison say: the exit code tells only that the run
    // got to its end, and the results are in the text.
    return 0;
}
