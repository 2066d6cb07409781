#pragma once
#include "models/ConversationListModel.h"
#include "models/ConversationsPage.h"
#include "models/TeamFilter.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QSet>
#include <QVariantMap>
#include <functional>

class AccountSession;
class RequestRunner;

// The workspace's three conversation tabs ("me", "unassigned", "all") with their counts, the
// status and team filters, and the side data the rows need (teams, inbox channel types). Every
// load is silent on failure and keeps what was shown; an answer overtaken by a newer load of
// the same tab, or one for a session bound before the current one, is never shown.
class WorkspaceTabs : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The workspace's own")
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
    // Ids reach QML as doubles: it has no 64-bit integer type, and ids stay far below 2^53.
    Q_PROPERTY(double teamFilterValue READ teamFilterValue NOTIFY teamFilterChanged)
    Q_PROPERTY(bool teamFilterSet READ teamFilterSet NOTIFY teamFilterChanged)
public:
    static constexpr qint64 kAllTeams = TeamFilter::kAllTeams;
    static constexpr qint64 kWithoutTeam = TeamFilter::kWithoutTeam;
    static inline const QString kMe = QStringLiteral("me");
    static inline const QString kUnassigned = QStringLiteral("unassigned");
    static inline const QString kAll = QStringLiteral("all");

    explicit WorkspaceTabs(QObject *parent = nullptr);

    void setClock(const std::function<QDateTime()> &clock);
    // Loads go through `session` from now on; answers of earlier loads are dropped. With
    // `otherAccount` the rows shown are emptied at once: they must not stay under the new
    // account's name. Every tab shows its first load's progress until it completes.
    void bind(AccountSession *session, bool otherAccount);
    // Nothing will load (the account could not be opened): the tabs stop their progress.
    void stopLoading();

    Q_INVOKABLE void loadAll();
    QCoro::Task<> loadAllTask();
    // One tab: "me", "unassigned" or "all".
    Q_INVOKABLE void load(const QString &tab);
    // The agent pulled the tab: loads it and marks it refreshing until the load completes.
    Q_INVOKABLE void refresh(const QString &tab);
    QCoro::Task<> loadTask(QString tab, bool pulled = false);
    QCoro::Task<> loadTeamsTask();
    // Back from the teams screen: the team filter offers what is there now.
    Q_INVOKABLE void reloadTeams() { loadTeamsTask(); }
    QCoro::Task<> loadChannelsTask();

    // Empties the three lists at once (rows of another status must not linger), then reloads.
    Q_INVOKABLE void changeStatus(const QString &status);
    // Keeps the rows until each tab's answer replaces them.
    void setTeamFilter(qint64 filter);
    // The picker's choice: the current value only closes the picker, another one reloads.
    Q_INVOKABLE void pickTeamFilter(double filter);
    // The bar's close mark: every team again, and the three tabs reload.
    Q_INVOKABLE void clearTeamFilter() { setTeamFilter(kAllTeams); }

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
    double teamFilterValue() const { return double(m_teamFilter); }
    bool teamFilterSet() const { return m_teamFilter != kAllTeams; }
    QString teamFilterLabel() const;
    QJsonArray teams() const { return m_teams; }
    QVariantList teamsList() const { return m_teams.toVariantList(); }
    QHash<qint64, QString> channels() const { return m_channels; }
    // The record a tile showed for the conversation; {"id"} alone when no list holds it now.
    QJsonObject conversationRecord(qint64 conversationId) const;

Q_SIGNALS:
    void countsChanged();
    void loadingChanged();
    void refreshingChanged();
    void statusFilterChanged();
    void teamFilterChanged();
    void teamFilterLabelChanged();
    void teamsChanged();
    void channelsChanged();

private:
    void setLoading(const QString &tab, bool loading);
    void setRefreshing(const QString &tab, bool refreshing);
    void show(const QString &tab, const ConversationsPage &page, qint64 teamFilter);

    QPointer<AccountSession> m_session;
    RequestRunner *m_requests;
    QString m_statusFilter = QStringLiteral("open");
    qint64 m_teamFilter = kWithoutTeam;
    QHash<qint64, QString> m_channels;
    QJsonArray m_teams;
    QHash<QString, QJsonArray> m_lists;
    QHash<QString, bool> m_loading;
    QSet<QString> m_refreshing;
    QHash<QString, int> m_counts;
    QHash<QString, ConversationListModel *> m_models;
};
