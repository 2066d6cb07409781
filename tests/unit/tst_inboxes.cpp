// The inboxes screen: each channel's icon, and its members' save as the simulator saw and kept it.
#include "ChatwootSim.h"
#include "SeededSession.h"
#include "TestSupport.h"
#include "screens/inboxes/InboxesScreen.h"
#include "services/AccountSession.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

namespace {
// The trailing $ keeps kList from matching longer paths under inboxes, and \\d+ matches any
// account id in the simulator's request log.
const QString kList = QStringLiteral("/api/v1/accounts/\\d+/inboxes$");
const QString kMembers = QStringLiteral("/api/v1/accounts/\\d+/inbox_members$");
} // namespace

class TestInboxes : public TestSupport::SeededSessionTest {
    Q_OBJECT
    std::unique_ptr<InboxesScreen> m_screen;

    // Looks up the simulator's inbox by name within the session's account only, returning nullptr
    // on no match. Callers dereference the result directly, so the names used must exist in the
    // seed.
    const SimInbox *inbox(const QString &name) const {
        for (const SimInbox &i : m_sim->state().inboxes)
            if (i.accountId == m_session->account().id && i.name == name)
                return &i;
        return nullptr;
    }
    // Waits until every request the simulator received has been answered and neither the list nor
    // the members editor holds busy entries, so no reply lands after a test moves on.
    void settle() {
        QTRY_COMPARE(m_sim->answered().size(), m_sim->requests().size());
        QTRY_VERIFY(m_screen->requests()->busyMap().isEmpty());
        QTRY_VERIFY(m_screen->members()->requests()->busyMap().isEmpty());
    }

private Q_SLOTS:
    // Each test starts with the first load done and settled.
    void init() {
        QVERIFY(startSeeded());
        m_screen = std::make_unique<InboxesScreen>();
        m_screen->setSession(m_session.get());
        QTRY_VERIFY(m_screen->rows()->count() > 0);
        settle();
    }
    void cleanup() {
        // Settling before reset lets pending replies finish while the screen still exists.
        settle();
        m_screen.reset();
        stopSeeded();
    }

    // Maps an inbox name to the icon the channelIcon role is expected to return; different channel
    // kinds share "chat" or "inbox".
    void icons_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("icon");
        QTest::newRow("WhatsApp") << "WhatsApp QAV"
                                  << "chat";
        QTest::newRow("API") << "Integração ERP"
                             << "chat";
        QTest::newRow("Telegram") << "Telegram"
                                  << "send";
        QTest::newRow("e-mail") << "E-mail contato@qav.com.br"
                                << "mail";
        QTest::newRow("site") << "Site QAV"
                              << "globe";
        QTest::newRow("Facebook") << "Facebook QAV"
                                  << "inbox";
        QTest::newRow("SMS") << "SMS"
                             << "inbox";
    }
    void icons() {
        QFETCH(QString, name);
        QFETCH(QString, icon);
        const int row = m_screen->model()->rowOfId(inbox(name)->id);
        QVERIFY(row >= 0);
        QCOMPARE(m_screen->model()->index(row).data(m_screen->model()->roleOf("channelIcon")).toString(),
                 icon);
    }

    // The set replaces the inbox's members (PATCH); the list reloads under the rows, without the
    // first load's spinner.
    void saveReplacesTheMembers() {
        const SimInbox *site = inbox(QStringLiteral("Site QAV"));
        const qint64 id = site->id;
        QSignalSpy opened(m_screen->members(), &MembersEditor::openRequested);
        m_screen->edit(id);
        QTRY_COMPARE(opened.size(), 1);
        QCOMPARE(m_screen->members()->title(), QStringLiteral("Agentes em \"Site QAV\""));
        // This inbox's seeded members are 1, 2 and 3. Toggling 2 off leaves 1 and 3, which the
        // PATCH body must carry as user_ids.
        QCOMPARE(m_screen->members()->selected(), (QList<qint64>{1, 2, 3}));
        m_screen->members()->toggle(2, false);
        // The GET count taken before saving lets the test see that the save triggers a reload.
        const qsizetype lists = m_sim->requestsTo(QStringLiteral("GET"), kList).size();
        QSignalSpy toasts(m_screen.get(), &ListScreen::toast);
        QSignalSpy state(m_screen.get(), &ListScreen::stateChanged);
        // Latches true if loading() is ever true on any stateChanged during the save, which would
        // mean the reload showed the first-load spinner.
        bool spinner = false;
        connect(m_screen.get(), &ListScreen::stateChanged, this,
                [&] { spinner = spinner || m_screen->loading(); });
        m_screen->members()->save();
        QTRY_COMPARE(toasts.size(), 1);
        QCOMPARE(toasts.first().at(0).toString(), QStringLiteral("Agentes do canal atualizados"));
        const QList<SimRequest> patches = m_sim->requestsTo(QStringLiteral("PATCH"), kMembers);
        QCOMPARE(patches.size(), 1);
        QCOMPARE(
            patches.first().json().toObject(),
            (QJsonObject{{QStringLiteral("inbox_id"), id}, {QStringLiteral("user_ids"), QJsonArray{1, 3}}}));
        // The simulator's stored members change as well, so the PATCH was applied and not only
        // sent.
        QCOMPARE(inbox(QStringLiteral("Site QAV"))->members, (QList<qint64>{1, 3}));
        QTRY_VERIFY(m_sim->requestsTo(QStringLiteral("GET"), kList).size() > lists);
        settle();
        QVERIFY(!state.isEmpty());
        QVERIFY(!spinner);
        QVERIFY(m_screen->rows()->count() > 0);
    }

    // A refused save is "Falha ao salvar", and the server's set stays.
    void refusedSave() {
        const qint64 id = inbox(QStringLiteral("Telegram"))->id;
        QSignalSpy opened(m_screen->members(), &MembersEditor::openRequested);
        m_screen->edit(id);
        QTRY_COMPARE(opened.size(), 1);
        m_screen->members()->toggle(3, true);
        // Only the members PATCH is faulted, with a 422; the toast's second argument carries its
        // ToastKind.
        m_sim->script(QStringLiteral("PATCH"), kMembers, SimFault::status(422, R"({"message":"no"})"));
        QSignalSpy toasts(m_screen.get(), &ListScreen::toast);
        m_screen->members()->save();
        QTRY_COMPARE(toasts.size(), 1);
        QCOMPARE(toasts.first().at(0).toString(), QStringLiteral("Falha ao salvar"));
        QCOMPARE(toasts.first().at(1).value<ToastKind::Kind>(), ToastKind::Failure);
        // The seeded members 1 and 2 remain, so the toggle of 3 never reached the server's state.
        QCOMPARE(inbox(QStringLiteral("Telegram"))->members, (QList<qint64>{1, 2}));
    }
};

QTEST_GUILESS_MAIN(TestInboxes)
#include "tst_inboxes.moc"
