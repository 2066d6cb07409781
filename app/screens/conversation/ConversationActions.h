#pragma once
#include "ConversationScreen.h"
#include "models/SnoozeTimes.h"
#include "models/ToastKind.h"

#include <QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QSet>
#include <QStringList>
#include <QTimeZone>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

// What the agent does to the open conversation from its top bar and menu: resolve or reopen,
// set the status, snooze, assume and release, transfer to a fila or an agent, edit the labels
// and run a macro. Each action reports in a toast and keeps the screen's status and assignee
// as the server has them; a failed action leaves them as they were.
class ConversationActions : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ConversationScreen *screen READ screen WRITE setScreen NOTIFY screenChanged)
    // Of {label, status, icon}; the view colours each with QavTheme.statusColor(status).
    Q_PROPERTY(QVariantList statusOptions READ statusOptions CONSTANT)
    // Of the macros sheet: a search field once the account has more than this many macros.
    Q_PROPERTY(bool macroSearch READ macroSearch NOTIFY macrosChanged)
    // The kinds of action whose requests run: "status" (resolve, reopen, a status), "snooze",
    // "assign" (assume, release), "transfer" (its lists, a fila's members, the transfer),
    // "labels" (the lists, the save), "macro". A kind that runs ignores another press.
    Q_PROPERTY(QStringList running READ running NOTIFY busyChanged)
    // Each kind of `running` on its own, for the views' bindings.
    Q_PROPERTY(bool statusRunning READ statusRunning NOTIFY busyChanged)
    Q_PROPERTY(bool snoozeRunning READ snoozeRunning NOTIFY busyChanged)
    Q_PROPERTY(bool assignRunning READ assignRunning NOTIFY busyChanged)
    Q_PROPERTY(bool transferRunning READ transferRunning NOTIFY busyChanged)
    Q_PROPERTY(bool labelsRunning READ labelsRunning NOTIFY busyChanged)
    Q_PROPERTY(bool macroRunning READ macroRunning NOTIFY busyChanged)
    // The menu entries that act now, by value: those this version acts on ("labels", "macros",
    // "transfer", "snooze", "status", "assume", "release"), each but while its kind runs.
    Q_PROPERTY(QStringList menuActions READ menuActions NOTIFY busyChanged)
public:
    static constexpr int kMacroSearchAbove = 9;

    using SnoozePreset = snooze::Preset;
    // The range and first values of the date and time pickers.
    struct PickerRange {
        QDate initialDate, firstDate, lastDate;
        int hour = 0, minute = 0;
    };

    explicit ConversationActions(QObject *parent = nullptr);

    ConversationScreen *screen() const { return m_screen; }
    void setScreen(ConversationScreen *screen);
    static QVariantList statusOptions();
    bool macroSearch() const;
    QStringList running() const { return QStringList(m_running.cbegin(), m_running.cend()); }
    Q_INVOKABLE bool isBusy(const QString &kind) const { return m_running.contains(kind); }
    QStringList menuActions() const;
    bool statusRunning() const { return isBusy(QStringLiteral("status")); }
    bool snoozeRunning() const { return isBusy(QStringLiteral("snooze")); }
    bool assignRunning() const { return isBusy(QStringLiteral("assign")); }
    bool transferRunning() const { return isBusy(QStringLiteral("transfer")); }
    bool labelsRunning() const { return isBusy(QStringLiteral("labels")); }
    bool macroRunning() const { return isBusy(QStringLiteral("macro")); }

    static QList<SnoozePreset> snoozePresets(const QDateTime &now,
                                             const QTimeZone &zone = QTimeZone::systemTimeZone()) {
        return snooze::presets(now, zone);
    }
    static QString fmtWhen(const QDateTime &time, const QDateTime &now,
                           const QTimeZone &zone = QTimeZone::systemTimeZone());
    static PickerRange pickerRange(const QDateTime &now, const QTimeZone &zone = QTimeZone::systemTimeZone());
    static QDateTime wallClock(QDate date, int hour, int minute,
                               const QTimeZone &zone = QTimeZone::systemTimeZone()) {
        return snooze::wallClock(date, hour, minute, zone);
    }

    static QString macroActionLabel(const QJsonValue &action);
    static QString macroSummary(const QJsonObject &macro);
    static QString macroIcon(const QJsonObject &macro);
    static int macroActionCount(const QJsonObject &macro);
    // The macro's name; "Macro" when it has none, on its card, its confirmation and its toast.
    static QString macroName(const QJsonObject &macro);
    // Online agents first, each group in the server's order.
    static QJsonArray onlineFirst(const QJsonArray &agents);

    // For the sheets, from the session's clock: {label, icon, subtitle, time (ms since the
    // epoch, 0 for the agent's choice)}.
    Q_INVOKABLE QVariantList snoozeRows() const;
    // {initialDate, firstDate, lastDate (as "yyyy-MM-dd"), hour, minute}.
    Q_INVOKABLE QVariantMap customSnoozeRange() const;
    // Of the account's macros matching `query`: {index, name, personal, summary, count, icon,
    // actions (labels)}.
    Q_INVOKABLE QVariantList macroCards(const QString &query) const;
    Q_INVOKABLE QVariantMap macroCard(int index) const;

    Q_INVOKABLE void toggleResolve();
    Q_INVOKABLE void setStatus(const QString &status);
    Q_INVOKABLE void snoozeUntil(double msSinceEpoch);
    Q_INVOKABLE void snoozeAt(const QString &isoDate, int hour, int minute);
    Q_INVOKABLE void assume();
    Q_INVOKABLE void release();
    // Loads teams and agents; `transferReady` or a toast.
    Q_INVOKABLE void openTransfer();
    // Loads the fila's members; `filaReady`, with no members when they cannot be read.
    Q_INVOKABLE void openFila(qint64 teamId, const QString &teamName);
    // teamId and agentId 0: not given.
    Q_INVOKABLE void transfer(const QString &name, qint64 agentId, bool removeAgent, qint64 teamId);
    // Loads the account's labels and the conversation's; `labelsReady` or a toast.
    Q_INVOKABLE void openLabels();
    Q_INVOKABLE void saveLabels(const QStringList &selection);
    // A toast when the account has no macros, else `macrosReady`.
    Q_INVOKABLE void openMacros();
    Q_INVOKABLE void runMacro(int index);

    QCoro::Task<> toggleResolveTask();
    QCoro::Task<> setStatusTask(QString status);
    QCoro::Task<> snoozeTask(QDateTime until);
    QCoro::Task<> assumeTask();
    QCoro::Task<> releaseTask();
    QCoro::Task<> openTransferTask();
    QCoro::Task<> openFilaTask(qint64 teamId, QString teamName);
    QCoro::Task<> transferTask(QString name, qint64 agentId, bool removeAgent, qint64 teamId);
    QCoro::Task<> openLabelsTask();
    QCoro::Task<> saveLabelsTask(QStringList selection);
    QCoro::Task<> runMacroTask(QJsonObject macro);

Q_SIGNALS:
    void screenChanged();
    void macrosChanged();
    void busyChanged();
    void toastRequested(const QString &text, ToastKind::Kind kind);
    // Teams of {id, name}; agents of {id, name, initial, online}.
    void transferReady(const QVariantList &teams, const QVariantList &agents);
    void filaReady(qint64 teamId, const QString &teamName, const QVariantList &members);
    // Account labels in their order; the selection the sheet starts with.
    void labelsReady(const QStringList &labels, const QStringList &selected);
    void macrosReady();
    // A snooze took the conversation away: the view closes.
    void leaveRequested();
    // A sheet's rows are on their way ("transfer", "fila" with teamId and teamName, "labels"):
    // the sheet shows that they load until its ready signal or `loadFailed`.
    void sheetLoading(const QString &kind, const QVariantMap &properties);
    // The lists a sheet of this kind waits for could not be read; the failure is toasted.
    void loadFailed(const QString &kind);

private:
    // Holds an action kind as running while it lives.
    class Running {
    public:
        Running(ConversationActions *owner, QString kind);
        ~Running();
        Running(const Running &) = delete;
        Running &operator=(const Running &) = delete;

    private:
        QPointer<ConversationActions> m_owner;
        QString m_kind;
    };
    // The kind held as running for the caller's whole task; null when it already runs.
    std::unique_ptr<Running> claim(const QString &kind);
    // What every task holds while it runs (defined beside the tasks).
    struct Action;
    // The start of every task: empty, and the task does nothing, without a screen with a client,
    // when `ready` is false or while an action of `kind` runs.
    std::optional<Action> start(const QString &kind, bool ready = true);

    // The failure handler of an action: the failure's sentence as a red toast.
    std::function<void(const QString &)> failureToast();
    QDateTime now() const;
    QString nextKey();
    void toast(const QString &text, ToastKind::Kind kind) { Q_EMIT toastRequested(text, kind); }
    static QVariantList people(const QJsonArray &agents);

    QPointer<ConversationScreen> m_screen;
    quint64 m_requestCount = 0;
    QSet<QString> m_running;
};
