/*
 * Builds the quick-search list model from three sources in a fixed order: conversations already
 * loaded in the screen's three tabs, contacts the server returns for the trimmed text, and menu
 * routes. setQuery rebuilds at once and restarts a single-shot pause; when the pause ends,
 * searchContacts asks the server through the request runner, and its answer rebuilds again.
 * setScreen connects the three tab models so that any change in them also rebuilds. rebuild resets
 * the model only when the rows differ, then keeps the highlight on the row with the same kind and
 * key.
 */
#include "QuickSearch.h"

#include "ConversationsScreen.h"
#include "WorkspaceTabs.h"
#include "core/Routes.h"
#include "models/ConversationFilterModel.h"
#include "models/ConversationListModel.h"
#include "models/JsonRead.h"
#include "models/RemoteUrl.h"
#include "screens/contacts/ContactsScreen.h"
#include "services/ChatwootApi.h"

#include <QSet>

namespace {
// The needle arrives already trimmed and lowercased from matching(). An empty needle matches
// everything, so a blank query lists the first conversations of the tabs.
bool matchesConversation(const QJsonObject &c, const QString &needle) {
    if (needle.isEmpty() || ConversationFilterModel::matches(c, needle))
        return true;
    QString number = needle;
    // "#12" and "12" both test as an id prefix, so either matches ids 12, 120 or 1234.
    if (number.startsWith(QLatin1Char('#')))
        number.remove(0, 1);
    // A bare "#" leaves an empty number, and every id starts with the empty string; the emptiness
    // test keeps it from matching them all.
    if (!number.isEmpty() && QString::number(conversation::id(c)).startsWith(number))
        return true;
    // Only the preview is lowercased here, because the needle already is.
    return conversation::preview(c).toLower().contains(needle);
}

// Turns a section title such as "SETTINGS" into "Settings" for the detail line of a route row.
QString capitalised(const QString &caption) {
    const QString lower = caption.toLower();
    return lower.isEmpty() ? lower : lower.left(1).toUpper() + lower.mid(1);
}
} // namespace

QuickSearch::QuickSearch(QObject *parent)
    : QAbstractListModel(parent)
    , m_requests(new RequestRunner(this)) {
    // Each keystroke in setQuery restarts this single-shot timer, so the server is asked once,
    // kContactPauseMs after the last change of text.
    m_contactPause.setSingleShot(true);
    m_contactPause.setTimerType(Qt::PreciseTimer);
    m_contactPause.setInterval(kContactPauseMs);
    connect(&m_contactPause, &QTimer::timeout, this, [this] { searchContacts(); });
}

int QuickSearch::rowCount(const QModelIndex &parent) const {
    // The model is flat: a valid parent has no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant QuickSearch::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row &r = m_rows.at(index.row());
    switch (role) {
    case KindRole:
        return r.kind;
    case KeyRole:
        return r.key;
    case TitleRole:
        return r.title;
    case DetailRole:
        return r.detail;
    case IconRole:
        return r.icon;
    case InitialRole:
        return r.initial;
    case AvatarRole:
        return r.avatar;
    default:
        return {};
    }
}

// These are the names QML delegates read; IconRole is exposed as "routeIcon" and AvatarRole as
// "avatarUrl".
QHash<int, QByteArray> QuickSearch::roleNames() const {
    return {{KindRole, "kind"},       {KeyRole, "key"},        {TitleRole, "title"},
            {DetailRole, "detail"},   {IconRole, "routeIcon"}, {InitialRole, "initial"},
            {AvatarRole, "avatarUrl"}};
}

void QuickSearch::setScreen(ConversationsScreen *screen) {
    if (m_screen == screen)
        return;
    // The old screen's three list models are disconnected first, so their reloads no longer
    // rebuild this search.
    if (m_screen)
        for (ConversationListModel *m :
             {m_screen->tabs()->mine(), m_screen->tabs()->unassigned(), m_screen->tabs()->all()})
            disconnect(m, nullptr, this, nullptr);
    m_screen = screen;
    // The contacts came from the old screen's session, so they and any request still pending are
    // dropped.
    forgetContacts();
    if (screen) {
        // The lists reload under the open search as live events arrive.
        for (ConversationListModel *m :
             {screen->tabs()->mine(), screen->tabs()->unassigned(), screen->tabs()->all()}) {
            // Every insert, removal, move, reset or data change in any tab rebuilds; rebuild
            // itself skips the reset when the rows come out equal.
            connect(m, &QAbstractItemModel::modelReset, this, &QuickSearch::rebuild);
            connect(m, &QAbstractItemModel::rowsInserted, this, &QuickSearch::rebuild);
            connect(m, &QAbstractItemModel::rowsRemoved, this, &QuickSearch::rebuild);
            connect(m, &QAbstractItemModel::rowsMoved, this, &QuickSearch::rebuild);
            connect(m, &QAbstractItemModel::dataChanged, this, &QuickSearch::rebuild);
        }
    }
    // Also runs when the screen is null, which empties the rows.
    rebuild();
    Q_EMIT screenChanged();
}

void QuickSearch::setQuery(const QString &query) {
    if (m_query == query)
        return;
    m_query = query;
    // Text of spaces only counts as empty: the pending pause is cancelled and the contacts are
    // dropped.
    if (query.trimmed().isEmpty()) {
        m_contactPause.stop();
        forgetContacts();
    } else {
        // The contacts found so far stay until the answer for the new text replaces them.
        m_contactPause.start();
    }
    rebuild();
    // New text highlights the first row, overriding rebuild's effort to keep the previous
    // highlight.
    setCurrent(0);
    Q_EMIT queryChanged();
}

void QuickSearch::forgetContacts() {
    // Pending contact requests are dropped together with the list, so an answer still on its way
    // cannot refill it.
    m_requests->dropPending();
    m_contacts.clear();
}

QCoro::Task<> QuickSearch::searchContacts() {
    // The client comes from the screen's session at the moment the pause ends; with no screen or
    // no session nothing is asked.
    const std::shared_ptr<ChatwootApi> client =
        m_screen && m_screen->session() ? m_screen->session()->api() : nullptr;
    // The query is read when the pause ends, not at the keystroke, so the text searched is the one
    // that rested.
    const QString text = m_query.trimmed();
    if (!client || text.isEmpty())
        co_return;
    // A newer text's search drops the answer of an older, slower one.
    auto request = m_requests->run(QStringLiteral("contacts"), Operation::ListContacts,
                                   client->searchContacts(text), [this](QJsonArray found) {
                                       // Each answer replaces the whole list. Entries without a
                                       // usable id are skipped, and at most kMaxContacts are kept:
                                       // 12 found with 2 lacking ids keeps the first 8 of the 10
                                       // valid ones.
                                       m_contacts.clear();
                                       for (const QJsonValue &v : found) {
                                           const QJsonObject c = v.toObject();
                                           if (m_contacts.size() < kMaxContacts &&
                                               json::recordId(c.value(QLatin1String("id"))))
                                               m_contacts.append(c);
                                       }
                                       rebuild();
                                   });
    // A failed search finds no contacts; the rest of the search still works.
    co_await std::move(request);
}

void QuickSearch::setCurrent(int row) {
    // Out-of-range rows are pulled to the ends: with 5 rows, 7 becomes 4 and -1 becomes 0. On an
    // empty list the current row is 0 although no row exists.
    const int bounded = m_rows.isEmpty() ? 0 : std::clamp(row, 0, int(m_rows.size()) - 1);
    if (bounded == m_current)
        return;
    m_current = bounded;
    Q_EMIT currentChanged();
}

void QuickSearch::move(int step) {
    setCurrent(m_current + step);
}

QString QuickSearch::kindAt(int index) const {
    // Any negative index means the current row; an index past the end gives an empty kind.
    const int at = index < 0 ? m_current : index;
    return at < m_rows.size() ? m_rows.at(at).kind : QString();
}

QVariant QuickSearch::keyAt(int index) const {
    const int at = index < 0 ? m_current : index;
    return at < m_rows.size() ? m_rows.at(at).key : QVariant();
}

QList<QJsonObject> QuickSearch::matching(const QList<QList<QJsonObject>> &tabs, const QString &query,
                                         int limit) {
    // The needle is trimmed and lowercased once here; matchesConversation relies on both.
    const QString needle = query.trimmed().toLower();
    QList<QJsonObject> out;
    QSet<qint64> seen;
    // Tabs are walked in the order given (mine, unassigned, all), so a conversation listed in
    // several tabs appears once, at its first tab.
    for (const QList<QJsonObject> &tab : tabs)
        for (const QJsonObject &c : tab) {
            // The limit is checked before each candidate, so the walk ends as soon as `limit` rows
            // are kept; a limit of 0 returns nothing.
            if (out.size() >= limit)
                return out;
            const qint64 id = conversation::id(c);
            // Records with an id of 0 or less are skipped.
            if (id <= 0 || seen.contains(id) || !matchesConversation(c, needle))
                continue;
            seen.insert(id);
            out.append(c);
        }
    return out;
}

void QuickSearch::rebuild() {
    QList<Row> rows;
    if (m_screen) {
        const WorkspaceTabs *tabs = m_screen->tabs();
        const QList<QJsonObject> found =
            matching({tabs->mine()->records(), tabs->unassigned()->records(), tabs->all()->records()},
                     m_query, kMaxConversations);
        for (const QJsonObject &c : found) {
            const QString name = conversation::contactName(c);
            const QString preview = conversation::preview(c);
            // The detail joins the number and the preview with whitespace collapsed: id 42 with
            // the preview "Hello\n  there" gives "#42 · Hello there"; an empty preview gives just
            // "#42".
            const QString number = QStringLiteral("#%1").arg(conversation::id(c));
            rows.append({QStringLiteral("conversation"),
                         double(conversation::id(c)),
                         name,
                         preview.isEmpty() ? number : number + QStringLiteral(" · ") + preview.simplified(),
                         {},
                         ConversationListModel::initialOf(name),
                         {}});
        }
        // Contact thumbnails go through safeRemoteUrl with the session's base address; without a
        // session the base is empty.
        const QString server = m_screen->session() ? m_screen->session()->server().baseUrl() : QString();
        for (const QJsonObject &c : std::as_const(m_contacts)) {
            const QString name = ContactsScreen::nameOf(c);
            rows.append({QStringLiteral("contact"),
                         double(*json::recordId(c.value(QLatin1String("id")))),
                         name,
                         ContactsScreen::phoneOf(c),
                         {},
                         ConversationListModel::initialOf(name),
                         safeRemoteUrl(json::text(c.value(QLatin1String("thumbnail"))), server)
                             .toString(QUrl::FullyEncoded)});
        }
        // Route rows come from the menu sections for the admin flag and the raw query; each
        // section's title becomes the detail of its entries.
        const QVariantList sections = Routes::menuSections(m_screen->isAdmin(), m_query);
        for (const QVariant &s : sections) {
            const QVariantMap section = s.toMap();
            for (const QVariant &e : section.value(QStringLiteral("entries")).toList()) {
                const QVariantMap entry = e.toMap();
                // The lists are already here.
                if (entry.value(QStringLiteral("route")).toString() == QLatin1String("conversations"))
                    continue;
                rows.append({QStringLiteral("route"),
                             entry.value(QStringLiteral("route")),
                             entry.value(QStringLiteral("title")).toString(),
                             capitalised(section.value(QStringLiteral("title")).toString()),
                             entry.value(QStringLiteral("icon")).toString(),
                             {},
                             {}});
            }
        }
    }
    // Live reloads mostly change nothing the search shows.
    if (rows == m_rows)
        return;
    const int before = int(m_rows.size());
    // QList::value gives a default Row when m_current is out of range, whose empty kind matches no
    // row below.
    const Row current = m_rows.value(m_current);
    // The whole model is reset rather than patched row by row; the equality check above keeps this
    // rare.
    beginResetModel();
    m_rows = rows;
    endResetModel();
    if (before != m_rows.size())
        Q_EMIT countChanged();
    // Enter opens what was highlighted, whatever arrived above it meanwhile.
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows.at(i).kind == current.kind && m_rows.at(i).key == current.key) {
            setCurrent(i);
            return;
        }
    // When the highlighted row is gone, the index stays unless it is now past the end, and then
    // goes to the last row; an empty list clamps it to 0.
    if (m_current >= m_rows.size())
        setCurrent(int(m_rows.size()) - 1);
}
