// The teams screen and the members sheet's logic it shares with the inboxes screen: what is sent
// (as the simulator saw it and kept it), the create form's rule, and what the agent is told when
// the server refuses.
#include "ChatwootSim.h"
#include "SeededSession.h"
#include "TestSupport.h"
#include "screens/teams/TeamsScreen.h"
#include "services/AccountSession.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

namespace {
const QString kList = QStringLiteral("/api/v1/accounts/\\d+/teams$");
const QString kOne = QStringLiteral("/api/v1/accounts/\\d+/teams/\\d+$");
const QString kMembers = QStringLiteral("/api/v1/accounts/\\d+/teams/\\d+/team_members$");
const QString kAgents = QStringLiteral("/api/v1/accounts/\\d+/agents$");

QList<qint64> idsOf(const QJsonValue &array) {
    QList<qint64> out;
    for (const QJsonValue &v : array.toArray())
        out.append(v.toInteger());
    return out;
}
} // namespace

class TestTeams : public TestSupport::SeededSessionTest {
    Q_OBJECT
    std::unique_ptr<TeamsScreen> m_screen;

    const SimTeam *team(const QString &name) const {
        for (const SimTeam &t : m_sim->state().teams)
            if (t.accountId == m_session->account().id && t.name == name)
                return &t;
        return nullptr;
    }
    // Nothing of the screen's is in flight: every request answered and its answer handled.
    void settle() {
        QTRY_COMPARE(m_sim->answered().size(), m_sim->requests().size());
        QTRY_VERIFY(m_screen->requests()->busyMap().isEmpty());
        QTRY_VERIFY(m_screen->members()->requests()->busyMap().isEmpty());
    }
    // Opens the sheet of `name` and waits for it to be asked for.
    void openMembers(const QString &name) {
        QSignalSpy opened(m_screen->members(), &MembersEditor::openRequested);
        m_screen->edit(team(name)->id);
        QTRY_COMPARE(opened.size(), 1);
    }

private Q_SLOTS:
    void init() {
        QVERIFY(startSeeded());
        m_screen = std::make_unique<TeamsScreen>();
        m_screen->setSession(m_session.get());
        QTRY_VERIFY(m_screen->rows()->count() > 0);
        settle();
    }
    void cleanup() {
        settle();
        m_screen.reset();
        stopSeeded();
    }

    // The list and the agents load side by side; the sheet lists every agent in the server's
    // order, ticked as the team's members are.
    void sheetShowsTheTeamsMembers() {
        QCOMPARE(m_sim->answeredTo(QStringLiteral("GET"), kAgents).size(), 1);
        openMembers(QStringLiteral("financeiro"));
        QCOMPARE(m_screen->members()->title(), QStringLiteral("Agentes da fila \"financeiro\""));
        QStringList names;
        for (const QVariant &a : m_screen->members()->agents())
            names.append(a.toMap().value(QStringLiteral("name")).toString());
        QCOMPARE(names, (QStringList{QStringLiteral("Ana Souza"), QStringLiteral("Bruno Lima"),
                                     QStringLiteral("Carla Mendes"), QStringLiteral("Diego Rocha")}));
        QCOMPARE(m_screen->members()->agents().at(2).toMap().value(QStringLiteral("email")).toString(),
                 QStringLiteral("carla.mendes@qav.com.br"));
        QCOMPARE(m_screen->members()->selected(), (QList<qint64>{1, 3}));
        QVERIFY(m_screen->members()->isSelected(3));
        QVERIFY(!m_screen->members()->isSelected(2));
    }

    // Exactly the ticked set goes out, in the order it was ticked; the server keeps that set
    // (an unticked member is gone) and the list reloads.
    void saveSendsTheTickedSet() {
        openMembers(QStringLiteral("suporte"));
        MembersEditor *members = m_screen->members();
        QCOMPARE(members->count(), 3);
        members->toggle(2, false);
        members->toggle(4, true);
        members->toggle(2, true);
        members->toggle(1, false);
        QCOMPARE(members->count(), 3);
        const qsizetype lists = m_sim->requestsTo(QStringLiteral("GET"), kList).size();
        QSignalSpy toasts(m_screen.get(), &ListScreen::toast);
        members->save();
        QTRY_COMPARE(toasts.size(), 1);
        QCOMPARE(toasts.first().at(0).toString(), QStringLiteral("Agentes atualizados"));
        QCOMPARE(toasts.first().at(1).value<ToastKind::Kind>(), ToastKind::Success);
        const QList<SimRequest> patches = m_sim->requestsTo(QStringLiteral("PATCH"), kMembers);
        QCOMPARE(patches.size(), 1);
        QVERIFY(patches.first().path.endsWith(
            QStringLiteral("/teams/%1/team_members").arg(team(QStringLiteral("suporte"))->id)));
        QCOMPARE(idsOf(patches.first().json().toObject().value(QLatin1String("user_ids"))),
                 (QList<qint64>{3, 4, 2}));
        QCOMPARE(team(QStringLiteral("suporte"))->members, (QList<qint64>{3, 4, 2}));
        QTRY_VERIFY(m_sim->requestsTo(QStringLiteral("GET"), kList).size() > lists);
    }

    // A member the agents' list does not show (it was loaded before that agent joined) stays in
    // the set, counts, and is sent back.
    void memberMissingFromTheAgentsIsKept() {
        QJsonArray withoutCarla;
        for (const SimMembership &m : m_sim->state().memberships)
            if (m.accountId == m_session->account().id && m.userId != 3)
                withoutCarla.append(m_sim->state().agentJson(m));
        m_sim->script(QStringLiteral("GET"), kAgents, SimFault::answer(SimResponse::json(withoutCarla)));
        m_screen->reload();
        settle();
        openMembers(QStringLiteral("suporte"));
        MembersEditor *members = m_screen->members();
        for (const QVariant &a : members->agents())
            QVERIFY(a.toMap().value(QStringLiteral("id")).toLongLong() != 3);
        QCOMPARE(members->count(), 3);
        members->toggle(2, false);
        QSignalSpy toasts(m_screen.get(), &ListScreen::toast);
        members->save();
        QTRY_COMPARE(toasts.size(), 1);
        const QList<SimRequest> patches = m_sim->requestsTo(QStringLiteral("PATCH"), kMembers);
        QCOMPARE(patches.size(), 1);
        QCOMPARE(idsOf(patches.first().json().toObject().value(QLatin1String("user_ids"))),
                 (QList<qint64>{1, 3}));
    }

    // The sheet opens only once the members are known: a failed load is the failure's red
    // toast and nothing to save; a failed agents' load is asked again on opening.
    void failedLoadOpensNothing_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("text");
        QTest::newRow("members") << kMembers << QStringLiteral("Erro ao listar agentes da fila.");
        QTest::newRow("agents") << kAgents << QStringLiteral("Erro ao listar agentes.");
    }
    void failedLoadOpensNothing() {
        QFETCH(QString, path);
        QFETCH(QString, text);
        if (path == kAgents) {
            // The agents never arrived (the screen's own load of them failed): the opening asks
            // again.
            m_screen->setSession(nullptr);
            m_sim->script(QStringLiteral("GET"), kAgents, SimFault::status(500, "{}"), 1);
            m_screen->setSession(m_session.get());
            settle();
            QVERIFY(m_screen->members()->agents().isEmpty());
        }
        m_sim->script(QStringLiteral("GET"), path, SimFault::status(500, "{}"), 1);
        QSignalSpy opened(m_screen->members(), &MembersEditor::openRequested);
        QSignalSpy toasts(m_screen.get(), &ListScreen::toast);
        m_screen->edit(team(QStringLiteral("suporte"))->id);
        QTRY_COMPARE(toasts.size(), 1);
        QCOMPARE(toasts.first().at(0).toString(), text);
        QCOMPARE(toasts.first().at(1).value<ToastKind::Kind>(), ToastKind::Failure);
        settle();
        QCOMPARE(opened.size(), 0);
        // No record was opened: a save now sends nothing.
        m_screen->members()->save();
        settle();
        QCOMPARE(m_sim->requestsTo(QStringLiteral("PATCH"), kMembers).size(), 0);
        // Once the server answers, the sheet opens with the team's members.
        openMembers(QStringLiteral("suporte"));
        QCOMPARE(m_screen->members()->selected(), (QList<qint64>{1, 2, 3}));
        QVERIFY(!m_screen->members()->agents().isEmpty());
    }

    // Only a 2xx saves: anything else is "Falha ao salvar agentes" and the server's set as it was.
    void refusedSaveIsAFailure() {
        openMembers(QStringLiteral("vendas"));
        m_screen->members()->toggle(1, true);
        m_sim->script(QStringLiteral("PATCH"), kMembers, SimFault::status(403, R"({"error":"no"})"));
        QSignalSpy toasts(m_screen.get(), &ListScreen::toast);
        m_screen->members()->save();
        QTRY_COMPARE(toasts.size(), 1);
        QCOMPARE(toasts.first().at(0).toString(), QStringLiteral("Falha ao salvar agentes"));
        QCOMPARE(toasts.first().at(1).value<ToastKind::Kind>(), ToastKind::Failure);
        QCOMPARE(team(QStringLiteral("vendas"))->members, QList<qint64>{2});
    }

    // A blank name sends nothing; a name and a description go trimmed; the server's refusal stays
    // in the form with what was typed.
    void create() {
        QSignalSpy saved(m_screen.get(), &ListScreen::saved);
        QSignalSpy toasts(m_screen.get(), &ListScreen::toast);
        m_screen->create();
        QCOMPARE(m_screen->form()->title(), QStringLiteral("Nova fila"));
        QCOMPARE(m_screen->form()->saveText(), QStringLiteral("Criar"));
        m_screen->form()->setValue(QStringLiteral("name"), QStringLiteral("   "));
        m_screen->form()->setValue(QStringLiteral("description"), QStringLiteral("Clientes em risco"));
        m_screen->save();
        QCOMPARE(m_screen->form()->errors().value(QStringLiteral("name")).toString(),
                 QStringLiteral("Preencha este campo."));
        settle();
        QCOMPARE(m_sim->requestsTo(QStringLiteral("POST"), kList).size(), 0);

        // The server downcases names: "Suporte" is taken.
        m_screen->form()->setValue(QStringLiteral("name"), QStringLiteral("Suporte"));
        m_screen->save();
        QTRY_VERIFY(!m_screen->form()->failure().isEmpty());
        QCOMPARE(m_screen->form()->failure(), QStringLiteral("Falha ao criar fila (422)."));
        QCOMPARE(m_screen->form()->value(QStringLiteral("name")), QStringLiteral("Suporte"));
        QCOMPARE(saved.size(), 0);

        m_screen->form()->setValue(QStringLiteral("name"), QStringLiteral("  Retenção "));
        m_screen->form()->setValue(QStringLiteral("description"), QStringLiteral(" Clientes em risco  "));
        m_screen->save();
        QTRY_COMPARE(saved.size(), 1);
        QCOMPARE(toasts.last().at(0).toString(), QStringLiteral("Fila criada"));
        const QList<SimRequest> posts = m_sim->requestsTo(QStringLiteral("POST"), kList);
        QCOMPARE(posts.size(), 2);
        QCOMPARE(posts.last().json().toObject(),
                 (QJsonObject{{QStringLiteral("name"), QStringLiteral("Retenção")},
                              {QStringLiteral("description"), QStringLiteral("Clientes em risco")},
                              {QStringLiteral("allow_auto_assign"), true}}));
        QVERIFY(team(QStringLiteral("retenção")));
        QTRY_VERIFY(m_screen->model()->rowOfId(team(QStringLiteral("retenção"))->id) >= 0);
    }

    // The confirmation names the team; only a 2xx removes.
    void remove() {
        const qint64 id = team(QStringLiteral("vendas"))->id;
        QSignalSpy confirm(&*m_screen, &ListScreen::confirmRequested);
        m_screen->askRemove(id);
        QCOMPARE(confirm.size(), 1);
        QCOMPARE(confirm.first().at(0).toString(), QStringLiteral("Excluir fila"));
        QCOMPARE(confirm.first().at(1).toString(),
                 QStringLiteral("Excluir a fila \"vendas\"? Esta ação é irreversível."));
        QCOMPARE(confirm.first().at(2).toString(), QStringLiteral("Excluir"));
        m_sim->script(QStringLiteral("DELETE"), kOne, SimFault::status(500, "{}"), 1);
        QSignalSpy toasts(m_screen.get(), &ListScreen::toast);
        m_screen->remove(id);
        QTRY_COMPARE(toasts.size(), 1);
        QCOMPARE(toasts.first().at(0).toString(), QStringLiteral("Falha ao excluir"));
        QVERIFY(team(QStringLiteral("vendas")));
        m_screen->remove(id);
        QTRY_COMPARE(toasts.size(), 2);
        QCOMPARE(toasts.last().at(0).toString(), QStringLiteral("Fila excluída"));
        QVERIFY(!team(QStringLiteral("vendas")));
        QTRY_VERIFY(m_screen->model()->rowOfId(id) < 0);
    }
};

QTEST_GUILESS_MAIN(TestTeams)
#include "tst_teams.moc"
