// The printed contact list written as PDF, against reading the same rows alone and against
// printing the same lines with plain drawText calls (the obvious way, which lets the font's own
// advance decide the pitch). Ratios only; run on demand.
#include "data/grid/list_query.h"
#include "data/modules/modules.h"
#include "data/schema.h"
#include "reports/preview/preview.h"
#include "reports/report/linhas.h"
#include "reports/report/qr_contatos.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>

namespace {

double median(QVector<double> v) {
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

void abre(ListQuery& q, int limite) {
    q.close();
    q.setLine(4, limite > 0 ? QStringLiteral(" and c.cod_contato <= %1").arg(limite) : QString());
    q.open();
}

// Every row's lines drawn with drawText, 75 records a page, A4 portrait.
int ingenuo(ListQuery& q, const QString& arquivo) {
    QPdfWriter pdf(arquivo);
    pdf.setResolution(1200);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    QPainter p(&pdf);
    QFont f(QStringLiteral("Liberation Mono"));
    f.setPixelSize(150);
    p.setFont(f);
    const auto colunas = reports::Colunas_Impressao(q);
    q.fetchAll();
    int paginas = 1, y = 0;
    for (int r = 0; r < q.fetchedCount(); ++r) {
        for (const QString& l : reports::Linhas_Registro(colunas, q, r, reports::Largura_Retrato)) {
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

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);
    const QStringList args = app.arguments().mid(1);
    const QString bin = qEnvironmentVariable("LISTAVO_BIN");
    if (args.isEmpty() || bin.isEmpty()) {
        out << "uso: LISTAVO_BIN=<build>/bin bench_report <base com contatos> [linhas]\n";
        return 2;
    }
    db::useEmbeddedConfig(bin);
    const int limite = args.value(1).toInt();
    QTemporaryDir pasta;
    const QString orientacao = pasta.filePath(QStringLiteral("colunas_imp.ini"));
    try {
        db::Database database;
        database.databaseName = args[0];
        database.login = db::loadLogin(bin);
        database.connect();
        db::Transaction t(database), tu(database);
        ModulosContexto ctx;
        TDmContatos dm(t, tu, ctx);
        ListQuery& q = dm.Qy_Lista;
        // The default columns (Nome, E-mail) plus the address, like a typical choice.
        QVector<ListField> campos = q.fieldDefs();
        for (ListField& f : campos)
            f.visible = f.tag == 1 || f.name == QStringLiteral("ENDERECO");
        q.setFields(campos);

        QVector<double> leitura, simples, relatorio;
        int linhas = 0, paginasSimples = 0, paginas = 0;
        qint64 bytes = 0;
        for (int rodada = 0; rodada < 5; ++rodada) {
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
            reports::preview::Salva_PDF(
                r.printer(), [&](QPrinter* p) { paginas = r.Imprime(p); }, arquivo);
            relatorio << c.nsecsElapsed() / 1e6;
            bytes = QFileInfo(arquivo).size();
        }
        const double l = median(leitura), s = median(simples), rel = median(relatorio);
        out << "rows " << linhas << ", report pages " << paginas << " (plain " << paginasSimples << "), PDF "
            << bytes / 1024 << " KiB\n";
        out << "read rows only        1.00  (" << l << " ms)\n";
        out << "plain drawText PDF    " << QString::number(s / l, 'f', 2) << "\n";
        out << "report PDF            " << QString::number(rel / l, 'f', 2) << "  ("
            << QString::number(rel / s, 'f', 2) << " of plain)\n";
    } catch (const std::exception& e) {
        out << "falhou: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
