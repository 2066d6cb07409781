#pragma once
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimeZone>

// When a snoozed conversation comes back: the presets one conversation and a bulk selection
// share.
namespace snooze {

struct Preset {
    QString label;
    QString icon;
    QDateTime time; // invalid: chosen by the agent
};

// In an hour, in three hours, "Amanhã 9h" and "Próxima semana" (09:00 on the wall clock of
// `zone`, also when a daylight-saving change lies between now and then), then the agent's
// own choice.
QList<Preset> presets(const QDateTime &now, const QTimeZone &zone = QTimeZone::systemTimeZone());

// The day at the hour on the wall clock of `zone`; an hour skipped by a daylight-saving change
// moves on to the first time that exists.
QDateTime wallClock(QDate date, int hour, int minute, const QTimeZone &zone = QTimeZone::systemTimeZone());

} // namespace snooze
