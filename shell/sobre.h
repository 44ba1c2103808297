#pragma once
// The about box, and the link label it uses.

#include <QDialog>
#include <QLabel>

namespace shell {

// A blue underlined label that opens `prefix` + its text with the desktop's handler when clicked,
// or when Enter or Space is pressed on it (it takes the keyboard focus). A screen reader meets it
// as a link, with the press action that opens it.
class LinkLabel : public QLabel {
    Q_OBJECT
public:
    LinkLabel(const QString& text, const QString& prefix, QWidget* parent = nullptr);
    QString target() const { return m_prefix + text(); }
    void activate();

signals:
    void activated(const QString& target);

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    QString m_prefix;
};

} // namespace shell

class TFSobre : public QDialog {
    Q_OBJECT
public:
    // Created on first use and kept for the rest of the run.
    static TFSobre* instance();
    explicit TFSobre(QWidget* parent = nullptr);

    shell::LinkLabel* LbPagina = nullptr;
    shell::LinkLabel* LbEmail = nullptr;
};
