#pragma once
// A date field that may be left empty, typed as dd/mm/yyyy or picked from a calendar, which opens
// from its button, from Alt+Down and from F4; Enter picks the date, Escape closes it.

#include <QDate>
#include <QLineEdit>

class QCalendarWidget;

class DateEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit DateEdit(QWidget* parent = nullptr);

    // An invalid date when the field is empty or holds no real date.
    QDate date() const;
    void setDate(const QDate& d); // an invalid date empties the field
    bool isEmptyDate() const;
    bool popupOpen() const;
    void showCalendar();
    void hideCalendar();
    QCalendarWidget* calendar() const { return m_cal; }

signals:
    void dateChanged(const QDate& d);

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    QCalendarWidget* m_cal = nullptr;
};
