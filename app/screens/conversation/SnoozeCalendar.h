#pragma once
#include <QDate>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QVariantList>

// The month grid of the snooze date picker: the chosen day within a range, the month shown and
// its six weeks, and how the keys move the choice. Dates reach QML as "yyyy-MM-dd": a QDate
// would become a JavaScript date at local midnight, which a zone change can move a day.
class SnoozeCalendar : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString chosen READ chosenIso NOTIFY changed)
    // "qua., 16 de dezembro"
    Q_PROPERTY(QString chosenText READ chosenText NOTIFY changed)
    // "dezembro 2026"
    Q_PROPERTY(QString monthText READ monthText NOTIFY changed)
    // Six weeks from the Sunday on or before the shown month's first day:
    // {iso, day, inMonth, selected, today, enabled}.
    Q_PROPERTY(QVariantList days READ days NOTIFY changed)
    Q_PROPERTY(bool canShowPrevious READ canShowPrevious NOTIFY changed)
    Q_PROPERTY(bool canShowNext READ canShowNext NOTIFY changed)
public:
    explicit SnoozeCalendar(QObject *parent = nullptr);

    // The first choice and the days that may be chosen, as "yyyy-MM-dd".
    Q_INVOKABLE void reset(const QString &initial, const QString &first, const QString &last);
    // A day, clamped to the range; the month shown follows it.
    Q_INVOKABLE void choose(const QString &iso);
    Q_INVOKABLE void moveDays(int days);
    // The same day of another month, or its last day when the month is shorter.
    Q_INVOKABLE void moveMonths(int months);
    // Another month shown, the choice kept.
    Q_INVOKABLE void showMonth(int months);

    // What the agent typed in the hour or the minute field: its leading number, as JavaScript's
    // parseInt reads it, within [from, to]; `current` when it does not start with one.
    Q_INVOKABLE static int typedTime(const QString &text, int current, int from, int to);

    QString chosenIso() const { return m_chosen.toString(Qt::ISODate); }
    QString chosenText() const;
    QString monthText() const;
    QVariantList days() const;
    bool canShowPrevious() const { return monthIndex(m_shown) > monthIndex(m_first); }
    bool canShowNext() const { return monthIndex(m_shown) < monthIndex(m_last); }

Q_SIGNALS:
    void changed();

private:
    static int monthIndex(QDate d) { return d.year() * 12 + d.month() - 1; }
    void setChosen(QDate date);

    QDate m_first = QDate::currentDate();
    QDate m_last = QDate::currentDate().addYears(1);
    QDate m_chosen = QDate::currentDate();
    QDate m_shown = QDate(m_chosen.year(), m_chosen.month(), 1);
};
