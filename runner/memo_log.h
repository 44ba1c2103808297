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
    // Keeps about `maximo` lines at most (0: all, the default): the oldest go a paragraph at a
    // time, and a first line says how many went, so a run of any length holds the list in the
    // same memory.
    void setMaximoLinhas(int maximo) { m_maximo = maximo; }
    // Lines appended since the list was last emptied, shown or not.
    qint64 linhas() const { return m_guardadas + m_omitidas; }
    static QString textoOmitidas(qint64 n);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void descartaAntigas();

    int m_linhasNoUltimo = 0; // lines in the last paragraph
    int m_maximo = 0;
    qint64 m_guardadas = 0; // lines in the document, the first line of the omitted ones aside
    qint64 m_omitidas = 0;
    QElapsedTimer m_duploClique;
    QPoint m_pontoDuplo;
};

} // namespace runner
