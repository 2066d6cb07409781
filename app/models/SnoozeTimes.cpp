#include "SnoozeTimes.h"

namespace snooze {

QList<Preset> presets(const QDateTime &now, const QTimeZone &zone) {
    // From the calendar date, not by adding seconds to midnight: an hour more or less on a
    // daylight-saving night must not move the customer's 09:00.
    const QDate today = now.toTimeZone(zone).date();
    return {
        {QStringLiteral("Em 1 hora"), QStringLiteral("schedule"), now.addSecs(3600)},
        {QStringLiteral("Em 3 horas"), QStringLiteral("schedule"), now.addSecs(10800)},
        {QStringLiteral("Amanhã 9h"), QStringLiteral("wb_sunny"), wallClock(today.addDays(1), 9, 0, zone)},
        {QStringLiteral("Próxima semana"), QStringLiteral("next_week"),
         wallClock(today.addDays(7), 9, 0, zone)},
        {QStringLiteral("Escolher data/hora"), QStringLiteral("event"), QDateTime()},
    };
}

QDateTime wallClock(QDate date, int hour, int minute, const QTimeZone &zone) {
    QDateTime t(date, QTime(hour, minute), zone);
    // In the hour a change to summer time skips, the first half hour after it that exists.
    for (int i = 0; i < 4 && !t.isValid(); ++i)
        t = QDateTime(date, QTime(hour, minute).addSecs(1800 * (i + 1)), zone);
    return t;
}

} // namespace snooze
