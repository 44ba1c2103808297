#include "data/grid/date_edit.h"

#include <QAction>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QStyle>

namespace {
const QString kFormat = QStringLiteral("dd/MM/yyyy");
}

DateEdit::DateEdit(QWidget* parent) : QLineEdit(parent) {
    setInputMask(QStringLiteral("99/99/9999;_"));
    QAction* pick =
        addAction(style()->standardIcon(QStyle::SP_FileDialogDetailedView), QLineEdit::TrailingPosition);
    pick->setText(QStringLiteral("Calendário"));
    pick->setToolTip(QStringLiteral("Calendário (Alt+Seta para baixo ou F4)"));
    setAccessibleDescription(QStringLiteral("Dia/mês/ano. Alt+Seta para baixo ou F4 abre o calendário."));
    connect(pick, &QAction::triggered, this, &DateEdit::showCalendar);
    connect(this, &QLineEdit::textChanged, this, [this] { emit dateChanged(date()); });
}

void DateEdit::keyPressEvent(QKeyEvent* e) {
    const bool alt = e->modifiers() & Qt::AltModifier;
    if ((e->key() == Qt::Key_F4 && !(e->modifiers() & ~Qt::KeypadModifier)) ||
        (e->key() == Qt::Key_Down && alt)) {
        showCalendar();
        return;
    }
    QLineEdit::keyPressEvent(e);
}

QDate DateEdit::date() const {
    return QDate::fromString(text(), kFormat);
}

void DateEdit::setDate(const QDate& d) {
    if (d.isValid())
        setText(d.toString(kFormat));
    else
        clear();
}

bool DateEdit::isEmptyDate() const {
    QString digits = text();
    digits.remove(QLatin1Char('/')).remove(QLatin1Char(' ')).remove(QLatin1Char('_'));
    return digits.isEmpty();
}

bool DateEdit::popupOpen() const {
    return m_cal && m_cal->isVisible();
}

void DateEdit::showCalendar() {
    if (!m_cal) {
        m_cal = new QCalendarWidget(this);
        m_cal->setWindowFlags(Qt::Popup);
        m_cal->setGridVisible(true);
        connect(m_cal, &QCalendarWidget::activated, this, [this](const QDate& d) {
            setDate(d);
            hideCalendar();
            setFocus();
        });
        connect(m_cal, &QCalendarWidget::clicked, this, [this](const QDate& d) {
            setDate(d);
            hideCalendar();
            setFocus();
        });
    }
    const QDate d = date();
    m_cal->setSelectedDate(d.isValid() ? d : QDate::currentDate());
    m_cal->move(mapToGlobal(QPoint(0, height())));
    m_cal->show();
    m_cal->setFocus();
}

void DateEdit::hideCalendar() {
    if (m_cal) m_cal->hide();
}
