#pragma once
#include "core/Debounce.h"
#include "core/RequestRunner.h"
#include "models/MessageListModel.h"
#include "models/ServerConfig.h"
#include "models/VozuMessage.h"
#include "services/AccountSession.h"
#include "services/CableEvent.h"
#include "services/ChatwootCable.h"

#include <QCoroTask>
#include <QHash>
#include <QJsonArray>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QVariantList>
#include <memory>
#include <optional>

class ChatwootApi;

// The logic of one open conversation: the timeline (first page, older pages on demand, live
// messages, the per-conversation cache for an instant reopen), mark-read, the account's canned
// responses and macros, and the placeholders the composer shows while a send is in flight.
// One instance per conversation opened; nothing carries over except the session's page cache and
// the open conversation id.
class ConversationScreen : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(MessageListModel *messages READ messages CONSTANT)
    Q_PROPERTY(qint64 conversationId READ conversationId NOTIFY paramsChanged)
    Q_PROPERTY(qint64 accountId READ accountId NOTIFY paramsChanged)
    Q_PROPERTY(qint64 contactId READ contactId NOTIFY paramsChanged)
    // The ids as QML numbers, for the screens this one opens.
    Q_PROPERTY(double contactIdValue READ contactIdValue NOTIFY paramsChanged)
    Q_PROPERTY(double conversationIdValue READ conversationIdValue NOTIFY paramsChanged)
    Q_PROPERTY(QString contactName READ contactName NOTIFY paramsChanged)
    // The avatar's letter: the name's first whole character (an emoji, a letter with its
    // accents) in upper case, "?" for no name; as the conversation list shows it.
    Q_PROPERTY(QString contactInitial READ contactInitial NOTIFY paramsChanged)
    Q_PROPERTY(QString contactThumbnail READ contactThumbnail NOTIFY paramsChanged)
    Q_PROPERTY(qint64 agentId READ agentId NOTIFY paramsChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(bool loadingOlder READ loadingOlder NOTIFY loadingOlderChanged)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY hasMoreChanged)
    Q_PROPERTY(bool loadFailed READ loadFailed NOTIFY loadStateChanged)
    Q_PROPERTY(bool offline READ offline NOTIFY loadStateChanged)
    Q_PROPERTY(QString loadError READ loadError NOTIFY loadStateChanged)
    Q_PROPERTY(bool showErrorView READ showErrorView NOTIFY loadStateChanged)
    Q_PROPERTY(bool showOfflineBanner READ showOfflineBanner NOTIFY loadStateChanged)
    Q_PROPERTY(bool showScrollDown READ showScrollDown NOTIFY showScrollDownChanged)
    Q_PROPERTY(bool nearBottom READ nearBottom NOTIFY nearBottomChanged)
    Q_PROPERTY(bool live READ live NOTIFY liveChanged)
    Q_PROPERTY(bool ownsCable READ ownsCable NOTIFY liveChanged)
    Q_PROPERTY(QString convStatus READ convStatus WRITE setConvStatus NOTIFY convStatusChanged)
    Q_PROPERTY(qint64 assigneeId READ assigneeId WRITE setAssigneeId NOTIFY assigneeIdChanged)
    Q_PROPERTY(QVariantList canned READ cannedList NOTIFY cannedChanged)
    Q_PROPERTY(QVariantList macros READ macrosList NOTIFY macrosChanged)
    Q_PROPERTY(AccountSession *session READ session NOTIFY paramsChanged)
public:
    // What the opener hands over; fixed for the screen's life.
    struct Params {
        // The account's session: its client, server record, live channel and caches.
        QPointer<AccountSession> session;
        qint64 conversationId = 0;
        qint64 contactId = 0;
        QString contactName;
        QString contactThumbnail;
        // A channel to listen on instead of the session's; with neither, an own one is made.
        ChatwootCable *cable = nullptr;
        QString initialStatus = QStringLiteral("open");
        qint64 assigneeId = 0; // 0: none known
        // Opened by its id with no list holding it: contact, status and assignee are read from
        // the server; until then (or when that fails) the bar says "Conversa #id".
        bool readRecord = false;
    };

    static constexpr int kPageSize = 20;
    static constexpr qreal kNearBottom = 150;
    static constexpr qreal kScrollDownAfter = 300;
    static constexpr qreal kOlderWithin = 80;

    explicit ConversationScreen(QObject *parent = nullptr);
    ~ConversationScreen() override;

    // The opening sequence: shows the cached first page, if any, and starts the first load,
    // mark-read, the live subscription, canned responses and macros together.
    void open(const Params &params);
    // Ends the subscription, disposes an own channel and gives up the open conversation id
    // while it is still ours. Also done on destruction.
    Q_INVOKABLE void close();

    Q_INVOKABLE void reload();
    QCoro::Task<> loadTask();
    Q_INVOKABLE void loadOlder();
    QCoro::Task<> loadOlderTask();
    // The view reports every scroll change: offset 0 is the newest message at the bottom,
    // `maxExtent` the top.
    Q_INVOKABLE void onScroll(qreal offset, qreal maxExtent);

    // For the composer: a local outgoing message shown until its echo or the send's answer
    // replaces it. The id is minus the current ms since the epoch (kept unique). Reloads keep it
    // (sending, failed, or accepted with its message not yet on the page).
    Q_INVOKABLE qint64 addPlaceholder(const QString &content, bool isPrivate);
    qint64 addPlaceholder(VozuMessage message);
    // The send's answer: the placeholder becomes the server's message in place, or just goes
    // away when the echo already put that message in the timeline.
    void confirmPlaceholder(qint64 placeholderId, const VozuMessage &sent);
    Q_INVOKABLE void failPlaceholder(qint64 placeholderId);
    // Accepted by the server while live: the echo will replace it; until then it shows as sent.
    Q_INVOKABLE void markPlaceholderSent(qint64 placeholderId);
    // A failed placeholder sent again in place.
    Q_INVOKABLE void markPlaceholderInProgress(qint64 placeholderId);
    Q_INVOKABLE void removePlaceholder(qint64 placeholderId);

    // A live "message.created" record for this conversation.
    void applyLive(const QJsonObject &record);

    MessageListModel *messages() const { return m_model; }
    // The client and server the composer sends with.
    std::shared_ptr<ChatwootApi> api() const { return m_api; }
    // Runs the requests whose answers concern this conversation's timeline; the composer's
    // sends too, so that their answers still reach the placeholders after the composer is gone.
    RequestRunner *requests() const { return m_requests; }
    ServerConfig server() const { return m_server; }
    qint64 conversationId() const { return m_p.conversationId; }
    qint64 accountId() const { return m_accountId; }
    qint64 contactId() const { return m_p.contactId; }
    double contactIdValue() const { return double(m_p.contactId); }
    double conversationIdValue() const { return double(conversationId()); }
    QString contactName() const { return m_p.contactName; }
    QString contactInitial() const;
    // "" when the address may not be fetched (see safeRemoteUrl): the initial is shown.
    QString contactThumbnail() const;
    qint64 agentId() const { return m_server.agentId; }
    bool loading() const { return m_loading; }
    bool loadingOlder() const { return m_loadingOlder; }
    bool hasMore() const { return m_hasMore; }
    bool loadFailed() const { return m_loadFailed; }
    bool offline() const { return m_loadFailed; }
    QString loadError() const { return m_loadError; }
    bool showErrorView() const { return m_loadFailed && m_model->count() == 0; }
    bool showOfflineBanner() const { return m_loadFailed && m_model->count() > 0; }
    bool showScrollDown() const { return m_showScrollDown; }
    // Whether a new message should bring the view down: no scroll position yet, or close to it.
    bool nearBottom() const { return !m_scrolled || m_offset < kNearBottom; }
    bool live() const { return m_live; }
    bool ownsCable() const { return m_ownsCable; }
    ChatwootCable *cable() const { return m_cable; }
    QString convStatus() const { return m_convStatus; }
    void setConvStatus(const QString &status);
    qint64 assigneeId() const { return m_assigneeId; }
    void setAssigneeId(qint64 id);
    QJsonArray canned() const { return m_canned; }
    QJsonArray macrosArray() const { return m_macros; }
    QVariantList cannedList() const { return m_canned.toVariantList(); }
    QVariantList macrosList() const { return m_macros.toVariantList(); }

    AccountSession *session() const { return m_p.session; }
    // Tests shorten the own channel's waits.
    void setCableIntervals(const ChatwootCable::Intervals &intervals) { m_cableIntervals = intervals; }

Q_SIGNALS:
    void paramsChanged();
    void loadingChanged();
    void loadingOlderChanged();
    void hasMoreChanged();
    void loadStateChanged();
    void showScrollDownChanged();
    void nearBottomChanged();
    void liveChanged();
    void convStatusChanged();
    void assigneeIdChanged();
    void cannedChanged();
    void macrosChanged();
    // The view animates to the newest message (offset 0).
    void scrollToBottomRequested();
    // Audio of the first page, for the audio cache to fetch ahead.
    void audioPrefetchRequested(const QStringList &urls);

private:
    QCoro::Task<> markReadTask();
    QCoro::Task<> loadSideListTask(QCoro::Task<QJsonArray> (ChatwootApi::*fetch)(), Operation operation,
                                   QJsonArray ConversationScreen::*into,
                                   void (ConversationScreen::*changed)());
    void showPage(const QJsonArray &records);
    QCoro::Task<> loadRecordTask();
    void connectCable();
    void onCableEvent(const CableEvent &event);
    void onConnectionChanged(bool connected);
    void setLoading(bool loading);
    void setLoadingOlder(bool loading);
    void setHasMore(bool hasMore);
    void setLoadFailed(bool failed, const QString &error);
    void setPlaceholderStatus(qint64 placeholderId, const QString &status);
    // Whether `message` (from the server) is the one the placeholder stood for.
    bool answers(const VozuMessage &placeholder, const VozuMessage &message) const;

    Params m_p;
    // Taken from the session when opened.
    std::shared_ptr<ChatwootApi> m_api;
    ServerConfig m_server; // cableUrl, pubsub token and agent id
    qint64 m_accountId = 0;
    RequestRunner *m_requests;
    MessageListModel *m_model = nullptr;
    bool m_open = false;
    bool m_loading = true;
    bool m_loadingOlder = false;
    bool m_hasMore = true;
    bool m_loadFailed = false;
    QString m_loadError;
    bool m_scrolled = false;
    qreal m_offset = 0;
    bool m_showScrollDown = false;
    bool m_live = false;
    bool m_ownsCable = false;
    // Set by a loss of the channel; the next confirmation reloads the first page once.
    bool m_reloadOnConnect = false;
    QPointer<ChatwootCable> m_cable;
    ChatwootCable::Intervals m_cableIntervals;
    // Edits of messages come in bursts (a customer fixing a typo, a bot updating a card): one
    // page reload for the burst.
    Debounce m_reloadAfterEdits;
    QString m_convStatus;
    qint64 m_assigneeId = 0;
    QJsonArray m_canned;
    QJsonArray m_macros;
    qint64 m_lastPlaceholderId = 0;
    bool m_contactKnown = true;
    // Per placeholder, the newest server message shown when it was added: only a later one can
    // be its message.
    QHash<qint64, qint64> m_placeholderFloor;
};
