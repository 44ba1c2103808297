#pragma once
// The editor's HTML made fit for mail readers. QTextDocument writes some of its layout in
// properties of its own ("-qt-block-indent", "-qt-list-indent"), puts the page colour and font on
// <body> (which web mail drops) and cannot say where a numbered list starts or how far a bordered
// paragraph's text stands from its border. This rewrites those into plain inline CSS and
// attributes every common reader shows: indents as margins, list levels as padding, list styles
// as "list-style-type" and "start", bordered paragraphs as a table with CSS borders and padding,
// and the page's colour and font on a wrapping table.

#include <QList>
#include <QString>

class QTextDocument;

namespace compose {

// What the document knows and its HTML does not say, in the order the HTML names the things.
struct ExtrasHtml {
    QList<int> inicioListas;      // one per list, in the order their first items appear; 0: from 1
    QList<double> espacoQuadros;  // padding in pixels of each bordered frame, in document order
    QStringList cssTrechos;       // CSS of the text marked n by preparaParaEmail (letter spacing,
                                  // underline styles), which the engine does not write
};

// The property of a list format that holds the number its first item takes.
constexpr int PropriedadeInicioLista = 0x100000 + 1; // QTextFormat::UserProperty + 1
// The mark of the frames the "Bordas" command makes.
constexpr int PropriedadeQuadroBorda = 0x100000 + 2;

ExtrasHtml extrasDe(const QTextDocument& doc);
// extrasDe, after marking in `copia` (a copy made for the export) the text whose letter spacing
// or underline style its HTML would lose: a first font family "lsv-<n>" that htmlParaEmail
// turns back into CSS.
ExtrasHtml preparaParaEmail(QTextDocument& copia);

// Rewrites QTextDocument::toHtml() output; `recuo` is the document's indent width in pixels.
QString htmlParaEmail(const QString& html, const ExtrasHtml& extras = {}, double recuo = 40);

} // namespace compose
