#pragma once
// The editor's document as files: the export behind the spool (HTML with its pictures as JPEG
// files, plain text) and the editor's own file format (HTML with the pictures inside it).
#include "compose/spool.h"

#include <QImage>
#include <QString>
#include <memory>

class QTextDocument;

namespace compose {

// A copy of the document with all its exports read: text, formats, lists, tables, the page's
// colour and settings, the pictures it holds. Every copy the editor makes goes through here:
// QTextDocument::clone() does it, except for the one document it cannot copy (Qt 6.4 ends in a
// crash): an empty one whose only paragraph is a list item.
std::unique_ptr<QTextDocument> copiaDocumento(const QTextDocument& document);

// A picture of the document as a JPEG can carry it: transparent parts become white.
QImage flattenOnWhite(const QImage& image);

// HTML text with every character beyond ASCII written as a numeric character reference, so the
// file reads the same in whatever 8-bit character set it is declared or sent.
QString asciiHtml(const QString& html);

// The document as plain text: pictures (which stand in the text as object-replacement
// characters) left out, lines longer than `lineWidth` broken at a blank.
QStringList plainTextLines(const QTextDocument& document, int lineWidth);

// The export the spool writer calls. Pictures go beside the HTML as "<prefix><n>.jpg" and the
// HTML names each by its bare file name.
class DocumentoEmail : public spool::DocumentExporter {
public:
    explicit DocumentoEmail(QTextDocument& document) : m_doc(document) {}
    bool exportHtml(const QString& path, const QString& title, const QString& picturePrefix,
                    QString* error) override;
    bool exportText(const QString& path, int lineWidth, QString* error) override;

private:
    QTextDocument& m_doc;
};

// The editor's own files: HTML (UTF-8) with each picture inside it as a "data:" address.
bool saveDocument(const QTextDocument& document, const QString& path, QString* error);
// Reads such a file (or any HTML, RTF or text file) into the document.
bool openDocument(QTextDocument& document, const QString& path, QString* error);

// True for the files whose content a drop or "Inserir arquivo" puts in the document: .htm, .html,
// .txt and .rtf.
bool ehDocumentoInserivel(const QString& path);

// A picture named by a "data:" address, or a null image.
QImage imageFromDataUrl(const QString& url);

} // namespace compose
