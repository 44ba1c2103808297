#include "runner/memo_log.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyleHints>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace runner {

MemoLog::MemoLog(QWidget* parent) : QPlainTextEdit(parent) {
    setReadOnly(true);
    // Nothing typed here can be undone: each appended line would only be kept twice.
    setUndoRedoEnabled(false);
}

void MemoLog::acrescenta(const QString& line) {
    QScrollBar* bar = verticalScrollBar();
    const bool noFim = isVisible() && bar->value() >= bar->maximum();
    QTextCursor c(document());
    c.movePosition(QTextCursor::End);
    // A paragraph that does not end with a line of this class's own (cleared, or written by
    // someone else) starts the count again.
    if (document()->isEmpty()) {
        m_linhasNoUltimo = 0;
        m_guardadas = m_omitidas = 0;
    } else if (m_linhasNoUltimo <= 0 || m_linhasNoUltimo >= LinhasPorParagrafo ||
               document()->lastBlock().length() <= 1) {
        c.insertBlock();
        m_linhasNoUltimo = 0;
    } else {
        c.insertText(QString(QChar::LineSeparator));
    }
    c.insertText(line);
    // A line with line breaks of its own makes paragraphs of them, as appendPlainText() does.
    m_linhasNoUltimo = line.contains(QLatin1Char('\n')) ? LinhasPorParagrafo : m_linhasNoUltimo + 1;
    m_guardadas += 1 + line.count(QLatin1Char('\n'));
    if (m_maximo > 0 && m_guardadas > m_maximo) descartaAntigas();
    if (noFim) bar->setValue(bar->maximum());
}

QString MemoLog::textoOmitidas(qint64 n) {
    return QStringLiteral("(as %1 linhas mais antigas não são mais mostradas)").arg(n);
}

void MemoLog::descartaAntigas() {
    QTextDocument* doc = document();
    // The oldest paragraphs go, never the last one (the next line goes there); once some went, the
    // first line says how many.
    const auto maisAntigo = [this, doc] { return m_omitidas == 0 ? doc->begin() : doc->begin().next(); };
    if (!maisAntigo().next().isValid()) return;
    QTextCursor c(doc);
    c.beginEditBlock();
    if (m_omitidas == 0) c.insertBlock(); // the first line, written below
    qint64 omitidas = m_omitidas;
    for (QTextBlock b = doc->begin().next(); b.next().isValid() && m_guardadas > m_maximo;
         b = doc->begin().next()) {
        const qint64 n = b.text().count(QChar::LineSeparator) + 1;
        QTextCursor paragrafo(b);
        paragrafo.setPosition(b.next().position(), QTextCursor::KeepAnchor);
        paragrafo.removeSelectedText();
        m_guardadas -= n;
        omitidas += n;
    }
    m_omitidas = omitidas;
    c.movePosition(QTextCursor::Start);
    c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    c.insertText(textoOmitidas(m_omitidas));
    c.endEditBlock();
}

void MemoLog::mouseDoubleClickEvent(QMouseEvent* event) {
    QPlainTextEdit::mouseDoubleClickEvent(event);
    m_duploClique.start();
    m_pontoDuplo = event->position().toPoint();
}

void MemoLog::mousePressEvent(QMouseEvent* event) {
    // The third click of a triple click selects the line under it, as it would select a
    // paragraph of one line.
    const bool triplo = event->button() == Qt::LeftButton && m_duploClique.isValid() &&
                        m_duploClique.elapsed() < QGuiApplication::styleHints()->mouseDoubleClickInterval() &&
                        (event->position().toPoint() - m_pontoDuplo).manhattanLength() <
                            QGuiApplication::styleHints()->startDragDistance();
    m_duploClique.invalidate();
    // The editor takes the press first (it would select the paragraph), so that its own count of
    // clicks goes on as usual.
    QPlainTextEdit::mousePressEvent(event);
    if (!triplo) return;
    QTextCursor c = cursorForPosition(event->position().toPoint());
    c.movePosition(QTextCursor::StartOfLine);
    c.movePosition(QTextCursor::EndOfLine, QTextCursor::KeepAnchor);
    setTextCursor(c);
}

} // namespace runner
