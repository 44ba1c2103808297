#pragma once
// A PDF's words read back with their boxes (poppler's pdftotext -bbox), for tests of what the
// program prints.

#include <QList>
#include <QSizeF>
#include <QString>

namespace pdftext {

// A word and its box, in points from the page's top-left corner.
struct Word {
    double x0, y0, x1, y1;
    QString text;
};
struct Page {
    QSizeF size; // points
    QList<Word> words;
};

// The pages with their words (pdftotext -bbox), from `first` to `last` (1-based; 0: from the first,
// to the last). Empty when pdftotext cannot read the file.
QList<Page> words(const QString& pdf, int first = 0, int last = 0);

} // namespace pdftext
