/*
 * Runs pdftotext and walks the XML it prints once, opening a Page at each page tag and appending
 * the words that follow to the last Page opened.
 */
#include "pdf_text.h"

#include <QProcess>
#include <QXmlStreamReader>

namespace pdftext {

namespace {

QByteArray run(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), args);
    // A tool that is missing, crashes or runs past 60 seconds yields no bytes, and words() then
    // returns an empty list.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit) return {};
    return p.readAllStandardOutput();
}

} // namespace

QList<Page> words(const QString& pdf, int first, int last) {
    QStringList args{QStringLiteral("-bbox")};
    if (first > 0) args << QStringLiteral("-f") << QString::number(first);
    if (last > 0) args << QStringLiteral("-l") << QString::number(last);
    args << pdf << QStringLiteral("-");
    QList<Page> pages;
    QXmlStreamReader xml(run(args));
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        const QXmlStreamAttributes a = xml.attributes();
        if (xml.name() == QLatin1String("page")) {
            pages << Page{QSizeF(a.value("width").toDouble(), a.value("height").toDouble()), {}};
        } else if (xml.name() == QLatin1String("word") && !pages.isEmpty()) {
            Word w{a.value("xMin").toDouble(), a.value("yMin").toDouble(), a.value("xMax").toDouble(),
                   a.value("yMax").toDouble(), QString()};
            // Moves the reader on to the word's end tag, so the box is taken from the start tag
            // beforehand.
            w.text = xml.readElementText();
            pages.last().words << w;
        }
    }
    return pages;
}

} // namespace pdftext
