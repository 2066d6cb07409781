/*
 * Holds the range of days a snooze may fall on, the chosen day and the month on screen, and turns
 * them into the strings and the 42-cell grid that QML shows. Every move of the choice goes through
 * setChosen, which clamps it into the range and brings the shown month along with it. Only
 * showMonth moves the month without touching the choice. typedTime is a separate static helper for
 * the hour and minute fields.
 */
#include "SnoozeCalendar.h"

#include <QLocale>
#include <QVariantMap>
#include <algorithm>

namespace {
QDate fromIso(const QString &iso) {
    return QDate::fromString(iso, Qt::ISODate);
}
// One pt-BR locale is built on first use and shared by the date text and the month text.
const QLocale &ptBR() {
    static const QLocale locale(QLocale::Portuguese, QLocale::Brazil);
    return locale;
}
} // namespace

SnoozeCalendar::SnoozeCalendar(QObject *parent)
    : QObject(parent) {}

void SnoozeCalendar::reset(const QString &initial, const QString &first, const QString &last) {
    const QDate f = fromIso(first);
    const QDate l = fromIso(last);
    // An unreadable or reversed range keeps the previous bounds, so m_first <= m_last always
    // holds, as std::clamp in setChosen requires.
    if (f.isValid() && l.isValid() && f <= l) {
        m_first = f;
        m_last = l;
    }
    const QDate i = fromIso(initial);
    // An unreadable initial day falls back to the first day of the range.
    setChosen(i.isValid() ? i : m_first);
}

void SnoozeCalendar::choose(const QString &iso) {
    const QDate d = fromIso(iso);
    if (d.isValid())
        setChosen(d);
}

void SnoozeCalendar::moveDays(int days) {
    setChosen(m_chosen.addDays(days));
}

void SnoozeCalendar::moveMonths(int months) {
    // QDate::addMonths already keeps the day or takes the month's last one.
    setChosen(m_chosen.addMonths(months));
}

void SnoozeCalendar::showMonth(int months) {
    // There is no clamp here; canShowPrevious and canShowNext are what bound how far the shown
    // month goes.
    m_shown = m_shown.addMonths(months);
    Q_EMIT changed();
}

void SnoozeCalendar::setChosen(QDate date) {
    // For a range ending on 31 March, moveDays(5) from 29 March lands on 31 March, and the shown
    // month becomes 1 March.
    m_chosen = std::clamp(date, m_first, m_last);
    m_shown = QDate(m_chosen.year(), m_chosen.month(), 1);
    Q_EMIT changed();
}

QString SnoozeCalendar::chosenText() const {
    return ptBR().toString(m_chosen, QStringLiteral("ddd, d 'de' MMMM"));
}

QString SnoozeCalendar::monthText() const {
    return ptBR().standaloneMonthName(m_shown.month(), QLocale::LongFormat) + QLatin1Char(' ') +
           QString::number(m_shown.year());
}

QVariantList SnoozeCalendar::days() const {
    // Qt counts Monday as 1 and Sunday as 7; the grid starts on Sunday.
    const QDate start = m_shown.addDays(-(m_shown.dayOfWeek() % 7));
    QVariantList out;
    out.reserve(42);
    // 42 cells are six full weeks, which covers any month however its first day falls.
    for (int i = 0; i < 42; ++i) {
        const QDate d = start.addDays(i);
        out.append(QVariantMap{{QStringLiteral("iso"), d.toString(Qt::ISODate)},
                               {QStringLiteral("day"), d.day()},
                               {QStringLiteral("inMonth"), d.month() == m_shown.month()},
                               {QStringLiteral("selected"), d == m_chosen},
                               {QStringLiteral("today"), d == m_first},
                               {QStringLiteral("enabled"), d >= m_first && d <= m_last}});
    }
    return out;
}

int SnoozeCalendar::typedTime(const QString &text, int current, int from, int to) {
    qsizetype i = 0;
    // This follows parseInt: leading spaces, then one optional sign, then digits up to the first
    // non-digit.
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-')))
        negative = text.at(i++) == QLatin1Char('-');
    qint64 value = 0;
    qsizetype digits = 0;
    for (; i < text.size() && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9'); ++i, ++digits)
        value = std::min<qint64>(value * 10 + text.at(i).digitValue(), 1'000'000'000);
    // "abc" or a lone "-" returns `current`. With [0, 23], "9h" gives 9, "75" gives 23 and "-3"
    // gives 0.
    if (digits == 0)
        return current;
    return int(std::clamp<qint64>(negative ? -value : value, from, to));
}
