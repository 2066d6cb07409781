/*
 * Runs one open conversation's timeline for the agent. open() takes the session's API, server and
 * cable, shows a cached page at once, then loads the first page, the record when readRecord is
 * set, marks it read, connects live events and loads canned responses and macros. close() drops
 * pending requests, cancels the delayed reload and releases a cable it created. Replies on their
 * way are placeholders with negative ids, each with a floor (the highest id shown when it was
 * queued), so only a later outgoing server message can take its place. Live "message.created"
 * events append or replace a placeholder; "message.updated" schedules a reload of the first page.
 */
#include "ConversationScreen.h"
#include "core/Assign.h"
#include "core/OpenConversation.h"
#include "models/ConversationListModel.h"
#include "models/JsonRead.h"
#include "models/RemoteUrl.h"
#include "services/AccountSession.h"
#include "services/AppServices.h"
#include "services/ChatwootApi.h"
#include "services/Notifications.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QSet>
#include <algorithm>
#include <exception>

namespace {
Q_LOGGING_CATEGORY(lcConversation, "qav.screens.conversation")

QCoro::Task<> clearNotifications(QPointer<Notifications> notifications) {
    if (!notifications)
        co_return;
    // A failure to clear is only logged; it never reaches open().
    try {
        co_await notifications->clear();
    } catch (const std::exception &e) {
        qCInfo(lcConversation) << "notifications not cleared:" << e.what();
    }
}

// "conversation_id", else "conversation"."id"; only numbers count.
std::optional<qint64> eventConversation(const QJsonObject &data) {
    // An absent or null conversation_id falls back to the nested conversation object's id.
    QJsonValue v = data.value(QLatin1String("conversation_id"));
    if (v.isUndefined() || v.isNull())
        v = data.value(QLatin1String("conversation")).toObject().value(QLatin1String("id"));
    return json::integral(v);
}
} // namespace

// m_reloadAfterEdits reruns loadTask, with timing set by liveReload::kDelay and kCeiling.
ConversationScreen::ConversationScreen(QObject *parent)
    : QObject(parent)
    , m_requests(new RequestRunner(this))
    , m_model(new MessageListModel(this))
    , m_reloadAfterEdits([this] { loadTask(); }, liveReload::kDelay, liveReload::kCeiling) {}

QString ConversationScreen::contactInitial() const {
    // "#" until the contact is known, as while a readRecord open waits for loadRecordTask.
    return m_contactKnown ? ConversationListModel::initialOf(m_p.contactName) : QStringLiteral("#");
}

ConversationScreen::~ConversationScreen() {
    close();
}

void ConversationScreen::open(const Params &params) {
    // A second open is ignored until close() clears m_open.
    if (m_open)
        return;
    m_open = true;
    m_p = params;
    // With readRecord the bar shows "Conversa #id" until the record names the contact.
    if (m_p.readRecord) {
        m_contactKnown = false;
        m_p.contactName = tr("Conversa #%1").arg(m_p.conversationId);
    }
    if (AccountSession *session = m_p.session) {
        m_api = session->api();
        m_server = session->server();
        m_model->setServerUrl(m_server.baseUrl());
        m_accountId = session->account().id;
        // A cable given in params wins over the session's; connectCable treats either as not
        // owned.
        if (!m_p.cable)
            m_p.cable = session->cable();
    }
    Q_EMIT paramsChanged();
    m_convStatus = params.initialStatus.isEmpty() ? QStringLiteral("open") : params.initialStatus;
    m_assigneeId = params.assigneeId;
    // Marks this id as the conversation on screen; close() clears it by the same id.
    OpenConversation::set(m_p.conversationId);
    clearNotifications(AppServices::orDefault(this)->notifications());

    const QList<VozuMessage> cached =
        m_p.session ? m_p.session->pages().value(m_p.conversationId) : QList<VozuMessage>();
    // A cached page shows at once and ends the spinner; loadTask still fetches a fresh page that
    // replaces it.
    if (!cached.isEmpty()) {
        m_model->setMessages(cached);
        setLoading(false);
    }

    loadTask();
    if (m_p.readRecord)
        loadRecordTask();
    markReadTask();
    connectCable();
    // Canned responses and macros share one loader, told apart by member pointers to their array
    // and change signal.
    loadSideListTask(&ChatwootApi::cannedResponses, Operation::LoadCanned, &ConversationScreen::m_canned,
                     &ConversationScreen::cannedChanged);
    loadSideListTask(&ChatwootApi::macros, Operation::LoadMacros, &ConversationScreen::m_macros,
                     &ConversationScreen::macrosChanged);
}

void ConversationScreen::close() {
    if (!m_open)
        return;
    m_open = false;
    // Nothing that was on its way is shown any more.
    m_requests->dropPending();
    // Otherwise a pending reload after edits would run loadTask on a closed screen.
    m_reloadAfterEdits.cancel();
    if (m_cable) {
        m_cable->disconnect(this);
        // Only a cable this screen created is disposed and deleted; a shared one just loses this
        // screen's connections.
        if (m_ownsCable) {
            m_cable->dispose();
            m_cable->deleteLater();
        }
    }
    m_cable = nullptr;
    OpenConversation::clear(m_p.conversationId);
}

// ---- pages ----

void ConversationScreen::reload() {
    // The spinner shows only over an empty timeline; a reload over shown messages keeps them in
    // view.
    setLoading(m_model->count() == 0);
    loadTask();
}

QCoro::Task<> ConversationScreen::loadTask() {
    // The local shared_ptr keeps the API object alive across the await even if m_api changes.
    const std::shared_ptr<ChatwootApi> api = m_api;
    if (!api)
        co_return;
    // A reload issued meanwhile has the newer page; an older answer would only take it back.
    auto request = m_requests->run(
        QStringLiteral("page"), Operation::LoadMessages, api->messages(m_p.conversationId),
        [this](const QJsonArray &records) { showPage(records); },
        [this](const QString &text) {
            setLoading(false);
            setLoadFailed(true, text);
        });
    co_await std::move(request);
}

QCoro::Task<> ConversationScreen::loadRecordTask() {
    const std::shared_ptr<ChatwootApi> api = m_api;
    if (!api)
        co_return;
    // An action taken meanwhile knows better than a record read before it.
    const QString status = m_convStatus;
    const qint64 assignee = m_assigneeId;
    auto request = m_requests->run(
        QStringLiteral("record"), Operation::LoadConversation, api->conversation(m_p.conversationId),
        [this, status, assignee](const QJsonObject &record) {
            m_p.contactId = conversation::contactId(record);
            m_p.contactName = conversation::contactName(record);
            m_p.contactThumbnail = conversation::thumbnail(record);
            m_contactKnown = true;
            Q_EMIT paramsChanged();
            // Status and assignee are taken from the record only if unchanged since the request
            // left; a resolve done while waiting keeps "resolved".
            if (m_convStatus == status)
                setConvStatus(conversation::status(record));
            if (m_assigneeId == assignee)
                setAssigneeId(conversation::assigneeId(record));
        },
        // The bar keeps "Conversa #id"; the timeline says on its own whether the server answers.
        [](const QString &) {});
    co_await std::move(request);
}

void ConversationScreen::showPage(const QJsonArray &records) {
    const QList<VozuMessage> page = VozuMessage::parse(records);
    // The parsed page goes into the session's cache, which the next open of this conversation
    // shows first.
    if (m_p.session)
        m_p.session->pages().insert(m_p.conversationId, page);
    // The page knows nothing of the replies on their way or failed: they stay at the end, their
    // text and "Reenviar" with them. An accepted one goes once the page holds its message.
    QList<VozuMessage> shown = page;
    // Server ids already matched to a placeholder, so two identical sent replies each need their
    // own server message.
    QSet<qint64> taken;
    for (const VozuMessage &p : m_model->messages()) {
        // Server messages come from the new page; only placeholders (negative ids) are carried
        // over.
        if (p.id >= 0)
            continue;
        // Only a placeholder marked sent can be answered by the page; in-progress and failed ones
        // stay.
        if (p.status == QLatin1String("sent")) {
            const auto it = std::find_if(page.cbegin(), page.cend(), [&](const VozuMessage &m) {
                return !taken.contains(m.id) && answers(p, m);
            });
            if (it != page.cend()) {
                taken.insert(it->id);
                // The page's message stands in for it, so the placeholder and its floor are
                // dropped.
                m_placeholderFloor.remove(p.id);
                continue;
            }
        }
        shown.append(p);
    }
    m_model->setMessages(shown);
    setLoading(false);
    setLoadFailed(false, QString());
    // A full page (at least kPageSize) means older messages may exist; a shorter one ends paging
    // back.
    setHasMore(page.size() >= kPageSize);

    QStringList audio;
    for (const VozuMessage &m : page)
        for (const Attachment &a : m.attachments)
            if (a.isAudio() && !safeRemoteUrl(a.url, m_server.baseUrl()).isEmpty())
                audio.append(a.url);
    if (!audio.isEmpty())
        Q_EMIT audioPrefetchRequested(audio);
}

void ConversationScreen::loadOlder() {
    loadOlderTask();
}

QCoro::Task<> ConversationScreen::loadOlderTask() {
    const std::shared_ptr<ChatwootApi> api = m_api;
    // One older page at a time, and only when there is a timeline to page back from.
    if (!api || m_loadingOlder || m_model->count() == 0)
        co_return;
    // Row 0 is the oldest shown message; its id is the cursor for the request.
    const qint64 oldest = m_model->message(0).id;
    // A timeline of placeholders only has no server position to page back from.
    if (oldest <= 0)
        co_return;
    setLoadingOlder(true);
    // Failures say nothing: the agent scrolls again.
    auto request = m_requests->run(
        QStringLiteral("older"), Operation::LoadOlderMessages, api->messages(m_p.conversationId, oldest),
        [this, oldest](const QJsonArray &records) {
            // A reload meanwhile replaced the timeline: this page would no longer join it without
            // a gap.
            if (m_model->count() > 0 && m_model->message(0).id == oldest) {
                QList<VozuMessage> kept;
                for (const VozuMessage &m : VozuMessage::parse(records))
                    if (m.id < oldest && !m_model->contains(m.id))
                        kept.append(m);
                m_model->prepend(kept);
                // hasMore follows the kept records, so a page shortened by dropped overlap counts
                // as short and stops paging.
                setHasMore(kept.size() >= kPageSize);
            }
            // Cleared even when the page is discarded, so a later scroll can ask again.
            setLoadingOlder(false);
        },
        [this](const QString &) { setLoadingOlder(false); });
    co_await std::move(request);
}

void ConversationScreen::onScroll(qreal offset, qreal maxExtent) {
    // Taken before the offset changes so nearBottomChanged is emitted only on a real crossing.
    const bool wasNear = nearBottom();
    m_scrolled = true;
    m_offset = offset;
    if (nearBottom() != wasNear)
        Q_EMIT nearBottomChanged();
    const bool down = offset > kScrollDownAfter;
    if (down != m_showScrollDown) {
        m_showScrollDown = down;
        Q_EMIT showScrollDownChanged();
    }
    // Older pages load within kOlderWithin of maxExtent, and never while the first page or an
    // older one loads, or once hasMore is false.
    if (offset >= maxExtent - kOlderWithin && !m_loadingOlder && m_hasMore && !m_loading)
        loadOlder();
}

// ---- live ----

void ConversationScreen::connectCable() {
    if (m_p.cable) {
        m_cable = m_p.cable;
        m_ownsCable = false;
        // Opened during an outage of the shared channel: its return is a comeback too.
        m_reloadOnConnect = !m_cable->isConnected();
    } else if (m_server.pubsubToken.isEmpty()) {
        return;
    } else {
        auto *cable =
            new ChatwootCable(m_server.cableUrl(), m_server.pubsubToken, m_accountId, m_server.agentId, this);
        cable->setIntervals(m_cableIntervals);
        m_cable = cable;
        m_ownsCable = true;
        // The first page is already requested by open(), so this cable's first connection triggers
        // no reload.
        m_reloadOnConnect = false;
    }
    QObject::connect(m_cable, &ChatwootCable::eventArrived, this, &ConversationScreen::onCableEvent);
    QObject::connect(m_cable, &ChatwootCable::connectedChanged, this,
                     &ConversationScreen::onConnectionChanged);
    m_live = true;
    Q_EMIT liveChanged();
    // Only an owned cable is told to connect here; a shared one is left as it is.
    if (m_ownsCable)
        m_cable->connect();
}

void ConversationScreen::onConnectionChanged(bool connected) {
    // The server does not replay what it broadcast while the channel was down, so messages of
    // the outage would never show: the first page is fetched again once per comeback.
    if (!connected) {
        m_reloadOnConnect = true;
        return;
    }
    if (m_reloadOnConnect) {
        m_reloadOnConnect = false;
        m_reloadAfterEdits.cancel(); // this page has the edits too
        loadTask();
    }
}

void ConversationScreen::onCableEvent(const CableEvent &event) {
    // Conversation ids are numbered per account: the id alone may be another account's.
    if (!ChatwootCable::isForAccount(event, m_accountId))
        return;
    const std::optional<qint64> conv = eventConversation(event.data);
    // Events without a numeric conversation id, or for another conversation, are ignored.
    if (!conv || *conv != m_p.conversationId)
        return;
    if (event.event == QLatin1String("message.created"))
        applyLive(event.data);
    else if (event.event == QLatin1String("message.updated"))
        m_reloadAfterEdits.trigger();
}

void ConversationScreen::applyLive(const QJsonObject &record) {
    const VozuMessage m = VozuMessage::fromJson(record);
    // Records with neither text nor attachments are not shown.
    if (m.content.isEmpty() && m.attachments.isEmpty())
        return;
    // A message already shown, for example brought by a reload first, is not added twice.
    if (m_model->contains(m.id))
        return;
    // Read before the model changes, so following depends on where the agent was when the event
    // came.
    const bool follow = nearBottom();

    if (m.messageType == VozuMessage::Outgoing) {
        // Placeholders this echo answers: same text, or every outgoing placeholder when the echo
        // carries attachments.
        QList<qint64> answered;
        for (const VozuMessage &p : m_model->messages())
            if (p.id < 0 && p.messageType == VozuMessage::Outgoing &&
                (p.content == m.content || !m.attachments.isEmpty()))
                answered.append(p.id);
        if (!answered.isEmpty()) {
            // The echo takes the place of the first placeholder it answers, so the bubble the
            // agent watched turns into the sent message without moving.
            for (qsizetype i = 1; i < answered.size(); ++i)
                removePlaceholder(answered.at(i));
            // The first placeholder's floor goes with it; replace keeps its row for the echo.
            m_placeholderFloor.remove(answered.first());
            m_model->replace(answered.first(), m);
            if (follow)
                Q_EMIT scrollToBottomRequested();
            return;
        }
    }
    m_model->append(m);
    Q_EMIT loadStateChanged(); // the error view and the banner depend on the timeline being empty
    if (follow)
        Q_EMIT scrollToBottomRequested();
}

// ---- placeholders ----

qint64 ConversationScreen::addPlaceholder(const QString &content, bool isPrivate) {
    VozuMessage m;
    m.content = content;
    m.isPrivate = isPrivate;
    return addPlaceholder(m);
}

bool ConversationScreen::answers(const VozuMessage &placeholder, const VozuMessage &message) const {
    // A message answers when its id is above the placeholder's floor (0 if none is stored), it is
    // outgoing, and its text matches or it has attachments; with floor 120, message 121 of the
    // same text answers and 118 does not.
    return message.id > m_placeholderFloor.value(placeholder.id) &&
           message.messageType == VozuMessage::Outgoing &&
           (message.content == placeholder.content || !message.attachments.isEmpty());
}

qint64 ConversationScreen::addPlaceholder(VozuMessage message) {
    // Highest id shown when the reply is queued; placeholders are negative, so only server ids
    // raise it.
    qint64 floor = 0;
    for (const VozuMessage &m : m_model->messages())
        floor = std::max(floor, m.id);
    // Negative ids never meet server ids: a send at 5000 ms gets -5000, and a second send in that
    // millisecond or after a clock step back gets -5001.
    qint64 id = -QDateTime::currentMSecsSinceEpoch();
    // Two sends within one millisecond still need distinct ids.
    if (m_lastPlaceholderId != 0 && id >= m_lastPlaceholderId)
        id = m_lastPlaceholderId - 1;
    m_lastPlaceholderId = id;
    m_placeholderFloor.insert(id, floor);
    message.id = id;
    message.messageType = VozuMessage::Outgoing;
    message.status = QStringLiteral("progress");
    // A creation time already set by the caller is kept.
    if (message.createdAt == 0)
        message.createdAt = QDateTime::currentSecsSinceEpoch();
    const bool wasEmpty = m_model->count() == 0;
    m_model->append(message);
    // Emitted only when the timeline stops being empty, since the error view and banner depend on
    // that.
    if (wasEmpty)
        Q_EMIT loadStateChanged();
    Q_EMIT scrollToBottomRequested();
    return id;
}

void ConversationScreen::confirmPlaceholder(qint64 placeholderId, const VozuMessage &sent) {
    // The server message may already be shown, from an echo or a reload; then the placeholder just
    // goes, leaving no duplicate row.
    if (m_model->contains(sent.id))
        m_model->remove(placeholderId);
    else
        m_model->replace(placeholderId, sent);
}

void ConversationScreen::failPlaceholder(qint64 placeholderId) {
    setPlaceholderStatus(placeholderId, QStringLiteral("failed"));
}

void ConversationScreen::markPlaceholderSent(qint64 placeholderId) {
    // A reload while it was on its way may have brought its message already; no echo will
    // replace it then.
    const int row = m_model->rowOf(placeholderId);
    if (row >= 0) {
        const VozuMessage placeholder = m_model->message(row);
        for (const VozuMessage &m : m_model->messages()) {
            // Any shown message above the placeholder's floor that matches it counts as its
            // arrival.
            if (answers(placeholder, m)) {
                removePlaceholder(placeholderId);
                return;
            }
        }
    }
    setPlaceholderStatus(placeholderId, QStringLiteral("sent"));
}

void ConversationScreen::markPlaceholderInProgress(qint64 placeholderId) {
    setPlaceholderStatus(placeholderId, QStringLiteral("progress"));
}

// Only placeholders: an echo that already took the row's place keeps the server's status.
void ConversationScreen::setPlaceholderStatus(qint64 placeholderId, const QString &status) {
    if (placeholderId >= 0)
        return;
    const int row = m_model->rowOf(placeholderId);
    if (row >= 0)
        m_model->replace(placeholderId, m_model->message(row).withStatus(status));
}

void ConversationScreen::removePlaceholder(qint64 placeholderId) {
    m_placeholderFloor.remove(placeholderId);
    m_model->remove(placeholderId);
}

// ---- side loads ----

// Mark-read, canned responses and macros fail silently; the side lists stay empty.
QCoro::Task<> ConversationScreen::markReadTask() {
    const std::shared_ptr<ChatwootApi> api = m_api;
    if (!api)
        co_return;
    // The answer is ignored; a failure is silent.
    auto request = m_requests->run(QStringLiteral("markRead"), Operation::MarkRead,
                                   api->markRead(m_p.conversationId), [] {});
    co_await std::move(request);
}

QCoro::Task<> ConversationScreen::loadSideListTask(QCoro::Task<QJsonArray> (ChatwootApi::*fetch)(),
                                                   Operation operation, QJsonArray ConversationScreen::*into,
                                                   void (ConversationScreen::*changed)()) {
    const std::shared_ptr<ChatwootApi> api = m_api;
    if (!api)
        co_return;
    // Each operation runs under its own key, "side:" with the Operation's number, so canned
    // responses and macros use separate keys.
    auto request = m_requests->run(QStringLiteral("side:%1").arg(int(operation)), operation,
                                   (api.get()->*fetch)(), [this, into, changed](const QJsonArray &list) {
                                       // Writes the list into the chosen member and emits that
                                       // member's change signal.
                                       this->*into = list;
                                       Q_EMIT(this->*changed)();
                                   });
    co_await std::move(request);
}

// ---- state ----

void ConversationScreen::setConvStatus(const QString &status) {
    // assignIfChanged reports a change, so the signal is emitted only when the value differs.
    if (assignIfChanged(m_convStatus, status))
        Q_EMIT convStatusChanged();
}

void ConversationScreen::setAssigneeId(qint64 id) {
    if (assignIfChanged(m_assigneeId, id))
        Q_EMIT assigneeIdChanged();
}

void ConversationScreen::setLoading(bool loading) {
    if (assignIfChanged(m_loading, loading))
        Q_EMIT loadingChanged();
}

void ConversationScreen::setLoadingOlder(bool loading) {
    if (assignIfChanged(m_loadingOlder, loading))
        Q_EMIT loadingOlderChanged();
}

void ConversationScreen::setHasMore(bool hasMore) {
    if (assignIfChanged(m_hasMore, hasMore))
        Q_EMIT hasMoreChanged();
}

void ConversationScreen::setLoadFailed(bool failed, const QString &error) {
    // Unlike the setters above, always emits, even when nothing changed.
    m_loadFailed = failed;
    m_loadError = error;
    Q_EMIT loadStateChanged();
}

QString ConversationScreen::contactThumbnail() const {
    // The stored thumbnail passed through safeRemoteUrl against the server base, then fully
    // encoded for the view.
    return safeRemoteUrl(m_p.contactThumbnail, m_server.baseUrl()).toString(QUrl::FullyEncoded);
}
