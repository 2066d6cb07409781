// The runner screens run their requests with: which answers reach the screen, the busy and
// error state per key, and the sentence a failure becomes.
#include "TestSupport.h"
#include "core/RequestRunner.h"
#include "models/JsonRead.h"
#include "services/NetworkError.h"

#include <QCoroSignal>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

// Registers std::exception_ptr with the meta-type system so it can be a QTest data column (see
// failureBecomesTheOperationsSentence_data) and travel through QFETCH.
Q_DECLARE_METATYPE(std::exception_ptr)

namespace {

// An answer that arrives when the test says so.
class Pending : public QObject {
    Q_OBJECT
public:
    // Emits a null exception_ptr, so request() below returns the value instead of throwing.
    void answer(int value) { Q_EMIT answered(value, {}); }
    // The value 0 is never seen: request() rethrows the failure before it would return it.
    void fail(std::exception_ptr failure) { Q_EMIT answered(0, failure); }
Q_SIGNALS:
    // Carrying both outcomes in one signal lets a single qCoro await in request() cover success
    // and failure alike.
    void answered(int value, std::exception_ptr failure);
};

// Suspends until the Pending object emits answered once, then either rethrows the failure so the
// runner sees a thrown request or returns the value.
QCoro::Task<int> request(Pending *pending) {
    const auto [value, failure] = co_await qCoro(pending, &Pending::answered);
    if (failure)
        std::rethrow_exception(failure);
    co_return value;
}

} // namespace

class TestRequestRunner : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void newerRequestWins_data() {
        QTest::addColumn<bool>("olderAnswersFirst");
        QTest::newRow("older answers first") << true;
        QTest::newRow("older answers last") << false;
    }
    // Two runs under the same key: only the later one's answer may reach the screen, whichever
    // arrives first. The expected list {2, 3} means the older value 1 is never shown, and the
    // request under the other key still is.
    void newerRequestWins() {
        QFETCH(bool, olderAnswersFirst);
        // The runner is a Qt child of this stack object, so it is deleted when the test returns.
        QObject owner;
        auto *runner = new RequestRunner(&owner);
        Pending older, newer;
        QList<int> shown;
        const auto show = [&shown](int v) { shown.append(v); };
        runner->run(QStringLiteral("tab"), Operation::LoadTab, request(&older), show);
        runner->run(QStringLiteral("tab"), Operation::LoadTab, request(&newer), show);
        // Another key is not overtaken by them.
        Pending side;
        runner->run(QStringLiteral("teams"), Operation::LoadTeams, request(&side), show);
        if (olderAnswersFirst) {
            older.answer(1);
            // Lets anything the runner schedules through the event loop for the older answer run
            // before busy is checked.
            QTest::qWait(0);
            QVERIFY(runner->isBusy(QStringLiteral("tab"))); // the newest is still running
            newer.answer(2);
        } else {
            newer.answer(2);
            older.answer(1);
        }
        side.answer(3);
        // QTRY_COMPARE keeps processing events until the list matches; 2 comes before 3 in both
        // rows because newer answers before side.
        QTRY_COMPARE(shown, (QList<int>{2, 3}));
        // The key stays busy until its newest request ends, and only then clears.
        QVERIFY(!runner->isBusy(QStringLiteral("tab")));
    }

    // Deleting the owner also deletes the runner as its Qt child; an answer or a failure arriving
    // afterwards must call neither callback.
    void answerAfterTheOwnerIsGoneIsDropped() {
        auto owner = std::make_unique<QObject>();
        auto *runner = new RequestRunner(owner.get());
        Pending pending;
        bool applied = false;
        bool failed = false;
        runner->run(
            QStringLiteral("k"), Operation::LoadMessages, request(&pending),
            [&applied](int) { applied = true; }, [&failed](const QString &) { failed = true; });
        // The runner is destroyed here while its request is still waiting for an answer.
        owner.reset();
        pending.answer(7);
        QTest::qWait(0);
        QVERIFY(!applied);
        Pending failing;
        // A fresh owner and runner for the failure half; the earlier runner was deleted together
        // with its owner.
        owner = std::make_unique<QObject>();
        runner = new RequestRunner(owner.get());
        runner->run(
            QStringLiteral("k"), Operation::LoadMessages, request(&failing),
            [&applied](int) { applied = true; }, [&failed](const QString &) { failed = true; });
        owner.reset();
        // The error callback must stay silent too, so both flags are checked after this.
        failing.fail(std::make_exception_ptr(std::runtime_error("late")));
        QTest::qWait(0);
        QVERIFY(!applied);
        QVERIFY(!failed);
    }

    // A request started before dropPending() is forgotten for good: its later answer is ignored,
    // while a request started afterwards still shows. The result is {2}.
    void droppedPendingAnswersStayDropped() {
        QObject owner;
        auto *runner = new RequestRunner(&owner);
        Pending before, after;
        QList<int> shown;
        const auto show = [&shown](int v) { shown.append(v); };
        runner->run(QStringLiteral("a"), Operation::LoadTab, request(&before), show);
        runner->dropPending();
        // dropPending() clears the key's busy state at once, without waiting for the dropped
        // answer.
        QVERIFY(!runner->isBusy(QStringLiteral("a")));
        runner->run(QStringLiteral("b"), Operation::LoadTab, request(&after), show);
        before.answer(1);
        after.answer(2);
        QTRY_COMPARE(shown, QList<int>{2});
    }

    void busyAndErrorPerKey() {
        QObject owner;
        auto *runner = new RequestRunner(&owner);
        QSignalSpy busy(runner, &RequestRunner::busyChanged);
        QSignalSpy errors(runner, &RequestRunner::errorChanged);
        Pending first;
        QString told;
        // The returned task finishes only after the failure has been handled, so awaiting it below
        // makes the later checks deterministic.
        auto task = runner->run(
            QStringLiteral("send"), Operation::SendText, request(&first), [](int) {},
            [&told](const QString &text) { told = text; });
        QVERIFY(runner->isBusy(QStringLiteral("send")));
        QCOMPARE(runner->busyMap().value(QStringLiteral("send")), QVariant(true));
        // One busyChanged for the key turning busy; the second comes when it turns idle.
        QCOMPARE(busy.size(), 1);
        // The error carries its own message, yet the sentence checked below is a different one:
        // the runner does not pass that message through here.
        first.fail(std::make_exception_ptr(RequestError(RequestError::Kind::Refused,
                                                        QStringLiteral("POST answered 422"), 422,
                                                        QStringLiteral("Falha ao enviar (422)."))));
        TestSupport::await(std::move(task));
        QVERIFY(!runner->isBusy(QStringLiteral("send")));
        QCOMPARE(busy.size(), 2);
        QCOMPARE(told, QStringLiteral("Falha ao enviar mensagem"));
        QCOMPARE(runner->error(QStringLiteral("send")), told);
        QCOMPARE(runner->errorMap().value(QStringLiteral("send")).toString(), told);
        // Exactly one errorChanged, for the sentence being set.
        QCOMPARE(errors.size(), 1);

        // A new request of the key clears the sentence; its success leaves none.
        Pending second;
        // Run without an error callback; the key's error is still tracked by the runner.
        runner->run(QStringLiteral("send"), Operation::SendText, request(&second), [](int) {});
        // Starting a new request clears the key's sentence synchronously, before any answer
        // arrives.
        QVERIFY(runner->error(QStringLiteral("send")).isEmpty());
        second.answer(1);
        QTRY_VERIFY(!runner->isBusy(QStringLiteral("send")));
        // On success the key disappears from both maps entirely rather than staying with a false
        // or empty value.
        QVERIFY(runner->errorMap().isEmpty());
        QVERIFY(runner->busyMap().isEmpty());
    }

    void failureBecomesTheOperationsSentence_data() {
        // The operation is stored as an int and cast back to Operation in the test.
        QTest::addColumn<int>("operation");
        QTest::addColumn<std::exception_ptr>("thrown");
        QTest::addColumn<QString>("text");
        QTest::newRow("messages, not JSON")
            << int(Operation::LoadMessages) << std::make_exception_ptr(JsonFormatError("answer is not JSON"))
            << QStringLiteral("Erro ao carregar mensagens.");
        // A time-out yields a connection sentence instead of the operation's loading sentence.
        QTest::newRow("messages, time-out")
            << int(Operation::LoadMessages)
            << std::make_exception_ptr(
                   NetworkError(QNetworkReply::TimeoutError, QStringLiteral("time-out"), true))
            << QString::fromUtf8("Falha de conexão com o servidor.");
        // Any other exception falls back to the operation's sentence for an unexpected error.
        QTest::newRow("validate, plain exception")
            << int(Operation::ValidateServer) << std::make_exception_ptr(std::logic_error("bad"))
            << QStringLiteral("Erro inesperado ao validar.");
    }
    void failureBecomesTheOperationsSentence() {
        QFETCH(int, operation);
        QFETCH(std::exception_ptr, thrown);
        QFETCH(QString, text);
        QObject owner;
        auto *runner = new RequestRunner(&owner);
        Pending pending;
        QString told;
        runner->run(
            QStringLiteral("k"), Operation(operation), request(&pending), [](int) {},
            [&told](const QString &t) { told = t; });
        pending.fail(thrown);
        // Polled because the error callback may run only after an event-loop turn.
        QTRY_COMPARE(told, text);
        QCOMPARE(runner->error(QStringLiteral("k")), text);
    }

    // A request without a result reports its end the same way.
    void requestWithoutResult() {
        QObject owner;
        auto *runner = new RequestRunner(&owner);
        Pending pending;
        bool done = false;
        // Wraps request() in a task without a value, so the success callback takes no argument.
        const auto wait = [](Pending *p) -> QCoro::Task<> { co_await request(p); };
        runner->run(QStringLiteral("k"), Operation::MarkRead, wait(&pending), [&done] { done = true; });
        // The success callback is not called before the request ends.
        QVERIFY(!done);
        pending.answer(0);
        QTRY_VERIFY(done);
    }
};

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestRequestRunner)
#include "tst_requestrunner.moc"
