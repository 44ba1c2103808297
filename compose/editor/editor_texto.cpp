// The document area (EdTexto): pictures, links typed or clicked, what is pasted.
#include "compose/editor/documento.h"
#include "compose/editor/editor_mail.h"
#include "compose/editor/enderecos.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QTextBlock>
#include <QTextDocument>

namespace compose {

EdTexto::EdTexto(QWidget* parent) : QTextEdit(parent) {
    setObjectName(QStringLiteral("edtexto"));
    setAccessibleName(QStringLiteral("Texto do e-mail"));
    // Tab belongs to the text (and ends a link typed before it); the keyboard leaves with Ctrl+Tab.
    setAccessibleDescription(QStringLiteral("Ctrl+Tab vai ao próximo campo; Ctrl+Shift+Tab, ao anterior."));
    setStatusTip(QStringLiteral("Ctrl+clique em um link o abre. Ctrl+Tab sai do texto."));
    setAcceptRichText(true);
    document()->setDefaultFont(QFont(QStringLiteral("Arial"), 10));
}

void EdTexto::insereFigura(const QImage& image) {
    // A clipboard or drop image that did not convert arrives as a null image; it inserts nothing
    // and uses up no number.
    if (image.isNull()) return;
    // The counter only grows, giving "figura:1", "figura:2" and so on. A repeated name would
    // replace the earlier picture's data in the document.
    const QString name = QStringLiteral("figura:%1").arg(++m_figuras);
    document()->addResource(QTextDocument::ImageResource, QUrl(name), image);
    QTextImageFormat f;
    f.setName(name);
    // A large picture is shown narrower; the picture itself is kept whole.
    if (image.width() > 640) {
        f.setWidth(640);
        // A 1280 x 960 picture is shown at 640 x 480. The conversion to double comes first, so the
        // height is not cut to a whole number.
        f.setHeight(double(image.height()) * 640 / image.width());
    }
    textCursor().insertImage(f);
}

bool EdTexto::criaLinkAntesDoCursor() {
    QTextCursor c = textCursor();
    if (c.hasSelection()) return false;
    const QTextBlock block = c.block();
    const int pos = c.position() - block.position();
    int inicio = 0;
    const QString endereco = linkBefore(block.text(), pos, &inicio);
    if (endereco.isEmpty()) return false;
    QTextCursor sel(document());
    // linkBefore() counts from the start of the paragraph while cursors count from the start of
    // the document. With the paragraph at 100, an address of 15 characters at offset 6 is selected
    // from 106 to 121.
    sel.setPosition(block.position() + inicio);
    sel.setPosition(block.position() + inicio + int(endereco.size()), QTextCursor::KeepAnchor);
    // An address that is already a link keeps its target, which may differ from its text.
    if (sel.charFormat().isAnchor()) return false;
    QTextCharFormat link;
    link.setAnchor(true);
    link.setAnchorHref(linkTarget(endereco));
    link.setFontUnderline(true);
    link.setForeground(QColor(Qt::blue));
    sel.mergeCharFormat(link);
    // What is typed next is plain text again.
    QTextCharFormat simples = currentCharFormat();
    simples.setAnchor(false);
    simples.clearProperty(QTextFormat::AnchorHref);
    simples.setFontUnderline(false);
    simples.clearForeground();
    setCurrentCharFormat(simples);
    return true;
}

void EdTexto::keyPressEvent(QKeyEvent* e) {
    const int k = e->key();
    if ((k == Qt::Key_Tab || k == Qt::Key_Backtab) && (e->modifiers() & Qt::ControlModifier)) {
        // QTextEdit's own version refuses to move the focus while Tab types into the text, so
        // QWidget's is called by name. Backtab, or Tab with Shift, goes backwards.
        QWidget::focusNextPrevChild(k == Qt::Key_Tab && !(e->modifiers() & Qt::ShiftModifier));
        return;
    }
    // The link is made before the key is handled, while the address still ends at the cursor. The
    // blank or line break then takes the plain format set there.
    if (k == Qt::Key_Tab || k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Space)
        criaLinkAntesDoCursor();
    QTextEdit::keyPressEvent(e);
}

void EdTexto::mouseReleaseEvent(QMouseEvent* e) {
    QTextEdit::mouseReleaseEvent(e);
    if (e->button() != Qt::LeftButton || !(e->modifiers() & Qt::ControlModifier)) return;
    const QString alvo = anchorAt(e->position().toPoint());
    if (!alvo.isEmpty() && isOpenableLink(alvo)) emit linkAberto(alvo);
}

bool EdTexto::canInsertFromMimeData(const QMimeData* source) const {
    return source->hasImage() || source->hasUrls() || QTextEdit::canInsertFromMimeData(source);
}

void EdTexto::insertFromMimeData(const QMimeData* source) {
    // The order decides what wins: an image goes before addresses, and addresses are used only
    // when no HTML comes with them, so formatted content keeps its formatting.
    if (source->hasImage()) {
        insereFigura(qvariant_cast<QImage>(source->imageData()));
        return;
    }
    if (source->hasUrls() && !source->hasHtml()) {
        for (const QUrl& u : source->urls())
            insereSolto(u);
        return;
    }
    QTextEdit::insertFromMimeData(source);
}

QVariant EdTexto::loadResource(int type, const QUrl& name) {
    // Pictures added by insereFigura() are found among the document's resources before this is
    // asked. An undecodable "data" picture falls through to the check below and yields nothing.
    if (type == QTextDocument::ImageResource && name.scheme() == QLatin1String("data")) {
        const QImage img = imageFromDataUrl(name.toString());
        if (!img.isNull()) return img;
    }
    // Nothing is fetched from outside the document (a mail should not reach out when opened).
    if (type == QTextDocument::ImageResource && !name.isLocalFile() && !name.isRelative()) return {};
    return QTextEdit::loadResource(type, name);
}

} // namespace compose
