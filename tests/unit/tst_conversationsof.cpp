// The conversations of an agent or of a label: the requests each sends (as the simulator saw
// them), the order of the rows, and how a row reads a conversation.
#include "ChatwootSim.h"
#include "SeedData.h"
#include "SeededSession.h"
#include "TestSupport.h"
#include "screens/conversationsof/ConversationsOfScreen.h"
#include "services/AccountSession.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>
#include <algorithm>

namespace {
// The account id is matched with \\d+, so the checks hold whatever number the seeded account has;
// these patterns are what the simulator's request log is searched with.
const QString kIndex = QStringLiteral("/api/v1/accounts/\\d+/conversations");
// The agent screen reads through this endpoint with a POST, and the label screen never does.
const QString kFilter = QStringLiteral("/api/v1/accounts/\\d+/conversations/filter");
} // namespace

// Each test gets a freshly seeded simulator and session from init(), and cleanup() stops them, so
// one test's edits to the simulator's state don't reach the next.
class TestConversationsOf : public TestSupport::SeededSessionTest {
    Q_OBJECT

    // The account's conversations that pass `keep`, the latest activity first.
    QList<qint64> expected(const std::function<bool(const SimConversation &)> &keep) const {
        // Pointers into the simulator's own state are collected, so the sort only reorders
        // pointers.
        QList<const SimConversation *> list;
        for (const SimConversation &c : m_sim->state().conversations)
            if (c.accountId == SeedData::kAdminAccountId && keep(c))
                list.append(&c);
        // The comparison with > puts the latest activity first, and stable_sort keeps seed order
        // among equal times, so the expected list is deterministic. For example, activities 5, 9,
        // 9 become 9, 9, 5, with the two 9s in the order they were seeded.
        std::stable_sort(list.begin(), list.end(),
                         [](auto a, auto b) { return a->lastActivityAt > b->lastActivityAt; });
        QList<qint64> out;
        for (const SimConversation *c : list)
            out.append(c->displayId);
        return out;
    }
    // Returns the ids of the screen's rows in row order, read with RecordListModel::idOf, so they
    // compare directly with expected().
    static QList<qint64> shown(const ConversationsOfScreen &screen) {
        QList<qint64> out;
        for (const QJsonObject &r : screen.model()->records())
            out.append(RecordListModel::idOf(r));
        return out;
    }
    // A screen counts as settled once it has rows or shows its empty state and no refresh is
    // running. The tests poll it with QTRY_VERIFY to wait out the asynchronous load.
    static bool loaded(const ConversationsOfScreen &screen) {
        return (screen.model()->count() > 0 || screen.empty()) && !screen.refreshing();
    }
    // Turns the role's name into its number through the model, then reads that role from the given
    // row.
    QVariant role(const ConversationsOfScreen &screen, int row, const char *name) const {
        return screen.model()->index(row).data(screen.model()->roleOf(name));
    }

private Q_SLOTS:
    // QVERIFY fails the test at once if the seeded simulator or session can't be started.
    void init() { QVERIFY(startSeeded()); }
    void cleanup() { stopSeeded(); }

    // An agent's: one filter on the assignee, every status, in the server's order; whichever of
    // subject and session comes first, one load goes out once both are there.
    void agent_data() {
        // True sets the agent id and name before the session, and false sets them after it. Both
        // rows must end with the same single request.
        QTest::addColumn<bool>("subjectFirst");
        QTest::newRow("agent, then session") << true;
        QTest::newRow("session, then agent") << false;
    }
    void agent() {
        QFETCH(bool, subjectFirst);
        // The filter payload checked below must carry this same id in its values.
        const qint64 carla = 3;
        ConversationsOfScreen screen;
        if (subjectFirst) {
            screen.setAgentId(carla);
            screen.setAgentName(QStringLiteral("Carla Mendes"));
        }
        screen.setSession(m_session.get());
        if (!subjectFirst) {
            screen.setAgentId(carla);
            screen.setAgentName(QStringLiteral("Carla Mendes"));
        }
        // The title is the fixed prefix joined to the agent's name, so the name must already be
        // set whichever order was used.
        QCOMPARE(screen.title(), QStringLiteral("Atendimentos · Carla Mendes"));
        QCOMPARE(screen.emptyText(), QStringLiteral("Nenhum atendimento com este agente"));
        // Only the assignee is tested, with no status condition, because the agent's filter spans
        // every status.
        const QList<qint64> ids = expected([&](const SimConversation &c) { return c.assigneeId == carla; });
        // At least two rows are needed, or the order comparison would prove nothing.
        QVERIFY(ids.size() > 1);
        QTRY_COMPARE(shown(screen), ids);
        QTRY_VERIFY(loaded(screen));
        // Exactly one answered POST shows that supplying the second of subject and session started
        // one load, and supplying the first started none.
        const QList<SimRequest> filters = m_sim->answeredTo(QStringLiteral("POST"), kFilter);
        QCOMPARE(filters.size(), 1);
        // The payload is compared as parsed JSON, so the literal's spacing does not matter. The
        // single condition must carry a null query_operator.
        QCOMPARE(
            filters.first().json().toObject().value(QLatin1String("payload")).toArray(),
            QJsonDocument::fromJson(
                R"([{"attribute_key":"assignee_id","filter_operator":"equal_to","values":[3],"query_operator":null}])")
                .array());
        // The agent's list must come only from the filter, never from the plain index.
        QVERIFY(m_sim->requestsTo(QStringLiteral("GET"), kIndex).isEmpty());
        // The statuses are the server's, a resolved one among them.
        QStringList statuses;
        // The status role gives the server's status word for each row as it arrived.
        for (int row = 0; row < screen.model()->count(); ++row)
            statuses.append(role(screen, row, "status").toString());
        QVERIFY(statuses.contains(QStringLiteral("resolved")));
    }

    // A label's: its open and its pending conversations asked together, open ones first.
    void label() {
        // The label's conversations in every status: open, pending and some that are not asked for.
        const QString label = QStringLiteral("vip");
        // The pointers are mutable so the statuses can be rewritten before the screen loads
        // anything.
        QList<SimConversation *> tagged;
        for (SimConversation &c : m_sim->state().conversations)
            if (c.accountId == SeedData::kAdminAccountId && c.labels.contains(label))
                tagged.append(&c);
        // Five tagged conversations are needed for the five statuses assigned below.
        QVERIFY(tagged.size() >= 5);
        // Two pending, one open, one resolved and one snoozed. Resolved and snoozed are the
        // statuses the screen must not ask for.
        const char *set[] = {"pending", "resolved", "open", "pending", "snoozed"};
        for (int i = 0; i < 5; ++i)
            tagged.at(i)->status = QString::fromLatin1(set[i]);
        // Gives the label's conversations in one status, latest activity first, through
        // expected().
        const auto of = [&](const char *status) {
            return expected([&](const SimConversation &c) {
                return c.labels.contains(label) && c.status == QLatin1String(status);
            });
        };
        const QList<qint64> open = of("open");
        const QList<qint64> pending = of("pending");
        ConversationsOfScreen screen;
        screen.setLabel(label);
        screen.setSession(m_session.get());
        // A label's title is the label itself, with no prefix.
        QCOMPARE(screen.title(), label);
        QCOMPARE(screen.emptyText(), QStringLiteral("Nenhuma conversa neste marcador"));
        // The test expects open rows before pending ones, each kept to its first 25 by latest
        // activity.
        QTRY_COMPARE(shown(screen), open.mid(0, 25) + pending.mid(0, 25));
        QTRY_VERIFY(loaded(screen));
        // One GET per requested status, so two in all.
        const QList<SimRequest> reads = m_sim->answeredTo(QStringLiteral("GET"), kIndex);
        QCOMPARE(reads.size(), 2);
        QStringList statuses;
        for (const SimRequest &r : reads) {
            // Every read must ask for all assignees and exactly this one label.
            QCOMPARE(r.queryValue(QStringLiteral("assignee_type")), QStringLiteral("all"));
            QCOMPARE(r.queryValues(QStringLiteral("labels[]")), QStringList{label});
            statuses.append(r.queryValue(QStringLiteral("status")));
        }
        // Sorted because only which statuses were asked is checked, not the order the requests
        // went out.
        std::sort(statuses.begin(), statuses.end());
        QCOMPARE(statuses, (QStringList{QStringLiteral("open"), QStringLiteral("pending")}));
        QVERIFY(m_sim->requestsTo(QStringLiteral("POST"), kFilter).isEmpty());
    }

    // An agent without conversations: the empty state.
    void empty() {
        // Here the session comes before the agent id, and no name is ever set.
        ConversationsOfScreen screen;
        screen.setSession(m_session.get());
        // An agent id that is expected to have no conversations in the seed.
        screen.setAgentId(99);
        QTRY_VERIFY(screen.empty());
        // Even an empty answer must come from exactly one filter request.
        QCOMPARE(m_sim->answeredTo(QStringLiteral("POST"), kFilter).size(), 1);
    }

    // A row: the contact's name ("Sem nome" without one), its initial ("?" without a name), a
    // picture only from an address that may be fetched, the last message as it came, the status.
    void rows_data() {
        QTest::addColumn<QJsonObject>("sender"); // "meta"."sender"; empty: no sender
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initial");
        QTest::addColumn<QString>("avatarUrl");
        // A https thumbnail is kept as the avatar, and the initial is the first letter
        // upper-cased: "maria" gives "M".
        QTest::newRow("named, https picture")
            << QJsonObject{{QStringLiteral("name"), QStringLiteral("maria")},
                           {QStringLiteral("thumbnail"), QStringLiteral("https://cdn.example.com/m.png")}}
            << "maria"
            << "M"
            << "https://cdn.example.com/m.png";
        QTest::newRow("picture on a share")
            << QJsonObject{{QStringLiteral("name"), QStringLiteral("João")},
                           {QStringLiteral("thumbnail"), QStringLiteral("file://server/share/j.png")}}
            << "João"
            << "J" << QString();
        // A name of only spaces counts as no name, giving "Sem nome" and "?".
        QTest::newRow("blank name") << QJsonObject{{QStringLiteral("name"), QStringLiteral("  ")}}
                                    << "Sem nome"
                                    << "?" << QString();
        // An empty object here means the record gets no "meta" at all.
        QTest::newRow("no sender") << QJsonObject() << "Sem nome"
                                   << "?" << QString();
    }
    void rows() {
        QFETCH(QJsonObject, sender);
        QFETCH(QString, name);
        QFETCH(QString, initial);
        QFETCH(QString, avatarUrl);
        // Only the fields the row roles read are set. The preview holds markup to show it passes
        // through unchanged.
        QJsonObject record{{QStringLiteral("id"), 41},
                           {QStringLiteral("status"), QStringLiteral("snoozed")},
                           {QStringLiteral("last_non_activity_message"),
                            QJsonObject{{QStringLiteral("content"), QStringLiteral("<b>oi</b>")}}}};
        // The "meta" key is added only when there is a sender, so the "no sender" row tests its
        // absence.
        if (!sender.isEmpty())
            record.insert(QStringLiteral("meta"), QJsonObject{{QStringLiteral("sender"), sender}});
        // This route answers every filter POST with a one-record payload, so the screen's only row
        // is built from this record.
        m_sim->route(
            QStringLiteral("POST"), kFilter, [record](const SimRequest &, const QRegularExpressionMatch &) {
                return SimResponse::json(QJsonObject{{QStringLiteral("payload"), QJsonArray{record}}});
            });
        ConversationsOfScreen screen;
        // Any agent id works here, because the route ignores the request.
        screen.setAgentId(2);
        screen.setSession(m_session.get());
        QTRY_VERIFY(loaded(screen));
        QCOMPARE(screen.model()->count(), 1);
        QCOMPARE(role(screen, 0, "name").toString(), name);
        QCOMPARE(role(screen, 0, "initial").toString(), initial);
        QCOMPARE(role(screen, 0, "avatarUrl").toString(), avatarUrl);
        QCOMPARE(role(screen, 0, "preview").toString(), QStringLiteral("<b>oi</b>"));
        QCOMPARE(role(screen, 0, "status").toString(), QStringLiteral("snoozed"));
        // recordOf gives the raw record by its id, and it must match what the row shows.
        QCOMPARE(screen.recordOf(41).value(QStringLiteral("status")).toString(), QStringLiteral("snoozed"));
    }
};

// The tests run without a GUI application object.
QTEST_GUILESS_MAIN(TestConversationsOf)
#include "tst_conversationsof.moc"
