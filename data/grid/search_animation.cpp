#include "data/grid/search_animation.h"

#include <QPainter>
#include <QtMath>

SearchAnimation::SearchAnimation(QWidget* parent) : QWidget(parent) {
    setAccessibleName(QStringLiteral("Pesquisando"));
    m_timer.setInterval(80);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_step = (m_step + 1) % 12;
        update();
    });
}

void SearchAnimation::start() {
    if (!m_timer.isActive()) m_timer.start();
}

void SearchAnimation::stop() {
    m_timer.stop();
}

void SearchAnimation::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c(width() / 2.0, height() / 2.0);
    const qreal r = qMin(width(), height()) / 2.0 * 0.5;
    const qreal dot = qMax<qreal>(2.0, r / 5.0);
    for (int i = 0; i < 12; ++i) {
        const qreal a = (i * 30.0) * M_PI / 180.0;
        const int age = (m_step - i + 12) % 12;
        QColor col(40, 90, 170);
        col.setAlphaF(1.0 - age / 12.0);
        p.setPen(Qt::NoPen);
        p.setBrush(col);
        p.drawEllipse(c + QPointF(qCos(a) * r, qSin(a) * r), dot, dot);
    }
}
