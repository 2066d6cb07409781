// The composer against the seeded simulator: history on the arrow keys, Enter and Alt+Enter,
// drafts per conversation, optimistic sends with and without live events, failures and the
// resend in place, auto-assignment, pasted images, and canned-response filtering.
#include "ChatwootSim.h"
#include "SeedData.h"
#include "TestSupport.h"
#include "core/OpenConversation.h"
#include "core/QavTheme.h"
#include "models/MessageListModel.h"
#include "screens/conversation/Composer.h"
#include "screens/conversation/ConversationScreen.h"
#include "services/AccountSession.h"
#include "services/ChatwootApi.h"
#include "services/PrivateFiles.h"
#include "services/Storage.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QtTest>

using TestSupport::await;

namespace {
// Method names used to filter the simulator's recorded requests through requestsTo, together with
// an exact path.
const QString kPost = QStringLiteral("POST");
const QString kGet = QStringLiteral("GET");

struct Sent {
    QString text;
    bool isPrivate = false;
};

// Builds one canned response shaped like the server's list entry. A null QString leaves its key
// out entirely, which is how cannedFilter gets a row with no content and a row with no short_code.
// An empty but non-null string would still be inserted.
QJsonObject canned(const QString &code, const QString &content) {
    QJsonObject o;
    if (!code.isNull())
        o.insert(QStringLiteral("short_code"), code);
    if (!content.isNull())
        o.insert(QStringLiteral("content"), content);
    return o;
}

// Reduces filter results to their "shortCode" values so they can be compared with a QStringList. A
// row lacking the key yields an empty string, which is why the dialog's empty-query row ends with
// QString() for the response built without a code.
QStringList codes(const QVariantList &rows) {
    QStringList out;
    for (const QVariant &v : rows)
        out.append(v.toMap().value(QStringLiteral("shortCode")).toString());
    return out;
}

// Copies the history texts in the composer's own order, which the history rows expect newest
// first.
QStringList historyTexts(const Composer &c) {
    QStringList out;
    for (const Composer::HistoryEntry &e : c.history())
        out.append(e.text);
    return out;
}

// Placeholders are the only messages with negative ids; server messages are checked elsewhere to
// have positive ids. The ids come back in model order, so the first is the oldest pending send.
QList<qint64> placeholderIds(const MessageListModel *model) {
    QList<qint64> out;
    for (const VozuMessage &m : model->messages())
        if (m.id < 0)
            out.append(m.id);
    return out;
}
} // namespace

// Each test gets fresh stores, a freshly seeded simulator and a session from init(), so drafts,
// history and scripted faults never carry over between tests or data rows.
class TestComposer : public QObject {
    Q_OBJECT
    std::unique_ptr<TestSupport::IsolatedStores> m_stores;
    std::unique_ptr<ChatwootSim> m_sim;
    std::unique_ptr<AccountSession> m_session;
    // Owns the cable made by open(Live::Idle) so it outlives the screen within the test; only one
    // exists at a time.
    std::unique_ptr<ChatwootCable> m_idleCable;

    // Exact path of a conversation's message list on the admin account; POSTs to it are sends,
    // GETs are page loads.
    QString messagesPath(qint64 conv) const {
        return QStringLiteral("/api/v1/accounts/%1/conversations/%2/messages")
            .arg(SeedData::kAdminAccountId)
            .arg(conv);
    }
    QString assignmentsPath(qint64 conv) const {
        return QStringLiteral("/api/v1/accounts/%1/conversations/%2/assignments")
            .arg(SeedData::kAdminAccountId)
            .arg(conv);
    }

    // Display ids of the admin account's conversations in simulator order. drafts() reads at(1),
    // so the seed must hold at least two.
    QList<qint64> conversations() const {
        QList<qint64> out;
        for (const SimConversation &c : m_sim->state().conversations)
            if (c.accountId == SeedData::kAdminAccountId)
                out.append(c.displayId);
        return out;
    }

    enum class Live { No, Idle, Connected };

    // Live::Idle hands over a channel that never connects: the screen counts as live, but no
    // echo ever arrives, so what the send's answer alone does stays visible.
    std::unique_ptr<ConversationScreen> open(qint64 conv, Live live = Live::No,
                                             ChatwootCable *connected = nullptr) {
        // The params carry the session and conversation. With Live::No no cable is set here, so
        // the screen counts as not live and falls back to reloading pages.
        ConversationScreen::Params p = TestSupport::conversationParams(m_session.get(), conv);
        if (live == Live::Idle) {
            // Assigning a new cable destroys any earlier idle cable held by the fixture.
            m_idleCable =
                std::make_unique<ChatwootCable>(m_sim->cableUrl().toString(), SeedData::agentPubsubToken(),
                                                SeedData::kAdminAccountId, SeedData::kAgentId);
            p.cable = m_idleCable.get();
        } else if (live == Live::Connected) {
            // The caller keeps ownership of a connected cable and must keep it alive as long as
            // the screen.
            p.cable = connected;
        }
        auto screen = std::make_unique<ConversationScreen>();
        // The screen starts loading here; tests that depend on the loaded page wait on loading()
        // before sending.
        screen->open(p);
        return screen;
    }

    // May return null if the cable cannot connect to the simulator, so callers verify it.
    std::unique_ptr<ChatwootCable> connectedCable() { return TestSupport::connectedCable(*m_sim); }

    // The private flag is set on every call, false by default, so a private note sent earlier
    // cannot leak its mode into the next send. Flag and text are both in place before sendText
    // reads them.
    void send(Composer &c, const QString &text, bool isPrivate = false) {
        c.setPrivateNote(isPrivate);
        c.setText(text);
        c.sendText();
    }

private Q_SLOTS:
    void init() {
        // Stores are isolated first, so storage and drafts written by the session land in a
        // per-test location rather than in shared state.
        m_stores = std::make_unique<TestSupport::IsolatedStores>();
        // Clears shared open-conversation state left by a previous test.
        OpenConversation::reset();
        m_sim = TestSupport::startSeededSim();
        // Stops the test at once if the seeded simulator did not start; every later step needs it.
        QVERIFY(m_sim);
        m_session = TestSupport::session(*m_sim);
    }
    // Teardown runs in reverse: the idle cable and the session go before the simulator they talk
    // to, and the isolated stores go last.
    void cleanup() {
        m_idleCable.reset();
        m_session.reset();
        m_sim.reset();
        m_stores.reset();
    }

    void history_data() {
        QTest::addColumn<QStringList>("sends");
        QTest::addColumn<QStringList>("expected"); // newest first
        // A consecutive repeat collapses into one entry, while a non-consecutive repeat, as in the
        // next row, is kept.
        QTest::newRow("same text twice is stored once")
            << QStringList{QStringLiteral("Oi"), QStringLiteral("Oi")} << QStringList{QStringLiteral("Oi")};
        QTest::newRow("A, B, A keeps three")
            << QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("A")}
            << QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("A")};
        // "  Bom dia \n" is stored trimmed as "Bom dia", and the second send then counts as the
        // same text, so one entry remains.
        QTest::newRow("surrounding spaces are not part of the entry")
            << QStringList{QStringLiteral("  Bom dia \n"), QStringLiteral("Bom dia")}
            << QStringList{QStringLiteral("Bom dia")};
        // Fifty-one sends produce an expectation of "texto 51" down to "texto 2": the cap is
        // fifty, and "texto 1", the oldest, is dropped.
        QStringList many;
        QStringList newest50;
        for (int i = 1; i <= 51; ++i)
            many.append(QStringLiteral("texto %1").arg(i));
        for (int i = 51; i >= 2; --i)
            newest50.append(QStringLiteral("texto %1").arg(i));
        QTest::newRow("the 51st pushes the oldest out") << many << newest50;
    }
    // Besides the stored history, every send must leave the composer empty and out of browsing
    // mode, with index -1.
    void history() {
        QFETCH(QStringList, sends);
        auto screen = open(conversations().first());
        Composer c;
        c.setScreen(screen.get());
        for (const QString &text : sends)
            send(c, text);
        QTEST(historyTexts(c), "expected");
        QCOMPARE(c.historyIndex(), -1);
        QCOMPARE(c.text(), QString());
    }

    void keys_data() {
        // With withHistory set, "um" is sent public and then "dois" private, so the newest entry
        // is private.
        QTest::addColumn<bool>("withHistory"); // "um" then the private "dois" were sent
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("before"); // keys pressed first
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("autoRepeat");
        // -1 in every slot means no cursor or selection is passed, as when the field reports none.
        QTest::addColumn<QList<int>>("cursorSelection"); // cursor, selection start, selection end
        QTest::addColumn<bool>("consumed");
        QTest::addColumn<QString>("textAfter");
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("privateNote");
        QTest::addColumn<int>("cursorAfter"); // -1: no cursor request
        QTest::addColumn<bool>("sent");

        const int none = Qt::NoModifier;
        const int alt = Qt::AltModifier;
        const QList<int> noCursor{-1, -1, -1};
        const QString empty;
        const QString um = QStringLiteral("um");
        const QString dois = QStringLiteral("dois");
        // History browsing starts only from an empty composer; typed text keeps Up for moving the
        // caret.
        QTest::newRow("Up with text and no browsing passes on")
            << true << QStringLiteral("oi") << QList<int>{} << int(Qt::Key_Up) << none << false << noCursor
            << false << QStringLiteral("oi") << -1 << false << -1 << false;
        QTest::newRow("Up with no history passes on")
            << false << empty << QList<int>{} << int(Qt::Key_Up) << none << false << noCursor << false
            << empty << -1 << false << -1 << false;
        // Up shows "dois" at index 0 and switches to its private mode. The cursor request of 4
        // places the caret after the four characters of "dois".
        QTest::newRow("Up on an empty composer shows the newest and its private mode")
            << true << empty << QList<int>{} << int(Qt::Key_Up) << none << false << noCursor << true << dois
            << 0 << true << 4 << false;
        // The second Up moves to index 1, "um", restores public mode, and asks for the caret at 2.
        QTest::newRow("Up again shows the older one")
            << true << empty << QList<int>{Qt::Key_Up} << int(Qt::Key_Up) << none << false << noCursor << true
            << um << 1 << false << 2 << false;
        // At the oldest entry Up is still consumed so the caret does not move, but nothing changes
        // and no cursor request is made.
        QTest::newRow("Up at the oldest is taken and does nothing more")
            << true << empty << QList<int>{Qt::Key_Up, Qt::Key_Up} << int(Qt::Key_Up) << none << false
            << noCursor << true << um << 1 << false << -1 << false;
        // A held-down key never browses, even from an empty composer that has history.
        QTest::newRow("auto-repeated Up passes on")
            << true << empty << QList<int>{} << int(Qt::Key_Up) << none << true << noCursor << false << empty
            << -1 << false << -1 << false;
        QTest::newRow("Down when not browsing passes on")
            << true << QStringLiteral("x") << QList<int>{} << int(Qt::Key_Down) << none << false << noCursor
            << false << QStringLiteral("x") << -1 << false << -1 << false;
        // Leaving the newest entry with Down returns to index -1 and an empty text, with the caret
        // at 0. The private mode of the last entry shown stays on.
        QTest::newRow("Down from the newest empties the composer")
            << true << empty << QList<int>{Qt::Key_Up} << int(Qt::Key_Down) << none << false << noCursor
            << true << empty << -1 << true << 0 << false;
        QTest::newRow("Down from an older entry shows the newer one")
            << true << empty << QList<int>{Qt::Key_Up, Qt::Key_Up} << int(Qt::Key_Down) << none << false
            << noCursor << true << dois << 0 << true << 4 << false;
        // Cursor at 2 in "abcd" inserts "\n" there, giving "ab\ncd"; the caret goes to 3, just
        // after the new line break.
        QTest::newRow("Alt+Enter breaks the line at the cursor")
            << false << QStringLiteral("abcd") << QList<int>{} << int(Qt::Key_Return) << alt << false
            << QList<int>{2, 2, 2} << true << QStringLiteral("ab\ncd") << -1 << false << 3 << false;
        // Selection 3..7 covers "dois" in "um dois três" and is replaced by "\n", giving "um \n
        // três". The caret goes to 3 + 1 = 4.
        QTest::newRow("Alt+Enter replaces the selected word")
            << false << QStringLiteral("um dois três") << QList<int>{} << int(Qt::Key_Return) << alt << false
            << QList<int>{7, 3, 7} << true << QStringLiteral("um \n três") << -1 << false << 4 << false;
        // With no cursor reported, the break goes at the end: "abc" becomes "abc\n" with the caret
        // at 4. The keypad modifier does not stop Alt from breaking the line.
        QTest::newRow("Alt+keypad Enter without a cursor breaks at the end")
            << false << QStringLiteral("abc") << QList<int>{} << int(Qt::Key_Enter)
            << int(Qt::AltModifier | Qt::KeypadModifier) << false << noCursor << true
            << QStringLiteral("abc\n") << -1 << false << 4 << false;
        // Enter sends the trimmed text, empties the composer and asks for the caret at 0. Shift
        // and Ctrl in the next rows send as well; only Alt turns Enter into a line break.
        QTest::newRow("Enter sends") << false << QStringLiteral("  olá  ") << QList<int>{}
                                     << int(Qt::Key_Return) << none << false << noCursor << true << empty
                                     << -1 << false << 0 << true;
        QTest::newRow("Shift+Enter sends")
            << false << QStringLiteral("olá") << QList<int>{} << int(Qt::Key_Return) << int(Qt::ShiftModifier)
            << false << noCursor << true << empty << -1 << false << 0 << true;
        QTest::newRow("Ctrl+keypad Enter sends")
            << false << QStringLiteral("olá") << QList<int>{} << int(Qt::Key_Enter)
            << int(Qt::ControlModifier | Qt::KeypadModifier) << false << noCursor << true << empty << -1
            << false << 0 << true;
        // Whitespace-only text is consumed without a send: the text stays as typed, history does
        // not grow, and no cursor is requested.
        QTest::newRow("Enter on spaces only sends nothing")
            << false << QStringLiteral("   ") << QList<int>{} << int(Qt::Key_Return) << none << false
            << noCursor << true << QStringLiteral("   ") << -1 << false << -1 << false;
        QTest::newRow("other keys pass on")
            << true << empty << QList<int>{} << int(Qt::Key_A) << none << false << noCursor << false << empty
            << -1 << false << -1 << false;
    }
    void keys() {
        QFETCH(bool, withHistory);
        QFETCH(QString, text);
        QFETCH(QList<int>, before);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, autoRepeat);
        QFETCH(QList<int>, cursorSelection);
        QFETCH(bool, sent);

        const qint64 conv = conversations().first();
        auto screen = open(conv);
        Composer c;
        c.setScreen(screen.get());
        // The mode is reset to public after the private send, so a row that shows "dois" visibly
        // flips privateNote to true.
        if (withHistory) {
            send(c, QStringLiteral("um"));
            send(c, QStringLiteral("dois"), true);
            c.setPrivateNote(false);
        }
        c.setText(text);
        // Setup keys are pressed without modifiers and each must be consumed, or the row's
        // starting state would not be the one described.
        for (int k : before)
            QVERIFY(c.handleKey(k, Qt::NoModifier, false));
        // A send is detected by the history growing, since the text alone cannot tell a send from
        // an emptied field.
        const int historyBefore = int(c.history().size());
        // The spy is attached only now, so only cursor requests from the key under test are seen.
        QSignalSpy cursor(&c, &Composer::cursorRequested);

        QTEST(c.handleKey(key, modifiers, autoRepeat, cursorSelection.at(0), cursorSelection.at(1),
                          cursorSelection.at(2)),
              "consumed");
        QTEST(c.text(), "textAfter");
        QTEST(c.historyIndex(), "index");
        QTEST(c.privateNote(), "privateNote");
        // The first argument of the last cursor request, or -1 when none was emitted.
        QTEST(cursor.isEmpty() ? -1 : cursor.last().at(0).toInt(), "cursorAfter");
        QCOMPARE(c.history().size() > historyBefore, sent);
        // The POST travels asynchronously, so the test waits for the simulator to record it.
        if (sent)
            QTRY_VERIFY(!m_sim->requestsTo(kPost, messagesPath(conv)).isEmpty());
    }

    // The text is kept per conversation exactly as typed, across screens, and an emptied
    // composer leaves no draft behind.
    void drafts() {
        const QList<qint64> convs = conversations();
        const qint64 a = convs.at(0);
        const qint64 b = convs.at(1);
        // The leading and trailing spaces check that drafts are stored untrimmed.
        const QString typed = QStringLiteral("  Vou verificar e já retorno ");
        {
            auto screen = open(a);
            Composer c;
            c.setScreen(screen.get());
            QCOMPARE(c.text(), QString());
            // The draft outlives this screen and composer, both destroyed at the end of the block,
            // because it is kept by the session.
            c.setText(typed);
        }
        {
            auto screen = open(b);
            Composer c;
            c.setScreen(screen.get());
            QCOMPARE(c.text(), QString());
            c.setText(QStringLiteral("outro"));
            // The same composer handed the first conversation shows its draft.
            auto first = open(a);
            // The spy is attached before the switch, so the cursor request sent on switching,
            // which places the caret at the end of the restored draft, is caught.
            QSignalSpy cursor(&c, &Composer::cursorRequested);
            // Switching away from b also stores its "outro", which is checked below.
            c.setScreen(first.get());
            QCOMPARE(c.text(), typed);
            QCOMPARE(cursor.last().at(0).toInt(), typed.size());
            // Emptying the text must leave no draft for a, which is checked just after the block.
            c.setText(QString());
        }
        QCOMPARE(m_session->drafts().value(a), QString());
        QCOMPARE(m_session->drafts().value(b), QStringLiteral("outro"));
        // Conversation ids repeat across accounts: another account's session has its own drafts.
        const auto otherAccount = TestSupport::session(*m_sim);
        QCOMPARE(otherAccount->drafts().value(b), QString());
    }

    // While live, the answer marks the placeholder sent and the echo then replaces it in place.
    void sendWhileLive() {
        const qint64 conv = conversations().first();
        {
            auto screen = open(conv, Live::Idle);
            // Waiting for the page keeps the placeholder from being appended to a list that is
            // still loading.
            QTRY_VERIFY(!screen->loading());
            Composer c;
            c.setScreen(screen.get());
            send(c, QStringLiteral("Seu pedido já saiu."));
            const MessageListModel *model = screen->messages();
            // The placeholder is appended synchronously by send(), as the last row, with a
            // negative id and status "progress".
            const qint64 id = model->message(model->count() - 1).id;
            QVERIFY(id < 0);
            QCOMPARE(model->message(model->count() - 1).status, QStringLiteral("progress"));
            // It is looked up by id rather than by row. The idle cable never delivers an echo, so
            // "sent" can only come from the POST's answer.
            QTRY_COMPARE(model->message(model->rowOf(id)).status, QStringLiteral("sent"));
            const auto posts = m_sim->requestsTo(kPost, messagesPath(conv));
            QCOMPARE(posts.size(), 1);
            QCOMPARE(posts.first().json()[QStringLiteral("content")].toString(),
                     QStringLiteral("Seu pedido já saiu."));
            QCOMPARE(posts.first().json()[QStringLiteral("private")].toBool(), false);
        }
        // The second half repeats the send over a cable that does deliver events.
        auto cable = connectedCable();
        QVERIFY(cable);
        m_session->pages().clear(); // the page must hold the first send, not be reloaded
        auto screen = open(conv, Live::Connected, cable.get());
        QTRY_VERIFY(!screen->loading());
        Composer c;
        c.setScreen(screen.get());
        // The row count before sending: the echo must land at index rows and grow the list by
        // exactly one, so it replaces the placeholder instead of adding beside it.
        const int rows = screen->messages()->count();
        // Clearing the request log lets the final check see only GETs caused by this send.
        m_sim->clearRequests();
        send(c, QStringLiteral("Chega amanhã."), true);
        QTRY_VERIFY(placeholderIds(screen->messages()).isEmpty());
        QCOMPARE(screen->messages()->count(), rows + 1);
        const VozuMessage echo = screen->messages()->message(rows);
        QVERIFY(echo.id > 0);
        QCOMPARE(echo.content, QStringLiteral("Chega amanhã."));
        QVERIFY(echo.isPrivate);
        // No reload: the echo was enough.
        QVERIFY(m_sim->requestsTo(kGet, messagesPath(conv)).isEmpty());
    }

    // Without live events the placeholder goes and the first page is fetched again.
    void sendWithoutLive() {
        const qint64 conv = conversations().first();
        auto screen = open(conv);
        QTRY_VERIFY(!screen->loading());
        // Without a cable the screen is not live, which is what makes it reload after a send.
        QVERIFY(!screen->live());
        Composer c;
        c.setScreen(screen.get());
        m_sim->clearRequests();
        send(c, QStringLiteral("Pode confirmar o endereço?"));
        // The placeholder exists immediately, before any answer.
        QCOMPARE(placeholderIds(screen->messages()).size(), 1);
        // The send's answer triggers exactly one GET of the first page; the placeholder is then
        // gone and the server copy, with a positive id, is last.
        QTRY_COMPARE(m_sim->requestsTo(kGet, messagesPath(conv)).size(), 1);
        QTRY_VERIFY(placeholderIds(screen->messages()).isEmpty());
        const MessageListModel *model = screen->messages();
        QTRY_COMPARE(model->message(model->count() - 1).content,
                     QStringLiteral("Pode confirmar o endereço?"));
        QVERIFY(model->message(model->count() - 1).id > 0);
    }

    // Without live events each accepted send reloads the page; a failed reply survives those
    // reloads with its text, and "Reenviar" still finds it.
    void failedReplySurvivesTheReloadOfAnotherSend() {
        const qint64 conv = conversations().first();
        auto screen = open(conv);
        QTRY_VERIFY(!screen->loading());
        Composer c;
        c.setScreen(screen.get());
        const MessageListModel *model = screen->messages();
        // Only the first POST is answered with 500; the count argument of 1 lets later POSTs
        // through.
        m_sim->script(kPost, messagesPath(conv), SimFault::status(500), 1);
        send(c, QStringLiteral("Primeira, recusada"));
        const qint64 failed = placeholderIds(model).value(0);
        QTRY_COMPARE(model->message(model->rowOf(failed)).status, QStringLiteral("failed"));
        // Clearing the log makes the GET counts below belong to the second send and the resend
        // only.
        m_sim->clearRequests();
        send(c, QStringLiteral("Segunda, aceita"));
        // The accepted one's placeholder goes at its answer, its message comes with the page.
        QTRY_COMPARE(model->message(model->count() - 2).content, QStringLiteral("Segunda, aceita"));
        QCOMPARE(m_sim->requestsTo(kGet, messagesPath(conv)).size(), 1);
        QCOMPARE(placeholderIds(model), QList<qint64>{failed});
        QCOMPARE(model->message(model->count() - 1).id, failed);
        QCOMPARE(model->message(model->count() - 1).content, QStringLiteral("Primeira, recusada"));
        QCOMPARE(model->message(model->count() - 1).status, QStringLiteral("failed"));
        QCOMPARE(model->message(model->count() - 2).content, QStringLiteral("Segunda, aceita"));

        // After the resend's answer the page is fetched a second time, and the server copy of the
        // first text becomes the last row.
        c.resend(failed);
        // Its placeholder goes at the answer; its message comes with the page.
        const auto last = [model] { return model->message(model->count() - 1); };
        QTRY_VERIFY(last().id > 0 && last().content == QStringLiteral("Primeira, recusada"));
        QVERIFY(placeholderIds(model).isEmpty());
        QCOMPARE(m_sim->requestsTo(kGet, messagesPath(conv)).size(), 2);
    }

    // A refused text turns its placeholder failed with the toast; "Reenviar" sends the same
    // text with the same private flag again in that bubble.
    void failureThenResendInPlace() {
        const qint64 conv = conversations().first();
        auto screen = open(conv, Live::Idle);
        QTRY_VERIFY(!screen->loading());
        Composer c;
        c.setScreen(screen.get());
        QSignalSpy toasts(&c, &Composer::toastRequested);
        // The private note is refused once with 500.
        m_sim->script(kPost, messagesPath(conv), SimFault::status(500), 1);
        send(c, QStringLiteral("Nota para a equipe"), true);
        const MessageListModel *model = screen->messages();
        // Row and id are taken right after the send, while the placeholder is the last row.
        const int row = model->count() - 1;
        const qint64 id = model->message(row).id;
        QTRY_COMPARE(model->message(row).status, QStringLiteral("failed"));
        QCOMPARE(toasts.size(), 1);
        QCOMPARE(toasts.first().at(0).toString(), QStringLiteral("Falha ao enviar mensagem"));
        // The toast's kind is checked through the theme's colour for it, compared with a fixed
        // ARGB value.
        QCOMPARE(QavTheme::instance()->toastColor(toasts.first().at(1).value<ToastKind::Kind>()),
                 QColor(0xFFE11D48u));
        QCOMPARE(c.text(), QString()); // the text stays in the history, not in the composer
        QCOMPARE(historyTexts(c), QStringList{QStringLiteral("Nota para a equipe")});

        // The resend runs synchronously: the same row and id go back to "progress" before any
        // answer.
        c.resend(id);
        QCOMPARE(model->message(row).id, id);
        QCOMPARE(model->message(row).status, QStringLiteral("progress"));
        QTRY_COMPARE(model->message(row).status, QStringLiteral("sent"));
        QCOMPARE(model->message(row).id, id);
        // The bubble is reused, so no row is added; the second POST carries the same content and
        // the private flag true.
        QCOMPARE(model->count(), row + 1);
        const auto posts = m_sim->requestsTo(kPost, messagesPath(conv));
        QCOMPARE(posts.size(), 2);
        QCOMPARE(posts.last().json()[QStringLiteral("content")].toString(),
                 QStringLiteral("Nota para a equipe"));
        QCOMPARE(posts.last().json()[QStringLiteral("private")].toBool(), true);
        // A successful resend raises no toast of its own.
        QCOMPARE(toasts.size(), 1);

        // Only a failed placeholder goes out again.
        c.resend(id);
        // The second resend targets a placeholder that is already "sent". The test waits 200 ms
        // and confirms the POST count is still two.
        QTest::qWait(200);
        QCOMPARE(m_sim->requestsTo(kPost, messagesPath(conv)).size(), 2);
    }

    void autoAssign_data() {
        QTest::addColumn<bool>("preference");
        QTest::addColumn<bool>("firstFails");
        QTest::addColumn<QList<bool>>("privateSends");
        QTest::addColumn<int>("attempts");
        QTest::addColumn<bool>("assigned");
        // Only private notes are sent, so the preference never leads to an attempt.
        QTest::newRow("private notes never assign") << true << false << QList<bool>{true, true} << 0 << false;
        // The first send is private, so the second, public one makes the single attempt; the third
        // finds the conversation already auto-assigned.
        QTest::newRow("the first reply assigns, once")
            << true << false << QList<bool>{true, false, false} << 1 << true;
        // The first reply's assignment is dropped and rolls back, so the second reply tries again:
        // two attempts, ending assigned.
        QTest::newRow("a failed assignment is tried again at the next reply")
            << true << true << QList<bool>{false, false} << 2 << true;
        QTest::newRow("preference off never assigns")
            << false << false << QList<bool>{false, false} << 0 << false;
    }
    void autoAssign() {
        QFETCH(bool, preference);
        QFETCH(bool, firstFails);
        QFETCH(QList<bool>, privateSends);
        // The preference is stored and awaited before the screen opens.
        await(Storage::setAutoAssign(preference));
        const qint64 conv = conversations().first();
        auto screen = open(conv, Live::Idle);
        Composer c;
        c.setScreen(screen.get());
        int attempts = 0;
        // Counts each change signal seen while autoAssigned() is true. An optimistic attempt that
        // later rolls back therefore still counts once.
        connect(&c, &Composer::autoAssignedChanged, this, [&] { attempts += c.autoAssigned() ? 1 : 0; });
        // Dropped every time: the client's own retry of a dropped request must fail as well.
        if (firstFails)
            m_sim->script(kPost, assignmentsPath(conv), SimFault::drop());
        int expected = 0;
        for (int i = 0; i < privateSends.size(); ++i) {
            const bool isPrivate = privateSends.at(i);
            // Computed before send(), since sending can flip autoAssigned() within the call.
            const bool tries = preference && !isPrivate && !c.autoAssigned();
            send(c, QStringLiteral("mensagem %1").arg(i), isPrivate);
            // Waits for the message POST of this send before judging whether an assignment attempt
            // followed it.
            QTRY_COMPARE(m_sim->requestsTo(kPost, messagesPath(conv)).size(), i + 1);
            if (!tries) {
                QCOMPARE(attempts, expected);
                continue;
            }
            ++expected;
            QTRY_COMPARE(attempts, expected);
            if (firstFails && i == 0) {
                // The rollback must be seen before the next reply, or that reply would skip the
                // retry. Removing the drop script then lets the retry through.
                QTRY_VERIFY(!c.autoAssigned()); // known to have failed before the next reply
                QCOMPARE(screen->assigneeId(), 0);
                m_sim->clearScripts();
            }
        }
        QTEST(attempts, "attempts");
        QFETCH(bool, assigned);
        QTRY_COMPARE(c.autoAssigned(), assigned);
        const auto requests = m_sim->requestsTo(kPost, assignmentsPath(conv));
        // Assignment requests exist exactly when attempts were counted, and none otherwise.
        QCOMPARE(requests.isEmpty(), attempts == 0);
        if (assigned) {
            QTRY_COMPARE(screen->assigneeId(), SeedData::kAgentId);
            // The last assignment request names the seeded agent as assignee.
            QCOMPARE(requests.last().json()[QStringLiteral("assignee_id")].toInteger(), SeedData::kAgentId);
        }
    }

    // Ctrl+V with an image sends it as a file (and still lets the field paste); a second paste
    // during the upload goes too, and the bar stays busy until both are done. Text only: a toast.
    void pasteImage() {
        QClipboard *clipboard = QGuiApplication::clipboard();
        QVERIFY(clipboard);
        const qint64 conv = conversations().first();
        auto screen = open(conv, Live::Idle);
        QTRY_VERIFY(!screen->loading());
        Composer c;
        c.setScreen(screen.get());
        QSignalSpy toasts(&c, &Composer::toastRequested);

        // With only text on the clipboard, Ctrl+V is not consumed, so the field still pastes. A
        // toast is raised and no placeholder is created.
        clipboard->setText(QStringLiteral("só texto"));
        QVERIFY(!c.handleKey(Qt::Key_V, Qt::ControlModifier, false));
        QCOMPARE(toasts.size(), 1);
        QCOMPARE(toasts.first().at(0).toString(), QStringLiteral("Nenhuma imagem no clipboard"));
        QCOMPARE(placeholderIds(screen->messages()).size(), 0);

        QImage image(32, 24, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        clipboard->setImage(image);
        // The clipboard may update asynchronously, so the test waits until the image can be read
        // back.
        QTRY_VERIFY(!clipboard->image().isNull());
        // Only the first upload POST is held back by 600 ms.
        m_sim->script(kPost, messagesPath(conv), SimFault::delay(600), 1);
        // Even with an image, Ctrl+V is not consumed; the upload starts and the composer turns
        // busy.
        QVERIFY(!c.handleKey(Qt::Key_V, Qt::ControlModifier, false));
        QVERIFY(c.sending());
        // A second paste while busy still goes out, giving two placeholders.
        QVERIFY(!c.handleKey(Qt::Key_V, Qt::ControlModifier, false));
        const QList<qint64> ids = placeholderIds(screen->messages());
        QCOMPARE(ids.size(), 2);
        const MessageListModel *model = screen->messages();
        QCOMPARE(model->message(model->rowOf(ids.first())).content, QStringLiteral("📎 Enviando anexo…"));

        // One upload is held back by the server: the other ends first and the bar stays busy.
        const auto sentCount = [&] {
            int n = 0;
            for (qint64 id : ids)
                n += model->message(model->rowOf(id)).status == QLatin1String("sent");
            return n;
        };
        // The held-back upload finishes later, so with one of two done the composer must still be
        // busy.
        QTRY_COMPARE(sentCount(), 1);
        QVERIFY(c.sending());
        QTRY_COMPARE(sentCount(), 2);
        QVERIFY(!c.sending());
        // Still only the earlier text-only toast: neither upload failed.
        QCOMPARE(toasts.size(), 1);

        const auto posts = m_sim->requestsTo(kPost, messagesPath(conv));
        QCOMPARE(posts.size(), 2);
        for (const SimRequest &r : posts) {
            QVERIFY(r.header("content-type").startsWith("multipart/form-data"));
            QVERIFY(r.body.contains("filename=\"paste_"));
            // Each upload is multipart with a "paste_" file name, and its body carries the PNG
            // signature, so the image was encoded as PNG.
            QVERIFY(r.body.contains("\x89PNG"));
        }
        // Pasted images lie where only the agent can read them, and go once the server has them.
        const auto pastedOnDisk = [] {
            QStringList found = QDir(QDir::tempPath()).entryList({QStringLiteral("paste_*")}, QDir::Files);
            const QDir root(PrivateFiles::root());
            for (const QString &sub : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
                for (const QString &name :
                     QDir(root.filePath(sub)).entryList({QStringLiteral("paste_*")}, QDir::Files))
                    found.append(root.filePath(sub + QLatin1Char('/') + name));
            return found;
        };
        // After both uploads succeed, no pasted file remains on disk.
        QCOMPARE(pastedOnDisk(), QStringList());

        // A refused one is kept for "Reenviar" while the composer lives, and goes with it.
        m_sim->script(kPost, messagesPath(conv), SimFault::status(422), 1);
        // Heap-allocated so the composer can be destroyed mid-test and the removal of its kept
        // file observed.
        auto second = std::make_unique<Composer>();
        second->setScreen(screen.get());
        QVERIFY(!second->handleKey(Qt::Key_V, Qt::ControlModifier, false));
        // The 422 ends the upload, after which the composer is no longer busy.
        QTRY_VERIFY(!second->sending());
        const QStringList kept = pastedOnDisk();
        QCOMPARE(kept.size(), 1);
        QVERIFY(PrivateFiles::owns(kept.first()));
        // Destroying the composer removes the kept file.
        second.reset();
        QCOMPARE(pastedOnDisk(), QStringList());
    }

    // A refused upload: failed placeholder, "Falha ao enviar anexo", not busy; resent in place.
    void fileFailureThenResend() {
        // The XXXXXX is filled with a unique suffix. close() keeps the file on disk until the
        // QTemporaryFile is destroyed at the end of the test.
        QTemporaryFile file(QDir::tempPath() + QStringLiteral("/comprovante_XXXXXX.pdf"));
        QVERIFY(file.open());
        file.write("%PDF-1.4 comprovante");
        file.close();
        const qint64 conv = conversations().first();
        auto screen = open(conv, Live::Idle);
        QTRY_VERIFY(!screen->loading());
        Composer c;
        c.setScreen(screen.get());
        QSignalSpy toasts(&c, &Composer::toastRequested);
        m_sim->script(kPost, messagesPath(conv), SimFault::status(500), 1);
        // The file is given as a local URL; the composer turns busy at once.
        c.sendPickedFile(QUrl::fromLocalFile(file.fileName()));
        QVERIFY(c.sending());
        const MessageListModel *model = screen->messages();
        const qint64 id = placeholderIds(model).value(0);
        QVERIFY(id < 0);
        QTRY_COMPARE(model->message(model->rowOf(id)).status, QStringLiteral("failed"));
        QVERIFY(!c.sending());
        QCOMPARE(toasts.size(), 1);
        QCOMPARE(toasts.first().at(0).toString(), QStringLiteral("Falha ao enviar anexo"));

        // The resend reads the same file again: the second POST body holds its bytes.
        c.resend(id);
        QVERIFY(c.sending());
        QTRY_COMPARE(model->message(model->rowOf(id)).status, QStringLiteral("sent"));
        QVERIFY(!c.sending());
        QCOMPARE(m_sim->requestsTo(kPost, messagesPath(conv)).size(), 2);
        QVERIFY(m_sim->requestsTo(kPost, messagesPath(conv)).last().body.contains("%PDF-1.4 comprovante"));
    }

    void cannedFilter_data() {
        QTest::addColumn<bool>("panel");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QStringList>("expected");
        // Every response whose code or content contains "sau" in any case, in list order; x3
        // matches through its content.
        const QStringList sauAll{QStringLiteral("sau1"), QStringLiteral("SAU2"), QStringLiteral("x3"),
                                 QStringLiteral("sau4"), QStringLiteral("sau5"), QStringLiteral("sau6"),
                                 QStringLiteral("sau7")};
        // Seven responses match, and the panel keeps the first six, so sau7 is dropped.
        QTest::newRow("panel: code or content, any case, first six")
            << true << QStringLiteral("/sau") << sauAll.mid(0, 6);
        QTest::newRow("panel: upper-case query") << true << QStringLiteral("/SAU") << sauAll.mid(0, 6);
        // The trailing space stays in the query, and "ola " matches neither the code "ola" nor the
        // content "Olá!".
        QTest::newRow("panel: the query is not trimmed") << true << QStringLiteral("/ola ") << QStringList{};
        // An empty query after the slash matches everything, and the cap keeps the first six in
        // list order, "ola" included.
        QTest::newRow("panel: a bare slash lists the first six")
            << true << QStringLiteral("/")
            << QStringList{QStringLiteral("sau1"), QStringLiteral("SAU2"), QStringLiteral("x3"),
                           QStringLiteral("ola"),  QStringLiteral("sau4"), QStringLiteral("sau5")};
        QTest::newRow("panel: only after a leading slash") << true << QStringLiteral("sau") << QStringList{};
        // With no content key, "semtexto" is matched by its code alone.
        QTest::newRow("panel: missing content counts as empty")
            << true << QStringLiteral("/semtexto") << QStringList{QStringLiteral("semtexto")};
        // The dialog trims "  Sau " to "Sau" and has no cap, so all seven matches come back.
        QTest::newRow("dialog: trimmed, every match") << false << QStringLiteral("  Sau ") << sauAll;
        // All ten rows; the last, built without a code, appears as an empty string.
        QTest::newRow("dialog: empty query lists all")
            << false << QString() << QStringList{QStringLiteral("sau1"),     QStringLiteral("SAU2"),
                                                 QStringLiteral("x3"),       QStringLiteral("ola"),
                                                 QStringLiteral("sau4"),     QStringLiteral("sau5"),
                                                 QStringLiteral("sau6"),     QStringLiteral("sau7"),
                                                 QStringLiteral("semtexto"), QString()};
        QTest::newRow("dialog: no match") << false << QStringLiteral("reembolso") << QStringList{};
    }
    void cannedFilter() {
        QFETCH(bool, panel);
        QFETCH(QString, input);
        const QJsonArray list{canned(QStringLiteral("sau1"), QStringLiteral("Bom dia")),
                              canned(QStringLiteral("SAU2"), QStringLiteral("Boa tarde")),
                              canned(QStringLiteral("x3"), QStringLiteral("Obrigado pela SAUdação")),
                              canned(QStringLiteral("ola"), QStringLiteral("Olá!")),
                              canned(QStringLiteral("sau4"), QStringLiteral("a")),
                              canned(QStringLiteral("sau5"), QStringLiteral("b")),
                              canned(QStringLiteral("sau6"), QStringLiteral("c")),
                              canned(QStringLiteral("sau7"), QStringLiteral("d")),
                              canned(QStringLiteral("semtexto"), QString()),
                              canned(QString(), QStringLiteral("sem código"))};
        // Both filters are static, so no screen or session is needed.
        const QVariantList rows =
            panel ? Composer::panelMatches(list, input) : Composer::dialogMatches(list, input);
        QTEST(codes(rows), "expected");
    }

    // Picking a canned response replaces the whole text, the "/" and the query included.
    void insertCannedReplacesAll() {
        auto screen = open(conversations().first());
        Composer c;
        c.setScreen(screen.get());
        // Canned responses are fetched from the simulator after setScreen, so the test waits until
        // they are present.
        QTRY_VERIFY(c.cannedCount() > 0);
        c.setText(QStringLiteral("/bol"));
        const QVariantList rows = c.cannedSuggestions();
        // The seeded data must give exactly one suggestion for "/bol".
        QCOMPARE(rows.size(), 1);
        const QString content = rows.first().toMap().value(QStringLiteral("content")).toString();
        QSignalSpy cursor(&c, &Composer::cursorRequested);
        // The whole text is replaced, caret at the end, and the suggestion list is emptied.
        c.insertCanned(content);
        QCOMPARE(c.text(), content);
        QCOMPARE(cursor.last().at(0).toInt(), content.size());
        QVERIFY(c.cannedSuggestions().isEmpty());
    }

    // An account without canned responses gets the toast instead of an empty dialog.
    void noCannedResponses() {
        const qint64 conv = conversations().first();
        // The list is cleared before the screen opens, so the fetch returns none.
        m_sim->state().cannedResponses.clear();
        auto screen = open(conv);
        Composer c;
        c.setScreen(screen.get());
        QTRY_COMPARE(m_sim->requestsTo(kGet, QStringLiteral("/api/v1/accounts/1/canned_responses")).size(),
                     1);
        // The spy starts only after the fetch was seen, so the toast it records is raised after
        // that point, once canOpenCanned() reports false.
        QSignalSpy toasts(&c, &Composer::toastRequested);
        QTRY_VERIFY(!c.canOpenCanned());
        QCOMPARE(toasts.last().at(0).toString(), QStringLiteral("Nenhuma resposta pronta cadastrada"));
        // With no responses, even a bare slash yields no suggestions.
        c.setText(QStringLiteral("/"));
        QVERIFY(c.cannedSuggestions().isEmpty());
    }

    void appended_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("expected");
        // A space is added only between a non-empty target and a last character that is not
        // whitespace. "Olá" becomes "Olá novo", while "Olá " and "Olá\n" are joined directly.
        QTest::newRow("empty") << QString() << QStringLiteral("novo");
        QTest::newRow("word") << QStringLiteral("Olá") << QStringLiteral("Olá novo");
        QTest::newRow("ends with a space") << QStringLiteral("Olá ") << QStringLiteral("Olá novo");
        QTest::newRow("ends with a line break") << QStringLiteral("Olá\n") << QStringLiteral("Olá\nnovo");
    }
    void appended() {
        QFETCH(QString, target);
        QTEST(Composer::appended(target, QStringLiteral("novo")), "expected");
    }

    // The writing dialog: closing keeps the edited text in the composer; "Enviar" sends it.
    void writingDialog() {
        const qint64 conv = conversations().first();
        auto screen = open(conv);
        Composer c;
        c.setScreen(screen.get());
        c.setText(QStringLiteral("rascunho"));
        // With false, the edited text goes back into the composer and nothing is posted; the 100
        // ms wait gives a stray POST time to show.
        c.finishWriting(QStringLiteral("rascunho revisado"), false);
        QCOMPARE(c.text(), QStringLiteral("rascunho revisado"));
        QTest::qWait(100);
        QVERIFY(m_sim->requestsTo(kPost, messagesPath(conv)).isEmpty());
        // With true, the text is sent as is, line break included, and the composer is emptied.
        c.finishWriting(QStringLiteral("texto final\ncom duas linhas"), true);
        QCOMPARE(c.text(), QString());
        QTRY_COMPARE(m_sim->requestsTo(kPost, messagesPath(conv)).size(), 1);
        QCOMPARE(
            m_sim->requestsTo(kPost, messagesPath(conv)).first().json()[QStringLiteral("content")].toString(),
            QStringLiteral("texto final\ncom duas linhas"));
    }
};

// QTEST_MAIN provides the application object and event loop that the QTRY waits and the clipboard
// rely on.
QTEST_MAIN(TestComposer)
#include "tst_composer.moc"
