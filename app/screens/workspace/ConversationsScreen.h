#pragma once
#include "AgentAvailability.h"
#include "WorkspaceAlerts.h"
#include "WorkspaceSelection.h"
#include "WorkspaceTabs.h"
#include "core/Debounce.h"
#include "models/ServerConfig.h"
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

// The workspace of one account on one server: binds the account in a session of its own (a new
// one at each account switch), keeps the live channel that keeps the tabs current, and hands
// the session to the conversations it opens. What it shows lives in its parts: the tabs and
// their filters, the agent's availability, the desktop alerts, the selection and its bulk
// actions.
class ConversationScreen;

class ConversationsScreen : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(WorkspaceTabs *tabs READ tabs CONSTANT)
    Q_PROPERTY(AgentAvailability *availability READ availability CONSTANT)
    Q_PROPERTY(WorkspaceAlerts *alerts READ alerts CONSTANT)
    Q_PROPERTY(WorkspaceSelection *selection READ selection CONSTANT)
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
    // The conversation shown in the right-hand pane of the two-pane layout; 0 for none. It
    // survives a narrow spell of the window, so widening shows it again.
    Q_PROPERTY(double openConversationId READ openConversationIdValue WRITE setOpenConversationIdValue NOTIFY
                   openConversationIdChanged)
    // The open account's session; a new one after each bind.
    Q_PROPERTY(AccountSession *session READ session NOTIFY sessionChanged)
public:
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

    // Refreshes the server record from the profile and stores it; silent on failure.
    QCoro::Task<> ensurePubsubTask();
    static QCoro::Task<> storeServerTask(ServerConfig record);

    WorkspaceTabs *tabs() const { return m_tabs; }
    AgentAvailability *availability() const { return m_availability; }
    WorkspaceAlerts *alerts() const { return m_alerts; }
    WorkspaceSelection *selection() const { return m_selection; }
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

    // A closing conversation's last message (after a snooze, say), for the workspace to show:
    // the conversation's own toast goes with its view.
    Q_INVOKABLE void handOverToast(const QString &text, const QColor &fill) {
        Q_EMIT toastHandedOver(text, fill);
    }
    QString serverHost() const { return m_server.host(); }
    ServerConfig server() const { return m_server; }
    VozuAccount account() const { return m_account; }
    // Shared with the conversation views the workspace opens; none without a pubsub token.
    ChatwootCable *cable() const { return m_cable; }
    AccountSession *session() const { return m_session; }

    qint64 agentId() const { return m_server.agentId; }
    double agentIdValue() const { return double(m_server.agentId); }
    double openConversationIdValue() const { return double(m_openConversationId); }
    void setOpenConversationIdValue(double id) { setOpenConversationId(qint64(id)); }
    qint64 openConversationId() const { return m_openConversationId; }
    void setOpenConversationId(qint64 id);

    // A conversation view's logic for a conversation of the lists, opened in this workspace's
    // session. `owner` holds it; the view closes it. `record`, when given, is the conversation as
    // another list showed it (an agent's or a label's conversations), read instead of the tabs'.
    Q_INVOKABLE ConversationScreen *createConversation(double conversationId, QObject *owner,
                                                       const QVariantMap &record = {});

    Q_INVOKABLE static bool isWide(qreal width) { return width >= kWideWidth; }
    // Raises the item's window above the others and gives it the keyboard, restoring it when
    // minimised.
    Q_INVOKABLE static void bringToFront(QQuickItem *item);
    // Asks the window manager to maximise the item's window once it has shown a frame, unless
    // the services say the window keeps its size.
    Q_INVOKABLE void maximiseAfterFirstFrame(QQuickItem *item);

    static bool isAdminRole(const QString &role);

    // Tests shorten the waits; the defaults are the product's.
    void setReloadDelay(std::chrono::milliseconds delay,
                        std::chrono::milliseconds ceiling = std::chrono::seconds(3));
    void setCableIntervals(const ChatwootCable::Intervals &intervals) { m_cableIntervals = intervals; }

Q_SIGNALS:
    void toastHandedOver(const QString &text, const QColor &fill);
    void liveChanged();
    void openErrorChanged();
    void accountChanged();
    void serverChanged();
    void openConversationIdChanged();
    void sessionChanged();

private:
    AppServices *services();
    void endSession();
    void connectCable();
    void disposeCable();
    void onConnectionChanged(bool connected);
    void onLiveEvent(const CableEvent &event);
    void failOpen(const QString &text);
    void setOpenError(const QString &text);
    void setLive(bool live);

    QPointer<AppServices> m_services;
    bool m_servicesReady = false;
    WorkspaceTabs *m_tabs;
    AgentAvailability *m_availability;
    WorkspaceAlerts *m_alerts;
    WorkspaceSelection *m_selection;
    AccountSession *m_session = nullptr;
    QString m_openServerId;
    qint64 m_openAccountId = 0;
    QString m_openError;
    ServerConfig m_server;
    VozuAccount m_account;
    // Bumped by every bind: a bind overtaken by a newer one stops where it is.
    quint64 m_generation = 0;
    QPointer<ChatwootCable> m_cable;
    ChatwootCable::Intervals m_cableIntervals;
    bool m_confirmedSinceBind = false;
    bool m_disposed = false;
    // The next bind is for another account than the rows shown.
    bool m_otherAccount = false;
    Debounce m_reload;
    bool m_live = false;
    qint64 m_openConversationId = 0;
};
