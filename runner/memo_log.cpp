#include "runner/memo_log.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyleHints>
#include <QTextBlock>
#include <QTextCursor>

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
    if (noFim) bar->setValue(bar->maximum());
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
