/*
 * Tests the notification facade, the building of a notice from a stored message, and the spacing
 * of workspace alerts. Notifications wraps a Notifier. Most cases swap in FakeNotifier, which
 * counts init and clear calls, fails init or show on demand and fakes clicks, while two cases talk
 * to a real FreedesktopNotifier over the session D-Bus. Those two rely on a mock notification
 * daemon whose control interface records each call, read back through mockCall and receivedCalls.
 * m_notifications holds the facade under test: use() replaces it, and cleanup() drops it after
 * every case.
 */
#include "TestSupport.h"
#include "core/OpenConversation.h"
#include "screens/workspace/WorkspaceAlerts.h"
#include "services/Notifications.h"
#include "services/platform/FreedesktopNotifier.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QJsonDocument>
#include <QMutex>
#include <QSignalSpy>
#include <QtTest>
#include <chrono>

using TestSupport::await;

namespace {
// Stands in for the platform: counts calls, fails on demand.
class FakeNotifier final : public Notifier {
public:
    // Incremented on every init call, failed or not, so a test can count retries.
    int initCalls = 0;
    // Number of upcoming init calls that throw before one succeeds.
    int initFailuresLeft = 0;
    bool failShow = false;
    int clearCalls = 0;
    QList<Notifications::Notice> shown;

    // The throw happens inside the coroutine, so it surfaces where the task is awaited, as a
    // platform failure would.
    QCoro::Task<> init() override {
        ++initCalls;
        if (initFailuresLeft > 0) {
            --initFailuresLeft;
            throw NotifierError("no facility");
        }
        co_return;
    }
    QCoro::Task<> show(QString title, QString body, qint64 conversationId) override {
        if (failShow)
            throw NotifierError("refused");
        // Only shows that did not fail are recorded.
        shown.append({title, body, conversationId});
        co_return;
    }
    QCoro::Task<> clear() override {
        ++clearCalls;
        co_return;
    }
    // Stands for the user clicking a notification by raising the same signal the platform notifier
    // raises.
    void click(qint64 conversationId) { emit activated(conversationId); }
};

// The service and path are those of the real notification daemon, so FreedesktopNotifier reaches
// the mock unchanged; the interface is the mock's own control interface.
const QString kMockService = FreedesktopNotifier::kService;
const QString kMockPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kMockInterface = QStringLiteral("org.freedesktop.DBus.Mock");

QDBusMessage mockCall(const QString &method, const QVariantList &arguments = {}) {
    // Blocks for up to five seconds; a missing daemon or an unknown method comes back as an error
    // reply, which callers check through its type.
    QDBusMessage message = QDBusMessage::createMethodCall(kMockService, kMockPath, kMockInterface, method);
    message.setArguments(arguments);
    return QDBusConnection::sessionBus().call(message, QDBus::Block, 5000);
}

// The arguments of every call of `method` the mock daemon received, oldest first.
QList<QVariantList> receivedCalls(const QString &method) {
    QList<QVariantList> calls;
    // The reply is an array of (timestamp, arguments) structures; each timestamp is read only to
    // move past it.
    const QDBusMessage reply = mockCall(QStringLiteral("GetMethodCalls"), {method});
    // An error reply gives an empty list, so a later size check fails instead of reading an
    // argument that is not there.
    if (reply.type() != QDBusMessage::ReplyMessage)
        return calls;
    const auto argument = reply.arguments().constFirst().value<QDBusArgument>();
    argument.beginArray();
    while (!argument.atEnd()) {
        quint64 timestamp = 0;
        QVariantList arguments;
        argument.beginStructure();
        argument >> timestamp >> arguments;
        argument.endStructure();
        calls.append(arguments);
    }
    argument.endArray();
    return calls;
}

// qInstallMessageHandler takes a plain function, so what the handler collects has to live at
// namespace scope; the mutex guards it because Qt may call the handler from any thread.
QStringList capturedLog;
QMutex capturedLogLock;
void captureLog(QtMsgType, const QMessageLogContext &, const QString &text) {
    QMutexLocker lock(&capturedLogLock);
    capturedLog.append(text);
}
} // namespace

class TestNotifications : public QObject {
    Q_OBJECT

    // The mock daemon of scripts/headless-session.sh; where that script started one, it must answer.
    static QString missingDaemon() {
        // An empty result means the daemon is ready; anything else is the reason to skip.
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            return QStringLiteral("no D-Bus session: run through scripts/headless-session.sh");
        // ClearCalls both proves the daemon answers and empties its record, so calls counted later
        // belong to the current case only.
        if (mockCall(QStringLiteral("ClearCalls")).type() == QDBusMessage::ReplyMessage)
            return {};
        if (qEnvironmentVariableIsSet("QAV_NOTIFY_LOG"))
            QTest::qFail("the session's mock notification daemon does not answer", __FILE__, __LINE__);
        return QStringLiteral("no python3-dbusmock notification daemon on this bus: run through "
                              "scripts/headless-session.sh");
    }

    std::unique_ptr<Notifications> m_notifications;
    // The new facade is built before the old one is released, so a notifier passed twice is
    // briefly held by both.
    Notifications &use(std::shared_ptr<Notifier> notifier) {
        m_notifications = std::make_unique<Notifications>(std::move(notifier));
        return *m_notifications;
    }

private Q_SLOTS:
    // QStandardPaths then points at test locations, so files written during the tests stay apart
    // from the user's.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    // Drops the facade after each case, so no case sees the notifier of another.
    void cleanup() { m_notifications.reset(); }

    void noticeFromMessage_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("body");
        QTest::addColumn<qint64>("conversation");
        // Each row is a stored message and the notice built from it: a blank or missing sender
        // name and empty or null content get fixed defaults, and the conversation id is read
        // leniently.
        QTest::newRow("complete")
            << QByteArray(R"({"sender":{"name":"Maria Souza"},"content":"Oi","conversation_id":42})")
            << QStringLiteral("Maria Souza") << QStringLiteral("Oi") << qint64(42);
        QTest::newRow("attachment from nobody")
            << QByteArray(R"({"sender":null,"content":null})") << QStringLiteral("Nova mensagem")
            << QStringLiteral("📎 Anexo") << qint64(0);
        // The id given as the text "7" still yields 7.
        QTest::newRow("blank name and text")
            << QByteArray(R"({"sender":{"name":" "},"content":"","conversation_id":"7"})")
            << QStringLiteral("Nova mensagem") << QStringLiteral("📎 Anexo") << qint64(7);
        QTest::newRow("no sender, null content")
            << QByteArray(R"({"content":null})") << QStringLiteral("Nova mensagem")
            << QStringLiteral("📎 Anexo") << qint64(0);
        // A null conversation_id falls through to the id of the nested conversation.
        QTest::newRow("null id, the conversation's own")
            << QByteArray(
                   R"({"sender":{"name":"Ana"},"content":"Oi","conversation_id":null,"conversation":{"id":31}})")
            << QStringLiteral("Ana") << QStringLiteral("Oi") << qint64(31);
        // A bool is not a number, so the conversation is 0.
        QTest::newRow("sender without name")
            << QByteArray(R"({"sender":{"id":3},"content":"a","conversation_id":true})")
            << QStringLiteral("Nova mensagem") << QStringLiteral("a") << qint64(0);
    }
    void noticeFromMessage() {
        QFETCH(QByteArray, json);
        QFETCH(QString, title);
        QFETCH(QString, body);
        QFETCH(qint64, conversation);
        const auto notice = Notifications::noticeFor(QJsonDocument::fromJson(json).object());
        QCOMPARE(notice.title, title);
        QCOMPARE(notice.body, body);
        QCOMPARE(notice.conversationId, conversation);
    }

    // A flood in one conversation gives one alert at once and one for its latest message when
    // the spacing is up; other conversations are alerted independently; a conversation opened
    // meanwhile gets no late alert.
    void floodIsAlertedOncePerSpacingWithTheLatestText() {
        TestSupport::IsolatedStores stores;
        // The open conversation is shared state; clearing whatever is open, or 0, keeps a leftover
        // from another case from suppressing these alerts.
        OpenConversation::clear(OpenConversation::id().value_or(0));
        WorkspaceAlerts alerts;
        // A short spacing keeps every late alert well inside the five-second wait below.
        alerts.setSpacing(std::chrono::milliseconds(300));
        QSignalSpy shown(&alerts, &WorkspaceAlerts::notificationRequested);
        const auto arrive = [&](qint64 conversation, const QString &text) {
            alerts.onLiveEvent({QStringLiteral("message.created"),
                                QJsonObject{{QStringLiteral("message_type"), 0},
                                            {QStringLiteral("conversation_id"), conversation},
                                            {QStringLiteral("content"), text}}});
        };
        for (int i = 1; i <= 50; ++i)
            arrive(7, QStringLiteral("sete %1").arg(i));
        arrive(9, QStringLiteral("nove 1"));
        arrive(9, QStringLiteral("nove 2"));
        arrive(8, QStringLiteral("oito 1"));
        arrive(8, QStringLiteral("oito 2"));
        // Opening 9 before its spacing ends cancels its late alert, so "nove 2" never shows and
        // the total is 5 rather than 6.
        OpenConversation::set(9);
        // Spaced timers fire in the order they were started: once 8's late alert is in, 7's
        // and 9's spacing is over too.
        QTRY_COMPARE_WITH_TIMEOUT(shown.size(), 5, 5000);
        // Closes 9 again so the shared open conversation does not carry into later cases.
        OpenConversation::clear(9);
        QList<QPair<qint64, QString>> got;
        // Argument 1 of the signal is the body and argument 2 the conversation.
        for (const QList<QVariant> &args : std::as_const(shown))
            got.append({args.at(2).toLongLong(), args.at(1).toString()});
        // Three immediate alerts in arrival order, then the late ones for 7 and 8 in the order
        // their timers started.
        const QList<QPair<qint64, QString>> expected{
            {7, QStringLiteral("sete 1")},  {9, QStringLiteral("nove 1")}, {8, QStringLiteral("oito 1")},
            {7, QStringLiteral("sete 50")}, {8, QStringLiteral("oito 2")},
        };
        QCOMPARE(got, expected);
    }

    void failedInitIsRetriedByTheFirstShow() {
        auto fake = std::make_shared<FakeNotifier>();
        // One failure, so the first init fails and the next succeeds.
        fake->initFailuresLeft = 1;
        use(fake);
        await(m_notifications->init()); // the failure stays inside
        QVERIFY(!m_notifications->isInitialised());
        await(m_notifications->showMessage(QStringLiteral("Maria"), QStringLiteral("Oi"), 42));
        // showMessage ran init again before showing, which made the second call.
        QCOMPARE(fake->initCalls, 2);
        QVERIFY(m_notifications->isInitialised());
        QCOMPARE(fake->shown.size(), 1);
        QCOMPARE(fake->shown.constFirst().conversationId, qint64(42));
        await(m_notifications->init());
        await(m_notifications->showMessage(QStringLiteral("Maria"), QStringLiteral("De novo"), 42));
        QCOMPARE(fake->initCalls, 2); // once it worked, never again
    }

    void showFailureReachesTheCallerAndClearNeverInitialises() {
        auto fake = std::make_shared<FakeNotifier>();
        fake->failShow = true;
        use(fake);
        // Unlike a failed init, a failed show is not kept inside: the error reaches the awaiting
        // caller.
        QVERIFY_THROWS_EXCEPTION(
            NotifierError, await(m_notifications->showMessage(QStringLiteral("a"), QStringLiteral("b"), 1)));
        // A fresh facade on the same fake, with its counter reset, checks that clear goes to the
        // notifier without initialising first.
        use(fake);
        fake->initCalls = 0;
        await(m_notifications->clear());
        QCOMPARE(fake->clearCalls, 1);
        QCOMPARE(fake->initCalls, 0);
        QVERIFY(!m_notifications->isInitialised());
    }

    void clickIsReportedWithTheConversation() {
        auto fake = std::make_shared<FakeNotifier>();
        use(fake);
        QSignalSpy spy(m_notifications.get(), &Notifications::conversationActivated);
        fake->click(42);
        // Counted without waiting, so activated is forwarded within the emit itself.
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.constFirst().constFirst().toLongLong(), qint64(42));
        auto other = std::make_shared<FakeNotifier>();
        // A second facade with its own notifier, whose click must not reach the first facade's
        // spy.
        Notifications second(other);
        other->click(7); // another facade's notifier does not speak for this one
        QCOMPARE(spy.size(), 1);
    }

    void daemonReceivesNotifyAndClose() {
        if (const QString why = missingDaemon(); !why.isEmpty())
            QSKIP(qPrintable(why));
        use(std::make_shared<FreedesktopNotifier>());
        await(m_notifications->init());
        QVERIFY(m_notifications->isInitialised());

        // The body holds markup characters, so the escaping checked below can be seen.
        await(m_notifications->showMessage(QStringLiteral("Maria Souza"), QStringLiteral("Preço <b> & prazo"),
                                           42));
        await(m_notifications->showMessage(QStringLiteral("Maria Souza"), QStringLiteral("Ainda aí?"), 42));
        await(m_notifications->showMessage(QStringLiteral("João"), QStringLiteral("📎 Anexo"), 7));
        await(m_notifications->showMessage(QStringLiteral("Nova mensagem"), QStringLiteral("x"), 0));

        // Notify(app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout)
        const auto notify = receivedCalls(QStringLiteral("Notify"));
        // Four shows give four Notify calls, oldest first.
        QCOMPARE(notify.size(), 4);
        for (const auto &call : notify) {
            QCOMPARE(call.size(), 8);
            // Every call names the application and carries an icon that must be a non-empty local
            // file.
            QCOMPARE(call.at(0).toString(), QStringLiteral("QAV VOZU"));
            const QUrl icon(call.at(2).toString());
            QVERIFY2(icon.isLocalFile() && QFileInfo(icon.toLocalFile()).size() > 0,
                     qPrintable(icon.toString()));
        }
        // A replaces_id of 0 asks the daemon for a new notification.
        QCOMPARE(notify.at(0).at(1).toUInt(), 0u);
        QCOMPARE(notify.at(0).at(3).toString(), QStringLiteral("Maria Souza"));
        // The mock announces body-markup, so the customer's "<b>" must arrive as text.
        QCOMPARE(notify.at(0).at(4).toString(), QStringLiteral("Preço &lt;b&gt; &amp; prazo"));
        QVERIFY(notify.at(0).at(5).toStringList().contains(QStringLiteral("default")));
        // The second message in conversation 42 passes the id of its earlier notification, so the
        // daemon replaces that one instead of stacking another.
        QVERIFY(notify.at(1).at(1).toUInt() != 0u);
        QCOMPARE(notify.at(1).at(4).toString(), QStringLiteral("Ainda aí?"));
        QCOMPARE(notify.at(2).at(1).toUInt(), 0u); // another conversation has its own
        QCOMPARE(notify.at(2).at(3).toString(), QStringLiteral("João"));
        QCOMPARE(notify.at(3).at(1).toUInt(), 0u);
        QCOMPARE(notify.at(3).at(5).toStringList(), QStringList()); // nothing to open

        const uint first = notify.at(1).at(1).toUInt(); // the id the daemon gave the first one
        QSignalSpy clicks(m_notifications.get(), &Notifications::conversationActivated);
        const auto click = [](uint id, const QString &action) {
            const QDBusMessage reply =
                mockCall(QStringLiteral("EmitSignal"),
                         {QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("ActionInvoked"),
                          QStringLiteral("us"), QVariant(QVariantList{QVariant::fromValue(id), action})});
            QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
        };
        // Signals from the daemon arrive in order, so once the second click is reported the first
        // has been handled, and the count of 1 shows it was ignored.
        click(9999, QStringLiteral("default")); // another application's notification
        click(first, QStringLiteral("default"));
        // wait returns as soon as the signal arrives, or after five seconds.
        QVERIFY(clicks.wait(5000));
        QCOMPARE(clicks.size(), 1);
        QCOMPARE(clicks.constFirst().constFirst().toLongLong(), qint64(42));

        await(m_notifications->clear());
        QList<uint> closed;
        for (const auto &call : receivedCalls(QStringLiteral("CloseNotification")))
            closed.append(call.constFirst().toUInt());
        // One per notification on screen: the replaced one kept its id.
        QCOMPARE(closed.size(), 3);
        // Three distinct ids: the first notification of 42, whose id its replacement kept, plus
        // those of conversations 7 and 0.
        QCOMPARE(QSet<uint>(closed.cbegin(), closed.cend()).size(), 3);
        QVERIFY(closed.contains(first));
        await(m_notifications->clear()); // nothing left to withdraw
        // The count stays at 3, so the second clear sent no CloseNotification.
        QCOMPARE(receivedCalls(QStringLiteral("CloseNotification")).size(), 3);
    }

    void missingDaemonIsLoggedWithoutTheMessage() {
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            QSKIP("no D-Bus session: run through scripts/headless-session.sh");
        // A bus name nobody owns, so every call fails with the D-Bus ServiceUnknown error.
        use(std::make_shared<FreedesktopNotifier>(QDBusConnection::sessionBus(),
                                                  QStringLiteral("org.qavvozu.test.NoNotifications")));
        capturedLog.clear();
        // Log output is captured only around init and show, and the previous handler is restored
        // before any check, so failure messages print normally.
        const auto previous = qInstallMessageHandler(captureLog);
        await(m_notifications->init());
        const bool initialised = m_notifications->isInitialised();
        bool thrown = false;
        try {
            await(m_notifications->showMessage(QStringLiteral("Cliente Secreto"),
                                               QStringLiteral("senha 12345"), 5));
        } catch (const NotifierError &) {
            thrown = true;
        }
        qInstallMessageHandler(previous);
        // Both init and show fail, and the failed show leaves the facade uninitialised.
        QVERIFY(!initialised);
        QVERIFY(thrown);
        QVERIFY(!m_notifications->isInitialised());
        const QString log = capturedLog.join(u'\n');
        // The log must name the D-Bus error but contain neither the title nor the body that was
        // being shown.
        QVERIFY2(log.contains(QStringLiteral("ServiceUnknown")), qPrintable(log));
        QVERIFY2(!log.contains(QStringLiteral("senha")) && !log.contains(QStringLiteral("Secreto")),
                 qPrintable(log));
    }
};

// Builds main around a QCoreApplication, whose event loop the timer and D-Bus cases still run on,
// without needing a display.
QTEST_GUILESS_MAIN(TestNotifications)
#include "tst_notifications.moc"
