#pragma once
// Keeps a window's normal position and size, and whether it was maximised, in an INI file: one
// section named after the window's class, with the keys FormVersion, Flags, ShowCmd,
// PixelsPerInch, MinMaxPos and NormPos (the last two as "%d,%d,%d,%d").

#include <QRect>
#include <QString>

class QWidget;

namespace shell {

class FormPlacement {
public:
    static constexpr int ShowNormal = 1;
    static constexpr int ShowMaximized = 3;

    void setIniFileName(const QString& file) { m_file = file; }
    QString iniFileName() const { return m_file; }

    // Applies the stored geometry to `window` (not shown yet). Returns the stored ShowCmd, or 0
    // when nothing usable was stored.
    int restore(QWidget* window) const;
    // Writes the window's placement. False when the file could not be written.
    bool save(const QWidget* window) const;

    static QString formatRect(const QRect& r); // left,top,right,bottom
    static bool parseRect(const QString& text, QRect& r);

private:
    QString m_file;
};

} // namespace shell
