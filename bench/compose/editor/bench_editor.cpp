// Writing a composed message into the spool (the editor's export, then the spool writer's
// rewrite to "cid:") against the bare toolkit: toHtml/toPlainText written out and each picture
// saved as JPEG once. Reports ratios measured in the same run.
#include "compose/editor/documento.h"
#include "compose/spool.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>
#include <algorithm>
#include <cstdio>
#include "support/median.h"

namespace {

// Fills the document with plain and bold text and spreads the pictures evenly, each stored as a
// resource named after its paragraph number, which the baseline later uses to find it.
void monta(QTextDocument& doc, int paragrafos, int figuras) {
    QTextCursor c(&doc);
    QTextCharFormat negrito;
    negrito.setFontWeight(QFont::Bold);
    for (int p = 0; p < paragrafos; ++p) {
        c.insertText(QStringLiteral("Prezado cliente, a promoção de número %1 está à sua espera: ").arg(p));
        c.insertText(QStringLiteral("descontos de até 50%"), negrito);
        // The explicit empty format ends the bold; without it the cursor would carry the bold into
        // what follows.
        c.insertText(QStringLiteral(" em ações selecionadas.\n"), QTextCharFormat());
        // With 50 paragraphs and 3 pictures the step is 16, so they land at paragraphs 0, 16 and
        // 32; the last condition drops the one at 48. Testing figuras first avoids a division by
        // zero.
        if (figuras > 0 && p % qMax(1, paragrafos / figuras) == 0 &&
            p / qMax(1, paragrafos / figuras) < figuras) {
            QImage img(400, 300, QImage::Format_ARGB32);
            img.fill(QColor(20 + p % 200, 100, 180, 200));
            const QString nome = QStringLiteral("figura:%1").arg(p);
            doc.addResource(QTextDocument::ImageResource, QUrl(nome), img);
            QTextImageFormat f;
            f.setName(nome);
            c.insertImage(f);
            c.insertText(QStringLiteral("\n"));
        }
    }
}

// True only if the file opened and took every byte. It closes on return, so its flush counts in
// the caller's timing.
bool grava(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

// Each repetition times the baseline, the full spool write and the export alone on one document,
// so the ratios compare equal work. A failed spool write or export ends the run with 1.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int repeticoes = 7;
    std::printf("%-28s %10s %10s %10s %8s %8s\n", "document", "bare ms", "export ms", "spool ms", "exp/bare",
                "spool/bare");
    const struct { int paragrafos, figuras; } casos[] = {{50, 0}, {2000, 0}, {50, 3}, {500, 20}};
    for (const auto& caso : casos) {
        QTextDocument doc;
        // Built once per case, outside the timed sections.
        monta(doc, caso.paragrafos, caso.figuras);
        QVector<double> bare, nosso, exporta;
        for (int r = 0; r < repeticoes; ++r) {
            QTemporaryDir d1, d2;
            QElapsedTimer t;
            t.start();
            // Baseline: the toolkit's own HTML and text, and each picture saved once.
            grava(d1.filePath("email.htm"), doc.toHtml().toUtf8());
            grava(d1.filePath("email.txt"), doc.toPlainText().toUtf8());
            int n = 0;
            for (int p = 0; p < caso.paragrafos; ++p) {
                // Paragraphs without a picture give an invalid value and are skipped, so n numbers
                // the saved files without gaps.
                const QVariant v =
                    doc.resource(QTextDocument::ImageResource, QUrl(QStringLiteral("figura:%1").arg(p)));
                if (v.isValid())
                    v.value<QImage>().save(d1.filePath(QStringLiteral("email%1.jpg").arg(++n)), "JPG", 90);
            }
            bare << t.nsecsElapsed() / 1e6;

            compose::DocumentoEmail exp(doc);
            spool::Mensagem m;
            m.destinatarios = {"ana@x.com"};
            m.assunto = QStringLiteral("Promoção");
            QString erro;
            // Restarted here so that preparing the exporter and the message is not counted.
            t.restart();
            if (!spool::Salvar_Email(d2.path(), m, exp, &erro)) {
                std::fprintf(stderr, "failed: %s\n", qPrintable(erro));
                return 1;
            }
            nosso << t.nsecsElapsed() / 1e6;

            // The export alone, into a folder that exists (no recipient list, no trash, no rewrite).
            QTemporaryDir d3;
            // The folder d3 already exists by now, so creating it stays out of the measurement.
            t.restart();
            if (!exp.exportHtml(d3.filePath("email.htm"), "Email", "email", &erro) ||
                !exp.exportText(d3.filePath("email.txt"), 500, &erro))
                return 1;
            exporta << t.nsecsElapsed() / 1e6;
        }
        const QString nome =
            QStringLiteral("%1 paragraphs, %2 pictures").arg(caso.paragrafos).arg(caso.figuras);
        // The 0.001 ms floor keeps the ratios from dividing by zero.
        std::printf("%-28s %10.2f %10.2f %10.2f %8.2f %8.2f\n", qPrintable(nome), median(bare),
                    median(exporta), median(nosso), median(exporta) / qMax(0.001, median(bare)),
                    median(nosso) / qMax(0.001, median(bare)));
    }
    return 0;
}
