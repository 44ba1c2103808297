#pragma once
// The window's longest stall while a command runs: a timer that should fire every few
// milliseconds notes the longest time between two of its firings. Work that lets the windows
// paint (processEvents) lets it fire; work that holds them shows as a gap.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class EventGap : public QObject {
public:
    explicit EventGap(int everyMs = 5) {
        m_timer.setInterval(everyMs);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
            if (m_clock.isValid()) m_max = qMax(m_max, m_clock.elapsed());
            m_clock.restart();
        });
    }
    void start() {
        m_max = 0;
        m_clock.start();
        m_timer.start();
    }
    // The longest gap so far, the time since the last firing included (ms).
    qint64 stop() {
        m_timer.stop();
        if (m_clock.isValid()) m_max = qMax(m_max, m_clock.elapsed());
        return m_max;
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_max = 0;
};
