#include "shell/placement.h"

#include <QFileInfo>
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

} // namespace shell
