// What a drop on the document puts in it (EdTexto::insereSolto).
#include "compose/editor/documento.h"
#include "compose/editor/editor_mail.h"
#include "shell/messages.h"

#include <QImageReader>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QUrl>

namespace compose {

void EdTexto::insereSolto(const QUrl& url) {
    if (url.isLocalFile()) {
        const QString path = url.toLocalFile();
        if (!QImageReader::imageFormat(path).isEmpty()) {
            const QImage figura(path);
            if (!figura.isNull()) {
                insereFigura(figura);
                return;
            }
        }
        if (ehDocumentoInserivel(path)) {
            QTextDocument lido;
            lido.setDefaultFont(document()->defaultFont());
            QString erro;
            if (openDocument(lido, path, &erro)) {
                textCursor().insertFragment(QTextDocumentFragment(&lido));
                return;
            }
            // Unreadable: say why, and leave a link to it as for any other file.
            shell::Avisa_Se(true, erro, this, shell::MessageKind::Aviso);
        }
    }
    QTextCharFormat link = currentCharFormat();
    link.setAnchor(true);
    link.setAnchorHref(url.toString());
    link.setFontUnderline(true);
    link.setForeground(QColor(Qt::blue));
    textCursor().insertText(url.isLocalFile() ? url.toLocalFile() : url.toString(), link);
    textCursor().insertText(QStringLiteral(" "), QTextCharFormat());
}

} // namespace compose
