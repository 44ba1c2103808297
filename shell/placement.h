#pragma once
// Keeps a window's normal position and size, and whether it was maximised, in an INI file: one
// section named after the window's class, with the keys FormVersion, Flags, ShowCmd,
// PixelsPerInch, MinMaxPos and NormPos (the last two as "%d,%d,%d,%d").

#include <QList>
#include <QMargins>
#include <QRect>
#include <QString>

class QWidget;

namespace shell {

class FormPlacement {
public:
    static constexpr int ShowNormal = 1;
    static constexpr int ShowMaximized = 3;

    void setIniFileName(const QString& file) { m_file = file; }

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

// Where a window goes on the screens (their available areas, `telas`). `janela` is the
// window's own area; `moldura` the frame around it (its title bar on top); `minimo` the least
// size of its own area.
//  - centrada: the window of size `tamanho` whole and centred on `tela`, as far as it fits (the
//    title bar never above the screen).
//  - trazParaATela: a stored placement kept as it is while its title bar still lies on a
//    screen, at least 150 pixels of it; else (a screen removed, another resolution) moved whole
//    onto the screen it overlaps most, or centred on `preferida` (the screen with the mouse) when
//    it overlaps none; made smaller, down to `minimo`, when the screen is smaller.
QRect centrada(QSize tamanho, const QMargins& moldura, const QRect& tela);
QRect trazParaATela(const QRect& janela, const QMargins& moldura, const QList<QRect>& telas, int preferida,
                    QSize minimo);

// Keeps a moved window reachable: 150 pixels of it on its screen, its top not above the screen.
void OnMove(QWidget* janela);

} // namespace shell
