#include "shell/placement.h"

#include "shell/config_file.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QWidget>

namespace shell {

static QString sectionOf(const QWidget* w) {
    return QString::fromLatin1(w->metaObject()->className());
}

QString FormPlacement::formatRect(const QRect& r) {
    return QStringLiteral("%1,%2,%3,%4")
        .arg(r.left())
        .arg(r.top())
        .arg(r.left() + r.width())
        .arg(r.top() + r.height());
}

bool FormPlacement::parseRect(const QString& text, QRect& r) {
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 4) return false;
    int v[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        v[i] = parts[i].trimmed().toInt(&ok);
        if (!ok) return false;
    }
    if (v[2] <= v[0] || v[3] <= v[1]) return false;
    r = QRect(QPoint(v[0], v[1]), QSize(v[2] - v[0], v[3] - v[1]));
    return true;
}

int FormPlacement::restore(QWidget* window) const {
    if (m_file.trimmed().isEmpty() || !QFileInfo(m_file).isFile()) return 0;
    QSettings ini(m_file, QSettings::IniFormat);
    ini.beginGroup(sectionOf(window));
    QRect r;
    if (!parseRect(ini.value(QStringLiteral("NormPos")).toString(), r)) return 0;
    window->setGeometry(r);
    const int show = ini.value(QStringLiteral("ShowCmd"), ShowNormal).toInt();
    return show == ShowMaximized ? ShowMaximized : ShowNormal;
}

bool FormPlacement::save(const QWidget* window) const {
    if (m_file.trimmed().isEmpty()) return false;
    QSettings ini(m_file, QSettings::IniFormat);
    ini.beginGroup(sectionOf(window));
    const bool maximized = window->isMaximized();
    const QRect normal = maximized ? window->normalGeometry() : window->geometry();
    ini.setValue(QStringLiteral("FormVersion"), 0);
    ini.setValue(QStringLiteral("Flags"), 0);
    ini.setValue(QStringLiteral("ShowCmd"), maximized ? ShowMaximized : ShowNormal);
    ini.setValue(QStringLiteral("PixelsPerInch"), window->logicalDpiX());
    ini.setValue(QStringLiteral("MinMaxPos"), QStringLiteral("-1,-1,-1,-1"));
    ini.setValue(QStringLiteral("NormPos"), formatRect(normal));
    ini.endGroup();
    ini.sync();
    return ini.status() == QSettings::NoError;
}

// The window with its frame, placed whole inside `tela` as far as its size allows: what does not
// fit leaves the bottom and right edges, never the title bar.
static QRect dentro(QRect comMoldura, const QRect& tela) {
    if (comMoldura.right() > tela.right()) comMoldura.moveRight(tela.right());
    if (comMoldura.bottom() > tela.bottom()) comMoldura.moveBottom(tela.bottom());
    if (comMoldura.left() < tela.left()) comMoldura.moveLeft(tela.left());
    if (comMoldura.top() < tela.top()) comMoldura.moveTop(tela.top());
    return comMoldura;
}

QRect centrada(QSize tamanho, const QMargins& moldura, const QRect& tela) {
    QRect comMoldura(QPoint(0, 0), tamanho.grownBy(moldura));
    comMoldura.moveCenter(tela.center());
    return dentro(comMoldura, tela).marginsRemoved(moldura);
}

QRect trazParaATela(const QRect& janela, const QMargins& moldura, const QList<QRect>& telas, int preferida,
                    QSize minimo) {
    if (telas.isEmpty()) return janela;
    const QRect comMoldura = janela.marginsAdded(moldura);
    // Its title bar: the frame's top, or a strip of the window when there is no frame.
    const QRect barra(comMoldura.topLeft(), QSize(comMoldura.width(), qMax(moldura.top(), 20)));
    for (const QRect& t : telas) {
        const QRect naTela = barra.intersected(t);
        if (naTela.width() >= qMin(150, barra.width()) && barra.top() >= t.top()) return janela;
    }
    int melhor = -1;
    qint64 maior = 0;
    for (int i = 0; i < telas.size(); ++i) {
        const QRect comum = comMoldura.intersected(telas[i]);
        const qint64 area = comum.isEmpty() ? 0 : qint64(comum.width()) * comum.height();
        if (area > maior) {
            maior = area;
            melhor = i;
        }
    }
    const QRect tela = telas[melhor >= 0                                    ? melhor
                             : (preferida >= 0 && preferida < telas.size()) ? preferida
                                                                            : 0];
    // Smaller when the screen is, never below the least size.
    const QSize tamanho = janela.size().boundedTo(tela.size().shrunkBy(moldura)).expandedTo(minimo);
    // Off every screen it opens in the middle of one; partly on one it moves in just enough.
    if (melhor < 0) return centrada(tamanho, moldura, tela);
    return dentro(QRect(janela.topLeft(), tamanho).marginsAdded(moldura), tela).marginsRemoved(moldura);
}

void OnMove(QWidget* janela) {
    if (!janela) return;
    // The screen the window is on: with two monitors the second one starts where the first ends.
    QScreen* screen = QGuiApplication::screenAt(janela->frameGeometry().center());
    if (!screen) screen = janela->screen();
    if (!screen) return;
    const QRect tela = screen->geometry();
    const QPoint now = janela->pos();
    const QPoint kept =
        keepOnScreen(now - tela.topLeft(), janela->frameGeometry().size(), tela.size()) + tela.topLeft();
    if (kept != now) janela->move(kept);
}

} // namespace shell
