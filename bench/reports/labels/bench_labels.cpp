// Labels for N contacts (default 10,000) drawn into a PDF through the label sheet layout (line
// layout, places, clipping per label), against the same texts drawn one line after another on
// plain pages of the same size: the cost of the layout over just writing the words. Also the
// access password's hash against one SHA-256 of the same text, to show its work factor.
// With a database: the labels of every listed contact as the user prints them (rows walked into
// the record file, the preview opened and paged through, the PDF saved from it), in a process of
// its own: its memory peak over the idle program and the window's longest stall against walking
// the same rows alone; with "antigo" also the way it was done before (every row read, every label
// held, the preview holding every sheet).
#include "data/grid/list_stream.h"
#include "reports/labels/etiquetas_config.h"
#include "reports/labels/etiquetas_impressao.h"
#include "reports/preview/preview.h"
#include "reports/preview/registros.h"
#include "shell/senha_hash.h"
#include "support/driver.h"
#include "support/event_gap.h"
#include "support/headless.h"
#include "support/proc_status.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

using namespace etiquetas;

// Runs f several times and returns the shortest time in milliseconds. Other work on the machine
// can only add time, so the minimum is the steadiest figure.
static double vezes(const std::function<void()>& f, int repeticoes = 3) {
    double melhor = 1e18;
    for (int i = 0; i < repeticoes; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        melhor = qMin(melhor, t.nsecsElapsed() / 1e6);
    }
    return melhor;
}

// One measured run over every contact of `banco` (layout 8); prints
// "idle_kb walk_peak_kb walk_stall_ms peak_kb stall_ms sheets labels".
static int memoria(const QString& banco, bool antigo) {
    bench::useEngine();
    db::Database database;
    bench::connect(database, banco);
    db::Transaction t(database), tu(database);
    ContextoSemJanela semJanela;
    TDmContatos dm(t, tu, semJanela.ctx);
    ListQuery& q = dm.Qy_Lista;
    q.open();
    QWidget janela;
    janela.resize(800, 600);
    janela.show();
    QCoreApplication::processEvents();
    const qint64 ocioso = procStatusKb("VmRSS");
    EventGap lacuna;
    resetPeakKb();
    lacuna.start();
    {
        QElapsedTimer pintura;
        pintura.start();
        ListStream s(q);
        while (s.next())
            ListStream::paint(pintura, 50);
    }
    const qint64 paradaLeitura = lacuna.stop();
    const qint64 picoLeitura = procStatusKb("VmHWM") - ocioso;

    Configuracao c;
    c.layout = 8;
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("etiquetas.pdf"));
    resetPeakKb();
    lacuna.start();
    int folhas = 0;
    qint64 quantas = 0;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("Etiquetas"));
    Configura_Pagina(printer, c);
    if (!antigo) {
        // As the labels menu does it: the rows walked into the record file while the window paints.
        reports::Registros registros;
        QString erro;
        if (!registros.abre(&erro)) {
            std::printf("falhou: %s\n", qPrintable(erro));
            return 1;
        }
        {
            QElapsedTimer pintura;
            pintura.start();
            ListStream s(q);
            while (s.next())
                for (int r = 0; r < s.rows(); ++r) {
                    registros.acrescenta(
                        linhasEtiqueta(c.layout, [&](const QString& f) { return s.value(r, f).toString(); }));
                    ListStream::paint(pintura, 50);
                }
        }
        registros.termina(&erro);
        quantas = registros.quantos();
        QStringList linhas;
        Folhas doc(c, false, quantas, [&](qint64 n) {
            registros.le(n, linhas);
            return linhas;
        });
        reports::preview::TFPreview previa(printer, doc, QStringLiteral("Visualização da Impressão"));
        previa.resize(1000, 800);
        previa.show();
        QCoreApplication::processEvents();
        folhas = previa.pageCount();
        for (int i = 0; i < 5; ++i) {
            previa.AcProxima->trigger();
            QCoreApplication::processEvents();
        }
        previa.AcUltima->trigger();
        QCoreApplication::processEvents();
        previa.salvaPdf(pdf, &erro);
    } else {
        q.fetchAll();
        QVector<QStringList> etiquetas;
        for (int r = 0; r < q.fetchedCount(); ++r)
            etiquetas << linhasEtiqueta(c.layout, [&](const QString& f) { return q.value(r, f).toString(); });
        quantas = etiquetas.size();
        QPrintPreviewWidget previa(&printer);
        QObject::connect(&previa, &QPrintPreviewWidget::paintRequested, &previa,
                         [&](QPrinter* p) { Desenha(*p, c, etiquetas, false); });
        previa.resize(1000, 800);
        previa.show();
        previa.updatePreview();
        QCoreApplication::processEvents();
        folhas = previa.pageCount();
        previa.setCurrentPage(folhas);
        QCoreApplication::processEvents();
        reports::preview::Salva_PDF(
            printer, [&](QPrinter* p) { Desenha(*p, c, etiquetas, false); }, pdf);
    }
    const qint64 parada = lacuna.stop();
    const qint64 pico = procStatusKb("VmHWM") - ocioso;
    std::printf("%lld %lld %lld %lld %lld %d %lld\n", ocioso, picoLeitura, paradaLeitura, pico, parada,
                folhas, quantas);
    return 0;
}

static void mede(const QString& banco, bool antigo) {
    const bench::Child filho = bench::runChild(
        {QStringLiteral("--memoria"), banco, antigo ? QStringLiteral("antigo") : QStringLiteral("novo")},
        QProcess::ForwardedErrorChannel);
    const QStringList& v = filho.fields;
    const char* quem = antigo ? "old labels of all listed" : "labels of all listed    ";
    if (filho.exitCode != 0 || v.size() < 7) {
        std::printf("%s: not measured (%s)\n", quem, qPrintable(v.join(' ')));
        return;
    }
    const double ocioso = v[0].toDouble(), picoLeitura = v[1].toDouble(), paradaLeitura = v[2].toDouble(),
                 pico = v[3].toDouble(), parada = v[4].toDouble();
    if (!antigo)
        std::printf(
            "walk rows only, memory peak over idle / idle  %.2f  (%.1f MiB over idle %.1f MiB, %s rows); "
            "longest stall %.0f ms\n",
            picoLeitura / ocioso, picoLeitura / 1024, ocioso / 1024, qPrintable(v[6]), paradaLeitura);
    std::printf(
        "%s memory peak over idle / idle  %.2f  (%.1f MiB over idle %.1f MiB; budget 100 MiB, %s sheets)\n",
        quem, pico / ocioso, pico / 1024, ocioso / 1024, qPrintable(v[5]));
    std::printf("%s longest stall / walk's       %.2f  (%.0f ms against %.0f ms; budget 200 ms)\n", quem,
                parada / qMax(1.0, paradaLeitura), parada, paradaLeitura);
}

int main(int argc, char** argv) {
    bench::offscreen();
    QApplication app(argc, argv);
    if (argc > 2 && QByteArray(argv[1]) == "--memoria") {
        try {
            return memoria(QString::fromLocal8Bit(argv[2]), argc > 3 && QByteArray(argv[3]) == "antigo");
        } catch (const std::exception& e) {
            std::printf("falhou: %s\n", e.what());
            return 1;
        }
    }
    const int n = argc > 1 ? QByteArray(argv[1]).toInt() : 10000;
    QTemporaryDir dir;
    Configuracao c;
    c.layout = 8;
    QVector<QStringList> etiquetas;
    for (int i = 0; i < n; ++i) {
        const QHash<QString, QString> v{
            {"NOME", QStringLiteral("Contato %1").arg(i)},
            {"EMPRESA", QStringLiteral("Empresa %1 Ltda.").arg(i % 97)},
            {"ENDERECO", QStringLiteral("Rua das Flores, %1").arg(i)},
            {"BAIRRO", QStringLiteral("Centro")},
            {"CIDADE", QStringLiteral("Recife")},
            {"ESTADO", QStringLiteral("PE")},
            {"CEP", QStringLiteral("50000-%1").arg(i % 1000, 3, 10, QLatin1Char('0'))}};
        etiquetas << linhasEtiqueta(c.layout, [&](const QString& f) { return v.value(f); });
    }

    const double folha = vezes([&] { Salva_Pdf(dir.filePath("folha.pdf"), c, etiquetas, false); });
    const double base = vezes([&] {
        QPrinter p(QPrinter::HighResolution);
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(dir.filePath("base.pdf"));
        Configura_Pagina(p, c);
        QPainter pt(&p);
        pt.setFont(Fonte(c));
        const double linha = p.resolution() / 25.4 * 5;
        int y = 0, porPagina = int(p.height() / linha) - 1;
        for (const QStringList& e : etiquetas)
            for (const QString& l : e) {
                if (l.isEmpty()) continue;
                if (y == porPagina) {
                    p.newPage();
                    y = 0;
                }
                pt.drawText(QPointF(100, (++y) * linha), l);
            }
    });
    std::printf("labels: %d labels (%d sheets) to PDF: %.0f ms; plain lines of the same texts: %.0f ms; "
                "ratio %.2f\n",
                n, (n + 29) / 30, folha, base, folha / base);

    const QString senha = QStringLiteral("SENHA DE ACESSO 19");
    const double hash = vezes([&] { shell::senha::Gera_Hash(senha); });
    const double sha = vezes([&] {
                           for (int i = 0; i < 1000; ++i)
                               QCryptographicHash::hash(senha.toUtf8(), QCryptographicHash::Sha256);
                       }) /
                       1000;
    std::printf("password: one stored hash %.0f ms = %.0f x one SHA-256 of the same text\n", hash,
                hash / sha);
    std::fflush(stdout);
    // bench_labels [N] [base] [antigo]
    if (argc > 2) {
        mede(QString::fromLocal8Bit(argv[2]), false);
        if (argc > 3 && QByteArray(argv[3]) == "antigo") mede(QString::fromLocal8Bit(argv[2]), true);
    }
    return 0;
}
