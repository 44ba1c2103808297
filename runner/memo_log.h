#pragma once
// The read-only lists of the "Log" window. A run of thousands of recipients appends thousands
// of lines; the document keeps a layout and a set of records for each of its paragraphs, worth
// many times the line itself, so the lines go a few dozen to a paragraph, each on a line of its
// own (a line separator between them). What is shown, copied and read aloud is the same as with
// one paragraph per line; a triple click still selects one line.
#include <QElapsedTimer>
#include <QPlainTextEdit>

namespace runner {

class MemoLog : public QPlainTextEdit {
    Q_OBJECT
public:
    // Lines kept in one paragraph.
    static constexpr int LinhasPorParagrafo = 8;

    explicit MemoLog(QWidget* parent = nullptr);

    // As appendPlainText(): the line at the end, and the view follows it when it was at the end.
    void acrescenta(const QString& line);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    int m_linhasNoUltimo = 0; // lines in the last paragraph
    QElapsedTimer m_duploClique;
    QPoint m_pontoDuplo;
};

} // namespace runner
