// The conversation's actions: snooze times at fixed clocks (also across a daylight-saving
// change), the macro texts, and each action against the seeded simulator: the request the
// server saw, the toast, the screen's state after a failure, and the assignee after a team
// change.
#include "ChatwootSim.h"
#include "SeedData.h"
#include "TestSupport.h"
#include "core/OpenConversation.h"
#include "models/JsonRead.h"
#include "screens/conversation/ConversationActions.h"
#include "screens/conversation/ConversationScreen.h"
#include "screens/conversation/SnoozeCalendar.h"
#include "services/AccountSession.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QtTest>
#include <functional>

using TestSupport::await;

namespace {
// One method string shared by the script, route and requestsTo calls, so the scripted faults and
// the later lookups of recorded requests always name the same method.
const QString kPost = QStringLiteral("POST");

// Builds one macro action object. "action_params" is inserted only when params is non-empty, so
// action("send_webhook_event") yields just {"action_name":"send_webhook_event"}, and rows like
// "add_label without params" carry no params key at all rather than an empty array.
QJsonObject action(const QString &name, const QJsonArray &params = {}) {
    QJsonObject a{{QStringLiteral("action_name"), name}};
    if (!params.isEmpty())
        a.insert(QStringLiteral("action_params"), params);
    return a;
}

// Wraps a list of actions in a macro with a fixed id of 1 and name "m", so in the summary and icon
// rows only the "actions" array differs from row to row.
QJsonObject macroWith(const QJsonArray &actions) {
    return QJsonObject{{QStringLiteral("id"), 1},
                       {QStringLiteral("name"), QStringLiteral("m")},
                       {QStringLiteral("actions"), actions}};
}

// Decodes the literal as UTF-8 so that expected texts with accents, such as "amanhã" or "ações",
// compare equal to what the code under test produces.
QString u(const char *utf8) {
    return QString::fromUtf8(utf8);
}

using Action = std::function<QCoro::Task<>(ConversationActions &)>;
} // namespace

// Every test function gets fresh stores, a freshly seeded simulator and a session from init().
// Tests change the simulator's state directly, then open a ConversationScreen over it and drive a
// ConversationActions bound to that screen.
class TestActions : public QObject {
    Q_OBJECT
    std::unique_ptr<TestSupport::IsolatedStores> m_stores;
    // The simulated server. Tests edit its state before opening a screen, script faults on its
    // routes and read back the requests it recorded.
    std::unique_ptr<ChatwootSim> m_sim;
    // Session bound to m_sim. cleanup() resets it before the simulator so it never outlives the
    // server it talks to.
    std::unique_ptr<AccountSession> m_session;

    // Conversation URL inside the administrator's account. For example, conv 5 with tail "/labels"
    // gives "/api/v1/accounts/<admin id>/conversations/5/labels". The result serves both as the
    // route given to script() and as the pattern given to requestsTo().
    QString path(qint64 conv, const QString &tail) const {
        return QStringLiteral("/api/v1/accounts/%1/conversations/%2%3")
            .arg(SeedData::kAdminAccountId)
            .arg(conv)
            .arg(tail);
    }
    // Dereferences the simulator's lookup without a check, so conv must be a display id that
    // exists in the administrator's account, as returned by prepared().
    SimConversation &conversation(qint64 conv) {
        return *m_sim->state().conversation(SeedData::kAdminAccountId, conv);
    }
    // Linear scan by team name within the administrator's account. It returns 0 when no team has
    // that name, and transferFailures uses that 0 as "no team" when it compares the conversation's
    // teamId.
    qint64 teamId(const QString &name) const {
        for (const SimTeam &t : m_sim->state().teams)
            if (t.accountId == SeedData::kAdminAccountId && t.name == name)
                return t.id;
        return 0;
    }
    // Matches the member list exactly, order included, so {1, 2, 3} finds only an inbox listing
    // those ids in that order. It returns 0 when none does, which transferToAFila rejects with
    // QVERIFY.
    qint64 inboxWithMembers(const QList<qint64> &members) const {
        for (const SimInbox &i : m_sim->state().inboxes)
            if (i.accountId == SeedData::kAdminAccountId && i.members == members)
                return i.id;
        return 0;
    }
    // The first conversation of the administrator's account, set to a known state.
    qint64 prepared(const QString &status, qint64 assignee) {
        // Only the first conversation of the administrator's account is touched: the loop returns
        // on it, so every test that calls prepared() works on that same conversation. Its team is
        // cleared so team assertions start from 0.
        for (SimConversation &c : m_sim->state().conversations) {
            if (c.accountId != SeedData::kAdminAccountId)
                continue;
            c.status = status;
            c.assigneeId = assignee;
            c.teamId = 0;
            // The display id is returned because path() and conversation() both take the display
            // id.
            return c.displayId;
        }
        // Reached only when the administrator's account has no conversation at all.
        return 0;
    }
    // Every agent counts with the availability they chose, connected or not.
    void everyonePresent() {
        // Clears autoOffline on every membership, whatever its account, so the transfer lists and
        // the assignment after a team change go by the chosen availability alone.
        for (SimMembership &m : m_sim->state().memberships)
            m.autoOffline = false;
    }
    // Seeds the screen's starting status and assignee from the simulator, so the screen and the
    // server agree before any action runs. The tests later compare the two against each other.
    std::unique_ptr<ConversationScreen> open(qint64 conv) {
        ConversationScreen::Params p = TestSupport::conversationParams(m_session.get(), conv);
        p.initialStatus = conversation(conv).status;
        p.assigneeId = conversation(conv).assigneeId;
        auto screen = std::make_unique<ConversationScreen>();
        screen->open(p);
        return screen;
    }
    // Body of the most recent matching request. When nothing was sent it returns an empty object,
    // so a comparison against a non-empty expected body fails if the action never reached the
    // server.
    QJsonObject lastBody(const QString &method, const QString &pathPattern) const {
        const QList<SimRequest> sent = m_sim->requestsTo(method, pathPattern);
        return sent.isEmpty() ? QJsonObject() : sent.last().json().toObject();
    }

private Q_SLOTS:
    // Runs before each test function, in this order: isolated stores, OpenConversation reset,
    // simulator start, then the session. The QVERIFY stops the test function early if the
    // simulator did not start, before a session is built over it.
    void init() {
        m_stores = std::make_unique<TestSupport::IsolatedStores>();
        OpenConversation::reset();
        m_sim = TestSupport::startSeededSim();
        QVERIFY(m_sim);
        m_session = TestSupport::session(*m_sim);
    }
    // Tears down in the reverse order of init(): session, simulator, then stores.
    void cleanup() {
        m_session.reset();
        m_sim.reset();
        m_stores.reset();
    }

    // ---- snooze times ----

    void snoozePresets_data() {
        // The zone is an IANA id held as bytes, the form QTimeZone's constructor takes in
        // snoozePresets().
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDateTime>("now"); // wall clock of the zone
        QTest::addColumn<QStringList>("subtitles");
        const QTimeZone lisbon("Europe/Lisbon");
        const QTimeZone newYork("America/New_York");
        // From 22:30 the presets are +1 h giving 23:30 today, +3 h giving 01:30 tomorrow, tomorrow
        // at 09:00, and 10 March + 7 days giving 17/03 09:00.
        QTest::newRow("22:30") << QByteArray("Europe/Lisbon")
                               << QDateTime(QDate(2025, 3, 10), QTime(22, 30), lisbon)
                               << QStringList{u("hoje 23:30"), u("amanhã 01:30"), u("amanhã 09:00"),
                                              u("17/03 09:00")};
        // One hour later than the previous row, the +1 h preset already crosses midnight, so both
        // elapsed presets read "amanhã".
        QTest::newRow("23:30") << QByteArray("Europe/Lisbon")
                               << QDateTime(QDate(2025, 3, 10), QTime(23, 30), lisbon)
                               << QStringList{u("amanhã 00:30"), u("amanhã 02:30"), u("amanhã 09:00"),
                                              u("17/03 09:00")};
        // At 10:00 both elapsed presets stay on the same day: 11:00 and 13:00.
        QTest::newRow("10:00") << QByteArray("Europe/Lisbon")
                               << QDateTime(QDate(2025, 6, 2), QTime(10, 0), lisbon)
                               << QStringList{u("hoje 11:00"), u("hoje 13:00"), u("amanhã 09:00"),
                                              u("09/06 09:00")};
        // Summer time starts in the night: tomorrow 09:00 is 23 hours of clock time away.
        QTest::newRow("day before summer time")
            << QByteArray("Europe/Lisbon") << QDateTime(QDate(2025, 3, 29), QTime(10, 0), lisbon)
            << QStringList{u("hoje 11:00"), u("hoje 13:00"), u("amanhã 09:00"), u("05/04 09:00")};
        // The week preset crosses the change on 30 March yet still lands on 09:00 of 27 March + 7
        // days, giving 03/04. The +3 h preset, 01:30 on 28 March, comes before the change.
        QTest::newRow("week across summer time")
            << QByteArray("Europe/Lisbon") << QDateTime(QDate(2025, 3, 27), QTime(22, 30), lisbon)
            << QStringList{u("hoje 23:30"), u("amanhã 01:30"), u("amanhã 09:00"), u("03/04 09:00")};
        // Winter time: a night of 25 hours.
        QTest::newRow("day before winter time, 23:30")
            << QByteArray("America/New_York") << QDateTime(QDate(2025, 11, 1), QTime(23, 30), newYork)
            << QStringList{u("amanhã 00:30"), u("amanhã 01:30"), u("amanhã 09:00"), u("08/11 09:00")};
    }
    // Each row checks the five presets: four with times, whose subtitles fmtWhen renders, and a
    // last one with no time that opens the picker.
    void snoozePresets() {
        QFETCH(QByteArray, zone);
        QFETCH(QDateTime, now);
        QFETCH(QStringList, subtitles);
        // Built from the row's zone bytes. The QVERIFY turns a system without this zone's data
        // into a clear failure instead of comparisons in an invalid zone.
        const QTimeZone tz(zone);
        QVERIFY(tz.isValid());
        const QList<ConversationActions::SnoozePreset> presets = ConversationActions::snoozePresets(now, tz);
        QCOMPARE(presets.size(), 5);
        QStringList shown;
        // Only the first four are formatted, because the fifth preset's time is invalid.
        for (const ConversationActions::SnoozePreset &p : presets.mid(0, 4))
            shown.append(ConversationActions::fmtWhen(p.time, now, tz));
        QCOMPARE(shown, subtitles);
        // The first two are elapsed time; the last two 09:00 on the zone's clock.
        QCOMPARE(now.secsTo(presets.at(0).time), 3600);
        // In the New York row, 10800 seconds from 23:30 EDT is 06:30 UTC. That is 01:30 EST,
        // because the clock falls back an hour in between, and that is why the subtitle reads
        // "amanhã 01:30" rather than 02:30.
        QCOMPARE(now.secsTo(presets.at(1).time), 10800);
        QCOMPARE(presets.at(2).time.toTimeZone(tz).time(), QTime(9, 0));
        // The expected date is the row's wall-clock date plus seven calendar days, which holds
        // only because each row builds now in the same zone that tz names.
        QCOMPARE(presets.at(3).time.toTimeZone(tz).date(), now.date().addDays(7));
        QCOMPARE(presets.at(3).time.toTimeZone(tz).time(), QTime(9, 0));
        // The custom entry carries no time and is identified by its label.
        QVERIFY(!presets.at(4).time.isValid());
        QCOMPARE(presets.at(4).label, u("Escolher data/hora"));
    }

    // Every row is read against a fixed now of 29 March 2025 at 23:30 in Lisbon, the night before
    // summer time begins.
    void fmtWhen_data() {
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<QString>("text");
        const QTimeZone lisbon("Europe/Lisbon");
        auto at = [&lisbon](int y, int mo, int d, int h, int mi) {
            return QDateTime(QDate(y, mo, d), QTime(h, mi), lisbon);
        };
        // 00:05 on the same date is already past, yet still reads "hoje": the word follows the
        // calendar date, not whether the time is ahead of now.
        QTest::newRow("earlier today") << at(2025, 3, 29, 0, 5) << u("hoje 00:05");
        QTest::newRow("later today") << at(2025, 3, 29, 23, 59) << u("hoje 23:59");
        // 30 March 23:45 comes after the clocks jump forward, but it is still the next calendar
        // date, so it reads "amanhã".
        QTest::newRow("tomorrow, after the change") << at(2025, 3, 30, 23, 45) << u("amanhã 23:45");
        // Two calendar days ahead gets no word, only the numeric date.
        QTest::newRow("the day after") << at(2025, 3, 31, 0, 0) << u("31/03 00:00");
        // The day before now gets no word either; it reads only as a numeric date.
        QTest::newRow("yesterday") << at(2025, 3, 28, 9, 0) << u("28/03 09:00");
        // A year later, the same day and month show as "29/03" with no year, so the year cannot be
        // read from the text.
        QTest::newRow("same day next year") << at(2026, 3, 29, 8, 0) << u("29/03 08:00");
    }
    void fmtWhen() {
        QFETCH(QDateTime, time);
        QFETCH(QString, text);
        const QTimeZone lisbon("Europe/Lisbon");
        // Fixed now for all rows; the Lisbon zone is passed separately so the UTC call below can
        // reuse it.
        const QDateTime now(QDate(2025, 3, 29), QTime(23, 30), lisbon);
        QCOMPARE(ConversationActions::fmtWhen(time, now, lisbon), text);
        // The same instant seen from UTC reads the same on Lisbon's clock.
        QCOMPARE(ConversationActions::fmtWhen(time.toUTC(), now.toUTC(), lisbon), text);
    }

    // In both rows the initial time is now + 1 h: 23:30 → 00:30 on the next day, and 08:15 →
    // 09:15. The last date is the day before the initial date's anniversary: 2026-01-01 gives
    // 2026-12-31, and 2024-02-10 gives 2025-02-09, across 29 February.
    void pickerRange_data() {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDate>("initial");
        QTest::addColumn<QDate>("last");
        QTest::addColumn<int>("hour");
        QTest::addColumn<int>("minute");
        const QTimeZone lisbon("Europe/Lisbon");
        QTest::newRow("23:30 on new year's eve") << QDateTime(QDate(2025, 12, 31), QTime(23, 30), lisbon)
                                                 << QDate(2026, 1, 1) << QDate(2026, 12, 31) << 0 << 30;
        QTest::newRow("leap year") << QDateTime(QDate(2024, 2, 10), QTime(8, 15), lisbon)
                                   << QDate(2024, 2, 10) << QDate(2025, 2, 9) << 9 << 15;
    }
    void pickerRange() {
        QFETCH(QDateTime, now);
        QFETCH(QDate, initial);
        QFETCH(QDate, last);
        QFETCH(int, hour);
        QFETCH(int, minute);
        // The zone is always Lisbon, the same zone the rows build now in.
        const auto r = ConversationActions::pickerRange(now, QTimeZone("Europe/Lisbon"));
        // firstDate stays now's own date even when the initial date moves on to tomorrow, as in
        // the new year's eve row.
        QCOMPARE(r.firstDate, now.date());
        QCOMPARE(r.initialDate, initial);
        QCOMPARE(r.lastDate, last);
        QCOMPARE(r.hour, hour);
        QCOMPARE(r.minute, minute);
    }

    // The date picker's grid: moves clamp to the range, a month on keeps the day or takes the
    // month's last one, the grid starts on the Sunday on or before the first of the month.
    void snoozeCalendar() {
        // reset takes the chosen date first, then the first and the last selectable dates, as the
        // chosenIso check right after it shows.
        SnoozeCalendar c;
        c.reset(QStringLiteral("2026-01-31"), QStringLiteral("2026-01-15"), QStringLiteral("2027-01-15"));
        QCOMPARE(c.chosenIso(), QStringLiteral("2026-01-31"));
        // 31 January plus one month: February 2026 has 28 days, so the day becomes the 28th.
        c.moveMonths(1);
        QCOMPARE(c.chosenIso(), QStringLiteral("2026-02-28"));
        // Sixty days before 28 February is 30 December 2025, which falls before the first date and
        // is clamped to 2026-01-15.
        c.moveDays(-60);
        QCOMPARE(c.chosenIso(), QStringLiteral("2026-01-15"));
        // The month of the first date is showing, so there is no earlier month to go to.
        QVERIFY(!c.canShowPrevious());
        // Twenty-four months on would land in 2028 and is clamped to the last date, 2027-01-15.
        c.moveMonths(24);
        QCOMPARE(c.chosenIso(), QStringLiteral("2027-01-15"));
        QVERIFY(!c.canShowNext());
        c.choose(QStringLiteral("2026-03-10"));
        // The month name is lowercase Portuguese, followed by the year.
        QCOMPARE(c.monthText(), QStringLiteral("março 2026"));
        const QVariantList days = c.days();
        // Forty-two cells, six weeks of seven days, whatever the month's length.
        QCOMPARE(days.size(), 42);
        // 1 March 2026 is a Sunday, so the grid starts on the first itself and the 10th sits at
        // index 9.
        QCOMPARE(days.first().toMap().value(QStringLiteral("iso")).toString(), QStringLiteral("2026-03-01"));
        const QVariantMap tenth = days.at(9).toMap();
        QCOMPARE(tenth.value(QStringLiteral("iso")).toString(), QStringLiteral("2026-03-10"));
        QVERIFY(tenth.value(QStringLiteral("selected")).toBool());
        // 1 April 2026 is a Wednesday, so the grid starts on the Sunday before it, 29 March.
        c.choose(QStringLiteral("2026-04-01"));
        QCOMPARE(c.days().first().toMap().value(QStringLiteral("iso")).toString(),
                 QStringLiteral("2026-03-29"));
    }

    // What the agent types in the picker's hour field (0 to 23, now at 14): the leading number
    // within the range, the hour kept when nothing typed starts with one.
    void typedTime_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("hour");
        // The arguments passed below are the current hour 14, minimum 0 and maximum 23.
        QTest::newRow("one digit") << "7" << 7;
        QTest::newRow("two digits") << "07" << 7;
        QTest::newRow("top") << "23" << 23;
        // A number above the range is clamped to 23, not rejected.
        QTest::newRow("past the top") << "99" << 23;
        // The minus sign is read as part of the number, and the result -3 is clamped up to 0.
        QTest::newRow("below the bottom") << "-3" << 0;
        // A leading blank is skipped before the number is read.
        QTest::newRow("leading blank") << " 8" << 8;
        // Reading stops at the first non-digit, so "5h" gives 5.
        QTest::newRow("trailing letter") << "5h" << 5;
        QTest::newRow("empty") << "" << 14;
        QTest::newRow("no number") << "h" << 14;
        // A sign with no digit after it counts as no number, so the current hour is kept.
        QTest::newRow("sign alone") << "-" << 14;
    }
    void typedTime() {
        QFETCH(QString, typed);
        QFETCH(int, hour);
        // Arguments in order: typed text, current hour, minimum, maximum.
        QCOMPARE(SnoozeCalendar::typedTime(typed, 14, 0, 23), hour);
    }

    // In Lisbon on 30 March 2025 the clock jumps from 01:00 to 02:00, so 01:30 never happens that
    // day. wallClock must still return a valid time on that date, no earlier than 02:00.
    void wallClockInTheSkippedHour() {
        const QTimeZone lisbon("Europe/Lisbon");
        const QDateTime t = ConversationActions::wallClock(QDate(2025, 3, 30), 1, 30, lisbon);
        QVERIFY(t.isValid());
        QCOMPARE(t.date(), QDate(2025, 3, 30));
        QVERIFY(t.time() >= QTime(2, 0));
        // After the jump Lisbon is one hour ahead of UTC, so 09:00 on the clock is 08:00 UTC.
        QCOMPARE(ConversationActions::wallClock(QDate(2025, 3, 30), 9, 0, lisbon).toUTC().time(),
                 QTime(8, 0));
    }

    // ---- macro texts ----

    void macroActionLabel_data() {
        QTest::addColumn<QJsonValue>("action");
        QTest::addColumn<QString>("label");
        // A single string parameter, reused by the add_label row.
        const QJsonArray vip{QStringLiteral("vip")};
        // The message text passed as a parameter does not show in the label.
        QTest::newRow("send_message")
            << QJsonValue(action(QStringLiteral("send_message"), {QStringLiteral("oi")}))
            << u("Enviar mensagem ao cliente");
        // A label parameter is appended after a colon.
        QTest::newRow("add_label vip")
            << QJsonValue(action(QStringLiteral("add_label"), vip)) << u("Adicionar marcador: vip");
        QTest::newRow("add_label without params")
            << QJsonValue(action(QStringLiteral("add_label"))) << u("Adicionar marcador");
        // An empty string parameter is treated like no parameter: no colon and no suffix.
        QTest::newRow("remove_label empty param")
            << QJsonValue(action(QStringLiteral("remove_label"), {QString()})) << u("Remover marcador");
        // A numeric parameter is shown as its number.
        QTest::newRow("change_priority number")
            << QJsonValue(action(QStringLiteral("change_priority"), {3})) << u("Mudar prioridade: 3");
        // The team id parameter is left out of the label.
        QTest::newRow("assign_team id ignored")
            << QJsonValue(action(QStringLiteral("assign_team"), {2})) << u("Atribuir a uma equipe/fila");
        QTest::newRow("send_webhook_event")
            << QJsonValue(action(QStringLiteral("send_webhook_event"))) << u("Disparar webhook");
        // An unknown action name shows with its underscores turned into spaces.
        QTest::newRow("unknown") << QJsonValue(action(QStringLiteral("close_all_chats")))
                                 << u("close all chats");
        // A value that is not an object has no label at all.
        QTest::newRow("not a map") << QJsonValue(QStringLiteral("send_message")) << QString();
        // An object without "action_name" also gets an empty label.
        QTest::newRow("no name") << QJsonValue(QJsonObject{}) << QString();
    }
    void macroActionLabel() {
        QFETCH(QJsonValue, action);
        QFETCH(QString, label);
        QCOMPARE(ConversationActions::macroActionLabel(action), label);
    }

    void macroSummaryAndIcon_data() {
        QTest::addColumn<QJsonObject>("macro");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<int>("count");
        // No actions: the "Sem ações" text, the auto_awesome icon and a count of 0.
        QTest::newRow("no actions") << macroWith({}) << u("Sem ações") << u("auto_awesome") << 0;
        // An "actions" value that is not an array is handled like no actions.
        QTest::newRow("actions not a list") << QJsonObject{{QStringLiteral("actions"), QStringLiteral("x")}}
                                            << u("Sem ações") << u("auto_awesome") << 0;
        // Labels are joined with " • ". The icon is the one for add_label, the first action in
        // this row.
        QTest::newRow("label then resolve")
            << macroWith({action(QStringLiteral("add_label"), {QStringLiteral("vip")}),
                          action(QStringLiteral("resolve_conversation"))})
            << u("Adicionar marcador: vip • Resolver conversa") << u("label") << 2;
        // A non-object entry adds an empty label, which leaves the separator leading the summary,
        // and it still counts toward the total of 2.
        QTest::newRow("first not a map") << macroWith({5, action(QStringLiteral("send_message"))})
                                         << u(" • Enviar mensagem ao cliente") << u("auto_awesome") << 2;
        QTest::newRow("note") << macroWith({action(QStringLiteral("add_private_note"))})
                              << u("Adicionar nota interna") << u("sticky_note") << 1;
        QTest::newRow("priority") << macroWith({action(QStringLiteral("change_priority"),
                                                       {QStringLiteral("high")})})
                                  << u("Mudar prioridade: high") << u("flag") << 1;
        QTest::newRow("snooze") << macroWith({action(QStringLiteral("snooze_conversation"))})
                                << u("Adiar conversa") << u("schedule") << 1;
        // This name has its own label but no icon of its own, so the default icon is used.
        QTest::newRow("unknown first") << macroWith({action(QStringLiteral("mute_conversation"))})
                                       << u("Silenciar conversa") << u("auto_awesome") << 1;
    }
    void macroSummaryAndIcon() {
        QFETCH(QJsonObject, macro);
        QFETCH(QString, summary);
        QFETCH(QString, icon);
        QFETCH(int, count);
        QCOMPARE(ConversationActions::macroSummary(macro), summary);
        QCOMPARE(ConversationActions::macroIcon(macro), icon);
        QCOMPARE(ConversationActions::macroActionCount(macro), count);
    }

    // Ids 2, 4 and 5 are online and come first in their given order. Then 1 and 3 follow in their
    // given order, so "busy" is sorted with the offline agents.
    void onlineAgentsFirst() {
        QJsonArray agents;
        const QList<std::pair<int, const char *>> given{
            {1, "offline"}, {2, "online"}, {3, "busy"}, {4, "online"}, {5, "online"}};
        for (const auto &[id, availability] : given)
            agents.append(
                QJsonObject{{QStringLiteral("id"), id},
                            {QStringLiteral("availability_status"), QString::fromLatin1(availability)}});
        QList<int> order;
        for (const QJsonValue &a : ConversationActions::onlineFirst(agents))
            order.append(a.toObject().value(QStringLiteral("id")).toInt());
        QCOMPARE(order, (QList<int>{2, 4, 5, 1, 3}));
    }

    // ---- against the simulator ----

    // Each action: the request as the server saw it and the toast; with a refused status, the
    // action's failure toast and the screen as it was.
    void actions_data() {
        // One row per action and outcome. The failure rows expect the status and assignee the
        // action started from.
        QTest::addColumn<QString>("status");
        QTest::addColumn<qint64>("assignee");
        QTest::addColumn<Action>("run");
        QTest::addColumn<QString>("tail"); // the request's path after the conversation
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<QString>("success");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("statusAfter");
        QTest::addColumn<qint64>("assigneeAfter");

        const QString open = QStringLiteral("open");
        const QString resolved = QStringLiteral("resolved");
        const QString toggle = QStringLiteral("/toggle_status");
        const QString assignments = QStringLiteral("/assignments");
        // One action's expectations. The loop below turns each Row into four test rows.
        struct Row {
            const char *name;
            QString status;
            qint64 assignee;
            Action run;
            QString tail;
            QJsonObject body;
            QString success, failure, statusAfter;
            qint64 assigneeAfter;
        };
        // The "release through the transfer" row sends the same null assignee as "release" and
        // shows the same success toast, but its failure toast is the transfer's.
        const QList<Row> rows{
            {"resolve", open, 0, [](ConversationActions &a) { return a.toggleResolveTask(); }, toggle,
             QJsonObject{{QStringLiteral("status"), resolved}}, u("Conversa resolvida"),
             u("Falha ao resolver"), resolved, 0},
            {"reopen", resolved, 0, [](ConversationActions &a) { return a.toggleResolveTask(); }, toggle,
             QJsonObject{{QStringLiteral("status"), open}}, u("Conversa reaberta"), u("Falha ao reabrir"),
             open, 0},
            {"status pending", open, 0,
             [](ConversationActions &a) { return a.setStatusTask(QStringLiteral("pending")); }, toggle,
             QJsonObject{{QStringLiteral("status"), QStringLiteral("pending")}}, u("Status: Pendente"),
             u("Falha ao mudar status"), QStringLiteral("pending"), 0},
            {"assume", open, 0, [](ConversationActions &a) { return a.assumeTask(); }, assignments,
             QJsonObject{{QStringLiteral("assignee_id"), SeedData::kAgentId}}, u("Conversa assumida"),
             u("Falha ao assumir conversa"), open, SeedData::kAgentId},
            {"release", open, 3, [](ConversationActions &a) { return a.releaseTask(); }, assignments,
             QJsonObject{{QStringLiteral("assignee_id"), QJsonValue::Null}}, u("Conversa solta (sem agente)"),
             u("Falha ao soltar conversa"), open, 0},
            {"transfer to an agent", open, 0,
             [](ConversationActions &a) { return a.transferTask(u("Carla"), 3, false, 0); }, assignments,
             QJsonObject{{QStringLiteral("assignee_id"), 3}}, u("Transferido para Carla"),
             u("Falha ao transferir"), open, 3},
            {"release through the transfer", open, 3,
             [](ConversationActions &a) { return a.transferTask(u("x"), 0, true, 0); }, assignments,
             QJsonObject{{QStringLiteral("assignee_id"), QJsonValue::Null}}, u("Conversa solta (sem agente)"),
             u("Falha ao transferir"), open, 0},
            {"labels", open, 0,
             [](ConversationActions &a) {
                 // The body is expected to keep the labels in the order they were given.
                 return a.saveLabelsTask({QStringLiteral("vip"), QStringLiteral("legado")});
             },
             QStringLiteral("/labels"),
             QJsonObject{
                 {QStringLiteral("labels"), QJsonArray{QStringLiteral("vip"), QStringLiteral("legado")}}},
             u("Marcadores atualizados"), u("Falha ao salvar marcadores"), open, 0},
        };
        // Each Row × {0, 401, 404, 500}: 0 means success, any other code is scripted as a refusal.
        // On refusal the expected status and assignee stay at the Row's starting values.
        for (const Row &r : rows) {
            for (int code : {0, 401, 404, 500}) {
                // The suffix is " ok" or " <code>". actions() reads it back from the data tag:
                // "transfer to an agent 404" gives 404, and "ok" converts to 0.
                const QByteArray name =
                    QByteArray(r.name) +
                    (code ? QByteArray(" ") + QByteArray::number(code) : QByteArray(" ok"));
                QTest::newRow(name.constData())
                    << r.status << r.assignee << r.run << r.tail << r.body << r.success << r.failure
                    << (code ? r.status : r.statusAfter) << (code ? r.assignee : r.assigneeAfter);
            }
        }
    }
    void actions() {
        QFETCH(QString, status);
        QFETCH(qint64, assignee);
        QFETCH(Action, run);
        QFETCH(QString, tail);
        QFETCH(QJsonObject, body);
        QFETCH(QString, success);
        QFETCH(QString, failure);
        QFETCH(QString, statusAfter);
        QFETCH(qint64, assigneeAfter);
        // The last space-separated word of the tag is the code; toInt on "ok" fails and yields 0,
        // meaning no fault.
        const int code = QString::fromLatin1(QTest::currentDataTag()).section(QLatin1Char(' '), -1).toInt();

        const qint64 conv = prepared(status, assignee);
        auto screen = open(conv);
        ConversationActions actions;
        actions.setScreen(screen.get());
        QSignalSpy toasts(&actions, &ConversationActions::toastRequested);
        // The fault is scripted on the exact path the action posts to. The request is still
        // recorded, which is why the body check below runs for failure rows too.
        if (code)
            m_sim->script(kPost, path(conv, tail), SimFault::status(code, R"({"error":"x"})"));
        await(run(actions));

        // Checked for every code, so even a refused action must have sent the expected body.
        QCOMPARE(lastBody(kPost, path(conv, tail)), body);
        QCOMPARE(toasts.size(), 1);
        QCOMPARE(toasts.first().at(0).toString(), code ? failure : success);
        // The second signal argument is the toast's kind; it must match the outcome as well as the
        // text.
        QCOMPARE(toasts.first().at(1).value<ToastKind::Kind>(),
                 code ? ToastKind::Failure : ToastKind::Success);
        // On failure the screen must show the status and assignee it had before the action.
        QCOMPARE(screen->convStatus(), statusAfter);
        QCOMPARE(screen->assigneeId(), assigneeAfter);
        // The server's stored status is compared only for successful rows.
        if (!code)
            QCOMPARE(conversation(conv).status, statusAfter);
    }

    // Resolving updates the screen at once, before the server answers. After the scripted 500 it
    // goes back, so convStatusChanged fires twice: "resolved", then "open".
    void resolveFlipsAtOnceAndBackOnFailure() {
        const qint64 conv = prepared(QStringLiteral("open"), 0);
        auto screen = open(conv);
        ConversationActions actions;
        actions.setScreen(screen.get());
        m_sim->script(kPost, path(conv, QStringLiteral("/toggle_status")), SimFault::status(500), 1);
        QList<QString> seen;
        // Records the status at each change signal, in order.
        connect(screen.get(), &ConversationScreen::convStatusChanged, this,
                [&] { seen.append(screen->convStatus()); });
        await(actions.toggleResolveTask());
        QCOMPARE(seen, (QList<QString>{QStringLiteral("resolved"), QStringLiteral("open")}));
    }

    void snoozeSendsTheTimeAndLeaves_data() {
        QTest::addColumn<int>("code");
        QTest::newRow("ok") << 0;
        QTest::newRow("401") << 401;
        QTest::newRow("404") << 404;
        QTest::newRow("500") << 500;
    }
    // Snoozing posts the "snoozed" status with the time in seconds since the epoch. On success it
    // shows the return time and asks to leave the conversation; on failure it does neither.
    void snoozeSendsTheTimeAndLeaves() {
        QFETCH(int, code);
        const qint64 conv = prepared(QStringLiteral("open"), 0);
        auto screen = open(conv);
        ConversationActions actions;
        actions.setScreen(screen.get());
        QSignalSpy toasts(&actions, &ConversationActions::toastRequested);
        QSignalSpy left(&actions, &ConversationActions::leaveRequested);
        const QString toggle = path(conv, QStringLiteral("/toggle_status"));
        if (code)
            m_sim->script(kPost, toggle, SimFault::status(code));
        // A time earlier today goes out unchanged.
        const QDateTime until = QDateTime::currentDateTime().addSecs(-600);
        await(actions.snoozeTask(until));
        const QJsonObject sent = lastBody(kPost, toggle);
        QCOMPARE(sent.value(QStringLiteral("status")).toString(), QStringLiteral("snoozed"));
        // Whole seconds since the epoch, so the sub-second part of until is not part of the
        // comparison.
        QCOMPARE(sent.value(QStringLiteral("snoozed_until")).toInteger(), until.toSecsSinceEpoch());
        QCOMPARE(toasts.size(), 1);
        QCOMPARE(toasts.first().at(0).toString(),
                 code ? u("Falha ao adiar")
                      : u("Adiada — volta ") + (until.date() == QDate::currentDate()
                                                    ? u("hoje ") + until.toString(QStringLiteral("HH:mm"))
                                                    : until.toString(QStringLiteral("dd/MM HH:mm"))));
        // leaveRequested fires only after a successful snooze.
        QCOMPARE(left.size(), code ? 0 : 1);
        // On a refusal the server's stored status stays open.
        QCOMPARE(conversation(conv).status, code ? QStringLiteral("open") : QStringLiteral("snoozed"));
    }

    // The fila first, the agent second; the toast names the member or the fila, and the screen
    // shows the assignee the server ended with.
    void transferToAFila_data() {
        QTest::addColumn<QString>("team");
        QTest::addColumn<qint64>("agent");
        QTest::addColumn<bool>("removeAgent");
        QTest::addColumn<qint64>("assigneeBefore");
        QTest::addColumn<QStringList>("bodies");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<qint64>("assigneeAfter");
        // Diego (4) is in no team; Bruno (2) is busy; Ana (1) and Carla (3) are online.
        QTest::newRow("keep agent, dropped, nobody online")
            << u("vendas") << qint64(0) << false << qint64(4) << QStringList{u("team_id")}
            << u("Transferido para vendas") << qint64(0);
        // Diego is not in financeiro, but Ana, a financeiro member, is online and ends up the
        // assignee.
        QTest::newRow("keep agent, dropped, a member takes it")
            << u("financeiro") << qint64(0) << false << qint64(4) << QStringList{u("team_id")}
            << u("Transferido para financeiro") << qint64(1);
        // Carla is a suporte member, so she stays the assignee after the team change.
        QTest::newRow("keep agent who is a member")
            << u("suporte") << qint64(0) << false << qint64(3) << QStringList{u("team_id")}
            << u("Transferido para suporte") << qint64(3);
        // Removing the agent takes a second request, carrying only "assignee_id", after the team
        // request.
        QTest::newRow("without agent")
            << u("vendas") << qint64(0) << true << qint64(4) << QStringList{u("team_id"), u("assignee_id")}
            << u("Transferido para vendas") << qint64(0);
        // Naming an agent also takes two requests, and the toast names the agent instead of the
        // team.
        QTest::newRow("to a member") << u("financeiro") << qint64(3) << false << qint64(4)
                                     << QStringList{u("team_id"), u("assignee_id")}
                                     << u("Transferido para Carla") << qint64(3);
    }
    void transferToAFila() {
        QFETCH(QString, team);
        QFETCH(qint64, agent);
        QFETCH(bool, removeAgent);
        QFETCH(qint64, assigneeBefore);
        QFETCH(QStringList, bodies);
        QFETCH(QString, toast);
        QFETCH(qint64, assigneeAfter);
        // Availability must count without live connections, so the members' chosen statuses decide
        // who can take the conversation.
        everyonePresent();
        const qint64 conv = prepared(QStringLiteral("open"), assigneeBefore);
        // Moves the conversation into the inbox whose members are exactly 1, 2 and 3.
        conversation(conv).inboxId = inboxWithMembers({1, 2, 3});
        QVERIFY(conversation(conv).inboxId);
        auto screen = open(conv);
        ConversationActions actions;
        actions.setScreen(screen.get());
        QSignalSpy toasts(&actions, &ConversationActions::toastRequested);
        // The label the toast is expected to use: the agent's name when one is given, otherwise
        // the team's.
        const QString name = agent ? u("Carla") : team;
        await(actions.transferTask(name, agent, removeAgent, teamId(team)));

        QStringList keys;
        for (const SimRequest &r : m_sim->requestsTo(kPost, path(conv, QStringLiteral("/assignments"))))
            keys.append(r.json().toObject().keys());
        QCOMPARE(keys, bodies);
        QCOMPARE(toasts.size(), 1);
        QCOMPARE(toasts.first().at(0).toString(), toast);
        // The server's team is compared directly, not just the toast, so a transfer that only
        // showed a message would fail here.
        QCOMPARE(conversation(conv).teamId, teamId(team));
        QCOMPARE(conversation(conv).assigneeId, assigneeAfter);
        // The screen shows the assignee the server ended with, including the one the server chose
        // by itself.
        QCOMPARE(screen->assigneeId(), assigneeAfter);
    }

    // A refused fila change stops there; a refused agent change after it keeps the fila.
    void transferFailures_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("teamFails");
        for (int code : {401, 404, 500}) {
            // addRow formats the tag: "fila 401", "agent 401", and so on for each code.
            QTest::addRow("fila %d", code) << code << true;
            QTest::addRow("agent %d", code) << code << false;
        }
    }
    void transferFailures() {
        QFETCH(int, code);
        QFETCH(bool, teamFails);
        // Starts with Diego (4) assigned, so the screen's assignee after a failure can be told
        // apart from Carla (3) and from 0.
        const qint64 conv = prepared(QStringLiteral("open"), 4);
        auto screen = open(conv);
        ConversationActions actions;
        actions.setScreen(screen.get());
        QSignalSpy toasts(&actions, &ConversationActions::toastRequested);
        const QString assignments = path(conv, QStringLiteral("/assignments"));
        if (teamFails) {
            // Every assignment post is refused, so the team request fails first and no agent
            // request follows.
            m_sim->script(kPost, assignments, SimFault::status(code));
        } else {
            // The second assignment request: the agent's.
            m_sim->route(kPost, assignments,
                         [this, code, conv](const SimRequest &r, const QRegularExpressionMatch &) {
                             // Only the agent's request, the one with "assignee_id", is refused.
                             if (r.json().toObject().contains(QStringLiteral("assignee_id")))
                                 return SimResponse::error(code, QStringLiteral("x"));
                             // The team-only request succeeds: the route stores the team itself,
                             // because this handler replaces whatever the simulator would do on
                             // that route.
                             conversation(conv).teamId = teamId(u("suporte"));
                             return SimResponse::json(QJsonValue(QJsonValue::Null));
                         });
        }
        await(actions.transferTask(u("Carla"), 3, false, teamId(u("suporte"))));
        // One request when the team step fails, two when it succeeds and the agent step fails.
        QCOMPARE(m_sim->requestsTo(kPost, assignments).size(), teamFails ? 1 : 2);
        QCOMPARE(toasts.size(), 1);
        QCOMPARE(toasts.first().at(0).toString(), u("Falha ao transferir"));
        // Both failure paths leave Diego on the screen.
        QCOMPARE(screen->assigneeId(), qint64(4));
        // A refused agent step keeps the team set by the request that succeeded before it.
        QCOMPARE(conversation(conv).teamId, teamFails ? 0 : teamId(u("suporte")));
    }

    // Opening the transfer sheet loads both teams and agents; either load failing gives a toast
    // and no sheet. Opening one team's sheet whose members cannot be read still emits it, with an
    // empty member list and no toast.
    void transferSheetLists() {
        everyonePresent();
        const qint64 conv = prepared(QStringLiteral("open"), 0);
        auto screen = open(conv);
        ConversationActions actions;
        actions.setScreen(screen.get());
        // transferReady carries the teams list first and the agents list second.
        QSignalSpy ready(&actions, &ConversationActions::transferReady);
        await(actions.openTransferTask());
        QCOMPARE(ready.size(), 1);
        QStringList teams, agents;
        for (const QVariant &t : ready.first().at(0).toList())
            teams.append(t.toMap().value(QStringLiteral("name")).toString());
        // Each agent is reduced to its initial plus "+" if online or "-" if not, so one comparison
        // covers both the order and the flag.
        for (const QVariant &a : ready.first().at(1).toList())
            agents.append(a.toMap().value(QStringLiteral("initial")).toString() +
                          (a.toMap().value(QStringLiteral("online")).toBool() ? u("+") : u("-")));
        QCOMPARE(teams, (QStringList{u("suporte"), u("financeiro"), u("vendas")}));
        // Ana and Carla online, then Bruno (busy) and Diego (offline).
        QCOMPARE(agents, (QStringList{u("A+"), u("C+"), u("B-"), u("D-")}));

        // Either list failing: the toast and no sheet.
        QSignalSpy toasts(&actions, &ConversationActions::toastRequested);
        // A single scripted failure on the agents list makes the second opening fail.
        m_sim->script(QStringLiteral("GET"), QStringLiteral("/api/v1/accounts/1/agents"),
                      SimFault::status(500), 1);
        await(actions.openTransferTask());
        // Still 1: the failed opening emits no new sheet.
        QCOMPARE(ready.size(), 1);
        QCOMPARE(toasts.size(), 1);
        QCOMPARE(toasts.first().at(0).toString(), u("Não foi possível carregar filas/agentes"));

        // Members that cannot be read: the fila sheet without them.
        QSignalSpy fila(&actions, &ConversationActions::filaReady);
        // The pattern matches any team's member list; the single failure falls on the first of the
        // two openings below.
        m_sim->script(QStringLiteral("GET"), QStringLiteral("/api/v1/accounts/1/teams/\\d+/team_members"),
                      SimFault::status(500), 1);
        await(actions.openFilaTask(teamId(u("suporte")), u("suporte")));
        await(actions.openFilaTask(teamId(u("financeiro")), u("financeiro")));
        QCOMPARE(fila.size(), 2);
        // The first opening, for suporte, hit the failure and still emitted, with no members.
        QCOMPARE(fila.at(0).at(2).toList().size(), 0);
        QCOMPARE(fila.at(1).at(1).toString(), u("financeiro"));
        QCOMPARE(fila.at(1).at(2).toList().size(), 2);
        // Still the one toast from the agents failure: failing to read members adds none.
        QCOMPARE(toasts.size(), 1);
    }

    // A fila or agent without a usable id is not offered, and an action given such an id (0 once
    // read) sends nothing and claims nothing.
    void targetsWithoutAUsableId_data() {
        QTest::addColumn<QJsonValue>("id"); // undefined: no "id" at all
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("null") << QJsonValue();
        QTest::newRow("text") << QJsonValue(QStringLiteral("abc"));
        QTest::newRow("zero") << QJsonValue(0);
        QTest::newRow("negative") << QJsonValue(-4);
    }
    void targetsWithoutAUsableId() {
        QFETCH(QJsonValue, id);
        // Builds a list row whose id comes from the current data row; in the "missing" row the key
        // is left out entirely.
        const auto broken = [&id](const QString &name) {
            QJsonObject row{{QStringLiteral("name"), name},
                            {QStringLiteral("availability_status"), QStringLiteral("online")}};
            if (!id.isUndefined())
                row.insert(QStringLiteral("id"), id);
            return row;
        };
        const qint64 suporte = teamId(u("suporte"));
        const QJsonObject ana{{QStringLiteral("id"), 1},
                              {QStringLiteral("name"), u("Ana Souza")},
                              {QStringLiteral("availability_status"), QStringLiteral("online")}};
        // The teams list mixes a broken entry with suporte, so the test can see the broken one
        // filtered out and the good one kept.
        m_sim->script(QStringLiteral("GET"), QStringLiteral("/api/v1/accounts/1/teams"),
                      SimFault::answer(SimResponse::json(QJsonArray{
                          broken(u("Fila quebrada")), QJsonObject{{QStringLiteral("id"), suporte},
                                                                  {QStringLiteral("name"), u("suporte")}}})));
        const QJsonArray people{broken(u("Agente quebrado")), ana};
        m_sim->script(QStringLiteral("GET"), QStringLiteral("/api/v1/accounts/1/agents"),
                      SimFault::answer(SimResponse::json(people)));
        // The same two people answer every team's member list, broken entry included.
        m_sim->script(QStringLiteral("GET"), QStringLiteral("/api/v1/accounts/1/teams/\\d+/team_members"),
                      SimFault::answer(SimResponse::json(people)));
        const qint64 conv = prepared(QStringLiteral("open"), 4);
        auto screen = open(conv);
        ConversationActions actions;
        actions.setScreen(screen.get());
        QSignalSpy toasts(&actions, &ConversationActions::toastRequested);
        QSignalSpy ready(&actions, &ConversationActions::transferReady);
        QSignalSpy fila(&actions, &ConversationActions::filaReady);
        // Ids come back in QVariant maps and are read as doubles, then truncated to qint64 for
        // comparison.
        const auto ids = [](const QVariantList &rows) {
            QList<qint64> out;
            for (const QVariant &r : rows)
                out.append(qint64(r.toMap().value(QStringLiteral("id")).toDouble()));
            return out;
        };

        await(actions.openTransferTask());
        QCOMPARE(ready.size(), 1);
        // Only suporte survives; the broken team is not offered.
        QCOMPARE(ids(ready.first().at(0).toList()), QList<qint64>{suporte});
        QCOMPARE(ids(ready.first().at(1).toList()), QList<qint64>{1});
        await(actions.openFilaTask(suporte, u("suporte")));
        QCOMPARE(fila.size(), 1);
        // The member list drops the broken agent as well, keeping Ana (1).
        QCOMPARE(ids(fila.first().at(2).toList()), QList<qint64>{1});

        // What a row without an id would hand over: the fila's sheet does not open, and "Só a
        // fila — manter o agente atual" or an agent's row sends nothing and says nothing.
        const qint64 none = json::intOr(id);
        // Clears the recorded requests so the checks below see only what those three calls send.
        m_sim->clearRequests();
        // No team sheet opens for this id, so filaReady stays at its one earlier emission.
        await(actions.openFilaTask(none, u("Fila quebrada")));
        await(actions.transferTask(u("Fila quebrada"), 0, false, none));
        await(actions.transferTask(u("Agente quebrado"), none, false, 0));
        QCOMPARE(fila.size(), 1);
        QVERIFY(toasts.isEmpty());
        QVERIFY(m_sim->requestsTo(kPost, QStringLiteral(".*")).isEmpty());
        // Not even the member list is fetched for this id.
        QVERIFY(m_sim->requestsTo(QStringLiteral("GET"), QStringLiteral(".*/team_members")).isEmpty());
        // The conversation keeps Diego both on the server and on the screen.
        QCOMPARE(conversation(conv).assigneeId, qint64(4));
        QCOMPARE(screen->assigneeId(), qint64(4));
    }

    // The sheet starts with the conversation's labels ticked, those the account no longer has
    // included.
    void labelLists_data() {
        QTest::addColumn<QStringList>("onConversation");
        QTest::addColumn<int>("code"); // of the conversation's labels
        QTest::addColumn<QStringList>("selected");
        QTest::newRow("none") << QStringList{} << 0 << QStringList{};
        QTest::newRow("two") << QStringList{u("vip"), u("urgente")} << 0
                             << QStringList{u("vip"), u("urgente")};
        // "legado" is on the conversation but not among the account's labels; it is still ticked,
        // and the conversation's order is kept.
        QTest::newRow("one the account lacks")
            << QStringList{u("legado"), u("vip")} << 0 << QStringList{u("legado"), u("vip")};
        // A refused read of the conversation's labels gives a toast and no sheet.
        QTest::newRow("refused") << QStringList{u("vip")} << 404 << QStringList{};
    }
    void labelLists() {
        QFETCH(QStringList, onConversation);
        QFETCH(int, code);
        QFETCH(QStringList, selected);
        const qint64 conv = prepared(QStringLiteral("open"), 0);
        conversation(conv).labels = onConversation;
        auto screen = open(conv);
        ConversationActions actions;
        actions.setScreen(screen.get());
        QSignalSpy ready(&actions, &ConversationActions::labelsReady);
        QSignalSpy toasts(&actions, &ConversationActions::toastRequested);
        // Only the conversation's label read is refused; the account's list is unaffected.
        if (code)
            m_sim->script(QStringLiteral("GET"), path(conv, QStringLiteral("/labels")),
                          SimFault::status(code));
        await(actions.openLabelsTask());
        if (code) {
            QCOMPARE(ready.size(), 0);
            QCOMPARE(toasts.size(), 1);
            QCOMPARE(toasts.first().at(0).toString(), u("Não foi possível carregar marcadores"));
            return;
        }
        QCOMPARE(ready.size(), 1);
        // The account's list has seven labels, starting with "urgente".
        QCOMPARE(ready.first().at(0).toStringList().size(), 7);
        QCOMPARE(ready.first().at(0).toStringList().first(), u("urgente"));
        // The ticked list equals the conversation's labels, in the conversation's order.
        QCOMPARE(ready.first().at(1).toStringList(), selected);
    }

    void macroSearchAboveNine_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("names");
        // With nine macros there is no search, so the query is ignored and every macro is shown.
        QTest::newRow("9, no search") << 9 << u("financeiro") << QStringList{};
        // The query is trimmed and matched regardless of case, so "  URGENTE " finds "Marcar como
        // urgente".
        QTest::newRow("10, by name") << 10 << u("  URGENTE ") << QStringList{u("Marcar como urgente")};
        // The query also matches a macro's action summary, not just its name.
        QTest::newRow("10, by summary")
            << 10 << u("marcador: financeiro") << QStringList{u("Encaminhar ao financeiro")};
        QTest::newRow("10, nothing") << 10 << u("zzz") << QStringList{};
    }
    void macroSearchAboveNine() {
        QFETCH(int, count);
        QFETCH(QString, query);
        QFETCH(QStringList, names);
        QList<SimMacro> &macros = m_sim->state().macros;
        // Keeps only the administrator's macros so the count on screen depends on this account
        // alone.
        macros.removeIf([](const SimMacro &m) { return m.accountId != SeedData::kAdminAccountId; });
        // Pads the list up to count with "Extra <i>" macros whose ids start at 900.
        for (int i = int(macros.size()); i < count; ++i) {
            SimMacro m;
            m.id = 900 + i;
            m.accountId = SeedData::kAdminAccountId;
            m.name = QStringLiteral("Extra %1").arg(i);
            macros.append(m);
        }
        const qint64 conv = prepared(QStringLiteral("open"), 0);
        auto screen = open(conv);
        ConversationActions actions;
        actions.setScreen(screen.get());
        // Macros load after the screen opens, so the count is polled until it matches.
        QTRY_COMPARE(screen->macrosArray().size(), count);
        // The search field appears only above nine macros.
        QCOMPARE(actions.macroSearch(), count > 9);
        QStringList shown;
        for (const QVariant &c : actions.macroCards(query))
            shown.append(c.toMap().value(QStringLiteral("name")).toString());
        // Without a search field the query does not apply.
        if (count <= 9)
            QCOMPARE(shown.size(), count);
        else
            QCOMPARE(shown, names);
    }

    void runMacro_data() {
        QTest::addColumn<int>("code");
        QTest::newRow("ok") << 0;
        QTest::newRow("401") << 401;
        QTest::newRow("404") << 404;
        QTest::newRow("500") << 500;
    }
    // Runs a macro against the conversation: two toasts (progress, then result), and on success
    // one extra message page load to refresh the timeline.
    void runMacro() {
        QFETCH(int, code);
        const qint64 conv = prepared(QStringLiteral("open"), 0);
        auto screen = open(conv);
        // Waits for the screen to finish loading, then for its macros, before a macro is picked
        // from them.
        QTRY_VERIFY(!screen->loading());
        QTRY_VERIFY(!screen->macrosArray().isEmpty());
        ConversationActions actions;
        actions.setScreen(screen.get());
        QSignalSpy toasts(&actions, &ConversationActions::toastRequested);
        // Uses the second macro, so the seeded account must have at least two.
        const QJsonObject macro = screen->macrosArray().at(1).toObject();
        const qint64 id = macro.value(QStringLiteral("id")).toInteger();
        // The execute route is keyed by the macro's id, not by the conversation.
        const QString execute = QStringLiteral("/api/v1/accounts/1/macros/%1/execute").arg(id);
        if (code)
            m_sim->script(kPost, execute, SimFault::status(code));
        const QString pagePath = path(conv, QStringLiteral("/messages"));
        // Counts the message page loads made so far, so only a load caused by the run is counted
        // below.
        const qsizetype pagesBefore = m_sim->requestsTo(QStringLiteral("GET"), pagePath).size();
        await(actions.runMacroTask(macro));
        // The conversation goes out as a one-element list of ids.
        QCOMPARE(lastBody(kPost, execute),
                 (QJsonObject{{QStringLiteral("conversation_ids"), QJsonArray{conv}}}));
        QCOMPARE(toasts.size(), 2);
        QCOMPARE(toasts.at(0).at(0).toString(), u("Executando macro…"));
        QCOMPARE(toasts.at(1).at(0).toString(),
                 code ? u("Falha ao executar o macro")
                      : u("Macro \"%1\" executado").arg(macro.value(QStringLiteral("name")).toString()));
        // The timeline reloads only after a run.
        QCOMPARE(m_sim->requestsTo(QStringLiteral("GET"), pagePath).size(), pagesBefore + (code ? 0 : 1));
    }

    // A macro saved without a name is "Macro" wherever the agent meets it: its card (the
    // confirmation shows the card's name) and the toast of its run.
    void unnamedMacroIsMacro_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("empty") << QString();
        QTest::newRow("blank") << u("  \t ");
    }
    // Blank and empty names, and a missing or null name, all show as "Macro" on the card and in
    // the run's toast.
    void unnamedMacroIsMacro() {
        QFETCH(QString, name);
        QCOMPARE(ConversationActions::macroName(QJsonObject{}), u("Macro"));
        QCOMPARE(ConversationActions::macroName(QJsonObject{{QStringLiteral("name"), QJsonValue::Null}}),
                 u("Macro"));
        QList<SimMacro> &macros = m_sim->state().macros;
        macros.removeIf([](const SimMacro &m) { return m.accountId != SeedData::kAdminAccountId; });
        QVERIFY(!macros.isEmpty());
        // Renames the first of the administrator's macros to the row's empty or blank name.
        macros.first().name = name;
        const qint64 conv = prepared(QStringLiteral("open"), 0);
        auto screen = open(conv);
        ConversationActions actions;
        actions.setScreen(screen.get());
        QTRY_VERIFY(!screen->loading());
        QTRY_COMPARE(screen->macrosArray().size(), macros.size());
        int index = -1;
        // Finds that macro on screen by id rather than assuming its position; the last match wins.
        for (int i = 0; i < screen->macrosArray().size(); ++i)
            if (screen->macrosArray().at(i)[QLatin1String("id")].toInteger() == macros.first().id)
                index = i;
        QVERIFY(index >= 0);
        QCOMPARE(actions.macroCard(index).value(QStringLiteral("name")).toString(), u("Macro"));
        QSignalSpy toasts(&actions, &ConversationActions::toastRequested);
        await(actions.runMacroTask(screen->macrosArray().at(index).toObject()));
        QCOMPARE(toasts.size(), 2);
        // The result toast names the macro "Macro".
        QCOMPARE(toasts.last().at(0).toString(), u("Macro \"Macro\" executado"));
    }

    void macroWithoutNumericIdSendsNothing() {
        const qint64 conv = prepared(QStringLiteral("open"), 0);
        auto screen = open(conv);
        ConversationActions actions;
        actions.setScreen(screen.get());
        QSignalSpy toasts(&actions, &ConversationActions::toastRequested);
        // The id is the text "7", not a number.
        await(actions.runMacroTask(QJsonObject{{QStringLiteral("id"), QStringLiteral("7")}}));
        // No execute request goes out for a non-numeric id.
        QVERIFY(m_sim->requestsTo(kPost, QStringLiteral(".*/execute")).isEmpty());
        // The progress toast is still shown, followed by the failure toast.
        QCOMPARE(toasts.size(), 2);
        QCOMPARE(toasts.last().at(0).toString(), u("Falha ao executar o macro"));
    }

    void noMacrosNoSheet() {
        // Removes every macro, from every account, before the screen opens.
        m_sim->state().macros.clear();
        const qint64 conv = prepared(QStringLiteral("open"), 0);
        auto screen = open(conv);
        ConversationActions actions;
        actions.setScreen(screen.get());
        QSignalSpy toasts(&actions, &ConversationActions::toastRequested);
        QSignalSpy ready(&actions, &ConversationActions::macrosReady);
        // Called directly, with no await. With no macros it emits no macrosReady and shows a
        // single toast instead.
        actions.openMacros();
        QCOMPARE(ready.size(), 0);
        QCOMPARE(toasts.size(), 1);
        QCOMPARE(toasts.first().at(0).toString(), u("Nenhum macro cadastrado"));
    }

    // Nothing reaches a screen that was closed meanwhile.
    void answersAfterCloseAreDropped() {
        const qint64 conv = prepared(QStringLiteral("open"), 0);
        auto screen = open(conv);
        ConversationActions actions;
        actions.setScreen(screen.get());
        QSignalSpy toasts(&actions, &ConversationActions::toastRequested);
        // Delays the assignment answer by 100 ms so that it arrives after the screen closes.
        m_sim->script(kPost, path(conv, QStringLiteral("/assignments")), SimFault::delay(100));
        // The task is created before close() and awaited after it, so the close happens while the
        // request is pending.
        auto task = actions.assumeTask();
        screen->close();
        await(std::move(task));
        QCOMPARE(toasts.size(), 0);
        // The assignee stays at its starting 0 even though the server accepted the request.
        QCOMPARE(screen->assigneeId(), qint64(0));
    }
};

// Runs the test object with a QCoreApplication, without a GUI application.
QTEST_GUILESS_MAIN(TestActions)
#include "tst_actions.moc"
