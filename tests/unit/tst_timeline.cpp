// The conversation timeline against the seeded simulator: first and older pages, the cache for
// an instant reopen, live messages, placeholders replaced by their echo, the side loads made
// once, the reload after the channel comes back, and the open conversation id.
#include "ChatwootSim.h"
#include "SeedData.h"
#include "TestSupport.h"
#include "core/OpenConversation.h"
#include "models/MessageListModel.h"
#include "screens/conversation/ConversationScreen.h"
#include "services/AccountSession.h"
#include "services/ChatwootApi.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

using TestSupport::await;

namespace {
const QString kGet = QStringLiteral("GET");

// Holds the path alone: the paging query is read separately through queryValue on the recorded
// request.
QString messagesPath(qint64 conv) {
    return QStringLiteral("/api/v1/accounts/1/conversations/%1/messages").arg(conv);
}

// Ids in row order, so a comparison checks both which messages are shown and their order.
QList<qint64> rowIds(const MessageListModel *model) {
    QList<qint64> out;
    for (const VozuMessage &m : model->messages())
        out.append(m.id);
    return out;
}

// created_at grows with id, so id order and time order agree. For example, record(101, "x") has
// created_at 1700000101.
QJsonObject record(qint64 id, const QString &content, int type = 0) {
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("content"), content},
                       {QStringLiteral("message_type"), type},
                       {QStringLiteral("created_at"), 1700000000 + id}};
}

// Both ends are included: records(101, 120) is 20 messages, "mensagem 101" through "mensagem 120".
QJsonArray records(qint64 from, qint64 to) {
    QJsonArray out;
    for (qint64 id = from; id <= to; ++id)
        out.append(record(id, QStringLiteral("mensagem %1").arg(id)));
    return out;
}
} // namespace

// Each test starts a fresh seeded simulator with two sessions on it. A screen opened through
// m_liveSession can create and own its own channel. A screen opened through m_session either gets
// a shared cable or has none.
class TestTimeline : public QObject {
    Q_OBJECT
    std::unique_ptr<ChatwootSim> m_sim;
    std::unique_ptr<AccountSession> m_session;
    std::unique_ptr<AccountSession> m_liveSession; // its record has the pubsub token
    // The plain session's API, used to post messages to the simulator so their echoes come back
    // over the channel as the server's would.
    std::shared_ptr<ChatwootApi> m_api;

    // The account's conversation with the longest displayable history, and that history's ids.
    qint64 longest(QList<qint64> *history = nullptr) {
        // Counts only displayable messages (non-empty content, or attachments), the same rule
        // pageRules shows the screen applying to a full page.
        QHash<qint64, QList<qint64>> byConv;
        for (const SimMessage &m : m_sim->state().messages)
            if (m.accountId == SeedData::kAdminAccountId &&
                ((m.hasContent && !m.content.isEmpty()) || !m.attachments.isEmpty()))
                byConv[m.conversationId].append(m.id);
        qint64 best = 0;
        // The comparison is strict, so on a tie the conversation met first in hash order wins;
        // which one that is among equals is not fixed.
        for (auto it = byConv.cbegin(); it != byConv.cend(); ++it)
            if (best == 0 || it.value().size() > byConv.value(best).size())
                best = it.key();
        if (history) {
            *history = byConv.value(best);
            // Sorted ascending so the newest id is last, matching the timeline's top-to-bottom
            // order; history.mid(size - 20) is then the first page.
            std::sort(history->begin(), history->end());
        }
        return best;
    }

    // Any other conversation of the admin account, or 0 when it has only one; used for a message
    // that must not appear.
    qint64 other(qint64 conv) {
        for (const SimConversation &c : m_sim->state().conversations)
            if (c.accountId == SeedData::kAdminAccountId && c.displayId != conv)
                return c.displayId;
        return 0;
    }

    // pubsub selects the session whose record carries the token, which lets the screen open its
    // own channel. A cable passed in is shared, and the screen does not own it.
    ConversationScreen::Params params(qint64 conv, ChatwootCable *cable = nullptr, bool pubsub = false) {
        ConversationScreen::Params p =
            TestSupport::conversationParams(pubsub ? m_liveSession.get() : m_session.get(), conv);
        p.cable = cable;
        return p;
    }

    std::unique_ptr<ConversationScreen> open(const ConversationScreen::Params &p) {
        auto screen = std::make_unique<ConversationScreen>();
        // The tester is parented to the screen and checks every signal the model emits against
        // Qt's model rules, failing the running test on any breach.
        new QAbstractItemModelTester(screen->messages(),
                                     QAbstractItemModelTester::FailureReportingMode::QtTest, screen.get());
        ChatwootCable::Intervals quick;
        quick.reconnect = std::chrono::milliseconds(200);
        // The interval is set before open, so a channel the screen makes for itself reconnects
        // after 200 ms.
        screen->setCableIntervals(quick);
        screen->open(p);
        return screen;
    }

    std::unique_ptr<ChatwootCable> connectedCable() { return TestSupport::connectedCable(*m_sim); }

private Q_SLOTS:
    void init() {
        // The open conversation id is process-wide; without this reset, an id left by the previous
        // test would show up in openConversationId.
        OpenConversation::reset();
        m_sim = TestSupport::startSeededSim();
        QVERIFY(m_sim);
        m_session = TestSupport::session(*m_sim);
        m_liveSession = TestSupport::session(*m_sim, true);
        m_api = m_session->api();
    }
    void cleanup() {
        // Everything that talks to the simulator is released before the simulator itself.
        m_api.reset();
        m_liveSession.reset();
        m_session.reset();
        m_sim.reset();
    }

    // The top bar's avatar letter is a whole character, never half of an emoji.
    void avatarInitialIsAWholeCharacter_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initial");
        QTest::newRow("letter") << QStringLiteral("maria clara") << QStringLiteral("M");
        QTest::newRow("emoji") << QStringLiteral("😀 Loja") << QStringLiteral("😀");
        QTest::newRow("joined emoji") << QStringLiteral("👩‍💻 Ana") << QStringLiteral("👩‍💻");
        // The accent stays with its base letter, and the base alone is uppercased.
        QTest::newRow("combining accent") << QStringLiteral("e") + QChar(0x301) + QStringLiteral("lan")
                                          << QStringLiteral("E") + QChar(0x301);
        // A name of only spaces falls back to "?".
        QTest::newRow("blank") << QStringLiteral("  ") << QStringLiteral("?");
    }
    void avatarInitialIsAWholeCharacter() {
        QFETCH(QString, name);
        QFETCH(QString, initial);
        // Any real conversation does; only contactName decides the initial.
        ConversationScreen::Params p = params(longest());
        p.contactName = name;
        auto screen = open(p);
        QCOMPARE(screen->contactInitial(), initial);
    }

    // A live event whose "conversation_id" is null belongs to its "conversation"."id".
    void nullConversationIdUsesTheConversation() {
        auto cable = connectedCable();
        QVERIFY(cable);
        const qint64 conv = longest();
        auto screen = open(params(conv, cable.get()));
        QTRY_VERIFY(!screen->loading());
        const int rows = screen->messages()->count();
        QJsonObject data = record(777001, QStringLiteral("chegou pelo objeto da conversa"));
        // The key is present but null, not absent, so the screen must fall back to the nested
        // conversation's id.
        data.insert(QStringLiteral("conversation_id"), QJsonValue::Null);
        data.insert(QStringLiteral("conversation"), QJsonObject{{QStringLiteral("id"), conv}});
        m_sim->cable().broadcast(SeedData::agentPubsubToken(), QStringLiteral("message.created"), data);
        QTRY_COMPARE(screen->messages()->count(), rows + 1);
        const QList<VozuMessage> &shown = screen->messages()->messages();
        QVERIFY(
            std::any_of(shown.cbegin(), shown.cend(), [](const VozuMessage &m) { return m.id == 777001; }));
    }

    // Conversation ids are numbered per account: another account's conversation of the same id,
    // on a channel handed over for that account, is not the open one.
    void anotherAccountsConversationOfTheSameIdIsIgnored() {
        // A channel opened for the agent account, so its events belong to that account, while the
        // screen's conversation is in the admin account.
        auto other =
            std::make_unique<ChatwootCable>(m_sim->cableUrl().toString(), SeedData::agentPubsubToken(),
                                            SeedData::kAgentAccountId, SeedData::kAgentId);
        QSignalSpy confirmed(other.get(), &ChatwootCable::connectedChanged);
        other->connect();
        // Waits for the connection first, so the broadcast is not lost to a channel that is still
        // connecting.
        QVERIFY(confirmed.wait(5000));
        const qint64 conv = longest();
        auto screen = open(params(conv, other.get()));
        QTRY_VERIFY(!screen->loading());
        const int rows = screen->messages()->count();
        QSignalSpy arrived(other.get(), &ChatwootCable::eventArrived);
        QJsonObject data = record(777002, QStringLiteral("de outra conta"));
        data.insert(QStringLiteral("conversation_id"), conv);
        data.insert(QStringLiteral("account_id"), SeedData::kAgentAccountId);
        m_sim->cable().broadcast(SeedData::agentPubsubToken(), QStringLiteral("message.created"), data);
        // The screen's listener runs within the same delivery as the spy's.
        QTRY_VERIFY(std::any_of(arrived.cbegin(), arrived.cend(), [](const QList<QVariant> &args) {
            return args.at(0).value<CableEvent>().data.value(QLatin1String("id")).toInteger() == 777002;
        }));
        // The event's conversation_id matches the open one, so only the account keeps it out.
        QCOMPARE(screen->messages()->count(), rows);
        QVERIFY(!screen->messages()->contains(777002));
    }

    // Paging back through a whole seeded history: 20 at a time, each page before the oldest
    // shown, inserted at the top, ending exactly at the start of the history.
    void pagesBackToTheStart() {
        QList<qint64> history;
        const qint64 conv = longest(&history);
        // More than 45 displayable messages gives at least two full pages and a partial one.
        QVERIFY2(history.size() > 45, "the seed has long conversations");
        auto screen = open(params(conv));
        QTRY_VERIFY(!screen->loading());
        // The first page is the newest 20 messages, oldest on top.
        QCOMPARE(rowIds(screen->messages()), history.mid(history.size() - 20));
        QVERIFY(screen->hasMore());

        QSignalSpy inserted(screen->messages(), &QAbstractItemModel::rowsInserted);
        while (screen->hasMore()) {
            const qint64 oldest = screen->messages()->message(0).id;
            const int before = screen->messages()->count();
            m_sim->clearRequests();
            inserted.clear();
            screen->onScroll(5000, 5040); // within 80 of the top
            QTRY_VERIFY(!screen->loadingOlder());
            const auto reqs = m_sim->requestsTo(kGet, messagesPath(conv));
            QCOMPARE(reqs.size(), 1);
            // Each older page asks for messages before the oldest id shown.
            QCOMPARE(reqs.first().queryValue(QStringLiteral("before")), QString::number(oldest));
            // A page that adds no rows must emit no rowsInserted at all.
            if (screen->messages()->count() == before) {
                QVERIFY(inserted.isEmpty());
                continue;
            }
            // Otherwise there is one insert at the top covering every new row. For example, with
            // 20 rows before and 40 after, rows 0 through 19 are inserted.
            QCOMPARE(inserted.size(), 1);
            QCOMPARE(inserted.first().at(1).toInt(), 0);
            QCOMPARE(inserted.first().at(2).toInt(), screen->messages()->count() - before - 1);
        }
        QCOMPARE(rowIds(screen->messages()), history);

        // Once hasMore is false, scrolling to the top again sends no request.
        m_sim->clearRequests();
        screen->onScroll(5000, 5040);
        QTest::qWait(100);
        QVERIFY(m_sim->requestsTo(kGet, messagesPath(conv)).isEmpty());
    }

    void pageRules_data() {
        QTest::addColumn<QJsonArray>("first");
        QTest::addColumn<QJsonArray>("older");
        QTest::addColumn<bool>("hasMoreFirst");
        QTest::addColumn<QList<qint64>>("idsAfterOlder");
        QTest::addColumn<bool>("hasMoreAfter");

        // Record 101 has empty content, so this first page holds only 19 displayable messages.
        QJsonArray nineteenAndEmpty = records(102, 120);
        nineteenAndEmpty.prepend(record(101, QString()));
        // A full first page and a full older page: 81 through 120 are shown and more may remain.
        QTest::newRow("20 displayable")
            << records(101, 120) << records(81, 100) << true << QList<qint64>{81, 120} << true;
        // Only 19 count toward the page, so no more is expected; the empty record is dropped and
        // the view stays at 102 through 120.
        QTest::newRow("19 and an empty record")
            << nineteenAndEmpty << records(81, 100) << false << QList<qint64>{102, 120} << false;
        // Only 95 through 100 lie below the oldest shown id (101), so 6 rows are added. That is
        // short of a full page, so nothing more is expected.
        QTest::newRow("older page repeats shown ids")
            << records(101, 120) << records(95, 114) << true << QList<qint64>{95, 120} << false;
    }
    // Only displayable messages count toward a full page, and an older page adds only ids below
    // the oldest shown. idsAfterOlder: the first and last id, every id between present.
    void pageRules() {
        QFETCH(QJsonArray, first);
        QFETCH(QJsonArray, older);
        const qint64 conv = longest();
        // Answers every GET of this path: a request carrying before gets the older page, any other
        // gets the first, each wrapped in a payload object.
        m_sim->route(kGet, messagesPath(conv), [=](const SimRequest &r, const QRegularExpressionMatch &) {
            const bool paging = !r.queryValue(QStringLiteral("before")).isEmpty();
            return SimResponse::json(QJsonObject{{QStringLiteral("payload"), paging ? older : first}});
        });
        auto screen = open(params(conv));
        QTRY_VERIFY(!screen->loading());
        QTEST(screen->hasMore(), "hasMoreFirst");

        screen->onScroll(1000, 1000);
        QTRY_VERIFY(!screen->loadingOlder());
        QFETCH(QList<qint64>, idsAfterOlder);
        QList<qint64> expected;
        // Expands first and last into the full range, so a gap or a duplicate fails the
        // comparison.
        for (qint64 id = idsAfterOlder.first(); id <= idsAfterOlder.last(); ++id)
            expected.append(id);
        QCOMPARE(rowIds(screen->messages()), expected);
        QTEST(screen->hasMore(), "hasMoreAfter");
    }

    void reopen_data() {
        QTest::addColumn<bool>("cached");
        QTest::addColumn<SimFault>("fault");
        QTest::addColumn<bool>("errorView");
        QTest::addColumn<bool>("banner");
        // A cached page shows at once; the slow answer later arrives without any failure.
        QTest::newRow("cached, slow server") << true << SimFault::delay(1500) << false << false;
        // A failure keeps the cached page under the offline banner.
        QTest::newRow("cached, failing server") << true << SimFault::status(500) << false << true;
        // With nothing cached, a failure shows the error view.
        QTest::newRow("nothing cached, failing server") << false << SimFault::status(500) << true << false;
    }
    // A reopened conversation shows its last first page before the network answers; a failure
    // keeps that page under the offline banner, or shows the error view when there is none.
    void reopen() {
        QFETCH(bool, cached);
        QFETCH(SimFault, fault);
        QList<qint64> history;
        const qint64 conv = longest(&history);
        // The first screen loads once and is destroyed at the end of the block, which leaves its
        // first page cached for the new screen.
        if (cached) {
            auto first = open(params(conv));
            QTRY_VERIFY(!first->loading());
        }
        m_sim->script(kGet, messagesPath(conv), fault);
        auto screen = open(params(conv));
        // With a cache, the screen is not loading and already holds 20 rows before any answer.
        QCOMPARE(screen->loading(), !cached);
        QCOMPARE(screen->messages()->count(), cached ? 20 : 0);
        QSignalSpy answered(screen.get(), &ConversationScreen::loadStateChanged);
        if (fault.kind == SimFault::Kind::Delay) {
            // The 4000 ms limit allows for the 1500 ms delay.
            QTRY_VERIFY_WITH_TIMEOUT(!answered.isEmpty(), 4000);
            QVERIFY(!screen->loadFailed());
        } else {
            QTRY_VERIFY(screen->loadFailed());
            QVERIFY(!screen->loadError().isEmpty());
        }
        QVERIFY(!screen->loading());
        QTEST(screen->showErrorView(), "errorView");
        QTEST(screen->showOfflineBanner(), "banner");
        // In every row, offline follows loadFailed.
        QCOMPARE(screen->offline(), screen->loadFailed());
        if (cached)
            QCOMPARE(rowIds(screen->messages()), history.mid(history.size() - 20));
    }

    // The error view speaks Portuguese whatever broke: never the client's English detail.
    void loadErrorIsTheAgentsSentence_data() {
        QTest::addColumn<SimFault>("fault");
        QTest::addColumn<QString>("text");
        // A body that is not JSON gets the general sentence, without a code.
        QTest::newRow("not JSON") << SimFault::malformed() << QStringLiteral("Erro ao carregar mensagens.");
        QTest::newRow("refused") << SimFault::status(500)
                                 << QStringLiteral("Erro ao carregar mensagens (500).");
        // No answer at all reads as a connection failure.
        QTest::newRow("no answer") << SimFault::drop()
                                   << QString::fromUtf8("Falha de conexão com o servidor.");
    }
    void loadErrorIsTheAgentsSentence() {
        QFETCH(SimFault, fault);
        QFETCH(QString, text);
        const qint64 conv = longest();
        m_sim->script(kGet, messagesPath(conv), fault);
        auto screen = open(params(conv));
        QTRY_VERIFY(screen->loadFailed());
        QVERIFY(screen->showErrorView());
        QCOMPARE(screen->loadError(), text);
    }

    // Messages of this conversation arrive through the shared channel as one row each; other
    // conversations and ids given as text are ignored; the view is brought down only when near it.
    void liveAppend() {
        auto cable = connectedCable();
        QVERIFY(cable);
        const qint64 conv = longest();
        auto screen = open(params(conv, cable.get()));
        // Live through the cable passed in, which the screen does not own.
        QVERIFY(screen->live());
        QVERIFY(!screen->ownsCable());
        QTRY_VERIFY(!screen->loading());
        QSignalSpy inserted(screen->messages(), &QAbstractItemModel::rowsInserted);
        QSignalSpy down(screen.get(), &ConversationScreen::scrollToBottomRequested);

        const QString first = QStringLiteral("Seu pedido já saiu para entrega.");
        // The echo arrives through the channel and is appended at row 20 as outgoing. One scroll
        // request follows because the view is still at the bottom.
        await(m_api->sendText(conv, first, false));
        QTRY_COMPARE(screen->messages()->count(), 21);
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(inserted.first().at(1).toInt(), 20);
        QCOMPARE(screen->messages()->message(20).content, first);
        QCOMPARE(
            screen->messages()->data(screen->messages()->index(20), MessageListModel::KindRole).toString(),
            QStringLiteral("outgoing"));
        QCOMPARE(down.size(), 1);

        QJsonObject textId = record(999999, QStringLiteral("id como texto"));
        // A conversation_id given as text must be ignored even though its digits match.
        textId.insert(QStringLiteral("conversation_id"), QString::number(conv));
        m_sim->cable().broadcast(SeedData::agentPubsubToken(), QStringLiteral("message.created"), textId);
        await(m_api->sendText(other(conv), QStringLiteral("outra conversa"), false));
        screen->onScroll(400, 5000); // scrolled up past the near-bottom zone
        const QString second = QStringLiteral("Mais alguma dúvida?");
        await(m_api->sendText(conv, second, false));
        // 22 and not 24: the text-id event and the other conversation's message added nothing.
        QTRY_COMPARE(screen->messages()->count(), 22);
        QCOMPARE(screen->messages()->message(21).content, second);
        QCOMPARE(inserted.size(), 2);
        // Scrolled away from the bottom, no scroll request is made; the scroll-down button is
        // offered instead.
        QCOMPARE(down.size(), 1);
        QVERIFY(screen->showScrollDown());
    }

    void echoReplacesPlaceholder_data() {
        QTest::addColumn<QStringList>("placeholders");
        QTest::addColumn<QString>("echo");
        QTest::addColumn<bool>("attachment");
        QTest::addColumn<QStringList>("left");
        // The echo's content matches only the first placeholder, so the second stays pending.
        QTest::newRow("text echo takes its own placeholder")
            << QStringList{QStringLiteral("Olá"), QStringLiteral("Tudo bem?")} << QStringLiteral("Olá")
            << false << QStringList{QStringLiteral("Tudo bem?")};
        // An echo with empty content and an attachment answers every pending placeholder.
        QTest::newRow("attachment echo takes every placeholder")
            << QStringList{QStringLiteral("Olá"), QStringLiteral("foto")} << QString() << true
            << QStringList{};
    }
    // The echo becomes the placeholder's row in place (one dataChanged, no insert); the other
    // placeholders it answers go away.
    void echoReplacesPlaceholder() {
        QFETCH(QStringList, placeholders);
        QFETCH(QString, echo);
        QFETCH(bool, attachment);
        QFETCH(QStringList, left);
        auto cable = connectedCable();
        QVERIFY(cable);
        const qint64 conv = longest();
        auto screen = open(params(conv, cable.get()));
        QTRY_VERIFY(!screen->loading());
        QList<qint64> ids;
        for (const QString &text : placeholders)
            ids.append(screen->addPlaceholder(text, false));
        // Placeholder ids are negative and fall with each new one.
        QVERIFY(ids.first() < 0);
        QVERIFY(ids.last() < ids.first());
        const int rows = screen->messages()->count();
        // Placeholders are the last rows; row is the first of them, the one the echo takes.
        const int row = rows - int(placeholders.size());
        QSignalSpy inserted(screen->messages(), &QAbstractItemModel::rowsInserted);
        QSignalSpy changed(screen->messages(), &QAbstractItemModel::dataChanged);

        if (attachment) {
            // Type 1 with empty content and one image attachment.
            QJsonObject data = record(888888, QString(), 1);
            data.insert(QStringLiteral("conversation_id"), conv);
            QJsonObject file{{QStringLiteral("file_type"), QStringLiteral("image")},
                             {QStringLiteral("data_url"), QStringLiteral("https://example.com/a.jpg")}};
            data.insert(QStringLiteral("attachments"), QJsonArray{file});
            m_sim->cable().broadcast(SeedData::agentPubsubToken(), QStringLiteral("message.created"), data);
        } else {
            await(m_api->sendText(conv, echo, false));
        }
        // Done once the placeholder's row holds the echo's positive server id.
        QTRY_VERIFY(screen->messages()->message(row).id > 0);
        QCOMPARE(inserted.size(), 0);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().at(0).value<QModelIndex>().row(), row);
        QStringList pending;
        for (const VozuMessage &m : screen->messages()->messages())
            if (m.id < 0)
                pending.append(m.content);
        QCOMPARE(pending, left);
        // In the text row, for example: 22 rows and 2 placeholders give row 20, and after the echo
        // 20 + 1 + 1 = 22 rows remain.
        QCOMPARE(screen->messages()->count(), row + 1 + int(left.size()));
    }

    // Every reload of the timeline keeps the replies the page cannot know of: one still sending,
    // one failed (with its text for "Reenviar"). One the server accepted whose echo has not come
    // goes once the page holds its message, and one its echo already settled shows once.
    void reloadKeepsPlaceholders_data() {
        QTest::addColumn<QString>("trigger");
        QTest::newRow("reload") << QStringLiteral("reload");
        QTest::newRow("message.updated") << QStringLiteral("updated");
        QTest::newRow("shared channel drops and returns") << QStringLiteral("comeback");
    }
    void reloadKeepsPlaceholders() {
        QFETCH(QString, trigger);
        auto cable = connectedCable();
        QVERIFY(cable);
        ChatwootCable::Intervals quick;
        quick.reconnect = std::chrono::milliseconds(200);
        // Lets the comeback row reconnect within its 5000 ms wait.
        cable->setIntervals(quick);
        const qint64 conv = longest();
        auto screen = open(params(conv, cable.get()));
        QTRY_VERIFY(!screen->loading());
        const MessageListModel *model = screen->messages();
        const auto rowsWith = [model](const QString &content) {
            QList<qint64> out;
            for (const VozuMessage &m : model->messages())
                if (m.content == content)
                    out.append(m.id);
            return out;
        };

        const QString echoed = QStringLiteral("já ecoou");
        screen->addPlaceholder(echoed, false);
        await(m_api->sendText(conv, echoed, false));
        // This placeholder is settled by its echo before any reload.
        QTRY_VERIFY(rowsWith(echoed).first() > 0);
        const qint64 sending = screen->addPlaceholder(QStringLiteral("ainda enviando"), false);
        // The second argument makes it private, which is checked on the failed row below.
        const qint64 failed = screen->addPlaceholder(QStringLiteral("falhou"), true);
        screen->failPlaceholder(failed);
        const QString accepted = QStringLiteral("aceita, sem eco ainda");
        const qint64 acceptedId = screen->addPlaceholder(accepted, false);
        // Accepted by the server but with no echo yet.
        screen->markPlaceholderSent(acceptedId);
        // On the server, its echo not broadcast.
        SimMessage stored;
        stored.accountId = SeedData::kAdminAccountId;
        stored.conversationId = conv;
        stored.type = SimMessage::Outgoing;
        stored.content = accepted;
        stored.senderType = QStringLiteral("User");
        stored.senderId = SeedData::kAgentId;
        // Added to the server state with no broadcast, so only the reloaded page carries it.
        m_sim->state().addMessage(stored);

        const qsizetype pagesBefore = m_sim->requestsTo(kGet, messagesPath(conv)).size();
        if (trigger == QLatin1String("reload")) {
            screen->reload();
        } else if (trigger == QLatin1String("updated")) {
            // An edit of the settled message triggers the reload.
            m_sim->cable().broadcast(SeedData::agentPubsubToken(), QStringLiteral("message.updated"),
                                     QJsonObject{{QStringLiteral("id"), rowsWith(echoed).first()},
                                                 {QStringLiteral("conversation_id"), conv}});
        } else {
            // Reconnects are refused while the connections drop, then accepted again; the return
            // makes the screen fetch the first page.
            m_sim->cable().setAdmission(CableHub::Admission::CloseOnOpen);
            m_sim->cable().dropConnections(CableHub::Drop::Abort);
            QTRY_VERIFY(!cable->isConnected());
            m_sim->cable().setAdmission(CableHub::Admission::Accept);
            QTRY_VERIFY_WITH_TIMEOUT(cable->isConnected(), 5000);
        }
        // Each trigger fetches the first page exactly once.
        QTRY_COMPARE(m_sim->requestsTo(kGet, messagesPath(conv)).size(), pagesBefore + 1);
        // The accepted placeholder gives way to the page's copy, which shows once with its server
        // id.
        QTRY_VERIFY(rowsWith(accepted).size() == 1 && rowsWith(accepted).first() > 0);

        // The settled message is not doubled by the page also holding it.
        QCOMPARE(rowsWith(echoed).size(), 1);
        QVERIFY(rowsWith(echoed).first() > 0);
        const int n = model->count();
        // The still-sending and failed placeholders follow the page, in the order they were added.
        QCOMPARE(model->message(n - 2).id, sending);
        QCOMPARE(model->message(n - 2).status, QStringLiteral("progress"));
        QCOMPARE(model->message(n - 1).id, failed);
        QCOMPARE(model->message(n - 1).status, QStringLiteral("failed"));
        QCOMPARE(model->message(n - 1).content, QStringLiteral("falhou"));
        QVERIFY(model->message(n - 1).isPrivate);

        // A later answer still finds its row.
        screen->failPlaceholder(sending);
        // After the reload, rowOf still finds the placeholder by its id.
        QCOMPARE(model->message(model->rowOf(sending)).status, QStringLiteral("failed"));
    }

    // A reload while a reply was on its way may bring its message before the answer: the
    // placeholder then goes at the answer, since no echo will come for it.
    void answerAfterThePageBroughtTheMessage() {
        auto screen = open(params(longest()));
        QTRY_VERIFY(!screen->loading());
        QCOMPARE(screen->messages()->count(), 20);
        const QString text = QStringLiteral("chegou pela página");
        const qint64 id = screen->addPlaceholder(text, false);
        SimMessage stored;
        stored.accountId = SeedData::kAdminAccountId;
        stored.conversationId = screen->conversationId();
        stored.type = SimMessage::Outgoing;
        stored.content = text;
        m_sim->state().addMessage(stored);
        screen->reload();
        // The page now ends with the message at row 19, which pushes the placeholder to row 20.
        QTRY_COMPARE(screen->messages()->message(19).content, text);
        QCOMPARE(screen->messages()->rowOf(id), 20);
        // The page already holds the message, so marking it sent removes the placeholder and
        // leaves the count at 20.
        screen->markPlaceholderSent(id);
        QCOMPARE(screen->messages()->rowOf(id), -1);
        QCOMPARE(screen->messages()->count(), 20);
        QVERIFY(screen->messages()->message(19).id > 0);
    }

    // "message.updated" fetches the first page again: older pages go, the newest rows stay as
    // they were (removed in place, never a reset).
    void updatedEventReloadsInPlace() {
        auto cable = connectedCable();
        QVERIFY(cable);
        QList<qint64> history;
        const qint64 conv = longest(&history);
        auto screen = open(params(conv, cable.get()));
        QTRY_VERIFY(!screen->loading());
        // Loading an older page makes 40 rows.
        screen->onScroll(1000, 1000);
        QTRY_COMPARE(screen->messages()->count(), 40);
        QSignalSpy reset(screen->messages(), &QAbstractItemModel::modelReset);
        QSignalSpy removed(screen->messages(), &QAbstractItemModel::rowsRemoved);
        QSignalSpy inserted(screen->messages(), &QAbstractItemModel::rowsInserted);
        const QJsonObject data{{QStringLiteral("id"), history.last()},
                               {QStringLiteral("conversation_id"), conv}};
        m_sim->cable().broadcast(SeedData::agentPubsubToken(), QStringLiteral("message.updated"), data);
        // Back to the newest 20 in one rowsRemoved, with no reset and no insert.
        QTRY_COMPARE(screen->messages()->count(), 20);
        QCOMPARE(rowIds(screen->messages()), history.mid(history.size() - 20));
        QCOMPARE(reset.size(), 0);
        QCOMPARE(removed.size(), 1);
        QCOMPARE(inserted.size(), 0);
    }

    // A burst of edits is one reload, not one per event; a later edit reloads again.
    void burstOfEditsIsOneReload() {
        auto cable = connectedCable();
        QVERIFY(cable);
        QList<qint64> history;
        const qint64 conv = longest(&history);
        auto screen = open(params(conv, cable.get()));
        QTRY_VERIFY(!screen->loading());
        const qsizetype before = m_sim->requestsTo(kGet, messagesPath(conv)).size();
        const auto edit = [&] {
            m_sim->cable().broadcast(SeedData::agentPubsubToken(), QStringLiteral("message.updated"),
                                     QJsonObject{{QStringLiteral("id"), history.last()},
                                                 {QStringLiteral("conversation_id"), conv}});
        };
        // 30 edits in a row must cause a single fetch.
        for (int i = 0; i < 30; ++i)
            edit();
        QTRY_VERIFY_WITH_TIMEOUT(m_sim->requestsTo(kGet, messagesPath(conv)).size() > before, 10000);
        edit();
        // The later edit adds exactly one more fetch; the exact comparison after the wait rules
        // out extras.
        QTRY_VERIFY_WITH_TIMEOUT(m_sim->requestsTo(kGet, messagesPath(conv)).size() >= before + 2, 10000);
        QCOMPARE(m_sim->requestsTo(kGet, messagesPath(conv)).size(), before + 2);
    }

    // Mark read, canned responses and macros are requested once for the screen's life, however
    // many reloads and live messages follow.
    void sideLoadsOnce() {
        auto cable = connectedCable();
        QVERIFY(cable);
        const qint64 conv = longest();
        auto screen = open(params(conv, cable.get()));
        QTRY_VERIFY(!screen->loading());
        // Canned responses have arrived, so the side loads are done before the reload.
        QTRY_VERIFY(!screen->canned().isEmpty());
        await(m_api->sendText(conv, QStringLiteral("ok"), false));
        QTRY_COMPARE(screen->messages()->count(), 21);
        screen->reload();
        // Two page fetches: the opening and the reload; the live message fetched nothing.
        QTRY_COMPARE(m_sim->requestsTo(kGet, messagesPath(conv)).size(), 2);
        // A short wait so a late extra side load would be counted.
        QTest::qWait(100);
        const QString base = QStringLiteral("/api/v1/accounts/1");
        QCOMPARE(m_sim
                     ->requestsTo(QStringLiteral("POST"),
                                  base + QStringLiteral("/conversations/%1/update_last_seen").arg(conv))
                     .size(),
                 1);
        QCOMPARE(m_sim->requestsTo(kGet, base + QStringLiteral("/canned_responses")).size(), 1);
        QCOMPARE(m_sim->requestsTo(kGet, base + QStringLiteral("/macros")).size(), 1);
    }

    // With its own channel the screen fetches the first page again once when the channel comes
    // back after a loss, so a message sent during the outage shows.
    void reloadsOnceAfterComeback() {
        const qint64 conv = longest();
        // No cable is passed, but the live session has a token, so the screen makes and owns its
        // channel.
        auto screen = open(params(conv, nullptr, true));
        QVERIFY(screen->live());
        QVERIFY(screen->ownsCable());
        QTRY_VERIFY(!screen->loading());
        QTRY_VERIFY_WITH_TIMEOUT(screen->cable() && screen->cable()->isConnected(), 5000);
        QTest::qWait(100);
        // The first connection does not fetch the page again.
        QCOMPARE(m_sim->requestsTo(kGet, messagesPath(conv)).size(), 1);

        // Refused reconnects keep the channel down until the message is on the server.
        m_sim->cable().setAdmission(CableHub::Admission::CloseOnOpen);
        m_sim->cable().dropConnections(CableHub::Drop::Abort);
        QTRY_VERIFY(!screen->cable()->isConnected());
        const QString during = QStringLiteral("enviada durante a queda");
        await(m_api->sendText(conv, during, false));
        // 300 ms exceeds the 200 ms reconnect interval, so refused attempts have happened; with
        // the channel down, the message has not shown.
        QTest::qWait(300);
        QVERIFY(screen->messages()->messages().last().content != during);
        m_sim->cable().setAdmission(CableHub::Admission::Accept);
        QTRY_VERIFY_WITH_TIMEOUT(screen->cable()->isConnected(), 5000);
        // The comeback's reload brings the message sent during the outage.
        QTRY_COMPARE(screen->messages()->messages().last().content, during);
        QTest::qWait(300);
        // Exactly one fetch after the comeback, however many reconnects were refused.
        QCOMPARE(m_sim->requestsTo(kGet, messagesPath(conv)).size(), 2);
    }

    void noChannelWithoutToken() {
        // The plain session has no token and no cable is passed, so the screen has no channel.
        auto screen = open(params(longest()));
        QVERIFY(!screen->live());
        QVERIFY(!screen->ownsCable());
        QVERIFY(!screen->cable());
    }

    // A screen closing gives up the open id only while the id is still its own.
    void openConversationId() {
        auto seven = open(params(7));
        QCOMPARE(OpenConversation::id(), std::optional<qint64>(7));
        auto nine = open(params(9));
        QCOMPARE(OpenConversation::id(), std::optional<qint64>(9));
        // Destroying the screen for 7 leaves 9, which is no longer its id.
        seven.reset();
        QCOMPARE(OpenConversation::id(), std::optional<qint64>(9));
        // Closing the screen that holds the id clears it.
        nine->close();
        QCOMPARE(OpenConversation::id(), std::nullopt);
    }
};

QTEST_MAIN(TestTimeline)
#include "tst_timeline.moc"
