/*
 * Runs the conversation screen's menu actions (resolve or reopen, status, snooze, assume, release,
 * transfer, labels, macros) and builds the rows their sheets show. Each action is a coroutine that
 * first calls start(), which refuses when the screen or its client is missing, when the caller's
 * precondition fails, or when an action of the same kind is already running. The Running guard it
 * returns keeps that kind in m_running until the coroutine ends, and busyChanged follows each
 * change. Requests go through the screen's runner under a fresh key from nextKey(). Their
 * callbacks hold only weak pointers, so a closed screen ends the work without touching it.
 */
#include "ConversationActions.h"

#include "models/ConversationListModel.h"
#include "models/JsonRead.h"
#include "models/SnoozeTimes.h"
#include "services/ChatwootApi.h"

#include <exception>
#include <utility>

namespace {

// The labels passed here hold accented Portuguese text, so they are read as UTF-8 rather than
// Latin-1.
QString text(const char *utf8) {
    return QString::fromUtf8(utf8);
}

// How a request run by the screen's runner ended; a dropped answer (the screen went away or
// was bound to another conversation) means nothing more is done.
enum class Outcome { Dropped, Done, Failed };

// Both lists at once; the first failure of the two is the failure.
template <typename A, typename B>
QCoro::Task<std::pair<A, B>> both(QCoro::Task<A> first, QCoro::Task<B> second) {
    // The second task is awaited even when the first failed, so its result or error is still
    // consumed. When both fail, the first one's exception is the one rethrown.
    std::exception_ptr failure;
    // Both answers start default-constructed, so A and B must be default-constructible. A failed
    // side keeps that empty value until the rethrow below.
    A a{};
    B b{};
    try {
        a = co_await std::move(first);
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        b = co_await std::move(second);
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
    if (failure)
        std::rethrow_exception(failure);
    co_return std::pair<A, B>{std::move(a), std::move(b)};
}

} // namespace

ConversationActions::ConversationActions(QObject *parent)
    : QObject(parent) {}

// Called only from claim(), after it has checked that the kind is not yet in m_running. The kind
// is therefore new here, and busyChanged reports a real change.
ConversationActions::Running::Running(ConversationActions *owner, QString kind)
    : m_owner(owner)
    , m_kind(std::move(kind)) {
    m_owner->m_running.insert(m_kind);
    Q_EMIT m_owner->busyChanged();
}

// Emits only when the kind was actually removed, and does nothing when the owner pointer is null.
ConversationActions::Running::~Running() {
    if (m_owner && m_owner->m_running.remove(m_kind))
        Q_EMIT m_owner->busyChanged();
}

// A second tap on an entry whose request is still pending gets null here, and its task ends at
// once. menuActions() also hides such entries.
std::unique_ptr<ConversationActions::Running> ConversationActions::claim(const QString &kind) {
    if (m_running.contains(kind))
        return nullptr;
    return std::make_unique<Running>(this, kind);
}

// The task's own weak pointers (the agent may close the conversation while a request runs, and
// the task then touches neither), the screen's client for the whole task, and the task's kind
// held as running until it ends.
struct ConversationActions::Action {
    QPointer<ConversationActions> self;
    QPointer<ConversationScreen> screen;
    std::shared_ptr<ChatwootApi> api;
    // Lives as long as the Action, which sits in the task's coroutine frame. The kind therefore
    // stays busy until the task returns, including any await after its last request.
    std::unique_ptr<Running> running;

    // Through the screen's runner, under a key of its own: actions run side by side, so none
    // drops another's answer. Made in one statement and awaited in the next (RequestRunner::run).
    template <typename T, typename Done, typename Failed = std::nullptr_t>
    QCoro::Task<> run(Operation operation, QCoro::Task<T> request, Done done, Failed failed = nullptr) const {
        // Dereferences self and screen without checking them. Call it right after start(), or
        // after a check that both still exist following an earlier await, as transferTask does.
        return screen->requests()->run(self->nextKey(), operation, std::move(request), std::move(done),
                                       std::move(failed));
    }
};

// The preconditions are checked before claim(). A refused action therefore never marks its kind as
// busy or emits busyChanged.
std::optional<ConversationActions::Action> ConversationActions::start(const QString &kind, bool ready) {
    if (!ready || !m_screen || !m_screen->api())
        return std::nullopt;
    auto running = claim(kind);
    if (!running)
        return std::nullopt;
    return Action{this, m_screen, m_screen->api(), std::move(running)};
}

// Callbacks built from this capture a weak pointer. A failure that arrives after the actions
// object is gone shows nothing.
std::function<void(const QString &)> ConversationActions::failureToast() {
    QPointer<ConversationActions> self(this);
    return [self](const QString &failure) {
        if (self)
            self->toast(failure, ToastKind::Failure);
    };
}

// disconnect(this) drops every connection from the old screen to this object, not only
// macrosChanged. macrosChanged is always emitted because the macro list belongs to whichever
// screen is now set.
void ConversationActions::setScreen(ConversationScreen *screen) {
    if (m_screen == screen)
        return;
    if (m_screen)
        m_screen->disconnect(this);
    m_screen = screen;
    if (m_screen)
        connect(m_screen, &ConversationScreen::macrosChanged, this, &ConversationActions::macrosChanged);
    Q_EMIT screenChanged();
    Q_EMIT macrosChanged();
}

// label is what the sheet shows, status is the value sent to the server, and icon names the row's
// icon. setStatusTask reads the label back from here for its toast.
QVariantList ConversationActions::statusOptions() {
    auto row = [](const char *label, const char *status, const char *icon) {
        return QVariantMap{{QStringLiteral("label"), text(label)},
                           {QStringLiteral("status"), QString::fromLatin1(status)},
                           {QStringLiteral("icon"), QString::fromLatin1(icon)}};
    };
    return {row("Ativa (aberta)", "open", "inbox"), row("Pendente", "pending", "hourglass_empty"),
            row("Resolvida", "resolved", "check_circle")};
}

// Entries that share a kind hide together. While an assume request runs, both "assume" and
// "release" are left out, because both map to "assign".
QStringList ConversationActions::menuActions() const {
    // Entry → the kind of request it runs. The contact and the conversation's fields have no
    // screen yet.
    static const std::pair<const char *, const char *> kinds[] = {
        {"labels", "labels"}, {"macros", "macro"},  {"transfer", "transfer"}, {"snooze", "snooze"},
        {"status", "status"}, {"assume", "assign"}, {"release", "assign"},
    };
    QStringList out;
    for (const auto &[entry, kind] : kinds)
        if (!m_running.contains(QLatin1String(kind)))
            out.append(QLatin1String(entry));
    return out;
}

// The search field is offered only above kMacroSearchAbove macros; macroCards ignores the query
// otherwise.
bool ConversationActions::macroSearch() const {
    return m_screen && m_screen->macrosArray().size() > kMacroSearchAbove;
}

// ---- snooze times ----

QString ConversationActions::fmtWhen(const QDateTime &time, const QDateTime &now, const QTimeZone &zone) {
    const QDateTime local = time.toTimeZone(zone);
    const QString clock = local.toString(QStringLiteral("HH:mm"));
    const QDate today = now.toTimeZone(zone).date();
    // Compares calendar dates in the target zone. Example: now is 10/03 23:00 and time is 11/03
    // 01:30, which gives "amanhã 01:30"; a time of 12/03 01:30 gives "12/03 01:30".
    if (local.date() == today)
        return text("hoje ") + clock;
    // The next calendar day, not now + 24 h: on a day of 23 hours that would skip tomorrow.
    if (local.date() == today.addDays(1))
        return text("amanhã ") + clock;
    return local.toString(QStringLiteral("dd/MM ")) + clock;
}

ConversationActions::PickerRange ConversationActions::pickerRange(const QDateTime &now,
                                                                  const QTimeZone &zone) {
    // The suggested time is one hour from now, in the target zone. Example: now 23:30 gives
    // tomorrow as initialDate with hour 0 and minute 30, so initialDate falls after firstDate.
    const QDateTime inAnHour = now.addSecs(3600).toTimeZone(zone);
    PickerRange r;
    r.initialDate = inAnHour.date();
    r.firstDate = now.toTimeZone(zone).date();
    // 31536000 seconds is 365 days, so the picker reaches a year ahead of now.
    r.lastDate = now.addSecs(31536000).toTimeZone(zone).date();
    r.hour = inAnHour.time().hour();
    r.minute = inAnHour.time().minute();
    return r;
}

QDateTime ConversationActions::now() const {
    // Uses the session's clock when there is one; without a screen or session it falls back to the
    // system's local time.
    if (m_screen && m_screen->session())
        return m_screen->session()->now();
    return QDateTime::currentDateTime();
}

QVariantList ConversationActions::snoozeRows() const {
    // Every preset and every subtitle are computed from the same instant, so the rows agree with
    // each other.
    const QDateTime at = now();
    QVariantList out;
    for (const SnoozePreset &p : snoozePresets(at))
        out.append(QVariantMap{
            {QStringLiteral("label"), p.label},
            {QStringLiteral("icon"), p.icon},
            {QStringLiteral("subtitle"), p.time.isValid() ? text("volta ") + fmtWhen(p.time, at) : QString()},
            {QStringLiteral("time"), p.time.isValid() ? double(p.time.toMSecsSinceEpoch()) : 0.0}});
    return out;
}

QVariantMap ConversationActions::customSnoozeRange() const {
    const PickerRange r = pickerRange(now());
    // The dates are ISO strings, the same format snoozeAt parses when the picker answers.
    return {{QStringLiteral("initialDate"), r.initialDate.toString(Qt::ISODate)},
            {QStringLiteral("firstDate"), r.firstDate.toString(Qt::ISODate)},
            {QStringLiteral("lastDate"), r.lastDate.toString(Qt::ISODate)},
            {QStringLiteral("hour"), r.hour},
            {QStringLiteral("minute"), r.minute}};
}

// ---- macros ----

QString ConversationActions::macroActionLabel(const QJsonValue &action) {
    const QJsonObject a = action.toObject();
    const QString name = a.value(QLatin1String("action_name")).toString();
    const QJsonArray params = a.value(QLatin1String("action_params")).toArray();
    // Only the first parameter is used. Example: add_label with params ["vip"] gives "Adicionar
    // marcador: vip", and with no params just "Adicionar marcador".
    const QString param = params.isEmpty() ? QString() : json::text(params.first());
    auto withParam = [&param](const char *label) {
        return param.isEmpty() ? text(label) : text(label) + QStringLiteral(": ") + param;
    };
    static const QHash<QString, const char *> plain{
        {QStringLiteral("send_message"), "Enviar mensagem ao cliente"},
        {QStringLiteral("add_private_note"), "Adicionar nota interna"},
        {QStringLiteral("assign_agent"), "Atribuir a um agente"},
        {QStringLiteral("assign_team"), "Atribuir a uma equipe/fila"},
        {QStringLiteral("remove_assigned_team"), "Remover equipe atribuída"},
        {QStringLiteral("send_email_transcript"), "Enviar transcrição por e-mail"},
        {QStringLiteral("mute_conversation"), "Silenciar conversa"},
        {QStringLiteral("snooze_conversation"), "Adiar conversa"},
        {QStringLiteral("resolve_conversation"), "Resolver conversa"},
        {QStringLiteral("send_attachment"), "Enviar anexo"},
        {QStringLiteral("send_webhook_event"), "Disparar webhook"},
    };
    // Names in this table ignore their parameters; only the three checked below show one.
    if (const auto it = plain.constFind(name); it != plain.constEnd())
        return text(it.value());
    if (name == QLatin1String("add_label"))
        return withParam("Adicionar marcador");
    if (name == QLatin1String("remove_label"))
        return withParam("Remover marcador");
    if (name == QLatin1String("change_priority"))
        return withParam("Mudar prioridade");
    // An unknown name is shown with underscores turned into spaces, e.g. "send_sms" becomes "send
    // sms".
    return QString(name).replace(QLatin1Char('_'), QLatin1Char(' '));
}

QString ConversationActions::macroSummary(const QJsonObject &macro) {
    const QJsonArray actions = macro.value(QLatin1String("actions")).toArray();
    // A macro with no actions, or whose actions field is not an array, reads "Sem ações".
    if (actions.isEmpty())
        return text("Sem ações");
    QStringList labels;
    for (const QJsonValue &a : actions)
        labels.append(macroActionLabel(a));
    return labels.join(text(" • "));
}

QString ConversationActions::macroIcon(const QJsonObject &macro) {
    const QJsonArray actions = macro.value(QLatin1String("actions")).toArray();
    // Only the first action picks the icon; no actions, or an action name not in the table, gives
    // "auto_awesome".
    const QString name = actions.isEmpty()
                             ? QString()
                             : actions.first().toObject().value(QLatin1String("action_name")).toString();
    static const QHash<QString, QString> icons{
        {QStringLiteral("send_message"), QStringLiteral("send")},
        {QStringLiteral("add_private_note"), QStringLiteral("sticky_note")},
        {QStringLiteral("add_label"), QStringLiteral("label")},
        {QStringLiteral("remove_label"), QStringLiteral("label")},
        {QStringLiteral("assign_agent"), QStringLiteral("person")},
        {QStringLiteral("assign_team"), QStringLiteral("group")},
        {QStringLiteral("resolve_conversation"), QStringLiteral("check_circle")},
        {QStringLiteral("snooze_conversation"), QStringLiteral("schedule")},
        {QStringLiteral("change_priority"), QStringLiteral("flag")},
    };
    return icons.value(name, QStringLiteral("auto_awesome"));
}

QString ConversationActions::macroName(const QJsonObject &macro) {
    const QString name = macro.value(QLatin1String("name")).toString();
    // The name is returned untrimmed; only a blank or missing one becomes "Macro".
    return name.trimmed().isEmpty() ? text("Macro") : name;
}

int ConversationActions::macroActionCount(const QJsonObject &macro) {
    return int(macro.value(QLatin1String("actions")).toArray().size());
}

QVariantMap ConversationActions::macroCard(int index) const {
    // An index outside the screen's macro list gives an empty map.
    if (!m_screen || index < 0 || index >= m_screen->macrosArray().size())
        return {};
    const QJsonObject m = m_screen->macrosArray().at(index).toObject();
    const int count = macroActionCount(m);
    QStringList labels;
    for (const QJsonValue &a : m.value(QLatin1String("actions")).toArray())
        labels.append(macroActionLabel(a));
    // index is the macro's position in the full list, so a card from a filtered search still runs
    // the right macro through runMacro. The count reads "1 ação" for one action, and "0 ações" or
    // "3 ações" otherwise.
    return {{QStringLiteral("index"), index},
            {QStringLiteral("name"), macroName(m)},
            {QStringLiteral("personal"),
             m.value(QLatin1String("visibility")).toString() == QLatin1String("personal")},
            {QStringLiteral("summary"), macroSummary(m)},
            {QStringLiteral("count"), count == 1 ? text("1 ação") : text("%1 ações").arg(count)},
            {QStringLiteral("icon"), macroIcon(m)},
            {QStringLiteral("actions"), labels}};
}

QVariantList ConversationActions::macroCards(const QString &query) const {
    if (!m_screen)
        return {};
    const QString q = macroSearch() ? query.trimmed().toLower() : QString();
    QVariantList out;
    const QJsonArray macros = m_screen->macrosArray();
    for (int i = 0; i < macros.size(); ++i) {
        const QJsonObject m = macros.at(i).toObject();
        // A card matches when its lower-cased name or summary contains the query. An empty query
        // keeps every macro.
        if (!q.isEmpty() && !macroName(m).toLower().contains(q) && !macroSummary(m).toLower().contains(q))
            continue;
        out.append(macroCard(i));
    }
    return out;
}

// ---- people ----

QJsonArray ConversationActions::onlineFirst(const QJsonArray &agents) {
    // Splits agents into online and the rest, then appends the rest. The order inside each group
    // stays as it came.
    QJsonArray online, offline;
    for (const QJsonValue &a : agents) {
        if (a.toObject().value(QLatin1String("availability_status")).toString() == QLatin1String("online"))
            online.append(a);
        else
            offline.append(a);
    }
    for (const QJsonValue &a : std::as_const(offline))
        online.append(a);
    return online;
}

QVariantList ConversationActions::people(const QJsonArray &agents) {
    QVariantList out;
    for (const QJsonValue &v : agents) {
        const QJsonObject a = v.toObject();
        const std::optional<qint64> id = json::recordId(a.value(QLatin1String("id")));
        // Records without a usable id are skipped, because the sheet needs the id to act on the
        // person.
        if (!id)
            continue;
        const QString name = a.value(QLatin1String("name")).toString();
        out.append(
            QVariantMap{{QStringLiteral("id"), double(*id)},
                        {QStringLiteral("name"), name},
                        {QStringLiteral("initial"), ConversationListModel::initialOf(name)},
                        {QStringLiteral("online"), a.value(QLatin1String("availability_status")).toString() ==
                                                       QLatin1String("online")}});
    }
    return out;
}

// ---- actions ----
//
// A task: `const auto action = start(kind); if (!action) co_return;`, then each request made with
// `auto request = action->run(…);` and awaited with `co_await std::move(request);`. Its
// callbacks capture `action->self` and `action->screen`, never `this`: they run after the await.

QString ConversationActions::nextKey() {
    // Actions run side by side: each request has a key of its own, so none drops another's answer.
    return QStringLiteral("action:%1").arg(++m_requestCount);
}

// The view gets no result back; the outcome reaches it through toasts and signals.
void ConversationActions::toggleResolve() {
    toggleResolveTask();
}

QCoro::Task<> ConversationActions::toggleResolveTask() {
    const auto action = start(QStringLiteral("status"));
    if (!action)
        co_return;
    ConversationScreen *screen = action->screen;
    const QString before = screen->convStatus();
    // Any status other than "resolved", such as open or pending, resolves. Only a resolved
    // conversation reopens, and it always reopens to "open".
    const bool resolving = before != QLatin1String("resolved");
    const QString status = resolving ? QStringLiteral("resolved") : QStringLiteral("open");
    // The button flips at once; a failure turns it back.
    screen->setConvStatus(status);
    auto request = action->run(
        resolving ? Operation::Resolve : Operation::Reopen,
        action->api->toggleStatus(screen->conversationId(), status),
        [self = action->self, resolving] {
            if (self)
                self->toast(resolving ? text("Conversa resolvida") : text("Conversa reaberta"),
                            ToastKind::Success);
        },
        [self = action->self, screen = action->screen, before, status](const QString &failure) {
            // Unless another action changed it meanwhile.
            if (screen && screen->convStatus() == status)
                screen->setConvStatus(before);
            if (self)
                self->toast(failure, ToastKind::Failure);
        });
    co_await std::move(request);
}

void ConversationActions::setStatus(const QString &status) {
    setStatusTask(status);
}

// Shares the "status" kind with toggleResolve, so only one of them runs at a time.
QCoro::Task<> ConversationActions::setStatusTask(QString status) {
    const auto action = start(QStringLiteral("status"));
    if (!action)
        co_return;
    // A status not listed in statusOptions shows its raw value in the toast.
    QString label = status;
    for (const QVariant &o : statusOptions())
        if (o.toMap().value(QStringLiteral("status")).toString() == status)
            label = o.toMap().value(QStringLiteral("label")).toString();
    auto request = action->run(
        Operation::ChangeStatus, action->api->toggleStatus(action->screen->conversationId(), status),
        [self = action->self, screen = action->screen, status, label] {
            // Unlike toggleResolve, the status changes only after the server accepted it.
            if (screen)
                screen->setConvStatus(status);
            if (self)
                self->toast(text("Status: ") + label, ToastKind::Success);
        },
        failureToast());
    co_await std::move(request);
}

void ConversationActions::snoozeUntil(double msSinceEpoch) {
    // QML passes the milliseconds as a double; the fraction is dropped.
    snoozeTask(QDateTime::fromMSecsSinceEpoch(qint64(msSinceEpoch)));
}

void ConversationActions::snoozeAt(const QString &isoDate, int hour, int minute) {
    const QDate date = QDate::fromString(isoDate, Qt::ISODate);
    // An unparsable date does nothing; hour and minute go to wallClock unchecked here.
    if (date.isValid())
        snoozeTask(wallClock(date, hour, minute));
}

QCoro::Task<> ConversationActions::snoozeTask(QDateTime until) {
    const auto action = start(QStringLiteral("snooze"));
    if (!action)
        co_return;
    // Formatted before the request, against the time the action started.
    const QString when = fmtWhen(until, now());
    auto request = action->run(
        Operation::Snooze, action->api->snooze(action->screen->conversationId(), until),
        [self = action->self, when] {
            if (!self)
                return;
            self->toast(text("Adiada — volta ") + when, ToastKind::Success);
            // A snoozed conversation leaves the agent's view, so the screen is asked to close.
            Q_EMIT self->leaveRequested();
        },
        failureToast());
    co_await std::move(request);
}

void ConversationActions::assume() {
    assumeTask();
}

QCoro::Task<> ConversationActions::assumeTask() {
    // Ready only when the screen knows the signed-in agent's id. The same id is read once and used
    // for both the request and the local assignee.
    const auto action = start(QStringLiteral("assign"), m_screen && m_screen->agentId() > 0);
    if (!action)
        co_return;
    const qint64 agentId = action->screen->agentId();
    auto request = action->run(
        Operation::Assume, action->api->assign(action->screen->conversationId(), agentId),
        [self = action->self, screen = action->screen, agentId] {
            if (screen)
                screen->setAssigneeId(agentId);
            if (self)
                self->toast(text("Conversa assumida"), ToastKind::Success);
        },
        failureToast());
    co_await std::move(request);
}

void ConversationActions::release() {
    releaseTask();
}

QCoro::Task<> ConversationActions::releaseTask() {
    const auto action = start(QStringLiteral("assign"));
    if (!action)
        co_return;
    auto request = action->run(
        Operation::Release, action->api->unassign(action->screen->conversationId()),
        [self = action->self, screen = action->screen] {
            // Assignee 0 stands for no agent, the same value transferTask sets when an agent is
            // removed.
            if (screen)
                screen->setAssigneeId(0);
            if (self)
                self->toast(text("Conversa solta (sem agente)"), ToastKind::Success);
        },
        failureToast());
    co_await std::move(request);
}

void ConversationActions::openTransfer() {
    openTransferTask();
}

QCoro::Task<> ConversationActions::openTransferTask() {
    const auto action = start(QStringLiteral("transfer"));
    if (!action)
        co_return;
    // Emitted before the request so the sheet can show its loading state. A failure later emits
    // loadFailed for the same sheet.
    Q_EMIT sheetLoading(QStringLiteral("transfer"), {});
    // Teams and agents load together, and either failure fails the whole sheet.
    auto lists = both(action->api->teams(), action->api->agents());
    auto request = action->run(
        Operation::LoadTransfer, std::move(lists),
        [self = action->self](const std::pair<QJsonArray, QJsonArray> &answer) {
            if (!self)
                return;
            QVariantList teams;
            for (const QJsonValue &v : answer.first) {
                const QJsonObject t = v.toObject();
                // Teams without a usable id are skipped; the agents are listed with the online
                // ones first.
                if (const std::optional<qint64> id = json::recordId(t.value(QLatin1String("id"))))
                    teams.append(
                        QVariantMap{{QStringLiteral("id"), double(*id)},
                                    {QStringLiteral("name"), t.value(QLatin1String("name")).toString()}});
            }
            Q_EMIT self->transferReady(teams, people(onlineFirst(answer.second)));
        },
        [self = action->self](const QString &failure) {
            if (!self)
                return;
            self->toast(failure, ToastKind::Failure);
            Q_EMIT self->loadFailed(QStringLiteral("transfer"));
        });
    co_await std::move(request);
}

void ConversationActions::openFila(qint64 teamId, const QString &teamName) {
    openFilaTask(teamId, teamName);
}

QCoro::Task<> ConversationActions::openFilaTask(qint64 teamId, QString teamName) {
    // Uses the "transfer" kind, so the transfer entry stays hidden while the fila loads.
    const auto action = start(QStringLiteral("transfer"), teamId > 0);
    if (!action)
        co_return;
    Q_EMIT sheetLoading(QStringLiteral("fila"),
                        {{QStringLiteral("teamId"), double(teamId)}, {QStringLiteral("teamName"), teamName}});
    QJsonArray members;
    auto request = action->run(
        Operation::LoadTransfer, action->api->teamMembers(teamId),
        [&members](const QJsonArray &answer) { members = answer; },
        // The sheet still offers the fila itself.
        [](const QString &) {});
    co_await std::move(request);
    // Emitted even when the request failed or was dropped; the sheet then gets an empty member
    // list and can still offer the fila itself.
    if (action->self && action->screen)
        Q_EMIT action->self->filaReady(teamId, teamName, people(members));
}

void ConversationActions::transfer(const QString &name, qint64 agentId, bool removeAgent, qint64 teamId) {
    transferTask(name, agentId, removeAgent, teamId);
}

QCoro::Task<> ConversationActions::transferTask(QString name, qint64 agentId, bool removeAgent,
                                                qint64 teamId) {
    // Nothing to send is nothing done: no toast may say it was transferred.
    const auto action = start(QStringLiteral("transfer"), teamId > 0 || agentId > 0 || removeAgent);
    if (!action)
        co_return;
    const std::shared_ptr<ChatwootApi> &api = action->api;
    const qint64 conv = action->screen->conversationId();
    // When the runner drops the answer, neither callback runs. The outcome then stays Dropped and
    // the task stops without a toast.
    Outcome outcome = Outcome::Dropped;
    auto done = [&outcome] { outcome = Outcome::Done; };
    auto failed = [&outcome, fail = failureToast()](const QString &failure) {
        outcome = Outcome::Failed;
        fail(failure);
    };

    // The team is assigned first and the agent second, and each step stops the task unless it
    // ended Done. Example: teamId 5, agentId 0 and removeAgent false assign the team, toast
    // "Transferido para " plus the name, then read the conversation back.
    if (teamId > 0) {
        auto request = action->run(Operation::Transfer, api->assignTeam(conv, teamId), done, failed);
        co_await std::move(request);
        if (outcome != Outcome::Done || !action->self || !action->screen)
            co_return;
    }
    if (agentId > 0 || removeAgent) {
        // Reset so that the team step's Done is not taken as this step's answer.
        outcome = Outcome::Dropped;
        // An agent id wins over removeAgent when both are given.
        auto agentTask = agentId > 0 ? api->assign(conv, agentId) : api->unassign(conv);
        auto request = action->run(Operation::Transfer, std::move(agentTask), done, failed);
        co_await std::move(request);
        if (outcome != Outcome::Done || !action->self || !action->screen)
            co_return;
        action->screen->setAssigneeId(agentId > 0 ? agentId : 0);
    }
    // At least one step ran, and its check confirmed this object still exists. A removal without a
    // team reads "solta"; anything else names the target.
    toast(removeAgent && teamId <= 0 ? text("Conversa solta (sem agente)") : text("Transferido para ") + name,
          ToastKind::Success);
    if (teamId <= 0)
        co_return;
    // The server drops an agent who is not in the new fila and may hand the conversation to one
    // of its members: the screen shows the assignee it really has.
    auto reload = action->run(
        Operation::Transfer, api->conversation(conv),
        [screen = action->screen](const QJsonObject &record) {
            if (screen)
                screen->setAssigneeId(conversation::assigneeId(record));
        },
        [](const QString &) {});
    // A failed reload is ignored; the screen keeps the assignee set above, or its earlier one when
    // only the team changed.
    co_await std::move(reload);
}

void ConversationActions::openLabels() {
    openLabelsTask();
}

QCoro::Task<> ConversationActions::openLabelsTask() {
    const auto action = start(QStringLiteral("labels"));
    if (!action)
        co_return;
    Q_EMIT sheetLoading(QStringLiteral("labels"), {});
    // Loads all of the account's labels and the conversation's current labels; either failure
    // fails the sheet.
    auto lists =
        both(action->api->labels(), action->api->conversationLabels(action->screen->conversationId()));
    auto request = action->run(
        Operation::LoadLabels, std::move(lists),
        [self = action->self](const std::pair<QStringList, QStringList> &answer) {
            if (self)
                Q_EMIT self->labelsReady(answer.first, answer.second);
        },
        [self = action->self](const QString &failure) {
            if (!self)
                return;
            self->toast(failure, ToastKind::Failure);
            Q_EMIT self->loadFailed(QStringLiteral("labels"));
        });
    co_await std::move(request);
}

void ConversationActions::saveLabels(const QStringList &selection) {
    saveLabelsTask(selection);
}

// The selection is sent as given, and nothing local changes. Success shows only a toast.
QCoro::Task<> ConversationActions::saveLabelsTask(QStringList selection) {
    const auto action = start(QStringLiteral("labels"));
    if (!action)
        co_return;
    auto request = action->run(
        Operation::SaveLabels,
        action->api->setConversationLabels(action->screen->conversationId(), selection),
        [self = action->self] {
            if (self)
                self->toast(text("Marcadores atualizados"), ToastKind::Success);
        },
        failureToast());
    co_await std::move(request);
}

void ConversationActions::openMacros() {
    // Only checks whether a macro is running and opens the list. It claims nothing, because the
    // request starts later in runMacro.
    if (isBusy(QStringLiteral("macro")))
        return;
    if (!m_screen || m_screen->macrosArray().isEmpty()) {
        toast(text("Nenhum macro cadastrado"), ToastKind::Failure);
        return;
    }
    Q_EMIT macrosReady();
}

void ConversationActions::runMacro(int index) {
    // An index outside the list is ignored. The macro object is copied into the task, so later
    // changes to the screen's list do not affect it.
    if (m_screen && index >= 0 && index < m_screen->macrosArray().size())
        runMacroTask(m_screen->macrosArray().at(index).toObject());
}

QCoro::Task<> ConversationActions::runMacroTask(QJsonObject macro) {
    const auto action = start(QStringLiteral("macro"));
    if (!action)
        co_return;
    const QString name = macroName(macro);
    // The in-progress toast keeps the toast's default colour.
    toast(text("Executando macro…"), ToastKind::Failure);
    // The id must be a JSON number; any other value ends the task with a BadAnswer failure toast,
    // and the kind is released on return.
    const std::optional<qint64> id = macro.value(QLatin1String("id")).isDouble()
                                         ? json::integral(macro.value(QLatin1String("id")))
                                         : std::nullopt;
    if (!id) {
        toast(failureText(Operation::RunMacro,
                          RequestError(RequestError::Kind::BadAnswer, QStringLiteral("macro without id"))),
              ToastKind::Failure);
        co_return;
    }
    // Set only on success, so a failed or dropped run does not reload the page.
    bool reload = false;
    auto request = action->run(
        Operation::RunMacro, action->api->executeMacro(*id, action->screen->conversationId()),
        [self = action->self, name, &reload] {
            reload = true;
            if (self)
                self->toast(text("Macro \"%1\" executado").arg(name), ToastKind::Success);
        },
        failureToast());
    co_await std::move(request);
    // Its messages and notes show.
    if (reload && action->screen)
        co_await action->screen->loadTask();
}
