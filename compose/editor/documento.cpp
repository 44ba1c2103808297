/*
 * Turns the editor's document into files and files back into the document. Exporting and saving
 * work on a renamed copy, so the document on screen keeps its own picture names: copiaRenomeada
 * walks the pictures and lets a callback decide the new name, which is a JPEG beside the HTML for
 * the export and an embedded "data:" address for the editor's format. The HTML text then passes
 * through a chain of string steps before it is written. openDocument goes the other way and picks
 * a reader by suffix and by content. Failures come back as false, with a text in `error` when the
 * caller passed one.
 */
#include "compose/editor/documento.h"

#include "compose/editor/campos.h"
#include "compose/editor/html_email.h"
#include "compose/editor/rtf_leitor.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFragment>
#include <QTextFrame>
#include <QTextList>
#include <QUrl>
#include <functional>
#include <memory>

namespace compose {

namespace {

// One run of picture characters, as cursor positions in the document. Qt joins neighbouring
// characters of equal format into one fragment, so `length` can be above 1 when the same picture
// stands twice in a row.
struct Figura {
    int position = 0, length = 0;
    QTextImageFormat format;
};

// Every picture of the document with its place.
QList<Figura> figuras(const QTextDocument& doc) {
    // Walking blocks from begin() reaches table cells and nested frames too, because Qt keeps
    // their paragraphs in the same chain of blocks.
    QList<Figura> out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (f.isValid() && f.charFormat().isImageFormat())
                out.push_back({f.position(), f.length(), f.charFormat().toImageFormat()});
        }
    return out;
}

// The document's own resource comes first, in whichever of three types it was stored; a "data:"
// name is decoded when no such resource is found. A null image means the picture can't be had, and
// both callers then leave its name as it is.
QImage imagemDe(const QTextDocument& doc, const QString& name) {
    const QVariant v = doc.resource(QTextDocument::ImageResource, QUrl(name));
    if (v.typeId() == QMetaType::QImage) return v.value<QImage>();
    if (v.typeId() == QMetaType::QPixmap) return v.value<QPixmap>().toImage();
    if (v.typeId() == QMetaType::QByteArray) return QImage::fromData(v.toByteArray());
    if (name.startsWith(QLatin1String("data:"))) return imageFromDataUrl(name);
    return {};
}

// A copy of the document whose pictures are renamed by `rename` (an empty name keeps it).
std::unique_ptr<QTextDocument> copiaRenomeada(const QTextDocument& doc,
                                              const std::function<QString(const QString&)>& rename) {
    std::unique_ptr<QTextDocument> copy = copiaDocumento(doc);
    // The list is complete before the first change, and changing a format moves no text, so the
    // positions gathered here stay right through the loop.
    for (const Figura& f : figuras(*copy)) {
        const QString novo = rename(f.format.name());
        if (novo.isEmpty()) continue;
        // Starting from the old format keeps the picture's width, height and other properties,
        // since setCharFormat below replaces the whole format and not just the name.
        QTextImageFormat fmt = f.format;
        fmt.setName(novo);
        QTextCursor c(copy.get());
        c.setPosition(f.position);
        c.setPosition(f.position + f.length, QTextCursor::KeepAnchor);
        c.setCharFormat(fmt);
    }
    return copy;
}

// Makes the HTML declare `charset`: an existing charset tag is rewritten, otherwise one is put
// right after "<head>". HTML that has neither comes back unchanged.
QString comDeclaracao(QString html, const QString& charset) {
    static const QRegularExpression meta(QStringLiteral("<meta\\s+charset=\"[^\"]*\"\\s*/?>"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QString declaracao = QStringLiteral("<meta charset=\"%1\" />").arg(charset);
    if (html.contains(meta)) return html.replace(meta, declaracao);
    return html.replace(QStringLiteral("<head>"), QStringLiteral("<head>") + declaracao);
}

} // namespace

std::unique_ptr<QTextDocument> copiaDocumento(const QTextDocument& doc) {
    // clone() copies an empty document's paragraph format as it stands, the index of its list
    // included, and that index names nothing in the copy. Such a document is made here instead,
    // the list made anew; it holds no text and no picture, so the formats and the page's settings
    // are all there is to copy.
    const QTextCursor origem(const_cast<QTextDocument*>(&doc));
    // These formats are read from the source once; the special path below edits them as local
    // values, so the source document is not touched.
    QTextBlockFormat paragrafo = origem.blockFormat();
    QTextCharFormat letra = origem.blockCharFormat();
    // clone() serves whenever there is text, or when neither format refers to an object such as a
    // list. The rest of the function handles the empty document with such a reference.
    if (!doc.isEmpty() ||
        !(paragrafo.hasProperty(QTextFormat::ObjectIndex) || letra.hasProperty(QTextFormat::ObjectIndex)))
        return std::unique_ptr<QTextDocument>(doc.clone());
    auto copia = std::make_unique<QTextDocument>();
    QTextCursor c(copia.get());
    paragrafo.clearProperty(QTextFormat::ObjectIndex);
    letra.clearProperty(QTextFormat::ObjectIndex);
    if (!paragrafo.isEmpty()) c.setBlockFormat(paragrafo);
    if (!letra.isEmpty()) c.setBlockCharFormat(letra);
    // createList puts the cursor's paragraph, the sole one here, into the new list, which gives it
    // an index that is valid in the copy.
    if (const QTextList* lista = origem.currentList()) {
        QTextListFormat f = lista->format();
        f.clearProperty(QTextFormat::ObjectIndex);
        c.createList(f);
    }
    // The root frame's format carries the page's background and margins, which are not part of any
    // paragraph.
    copia->rootFrame()->setFrameFormat(doc.rootFrame()->frameFormat());
    for (const auto m : {QTextDocument::DocumentTitle, QTextDocument::DocumentUrl, QTextDocument::CssMedia})
        copia->setMetaInformation(m, doc.metaInformation(m));
    copia->setPageSize(doc.pageSize());
    copia->setIndentWidth(doc.indentWidth());
    copia->setDefaultTextOption(doc.defaultTextOption());
    copia->setDefaultFont(doc.defaultFont());
    copia->setResourceProvider(doc.resourceProvider());
    copia->setDefaultStyleSheet(doc.defaultStyleSheet());
    return copia;
}

// JPEG has no transparency. The picture is painted over a white canvas, so a half-transparent
// black pixel comes out grey and a fully transparent one white.
QImage flattenOnWhite(const QImage& image) {
    QImage out(image.size(), QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter p(&out);
    p.drawImage(0, 0, image);
    // The painter must let go of the image before it is returned, as `p` would otherwise still be
    // active on it at the return.
    p.end();
    return out;
}

// Copies runs of ASCII in one piece and writes the characters between them as decimal references.
// For "aéb" it copies "a" at i = 1, writes "&#233;", sets `ascii` to 2, and the last line adds
// "b".
QString asciiHtml(const QString& html) {
    QString out;
    out.reserve(html.size() + html.size() / 8);
    const qsizetype n = html.size();
    qsizetype ascii = 0; // start of the run of ASCII not yet copied
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = html.at(i).unicode();
        if (u < 0x80) continue;
        out += QStringView(html).mid(ascii, i - ascii);
        char32_t code = u;
        // A character beyond U+FFFF takes two UTF-16 units and must become one reference: D83D
        // DE00 gives "&#128512;". The ++i skips the second half, so it is not written again. A
        // surrogate without its partner is written under its own number.
        if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(html.at(i + 1).unicode()))
            code = QChar::surrogateToUcs4(u, html.at(++i).unicode());
        out += QStringLiteral("&#") + QString::number(uint(code)) + QLatin1Char(';');
        ascii = i + 1;
    }
    out += QStringView(html).mid(ascii);
    return out;
}

// A `lineWidth` of zero or less turns the breaking off. Empty paragraphs stay as empty lines.
QStringList plainTextLines(const QTextDocument& document, int lineWidth) {
    QString text = document.toPlainText();
    text.remove(QChar::ObjectReplacementCharacter);
    QStringList out;
    for (QString line : text.split(QLatin1Char('\n'))) {
        while (lineWidth > 0 && line.size() > lineWidth) {
            // The search starts at index `lineWidth`, so a blank just past the limit still allows
            // a full line. With width 10, "hello world again" is cut at 5, and the remaining
            // "world again" at 5 again, giving three lines; the blank at each cut is dropped.
            int cut = line.lastIndexOf(QLatin1Char(' '), lineWidth);
            if (cut <= 0) break; // one word longer than the width stays whole
            out << line.left(cut);
            line = line.mid(cut + 1);
        }
        out << line;
    }
    return out;
}

// The pictures are written while the copy is being renamed, and the HTML comes last, so it is not
// written at all if a picture fails. Pictures written before the failure stay in the folder.
bool DocumentoEmail::exportHtml(const QString& path, const QString& title, const QString& picturePrefix,
                                QString* error) {
    const QString folder = QFileInfo(path).absolutePath();
    QHash<QString, QString> arquivos; // picture name -> file written for it
    QString falha;
    int n = 0;
    auto copy = copiaRenomeada(m_doc, [&](const QString& name) -> QString {
        // A picture used several times under one name is written once, and its later uses get the
        // same file name.
        if (arquivos.contains(name)) return arquivos.value(name);
        const QImage img = imagemDe(m_doc, name);
        // An unreadable picture keeps its old name and uses up no number. After the first failure
        // the remaining pictures are passed over, so `falha` keeps the first error.
        if (img.isNull() || !falha.isEmpty()) return {};
        // The number rises per file written: with prefix "fig", two different pictures become
        // "fig1.jpg" and "fig2.jpg".
        const QString file = picturePrefix + QString::number(++n) + QStringLiteral(".jpg");
        const QString target = QDir(folder).filePath(file);
        // The message folder is made anew for each send and nobody reads it before the runner
        // starts, so a plain write will do (no replace-in-place, no flush to disk per picture).
        QFile out(target);
        if (!out.open(QIODevice::WriteOnly) || !flattenOnWhite(img).save(&out, "JPG", 90)) {
            // The message is built before remove(), while `out` still holds the error of the
            // failed open or write; then the partial file is deleted.
            falha = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(target), out.errorString());
            out.remove();
            return {};
        }
        arquivos.insert(name, file);
        return file;
    });
    if (!falha.isEmpty()) {
        if (error) *error = falha;
        return false;
    }
    copy->setMetaInformation(QTextDocument::DocumentTitle, title);
    // Only ASCII is left in the text, so the declared set agrees with the file whatever the spool
    // writer chooses, and with the set the sender then declares for the part.
    const ExtrasHtml extras = preparaParaEmail(*copy); // marks the copy before its HTML is made
    // Read from the inside out: the marked copy becomes HTML, htmlParaEmail reworks it with
    // `extras`, camposParaArquivo treats the fields, asciiHtml replaces what is beyond ASCII, and
    // the charset tag goes in last. asciiHtml has to follow the steps that can still put text in,
    // or their characters would escape it.
    const QString html =
        comDeclaracao(asciiHtml(camposParaArquivo(htmlParaEmail(copy->toHtml(), extras, copy->indentWidth()))),
                      QStringLiteral("windows-1252"));
    return spool::writeLines(path, html.split(QLatin1Char('\n')), error);
}

bool DocumentoEmail::exportText(const QString& path, int lineWidth, QString* error) {
    // Lines are broken before camposParaArquivo runs, so the width is measured on the text as the
    // document holds it, not on what the fields become.
    QStringList linhas = plainTextLines(m_doc, lineWidth);
    for (QString& l : linhas)
        l = camposParaArquivo(l);
    return spool::writeLines(path, linhas, error);
}

// Judges by the last suffix alone, in any case: "Carta.HTM" passes, "carta.html.zip" does not. The
// file is not opened.
bool ehDocumentoInserivel(const QString& path) {
    static const QStringList tipos{QStringLiteral("htm"), QStringLiteral("html"), QStringLiteral("txt"),
                                   QStringLiteral("rtf")};
    return tipos.contains(QFileInfo(path).suffix().toLower());
}

QImage imageFromDataUrl(const QString& url) {
    // The dot also matches line breaks, so a payload wrapped over several lines is captured whole;
    // decoding the base64 then skips the breaks. Addresses without ";base64" do not match and give
    // a null image.
    static const QRegularExpression re(QStringLiteral("^data:image/[a-z0-9.+-]+;base64,(.*)$"),
                                       QRegularExpression::CaseInsensitiveOption |
                                           QRegularExpression::DotMatchesEverythingOption);
    const auto m = re.match(url);
    if (!m.hasMatch()) return {};
    return QImage::fromData(QByteArray::fromBase64(m.captured(1).toLatin1()));
}

// Leaves the document's modified flag alone; the caller clears it after a success.
bool saveDocument(const QTextDocument& document, const QString& path, QString* error) {
    auto copy = copiaRenomeada(document, [&](const QString& name) -> QString {
        // Pictures that are already embedded keep their address, which spares decoding them and
        // encoding them again on each save.
        if (name.startsWith(QLatin1String("data:"))) return {};
        const QImage img = imagemDe(document, name);
        if (img.isNull()) return {};
        QByteArray png;
        QBuffer buf(&png);
        buf.open(QIODevice::WriteOnly);
        // PNG keeps transparency and loses no detail, so repeated saving does not wear the picture
        // down as JPEG would.
        img.save(&buf, "PNG");
        return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
    });
    // QSaveFile writes to a temporary file and puts it in place at commit(). If any of the three
    // steps below fails, a file already at `path` keeps its old content.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) ||
        f.write(comDeclaracao(copy->toHtml(), QStringLiteral("utf-8")).toUtf8()) < 0 || !f.commit()) {
        if (error) *error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), f.errorString());
        return false;
    }
    return true;
}

bool openDocument(QTextDocument& document, const QString& path, QString* error) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error) *error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), f.errorString());
        return false;
    }
    const QByteArray bytes = f.readAll();
    const QString suffix = QFileInfo(path).suffix().toLower();
    // The content counts as well as the name, so RTF saved under ".txt" or ".htm" still goes to
    // the RTF reader.
    if (suffix == QLatin1String("rtf") || pareceRtf(bytes)) {
        // The RTF is read into a scratch document first. When it can't be read, the function
        // returns before clear() and the user's document is still whole.
        QTextDocument lido;
        QTextCursor c(&lido);
        if (!insereRtf(c, bytes, error)) return false;
        document.clear();
        QTextCursor(&document).insertFragment(QTextDocumentFragment(&lido));
    } else if (suffix == QLatin1String("htm") || suffix == QLatin1String("html")) {
        // The decoder follows the character set the HTML itself declares. If that names one Qt
        // can't decode, the bytes are read as UTF-8.
        QStringDecoder decoder = QStringDecoder::decoderForHtml(bytes);
        const QString html = decoder.isValid() ? decoder.decode(bytes) : QString::fromUtf8(bytes);
        document.setHtml(html);
    } else {
        QStringDecoder d(QStringDecoder::Utf8);
        QString text = d.decode(bytes);
        // The error state is known only after decoding, hence the second pass. A Windows-1252 "é"
        // followed by a blank is the bytes E9 20, which is not valid UTF-8, so the file is read
        // again; pure ASCII reads the same both ways.
        if (d.hasError()) text = spool::fromWindows1252(bytes);
        document.setPlainText(text);
    }
    // Filling the document counts as a change, so the flag is reset last; otherwise a file just
    // opened would look altered.
    document.setModified(false);
    return true;
}

} // namespace compose
