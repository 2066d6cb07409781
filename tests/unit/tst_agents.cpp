// The agents screen: how a row reads an agent, what the invitation sends and how a refused one
// reads, and a removal that goes out only once confirmed (as the simulator saw it).
#include "ChatwootSim.h"
#include "SeedData.h"
#include "SeededSession.h"
#include "TestSupport.h"
#include "screens/agents/AgentsScreen.h"
#include "services/AccountSession.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

namespace {
// Exercises the agents screen against the simulator, with `init` seeding a session before each
// test and `cleanup` stopping it after. Each test builds its own `AgentsScreen`, hands it the
// session and waits for `settled` before acting, because the list loads asynchronously. Rows are
// read back through the model by agent id and role name, so no check depends on row order. The
// simulator's recorded requests and its state show what was sent. `kList` and `kOne` are the regex
// path patterns that routes, scripted faults and request lookups all match on.
const QString kList = QStringLiteral("/api/v1/accounts/\\d+/agents");
// Matches a single agent by numeric id; the removal test looks up its DELETE requests with it.
const QString kOne = QStringLiteral("/api/v1/accounts/\\d+/agents/\\d+");
} // namespace

class TestAgents : public TestSupport::SeededSessionTest {
    Q_OBJECT

    QVariant role(AgentsScreen &screen, qint64 id, const char *name) const {
        // Goes through `rowOfId` and `roleOf`, so a check names the agent and the role instead of
        // a row number or a role constant.
        return screen.model()->index(screen.model()->rowOfId(id)).data(screen.model()->roleOf(name));
    }
    // Reads the simulator's state, not the screen, so an invited agent's id is known before its
    // row appears; returns 0 when no user has the address.
    qint64 idOf(const QString &email) const {
        for (const SimUser &u : m_sim->state().users)
            if (u.email == email)
                return u.id;
        return 0;
    }
    // Loaded, and no load or write left running.
    static bool settled(AgentsScreen &screen) {
        // Needs a non-empty list as well as no load, save or removal running, so a screen whose
        // model has not been filled yet is not taken as settled.
        return screen.model()->count() > 0 && !screen.refreshing() && !screen.form()->busy() &&
               !screen.requests()->isBusy(QStringLiteral("remove"));
    }

private Q_SLOTS:
    void init() { QVERIFY(startSeeded()); }
    void cleanup() { stopSeeded(); }

    // The dot, the "pendente" chip and the second line, from the agent as the server sends it.
    void rows_data() {
        QTest::addColumn<QJsonObject>("agent");
        QTest::addColumn<QString>("initial");
        QTest::addColumn<bool>("online");
        QTest::addColumn<bool>("pending");
        QTest::addColumn<QString>("detail");
        // Every row uses id 7; an Undefined value leaves the member out entirely, which lets the
        // rows compare a missing member with one of the wrong type.
        const auto agent = [](const char *name, const char *role, QJsonValue availability,
                              QJsonValue confirmed) {
            QJsonObject a{{QStringLiteral("id"), 7},
                          {QStringLiteral("name"), QString::fromUtf8(name)},
                          {QStringLiteral("role"), QString::fromUtf8(role)}};
            if (!availability.isUndefined())
                a.insert(QStringLiteral("availability_status"), availability);
            if (!confirmed.isUndefined())
                a.insert(QStringLiteral("confirmed"), confirmed);
            return a;
        };
        // The initial is the first letter in upper case, accents included: "íris" gives "Í".
        QTest::newRow("online, confirmed") << agent("íris", "agent", QStringLiteral("online"), true) << "Í"
                                           << true << false << "agent · online";
        // Only the text "online" counts as online; "busy" reads as offline.
        QTest::newRow("busy shows offline") << agent("Bruno", "administrator", QStringLiteral("busy"), true)
                                            << "B" << false << false << "administrator · offline";
        // Pending comes from `confirmed` being the boolean false.
        QTest::newRow("invited, not confirmed") << agent("Caio", "agent", QStringLiteral("offline"), false)
                                                << "C" << false << true << "agent · offline";
        // A missing `confirmed` member does not make the agent pending.
        QTest::newRow("no confirmed member")
            << agent("Dora", "agent", QStringLiteral("online"), QJsonValue(QJsonValue::Undefined)) << "D"
            << true << false << "agent · online";
        // The text "false" is not the boolean, so the agent is not pending; with no availability
        // member the agent reads as offline.
        QTest::newRow("confirmed as a text")
            << agent("Eva", "agent", QJsonValue(QJsonValue::Undefined), QStringLiteral("false")) << "E"
            << false << false << "agent · offline";
        // The availability comparison is case-sensitive: "Online" reads as offline.
        QTest::newRow("Online in capitals") << agent("Fábio", "agent", QStringLiteral("Online"), true) << "F"
                                            << false << false << "agent · offline";
        // An empty name gives "?", and the pending and online flags are shown independently of
        // each other.
        QTest::newRow("no name") << agent("", "agent", QStringLiteral("online"), false) << "?" << true << true
                                 << "agent · online";
    }
    void rows() {
        QFETCH(QJsonObject, agent);
        QFETCH(QString, initial);
        QFETCH(bool, online);
        QFETCH(bool, pending);
        QFETCH(QString, detail);
        // Replaces the list route, so the screen loads exactly this one agent.
        m_sim->route(QStringLiteral("GET"), kList,
                     [agent](const SimRequest &, const QRegularExpressionMatch &) {
                         return SimResponse::json(QJsonArray{agent});
                     });
        AgentsScreen screen;
        screen.setSession(m_session.get());
        QTRY_VERIFY(settled(screen));
        QCOMPARE(role(screen, 7, "initial").toString(), initial);
        QCOMPARE(role(screen, 7, "online").toBool(), online);
        QCOMPARE(role(screen, 7, "pending").toBool(), pending);
        QCOMPARE(role(screen, 7, "detail").toString(), detail);
    }

    // Blank fields send nothing; then the trimmed name and e-mail go out with the chosen role,
    // the toast names the address, and the reloaded list shows the invitation as pending.
    void invite() {
        AgentsScreen screen;
        screen.setSession(m_session.get());
        QTRY_VERIFY(settled(screen));
        // The spies are attached before `create`, so no signal is missed.
        QSignalSpy saved(&screen, &ListScreen::saved);
        QSignalSpy toasts(&screen, &ListScreen::toast);
        screen.create();
        QCOMPARE(screen.form()->title(), QStringLiteral("Adicionar agente"));
        QCOMPARE(screen.form()->saveText(), QStringLiteral("Convidar"));
        // A new form starts with the role preset to "agent".
        QCOMPARE(screen.form()->value(QStringLiteral("role")), QStringLiteral("agent"));
        // A name of only spaces counts as blank, so the check runs on the trimmed value.
        screen.form()->setValue(QStringLiteral("name"), QStringLiteral("   "));
        screen.form()->setValue(QStringLiteral("email"), QStringLiteral("iris@qav.com.br"));
        // The blank name is caught on the form and no request goes out; the empty e-mail below is
        // caught the same way.
        screen.save();
        QCOMPARE(screen.form()->errors().value(QStringLiteral("name")).toString(),
                 QStringLiteral("Preencha este campo."));
        screen.form()->setValue(QStringLiteral("name"), QString::fromUtf8(" Íris Prado "));
        screen.form()->setValue(QStringLiteral("email"), QStringLiteral("  "));
        screen.save();
        QCOMPARE(screen.form()->errors().value(QStringLiteral("email")).toString(),
                 QStringLiteral("Preencha este campo."));
        // Neither failed save started a request, so the form is not busy.
        QVERIFY(!screen.form()->busy());

        // The padded address and the changed role must reach the server trimmed and as chosen.
        screen.form()->setValue(QStringLiteral("email"), QStringLiteral(" iris@qav.com.br "));
        screen.form()->setValue(QStringLiteral("role"), QStringLiteral("administrator"));
        screen.save();
        QTRY_COMPARE(saved.size(), 1);
        const QList<SimRequest> posts = m_sim->requestsTo(QStringLiteral("POST"), kList);
        QCOMPARE(posts.size(), 1); // the blank tries sent nothing
        QCOMPARE(posts.first().json().toObject(),
                 (QJsonObject{{QStringLiteral("name"), QString::fromUtf8("Íris Prado")},
                              {QStringLiteral("email"), QStringLiteral("iris@qav.com.br")},
                              {QStringLiteral("role"), QStringLiteral("administrator")}}));
        // Toast arguments are the text and then the kind.
        QCOMPARE(toasts.first().at(0).toString(), QStringLiteral("Convite enviado para iris@qav.com.br"));
        QCOMPARE(toasts.first().at(1).value<ToastKind::Kind>(), ToastKind::Success);
        // The user exists only after the POST, so the id is read from the simulator's state.
        const qint64 invited = idOf(QStringLiteral("iris@qav.com.br"));
        // The list reloads asynchronously after the save.
        QTRY_VERIFY(screen.model()->rowOfId(invited) >= 0);
        QVERIFY(role(screen, invited, "pending").toBool());
        QCOMPARE(role(screen, invited, "detail").toString(), QStringLiteral("administrator · offline"));
        // Waits for any remaining work so that `cleanup` does not stop the session in the middle
        // of a request.
        QTRY_VERIFY(settled(screen));
    }

    // A refused invitation: the server's own sentence when it gives one, the form keeping what was
    // typed; nothing is added.
    void inviteRefused_data() {
        QTest::addColumn<QString>("email");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("failure");
        // Status 0 scripts no fault: the simulator's own route refuses the address, which belongs
        // to a seeded user, and its sentence is shown as it stands.
        QTest::newRow("duplicate e-mail, as the simulator answers it")
            << "ana.souza@qav.com.br" << 0 << QByteArray() << "Email has already been taken";
        // The body's "error" member is not used as the message, so the form shows the generic text
        // with the status code.
        QTest::newRow("refused without a message")
            << "iris@qav.com.br" << 403 << QByteArray(R"({"error":"x"})")
            << "Falha ao adicionar agente (403).";
    }
    void inviteRefused() {
        QFETCH(QString, email);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, failure);
        if (status != 0)
            m_sim->script(QStringLiteral("POST"), kList, SimFault::status(status, body));
        AgentsScreen screen;
        screen.setSession(m_session.get());
        QTRY_VERIFY(settled(screen));
        // Counted before the save, to show that the refusal adds no row.
        const int before = screen.model()->count();
        QSignalSpy saved(&screen, &ListScreen::saved);
        screen.create();
        screen.form()->setValue(QStringLiteral("name"), QStringLiteral("Ana"));
        screen.form()->setValue(QStringLiteral("email"), email);
        screen.save();
        QTRY_COMPARE(screen.form()->failure(), failure);
        QVERIFY(!screen.form()->busy());
        QCOMPARE(saved.size(), 0);
        // The typed values stay in the form so the user can retry.
        QCOMPARE(screen.form()->value(QStringLiteral("name")), QStringLiteral("Ana"));
        QCOMPARE(screen.form()->value(QStringLiteral("email")), email);
        // Exactly one POST was answered: the refusal is not retried.
        QCOMPARE(m_sim->answeredTo(QStringLiteral("POST"), kList).size(), 1);
        QCOMPARE(screen.model()->count(), before);
        QTRY_VERIFY(settled(screen));
    }

    // The confirmation names the agent and sends nothing; only a 2xx removes: a refusal is
    // "Falha ao remover" with the row kept, an acceptance "Agente removido" and the row gone.
    void removeAfterConfirming() {
        AgentsScreen screen;
        screen.setSession(m_session.get());
        QTRY_VERIFY(settled(screen));
        const qint64 bruno = idOf(QStringLiteral("bruno.lima@qav.com.br"));
        QSignalSpy confirm(&screen, &ListScreen::confirmRequested);
        screen.askRemove(bruno);
        // Checked without waiting, so the confirmation request is emitted synchronously by
        // `askRemove`.
        QCOMPARE(confirm.size(), 1);
        QCOMPARE(confirm.first().at(0).toString(), QStringLiteral("Remover agente"));
        QCOMPARE(confirm.first().at(1).toString(), QStringLiteral("Remover \"Bruno Lima\" desta conta?"));
        QCOMPARE(confirm.first().at(2).toString(), QStringLiteral("Remover"));
        // The fourth argument is the id of the agent to remove.
        QCOMPARE(confirm.first().at(3).toLongLong(), bruno);
        QVERIFY(m_sim->requestsTo(QStringLiteral("DELETE"), kOne).isEmpty());

        // Scripted for a single request, so the second `remove` reaches the simulator's normal
        // route.
        m_sim->script(QStringLiteral("DELETE"), kOne, SimFault::status(500, R"({"error":"boom"})"), 1);
        QSignalSpy toasts(&screen, &ListScreen::toast);
        // Called directly, as a confirmed dialog would do.
        screen.remove(bruno);
        QTRY_COMPARE(toasts.size(), 1);
        QCOMPARE(toasts.first().at(0).toString(), QStringLiteral("Falha ao remover"));
        QCOMPARE(toasts.first().at(1).value<ToastKind::Kind>(), ToastKind::Failure);
        // After a refusal the row is kept.
        QVERIFY(screen.model()->rowOfId(bruno) >= 0);

        screen.remove(bruno);
        QTRY_COMPARE(toasts.size(), 2);
        QCOMPARE(toasts.last().at(0).toString(), QStringLiteral("Agente removido"));
        QTRY_VERIFY(screen.model()->rowOfId(bruno) < 0);
        const QList<SimRequest> deletes = m_sim->answeredTo(QStringLiteral("DELETE"), kOne);
        // The refused attempt counts too, so both DELETEs were answered.
        QCOMPARE(deletes.size(), 2);
        QVERIFY(deletes.last().path.endsWith(QStringLiteral("/agents/%1").arg(bruno)));
        // The simulator dropped the agent from the admin account, not only from the screen.
        QVERIFY(!m_sim->state().membership(SeedData::kAdminAccountId, bruno));
        QTRY_VERIFY(settled(screen));
    }
};

// Runs under a core application with no GUI.
QTEST_GUILESS_MAIN(TestAgents)
#include "tst_agents.moc"
