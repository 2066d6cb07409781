/*
 * Loads a contact's notes into a DeclaredListModel and adds and removes notes, keeping them newest
 * first as the server sends them or oldest first. m_list is the working copy; each change to it is
 * followed by show, which merges it into the model. Changing the session or the contact drops
 * pending requests and loads again. Adding depends on the order: newest first sends and waits, one
 * at a time; oldest first appends a pending row with a negative temporary id at once and updates
 * it when the server answers. Removal drops the row at once and reloads if the server refuses.
 */
#include "ContactNotes.h"

#include "models/ConversationListModel.h"
#include "models/RemoteUrl.h"
#include "services/ChatwootApi.h"

#include <QDateTime>
#include <QJsonArray>
#include <algorithm>

namespace {
const QString kLoad = QStringLiteral("load");
const QString kAdd = QStringLiteral("add");
// Keys set only on rows added here, prefixed "_"; loaded notes lack them, so their status is empty
// and mine is false.
const QLatin1String kMine("_mine");
const QLatin1String kStatus("_status");
const QLatin1String kCreatedAt("created_at");

qint64 createdAtOf(const QJsonObject &note) {
    // created_at is read as seconds since the epoch; a missing value gives 0.
    return qint64(note.value(kCreatedAt).toDouble());
}
} // namespace

ContactNotes::ContactNotes(QObject *parent)
    : QObject(parent)
    , m_model(new DeclaredListModel(
          {
              {"content",
               [](const QJsonObject &n) { return QVariant(n.value(QLatin1String("content")).toString()); }},
              {"author", [](const QJsonObject &n) { return QVariant(authorLabelOf(n)); }},
              {"initial",
               [](const QJsonObject &n) { return QVariant(ConversationListModel::initialOf(authorOf(n))); }},
              {"date", [](const QJsonObject &n) { return QVariant(dateOf(n.value(kCreatedAt))); }},
              {"meta", [](const QJsonObject &n) { return QVariant(metaOf(n)); }},
              {"status", [](const QJsonObject &n) { return QVariant(n.value(kStatus).toString()); }},
              {"mine", [](const QJsonObject &n) { return QVariant(n.value(kMine).toBool()); }},
          },
          this))
    , m_requests(new RequestRunner(this)) {
    // adding is read from the runner's busy state, so every busy change re-emits stateChanged.
    connect(m_requests, &RequestRunner::busyChanged, this, &ContactNotes::stateChanged);
}

void ContactNotes::setSession(AccountSession *session) {
    if (m_session == session)
        return;
    // Pending answers are dropped so one for the previous session cannot fill this list.
    m_requests->dropPending();
    m_session = session;
    Q_EMIT sessionChanged();
    load();
}

void ContactNotes::setContactId(qint64 id) {
    if (m_contactId == id)
        return;
    m_requests->dropPending();
    m_contactId = id;
    Q_EMIT contactIdChanged();
    load();
}

void ContactNotes::setOrder(Order order) {
    if (m_order == order)
        return;
    m_order = order;
    // The current list is not re-sorted: the order applies to the next load and to adds.
    Q_EMIT orderChanged();
}

bool ContactNotes::adding() const {
    // Newest-first adds run under this key.
    return m_requests->isBusy(kAdd);
}

QString ContactNotes::authorOf(const QJsonObject &note) {
    const QJsonValue user = note.value(QLatin1String("user"));
    if (!user.isObject())
        return {};
    const QJsonObject u = user.toObject();
    const QJsonValue available = u.value(QLatin1String("available_name"));
    // available_name wins whenever present and not null, even when empty: {"available_name": "",
    // "name": "Ana"} gives "".
    if (!available.isUndefined() && !available.isNull())
        return available.toString();
    return u.value(QLatin1String("name")).toString();
}

QString ContactNotes::dateOf(const QJsonValue &createdAt) {
    // A non-number or zero gives an empty date, which metaOf then leaves out.
    if (!createdAt.isDouble() || qint64(createdAt.toDouble()) == 0)
        return {};
    return QDateTime::fromSecsSinceEpoch(qint64(createdAt.toDouble()))
        .toLocalTime()
        .toString(QStringLiteral("dd/MM/yy HH:mm"));
}

QString ContactNotes::authorLabelOf(const QJsonObject &note) {
    const QString author = authorOf(note);
    if (!author.isEmpty())
        return author;
    // Without an author, a row added here reads "Você" and any other "Nota".
    return note.value(kMine).toBool() ? tr("Você") : tr("Nota");
}

QString ContactNotes::metaOf(const QJsonObject &note) {
    QStringList parts{authorOf(note), dateOf(note.value(kCreatedAt))};
    // Blank parts are dropped, so a note with no author shows only its date, with no separator.
    parts.removeAll(QString());
    return parts.join(QStringLiteral(" • "));
}

QString ContactNotes::initialOf(const QString &name) const {
    return ConversationListModel::initialOf(name);
}

QString ContactNotes::pictureOf(const QString &address) const {
    if (!m_session || address.isEmpty())
        return {};
    // No session means no base URL to check the address against, so no picture.
    return safeRemoteUrl(address, m_session->server().baseUrl()).toString(QUrl::FullyEncoded);
}

void ContactNotes::show() {
    QJsonArray rows;
    for (const QJsonObject &n : std::as_const(m_list))
        rows.append(n);
    // The whole list is merged each time, so the model follows m_list's order.
    m_model->merge(rows);
}

void ContactNotes::load() {
    loadTask();
}

QCoro::Task<> ContactNotes::loadTask() {
    // Nothing is asked without a session and a positive contact id; m_loading is left as it is.
    if (!m_session || m_contactId <= 0)
        co_return;
    auto request = m_requests->run(
        kLoad, Operation::LoadNotes, m_session->api()->contactNotes(m_contactId),
        [this](QJsonArray answer) {
            // The list is replaced whole: rows added here and still unanswered go too, and their
            // answers later find no row and are ignored.
            m_list.clear();
            for (const QJsonValue &n : std::as_const(answer))
                m_list.append(n.toObject());
            // The server's order is newest first; a chat reads the other way.
            if (m_order == OldestFirst)
                std::stable_sort(m_list.begin(), m_list.end(),
                                 [](const QJsonObject &a, const QJsonObject &b) {
                                     // The sort is stable, so notes within the same second keep
                                     // the server's order.
                                     return createdAtOf(a) < createdAtOf(b);
                                 });
            show();
            m_loading = false;
            Q_EMIT stateChanged();
            // grew signals that a row was added at the end of the list.
            if (m_order == OldestFirst)
                Q_EMIT grew();
        },
        [this](const QString &) {
            // A failed load leaves the list shown as it was.
            m_loading = false;
            Q_EMIT stateChanged();
        });
    co_await std::move(request);
}

bool ContactNotes::add(const QString &text) {
    const QString content = text.trimmed();
    if (content.isEmpty() || !m_session || m_contactId <= 0)
        return false;
    // Newest first sends one note at a time; false tells the caller nothing was sent.
    if (m_order == NewestFirst && adding())
        return false;
    addTask(content);
    return true;
}

QCoro::Task<> ContactNotes::addTask(QString text) {
    if (m_order == OldestFirst)
        return addOptimistic(std::move(text));
    return addNow(std::move(text));
}

QCoro::Task<> ContactNotes::addNow(QString text) {
    auto request = m_requests->run(
        kAdd, Operation::AddNote, m_session->api()->addContactNote(m_contactId, text),
        [this](QJsonObject note) {
            Q_EMIT added();
            // An empty answer gives no note to place, so the list is read again.
            if (note.isEmpty()) {
                load();
                return;
            }
            // Prepended because this order keeps the newest first.
            m_list.prepend(note);
            show();
        },
        [this](const QString &failure) { Q_EMIT toast(failure, ToastKind::Failure); });
    co_await std::move(request);
}

QCoro::Task<> ContactNotes::addOptimistic(QString text) {
    const QDateTime now = m_session->now();
    // Two sends within one millisecond still get ids of their own.
    const qint64 temporaryId = std::min(-now.toMSecsSinceEpoch(), m_lastTemporaryId - 1);
    m_lastTemporaryId = temporaryId;
    // created_at is in seconds, like loaded notes, so both sort the same way.
    m_list.append(QJsonObject{{QStringLiteral("id"), temporaryId},
                              {QStringLiteral("content"), text},
                              {kCreatedAt, now.toSecsSinceEpoch()},
                              {kMine, true},
                              {kStatus, QStringLiteral("pending")}});
    show();
    Q_EMIT added();
    Q_EMIT grew();

    // The row is found by id each time, since a reload or a removal may have moved or dropped it
    // while the request ran.
    const auto indexOf = [this](qint64 id) {
        for (qsizetype i = 0; i < m_list.size(); ++i)
            if (RecordListModel::idOf(m_list.at(i)) == id)
                return i;
        return qsizetype(-1);
    };
    auto request = m_requests->run(
        kAdd + QLatin1Char(':') + QString::number(temporaryId), Operation::AddNote,
        m_session->api()->addContactNote(m_contactId, text),
        [this, temporaryId, indexOf](QJsonObject note) {
            // The row was removed or replaced by a reload meanwhile: the answer is ignored.
            if (indexOf(temporaryId) < 0)
                return;
            if (note.isEmpty()) {
                m_list[indexOf(temporaryId)].insert(kStatus, QStringLiteral("sent"));
            } else {
                // A reload meanwhile may have listed it already.
                const qint64 serverId = RecordListModel::idOf(note);
                // The temporary row's negative id never equals the server id, so it survives; its
                // index is looked up again after this removal, which may have shifted it.
                m_list.removeIf(
                    [serverId](const QJsonObject &n) { return RecordListModel::idOf(n) == serverId; });
                note.insert(kMine, true);
                note.insert(kStatus, QStringLiteral("sent"));
                m_list[indexOf(temporaryId)] = note;
            }
            show();
        },
        [this, temporaryId, indexOf](const QString &failure) {
            // The row stays, marked failed, so the text is not lost.
            if (const qsizetype i = indexOf(temporaryId); i >= 0) {
                m_list[i].insert(kStatus, QStringLiteral("failed"));
                show();
            }
            // The failure is shown even when the row is already gone.
            Q_EMIT toast(failure, ToastKind::Failure);
        });
    co_await std::move(request);
}

void ContactNotes::remove(qint64 id) {
    removeTask(id);
}

QCoro::Task<> ContactNotes::removeTask(qint64 id) {
    // An id of 0 stands for no note.
    if (id == 0)
        co_return;
    // The row leaves the list before the server answers.
    if (m_list.removeIf([id](const QJsonObject &n) { return RecordListModel::idOf(n) == id; }) > 0)
        show();
    // A note the server never had is only the list's.
    if (id < 0 || !m_session)
        co_return;
    // On failure the list is read again, bringing back a note the server kept; on success nothing
    // more is needed.
    auto request = m_requests->run(
        QStringLiteral("remove:%1").arg(id), Operation::DeleteNote,
        m_session->api()->deleteContactNote(m_contactId, id), [] {}, [this](const QString &) { load(); });
    co_await std::move(request);
}
