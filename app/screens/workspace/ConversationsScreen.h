#pragma once
#include "models/ConversationListModel.h"
#include "models/ServerConfig.h"
#include "models/TeamFilter.h"
#include "models/VozuAccount.h"
#include "services/AccountSession.h"
#include "services/CableEvent.h"
#include "services/ChatwootCable.h"

#include <QColor>
#include <QCoroTask>
#include <QHash>
#include <QJsonArray>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QSet>
#include <QTimer>
#include <QVariantMap>
#include <chrono>
#include <memory>
#include <optional>

class AppServices;
class ChatwootApi;
class QQuickItem;

// The workspace of one account on one server: the three conversation tabs ("me",
// "unassigned", "all") with their counts, the status and team filters, the side data the list
// needs (teams, inbox channel types, the agent's availability) and the live channel that keeps
// it current. Every load is silent on failure and keeps what was shown; results that arrive for
// a destroyed screen or an account bound before the current one are dropped.
class ConversationScreen;

class ConversationsScreen : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ConversationListModel *mine READ mine CONSTANT)
    Q_PROPERTY(ConversationListModel *unassigned READ unassigned CONSTANT)
    Q_PROPERTY(ConversationListModel *all READ all CONSTANT)
    Q_PROPERTY(int countMine READ countMine NOTIFY countsChanged)
    Q_PROPERTY(int countUnassigned READ countUnassigned NOTIFY countsChanged)
    Q_PROPERTY(int countAll READ countAll NOTIFY countsChanged)
    Q_PROPERTY(QVariantMap loading READ loadingMap NOTIFY loadingChanged)
    // Per tab: a pull-to-refresh whose load has not completed. Live reloads and filter changes
    // load without it, so the refresh mark does not flash for them.
    Q_PROPERTY(QVariantMap refreshing READ refreshingMap NOTIFY refreshingChanged)
    Q_PROPERTY(QString statusFilter READ statusFilter NOTIFY statusFilterChanged)
    Q_PROPERTY(qint64 teamFilter READ teamFilter WRITE setTeamFilter NOTIFY teamFilterChanged)
    Q_PROPERTY(QString teamFilterLabel READ teamFilterLabel NOTIFY teamFilterLabelChanged)
    Q_PROPERTY(QVariantList teams READ teamsList NOTIFY teamsChanged)
    Q_PROPERTY(QString availability READ availability NOTIFY availabilityChanged)
    // The label and dot colour of `availability`; the label is empty for a value outside the three.
    Q_PROPERTY(QString availabilityLabel READ availabilityLabel NOTIFY availabilityChanged)
    Q_PROPERTY(QColor availabilityColor READ availabilityColor NOTIFY availabilityChanged)
    // The rows of the availability sheet: {value, label, color} for "online", "busy", "offline".
    Q_PROPERTY(QVariantList availabilityOptions READ availabilityOptions CONSTANT)
    Q_PROPERTY(bool live READ live NOTIFY liveChanged)
    // Why the stored server or account could not be opened; empty while all is well.
    Q_PROPERTY(QString openError READ openError NOTIFY openErrorChanged)
    Q_PROPERTY(bool isAdmin READ isAdmin NOTIFY accountChanged)
    Q_PROPERTY(QString accountName READ accountName NOTIFY accountChanged)
    Q_PROPERTY(double accountId READ accountIdValue NOTIFY accountChanged)
    // The server record's accounts as [{id, name, role}], for the account switcher.
    Q_PROPERTY(QVariantList accounts READ accountsList NOTIFY serverChanged)
    Q_PROPERTY(QString serverHost READ serverHost NOTIFY serverChanged)
    // Ids reach QML as doubles: it has no 64-bit integer type, and ids stay far below 2^53.
    Q_PROPERTY(double agentId READ agentIdValue NOTIFY serverChanged)
    Q_PROPERTY(double teamFilterValue READ teamFilterValue NOTIFY teamFilterChanged)
    Q_PROPERTY(bool teamFilterSet READ teamFilterSet NOTIFY teamFilterChanged)
    // The conversation shown in the right-hand pane of the two-pane layout; 0 for none. It
    // survives a narrow spell of the window, so widening shows it again.
    Q_PROPERTY(double openConversationId READ openConversationIdValue WRITE setOpenConversationIdValue NOTIFY
                   openConversationIdChanged)
    // Whether notificationRequested reaches the desktop; the view turns it on, tests leave it off.
    Q_PROPERTY(bool desktopAlerts READ desktopAlerts WRITE setDesktopAlerts NOTIFY desktopAlertsChanged)
    // The open account's session; a new one after each bind.
    Q_PROPERTY(AccountSession *session READ session NOTIFY sessionChanged)
public:
    // Team filter values besides a team id: every team, and conversations without one.
    static constexpr qint64 kAllTeams = TeamFilter::kAllTeams;
    static constexpr qint64 kWithoutTeam = TeamFilter::kWithoutTeam;
    // From this width on the list and the conversation share the window.
    static constexpr qreal kWideWidth = 900;

    explicit ConversationsScreen(QObject *parent = nullptr); // made by QML: the engine's services
    explicit ConversationsScreen(AppServices *services, QObject *parent = nullptr);
    ~ConversationsScreen() override;

    // Binds to the account and starts every load; again after an account switch.
    void start(const ServerConfig &server, const VozuAccount &account);
    // The view's entry: reads the stored server record, then start().
    Q_INVOKABLE void open(const QString &serverId, qint64 accountId);
    QCoro::Task<> openTask(QString serverId, qint64 accountId);
    // "Tentar de novo" on the open error: reads the stored record again.
    Q_INVOKABLE void retryOpen();
    QString openError() const { return m_openError; }
    QCoro::Task<> bindTask();

    // The workspace is going away (its screen is being replaced): the live channel and the
    // pending reload stop, and later loads are ignored.
    Q_INVOKABLE void dispose();
    bool isDisposed() const { return m_disposed; }

    Q_INVOKABLE void loadAll();
    QCoro::Task<> loadAllTask();
    // One tab: "me", "unassigned" or "all".
    Q_INVOKABLE void load(const QString &tab);
    // The agent pulled the tab: loads it and marks it refreshing until the load completes.
    Q_INVOKABLE void refresh(const QString &tab);
    QCoro::Task<> loadTask(QString tab, bool pulled = false);
    QCoro::Task<> loadTeamsTask();
    QCoro::Task<> loadChannelsTask();
    QCoro::Task<> loadAvailabilityTask();
    // Shows the chosen availability at once and tells the server; a refusal brings back the
    // value shown before, unless the agent has chosen again meanwhile.
    Q_INVOKABLE void setAvailability(const QString &value);
    QCoro::Task<> setAvailabilityTask(QString value);
    // Refreshes the server record from the profile and stores it; silent on failure.
    QCoro::Task<> ensurePubsubTask();
    static QCoro::Task<> storeServerTask(ServerConfig record);

    // Empties the three lists at once (rows of another status must not linger), then reloads.
    Q_INVOKABLE void changeStatus(const QString &status);
    // Keeps the rows until each tab's answer replaces them.
    void setTeamFilter(qint64 filter);

    ConversationListModel *mine() const { return m_models.value(kMe); }
    ConversationListModel *unassigned() const { return m_models.value(kUnassigned); }
    ConversationListModel *all() const { return m_models.value(kAll); }
    ConversationListModel *model(const QString &tab) const { return m_models.value(tab); }
    int countMine() const { return m_counts.value(kMe); }
    int countUnassigned() const { return m_counts.value(kUnassigned); }
    int countAll() const { return m_counts.value(kAll); }
    int count(const QString &tab) const { return m_counts.value(tab); }
    bool isLoading(const QString &tab) const { return m_loading.value(tab); }
    QVariantMap loadingMap() const;
    bool isRefreshing(const QString &tab) const { return m_refreshing.contains(tab); }
    QVariantMap refreshingMap() const;
    // The tab's rows as last received (after the "without team" filter), before the view's
    // own "me" and search filters.
    QJsonArray list(const QString &tab) const { return m_lists.value(tab); }
    QString statusFilter() const { return m_statusFilter; }
    qint64 teamFilter() const { return m_teamFilter; }
    QString teamFilterLabel() const;
    QJsonArray teams() const { return m_teams; }
    QVariantList teamsList() const { return m_teams.toVariantList(); }
    QHash<qint64, QString> channels() const { return m_channels; }
    QString availability() const { return m_availability; }
    QString availabilityLabel() const { return availabilityLabelOf(m_availability); }
    QColor availabilityColor() const { return availabilityColorOf(m_availability); }
    static QString availabilityLabelOf(const QString &value);
    static QColor availabilityColorOf(const QString &value);
    static QVariantList availabilityOptions();
    bool live() const { return m_live; }
    bool isAdmin() const { return isAdminRole(m_account.role); }
    QString accountName() const { return m_account.name; }
    double accountIdValue() const { return double(m_account.id); }
    QVariantList accountsList() const;
    // The switcher was opened: the account list is refreshed from the profile; the stored one
    // stays when that fails.
    Q_INVOKABLE void refreshAccounts();
    // The switcher's choice: the current account changes nothing; another one is bound in its
    // own new session, with the lists emptied and everything reloaded.
    Q_INVOKABLE void switchAccount(double accountId);
    QString serverHost() const { return m_server.host(); }
    ServerConfig server() const { return m_server; }
    VozuAccount account() const { return m_account; }
    // Shared with the conversation views the workspace opens; none without a pubsub token.
    ChatwootCable *cable() const { return m_cable; }
    AccountSession *session() const { return m_session; }

    qint64 agentId() const { return m_server.agentId; }
    double agentIdValue() const { return double(m_server.agentId); }
    double teamFilterValue() const { return double(m_teamFilter); }
    double openConversationIdValue() const { return double(m_openConversationId); }
    void setOpenConversationIdValue(double id) { setOpenConversationId(qint64(id)); }
    bool teamFilterSet() const { return m_teamFilter != kAllTeams; }
    qint64 openConversationId() const { return m_openConversationId; }
    void setOpenConversationId(qint64 id);
    bool desktopAlerts() const { return m_desktopAlerts; }
    void setDesktopAlerts(bool on);

    // A conversation view's logic for a conversation of the lists, opened with this workspace's
    // client, server record and shared channel. `owner` holds it; the view closes it.
    Q_INVOKABLE ConversationScreen *createConversation(double conversationId, QObject *owner);
    // The record a tile showed for the conversation; {"id"} alone when no list holds it now.
    QJsonObject conversationRecord(qint64 conversationId) const;

    Q_INVOKABLE static bool isWide(qreal width) { return width >= kWideWidth; }
    // The picker's choice: the current value only closes the picker, another one reloads.
    Q_INVOKABLE void pickTeamFilter(double filter);
    // The bar's close mark: every team again, and the three tabs reload.
    Q_INVOKABLE void clearTeamFilter() { setTeamFilter(kAllTeams); }
    // Raises the item's window above the others and gives it the keyboard, restoring it when
    // minimised.
    Q_INVOKABLE static void bringToFront(QQuickItem *item);
    // Asks the window manager to maximise the item's window once it has shown a frame, unless
    // the services say the window keeps its size.
    Q_INVOKABLE void maximiseAfterFirstFrame(QQuickItem *item);

    static bool isAdminRole(const QString &role);

    // Whether a live event is a message the agent should be alerted to: incoming, not a
    // private note, and not in the conversation already open.
    static bool isAlertable(const CableEvent &event, std::optional<qint64> openConversation);

    // Tests shorten the waits; the defaults are the product's.
    void setReloadDelay(std::chrono::milliseconds delay,
                        std::chrono::milliseconds ceiling = std::chrono::seconds(3));
    void setCableIntervals(const ChatwootCable::Intervals &intervals) { m_cableIntervals = intervals; }

    static inline const QString kMe = QStringLiteral("me");
    static inline const QString kUnassigned = QStringLiteral("unassigned");
    static inline const QString kAll = QStringLiteral("all");

Q_SIGNALS:
    void countsChanged();
    void loadingChanged();
    void refreshingChanged();
    void statusFilterChanged();
    void teamFilterChanged();
    void teamFilterLabelChanged();
    void teamsChanged();
    void channelsChanged();
    void availabilityChanged();
    void liveChanged();
    void openErrorChanged();
    void accountChanged();
    void serverChanged();
    void openConversationIdChanged();
    void desktopAlertsChanged();
    void sessionChanged();
    // The agent clicked the desktop notification of this conversation.
    void conversationRequested(qint64 conversationId);
    // A new incoming message for which the agent wants a desktop alert.
    void notificationRequested(const QString &title, const QString &body, qint64 conversationId);

private:
    AppServices *services();
    void endSession();
    // The session's client; each request holds its own reference, so a rebind cannot pull it away.
    std::shared_ptr<ChatwootApi> api() const;
    void reloadNow();
    void stopPendingReload();
    void connectCable();
    void disposeCable();
    void onConnectionChanged(bool connected);
    void onLiveEvent(const CableEvent &event);
    QCoro::Task<> notifyTask(QJsonObject data);
    void failOpen(const QString &text);
    void setOpenError(const QString &text);
    void setLoading(const QString &tab, bool loading);
    void setRefreshing(const QString &tab, bool refreshing);
    void setLive(bool live);
    void showList(const QString &tab);

    QPointer<AppServices> m_services;
    bool m_servicesReady = false;
    AccountSession *m_session = nullptr;
    QString m_openServerId;
    qint64 m_openAccountId = 0;
    QString m_openError;
    ServerConfig m_server;
    VozuAccount m_account;
    // Bumped by every bind: answers for an earlier account are dropped.
    quint64 m_generation = 0;
    QPointer<ChatwootCable> m_cable;
    ChatwootCable::Intervals m_cableIntervals;
    bool m_confirmedSinceBind = false;
    bool m_disposed = false;
    QTimer m_reloadTimer;
    // Started by the first event after a reload; fires even while events keep coming.
    QTimer m_reloadCeiling;
    bool m_live = false;
    qint64 m_openConversationId = 0;
    bool m_desktopAlerts = false;
    QMetaObject::Connection m_alertConnection;

    QString m_statusFilter = QStringLiteral("open");
    qint64 m_teamFilter = kWithoutTeam;
    QHash<qint64, QString> m_channels;
    QJsonArray m_teams;
    QString m_availability = QStringLiteral("online");
    // Bumped by every availability change: only the newest one may restore on failure.
    quint64 m_availabilityChange = 0;
    QHash<QString, QJsonArray> m_lists;
    QHash<QString, bool> m_loading;
    QSet<QString> m_refreshing;
    QHash<QString, int> m_counts;
    // Per tab: the newest request issued and the newest whose answer is shown. An older answer
    // arriving late (a slow load overtaken by one for a new filter) is never shown.
    QHash<QString, quint64> m_issued;
    QHash<QString, quint64> m_shown;
    QHash<QString, ConversationListModel *> m_models;
};
