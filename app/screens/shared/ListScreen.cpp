/*
 * The base under list screens. A DeclaredListModel is filled by the screen's fetch through the
 * session's client, with a RecordFilterModel over it for local search and a FormModel for writes.
 * Every request goes through one RequestRunner under the keys "load", "save" or "remove". Binding
 * a session drops pending answers and reloads, and each successful save or removal reloads too.
 * When searchOnServer has created the pause timer, the search text feeds the load instead of the
 * local filter.
 */
#include "ListScreen.h"

#include "services/ChatwootApi.h"

namespace {
// `refreshing` reads the busy state of kLoad, and runSave checks kSave after its request ends.
const QString kLoad = QStringLiteral("load");
const QString kSave = QStringLiteral("save");
const QString kRemove = QStringLiteral("remove");
} // namespace

ListScreen::ListScreen(QList<DeclaredListModel::Role> roles, const QByteArrayList &searchRoles,
                       QList<FormModel::Field> fields, Operation loadOperation, Fetch fetch, QObject *parent)
    : QObject(parent)
    , m_model(new DeclaredListModel(std::move(roles), this))
    , m_rows(new RecordFilterModel(this))
    , m_form(new FormModel(std::move(fields), this))
    , m_requests(new RequestRunner(this))
    , m_loadOperation(loadOperation)
    , m_fetch(std::move(fetch)) {
    m_rows->setSourceModel(m_model);
    m_rows->setSearchRoles(searchRoles);
    // Both the runner's busy state and the row count feed loading, failed and empty, so both
    // re-emit stateChanged.
    connect(m_requests, &RequestRunner::busyChanged, this, &ListScreen::stateChanged);
    connect(m_model, &RecordListModel::countChanged, this, &ListScreen::stateChanged);
    // With server search, searchTextChanged comes from setSearchText instead, so the filter's
    // query is not relayed.
    connect(m_rows, &RecordFilterModel::queryChanged, this, [this] {
        if (!serverSearch())
            Q_EMIT searchTextChanged();
    });
}

void ListScreen::searchOnServer(int pauseMs) {
    // From here on serverSearch is true, since it only checks that this timer exists.
    m_searchPause = new QTimer(this);
    m_searchPause->setSingleShot(true);
    // A coarse timer may end the pause up to 5 % early.
    m_searchPause->setTimerType(Qt::PreciseTimer);
    m_searchPause->setInterval(pauseMs);
    // The screen's searchRested hook runs before the load the rested text starts.
    connect(m_searchPause, &QTimer::timeout, this, [this] {
        searchRested();
        reload();
    });
}

QString ListScreen::searchText() const {
    // With server search the local filter's query is not read, and vice versa.
    return serverSearch() ? m_searchText : m_rows->query();
}

void ListScreen::setSearchText(const QString &text) {
    if (!serverSearch()) {
        m_rows->setQuery(text);
        return;
    }
    // Every keystroke restarts the pause, even one that brings back the text already sent.
    m_searchPause->start();
    // Restarting the timer before this check means an unchanged text still reloads when the pause
    // ends.
    if (m_searchText == text)
        return;
    m_searchText = text;
    Q_EMIT searchTextChanged();
}

void ListScreen::clearSearch() {
    // Stopping the pause keeps a search typed just before clearing from loading on its own
    // afterwards.
    if (m_searchPause)
        m_searchPause->stop();
    // Nothing to clear: no signal and nothing to change.
    if (searchText().isEmpty())
        return;
    if (serverSearch()) {
        m_searchText.clear();
        Q_EMIT searchTextChanged();
    } else {
        m_rows->setQuery({});
    }
}

void ListScreen::setSession(AccountSession *session) {
    if (m_session == session)
        return;
    // Answers of the earlier session are dropped before the switch, so they never land in the new
    // one's list.
    m_requests->dropPending();
    if (m_members)
        m_members->forget();
    m_session = session;
    Q_EMIT sessionChanged();
    // A null session just unbinds, with no load.
    if (m_session)
        reload();
}

std::shared_ptr<ChatwootApi> ListScreen::api() const {
    // Null without a session; reloadTask then returns without loading.
    return m_session ? m_session->api() : nullptr;
}

void ListScreen::addMembers(MembersEditor::Kind kind) {
    m_members = new MembersEditor(
        std::move(kind), [this] { return api(); }, this);
    connect(m_members, &MembersEditor::toast, this, &ListScreen::toast);
    connect(m_members, &MembersEditor::saved, this, &ListScreen::reload);
}

bool ListScreen::refreshing() const {
    return m_requests->isBusy(kLoad);
}

QVariantMap ListScreen::recordOf(qint64 id) const {
    const int row = m_model->rowOfId(id);
    // An id not listed gives row -1 and an empty map.
    return row < 0 ? QVariantMap() : m_model->record(row).toVariantMap();
}

void ListScreen::reload() {
    // The task is started and not awaited. QCoro tasks run until their first wait, so reload
    // returns while the request is still out.
    reloadTask();
}

QCoro::Task<> ListScreen::reloadTask() {
    const std::shared_ptr<ChatwootApi> client = api();
    // A screen whose canLoad is false gets no load here. It calls reload itself once it has what
    // it needs.
    if (!client || !canLoad())
        co_return;
    // The agents load beside every list load, including a retry and a pull-to-refresh.
    if (m_members)
        m_members->loadAgents();
    auto request = m_requests->run(
        kLoad, m_loadOperation, m_fetch(client),
        [this](QJsonArray records) {
            m_loaded = true;
            m_loadError.clear();
            // Records are merged into the rows already there rather than replacing them.
            m_model->merge(records);
            Q_EMIT stateChanged();
            loaded();
        },
        [this](const QString &failure) {
            // What was shown stays; the sentence shows only over an empty list.
            m_loaded = true;
            // A new failure replaces the sentence, and a later success clears it.
            m_loadError = failure;
            Q_EMIT stateChanged();
        });
    co_await std::move(request);
}

QCoro::Task<> ListScreen::runSave(Operation operation, QCoro::Task<> request, QString successText) {
    // The screen may be destroyed while the save is awaited. After the wait only the guarded
    // pointer is used, never `this`.
    QPointer<ListScreen> self(this);
    // A previous attempt's sentence goes away as the new attempt starts.
    m_form->setFailure({});
    m_form->setBusy(true);
    auto save = m_requests->run(
        kSave, operation, std::move(request),
        [this, successText] {
            m_form->setBusy(false);
            Q_EMIT toast(successText, ToastKind::Success);
            Q_EMIT saved();
            // The reload follows `saved`, so the dialog closes before the rows refresh.
            reload();
        },
        [this](const QString &failure) {
            m_form->setBusy(false);
            m_form->setFailure(failure);
        });
    co_await std::move(save);
    // A save whose answer was dropped (the screen bound another session) ends the busy state too.
    if (self && !self->m_requests->isBusy(kSave))
        self->m_form->setBusy(false);
}

QCoro::Task<> ListScreen::runRemove(Operation operation, QCoro::Task<> request, QString successText) {
    // Unlike a save, a removal has no busy state and no form; its outcome is only a toast and, on
    // success, a reload.
    auto remove = m_requests->run(
        kRemove, operation, std::move(request),
        [this, successText] {
            Q_EMIT toast(successText, ToastKind::Success);
            reload();
        },
        [this](const QString &failure) { Q_EMIT toast(failure, ToastKind::Failure); });
    co_await std::move(remove);
}
