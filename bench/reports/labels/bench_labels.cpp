// Labels for N contacts (default 10,000) drawn into a PDF through the label sheet layout (line
// layout, places, clipping per label), against the same texts drawn one line after another on
// plain pages of the same size: the cost of the layout over just writing the words. Also the
// access password's hash against one SHA-256 of the same text, to show its work factor.
#include "reports/labels/etiquetas_config.h"
#include "reports/labels/etiquetas_impressao.h"
#include "shell/senha_hash.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>
#include <cstdio>

using namespace etiquetas;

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

int main(int argc, char** argv) {
    QApplication app(argc, argv);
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
    return 0;
}
