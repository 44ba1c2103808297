#pragma once
// A looping "searching" animation: a ring of dots turning while a search runs.

#include <QTimer>
#include <QWidget>

class SearchAnimation : public QWidget {
    Q_OBJECT
public:
    explicit SearchAnimation(QWidget* parent = nullptr);
    void start();
    void stop();
    bool running() const { return m_timer.isActive(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QTimer m_timer;
    int m_step = 0;
};
