/*
 * Keeps the app's settings in QSettings and its secrets and server list in a replaceable secure
 * store, each call opening the store anew. Preference reads go through readPreference, which
 * separates a missing key (nullopt) from an unreadable store (StoreError), and the typed readers
 * turn missing or mistyped values into their defaults. The server list is one JSON array string
 * under kServers; upsertServer and removeServer read, change and save it under one mutex, and
 * saveServers copies a list that was not read whole aside before replacing it.
 */
#include "Storage.h"
#include "AsyncMutex.h"
#include "StoreError.h"
#include "base/Logging.h"
#include "models/JsonRead.h"
#include "platform/ChunkedSecureStore.h"
#include "platform/KeychainSecureStore.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>
#include <cmath>

namespace {
// Empty until secureStore() fills it on first use or setSecureStore sets it; callers already
// holding the old pointer keep using it after a replacement.
std::shared_ptr<SecureStore> &secureStoreSlot() {
    static std::shared_ptr<SecureStore> store;
    return store;
}

QString &preferencesFileSlot() {
    static QString path;
    return path;
}

// Upserts and removals read, change and write the whole list; they take turns.
AsyncMutex &serverListMutex() {
    static AsyncMutex m;
    return m;
}

// Throws only for AccessError; a key that is absent returns nullopt, so callers can apply their
// default.
std::optional<QVariant> readPreference(const QString &key) {
    const auto prefs = Storage::preferences();
    if (prefs->status() == QSettings::AccessError)
        throw StoreError(QStringLiteral("Preferences cannot be read"));
    if (!prefs->contains(key))
        return std::nullopt;
    return prefs->value(key);
}

// A stored value of the wrong type counts as absent: the default applies.
bool readBool(const QString &key, bool fallback) {
    const std::optional<QVariant> v = readPreference(key);
    if (!v)
        return fallback;
    if (v->typeId() == QMetaType::Bool)
        return v->toBool();
    // Strings are accepted too, case- and space-insensitively: " TRUE " gives true, "0" gives
    // false, "yes" gives the fallback.
    const QString s = v->toString().trimmed().toLower();
    if (s == QLatin1String("true") || s == QLatin1String("1"))
        return true;
    if (s == QLatin1String("false") || s == QLatin1String("0"))
        return false;
    return fallback;
}

std::optional<QString> readString(const QString &key) {
    const std::optional<QVariant> v = readPreference(key);
    if (!v)
        return std::nullopt;
    // The ini backend hands back "a,b" written by another tool as a list.
    if (v->typeId() == QMetaType::QStringList)
        return v->toStringList().join(QLatin1Char(','));
    return v->toString();
}
} // namespace

void Storage::setSecureStore(std::shared_ptr<SecureStore> store) {
    secureStoreSlot() = std::move(store);
}

std::shared_ptr<SecureStore> Storage::secureStore() {
    auto &slot = secureStoreSlot();
    // Built once, on the first call without an injected store, and then shared by every later
    // call.
    if (!slot) {
        // Test runs never touch the user's real entries.
        const QString service = QStandardPaths::isTestModeEnabled() ? QStringLiteral("QAV VOZU (test)")
                                                                    : QStringLiteral("QAV VOZU");
        slot = std::make_shared<ChunkedSecureStore>(std::make_shared<KeychainSecureStore>(service),
                                                    KeychainSecureStore::platformValueLimit());
    }
    return slot;
}

void Storage::setPreferencesFile(const QString &iniPath) {
    preferencesFileSlot() = iniPath;
}

std::unique_ptr<QSettings> Storage::preferences() {
    const QString &path = preferencesFileSlot();
    // A set path selects an ini file; an empty one uses the default-constructed QSettings.
    if (!path.isEmpty())
        return std::make_unique<QSettings>(path, QSettings::IniFormat);
    return std::make_unique<QSettings>();
}

void Storage::writePreference(const QString &key, const QVariant &value) {
    const auto prefs = preferences();
    prefs->setValue(key, value);
    // The status is checked after sync so that a refused flush, not only a refused value, raises
    // StoreError.
    prefs->sync();
    if (prefs->status() != QSettings::NoError)
        throw StoreError(QStringLiteral("Preference %1 could not be written").arg(key));
}

QCoro::Task<bool> Storage::vozuDark() {
    co_return readBool(kVozuDark, false);
}
QCoro::Task<> Storage::setVozuDark(bool on) {
    writePreference(kVozuDark, on);
    co_return;
}

QCoro::Task<std::optional<qint64>> Storage::themeColor() {
    const std::optional<QVariant> v = readPreference(kThemeColor);
    if (!v)
        co_return std::nullopt;
    bool ok = false;
    // A value that does not convert to an integer counts as no colour at all.
    const qint64 argb = v->toLongLong(&ok);
    co_return ok ? std::optional<qint64>(argb) : std::nullopt;
}
QCoro::Task<> Storage::setThemeColor(qint64 argb) {
    writePreference(kThemeColor, argb);
    co_return;
}

QCoro::Task<double> Storage::textScale() {
    const std::optional<QVariant> v = readPreference(kTextScale);
    if (!v)
        co_return 1.0;
    bool ok = false;
    // For example "0", "-2" or "nan" all give 1.0.
    const double scale = v->toDouble(&ok);
    // A damaged value would make every text vanish or explode.
    co_return (ok && std::isfinite(scale) && scale > 0) ? scale : 1.0;
}
QCoro::Task<> Storage::setTextScale(double scale) {
    writePreference(kTextScale, scale);
    co_return;
}

QCoro::Task<bool> Storage::notificationsEnabled() {
    co_return readBool(kNotifications, true);
}
QCoro::Task<> Storage::setNotifications(bool on) {
    writePreference(kNotifications, on);
    co_return;
}
QCoro::Task<bool> Storage::biometricEnabled() {
    co_return readBool(kBiometric, false);
}
QCoro::Task<> Storage::setBiometric(bool on) {
    writePreference(kBiometric, on);
    co_return;
}
QCoro::Task<bool> Storage::autoAssign() {
    co_return readBool(kAutoAssign, false);
}
QCoro::Task<> Storage::setAutoAssign(bool on) {
    writePreference(kAutoAssign, on);
    co_return;
}
QCoro::Task<bool> Storage::backgroundEnabled() {
    co_return readBool(kBackground, true);
}

QCoro::Task<QString> Storage::notifScope() {
    co_return readString(kNotifScope).value_or(QStringLiteral("all"));
}

QCoro::Task<std::optional<QString>> Storage::groqKey() {
    co_return co_await secureStore()->read(kGroqKey);
}

// Whitespace alone counts as empty: the entry is removed rather than stored blank.
QCoro::Task<> Storage::setGroqKey(QString text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        co_await secureStore()->remove(kGroqKey);
    else
        co_await secureStore()->write(kGroqKey, trimmed);
}

// Only an absent value gives the four defaults; a stored empty string gives an empty list.
// Duplicates are dropped in first-seen order, with no trimming: "open,,pending,open" gives [open,
// pending].
QStringList Storage::parseStatuses(const std::optional<QString> &stored) {
    if (!stored)
        return {QStringLiteral("open"), QStringLiteral("pending"), QStringLiteral("resolved"),
                QStringLiteral("snoozed")};
    QStringList out;
    for (const QString &item : stored->split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (!out.contains(item))
            out.append(item);
    return out;
}

QCoro::Task<QStringList> Storage::notifStatuses() {
    co_return parseStatuses(readString(kNotifStatuses));
}

QSet<qint64> Storage::parseMuted(const std::optional<QString> &stored) {
    QSet<qint64> out;
    if (!stored)
        return out;
    // Items that are not positive integers are skipped: "12, x,0,7" gives {12, 7}.
    for (const QString &item : stored->split(QLatin1Char(','))) {
        bool ok = false;
        const qint64 id = item.trimmed().toLongLong(&ok);
        if (ok && id > 0)
            out.insert(id);
    }
    return out;
}

QCoro::Task<QSet<qint64>> Storage::mutedContacts() {
    co_return parseMuted(readString(kMuted));
}

QCoro::Task<bool> Storage::isContactMuted(qint64 contactId) {
    // Ids below 1 are never muted, and the store is not read for them.
    if (contactId < 1)
        co_return false;
    co_return (co_await mutedContacts()).contains(contactId);
}

// Splits on every colon and uses the first two pieces: "srv:42" gives ("srv", 42), "srv:abc" gives
// ("srv", 0), ":5" gives ("", 5); no colon gives nullopt.
std::optional<std::pair<QString, qint64>> Storage::parseLast(const std::optional<QString> &stored) {
    if (!stored || !stored->contains(QLatin1Char(':')))
        return std::nullopt;
    const QStringList pieces = stored->split(QLatin1Char(':'));
    bool ok = false;
    const qint64 account = pieces.at(1).toLongLong(&ok);
    return std::make_pair(pieces.at(0), ok ? account : 0);
}

QCoro::Task<std::optional<std::pair<QString, qint64>>> Storage::getLast() {
    co_return parseLast(readString(kLast));
}

QCoro::Task<> Storage::setLast(QString serverId, qint64 accountId) {
    // Stored as "serverId:accountId", the form parseLast reads back.
    writePreference(kLast, QStringLiteral("%1:%2").arg(serverId).arg(accountId));
    co_return;
}

namespace {
// A record that opens nothing (no id, address or token) is as damaged as one of the wrong shape.
std::optional<ServerConfig> readServerRecord(const QJsonValue &v) {
    // A JsonFormatError from fromJson is logged and counts as a damaged record; any other
    // exception leaves this function.
    if (!v.isObject())
        return std::nullopt;
    try {
        ServerConfig s = ServerConfig::fromJson(v.toObject());
        if (s.id.isEmpty() || s.url.trimmed().isEmpty() || s.token.isEmpty())
            return std::nullopt;
        return s;
    } catch (const JsonFormatError &e) {
        qCWarning(lcStorage) << "stored server record is damaged:" << e.what();
        return std::nullopt;
    }
}
} // namespace

// Absent or empty means no servers and no damage; text that is not a JSON array means damage with
// nothing read; otherwise each unreadable record is skipped and sets damaged.
Storage::StoredServers Storage::parseServers(const std::optional<QString> &stored) {
    if (!stored || stored->isEmpty())
        return {};
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(stored->toUtf8(), &err);
    if (err.error != QJsonParseError::NoError || !doc.isArray()) {
        qCWarning(lcStorage) << "stored server list is damaged; none of it can be read";
        return {{}, true};
    }
    StoredServers out;
    for (const QJsonValue &v : doc.array()) {
        if (std::optional<ServerConfig> s = readServerRecord(v))
            out.servers.append(std::move(*s));
        else
            out.damaged = true;
    }
    if (out.damaged)
        qCWarning(lcStorage) << "stored server list is damaged; read" << out.servers.size() << "of"
                             << doc.array().size() << "records";
    return out;
}

// Records keep their list order, each as written by its own toJson.
QByteArray Storage::encodeServers(const QList<ServerConfig> &servers) {
    QList<OrderedJson> items;
    items.reserve(servers.size());
    for (const ServerConfig &s : servers)
        items.append(s.toJson());
    return OrderedJson::array(items).toJson();
}

QCoro::Task<Storage::StoredServers> Storage::readServers() {
    // A failing store throws: read as "no servers", the next save would wipe the real list.
    co_return parseServers(co_await secureStore()->read(kServers));
}

QCoro::Task<QList<ServerConfig>> Storage::loadServers() {
    co_return (co_await readServers()).servers;
}

// Runs unlocked on its own; upsertServer and removeServer call it under the server-list mutex.
QCoro::Task<> Storage::saveServers(QList<ServerConfig> servers) {
    const std::shared_ptr<SecureStore> store = secureStore();
    // Records that could not be read would be gone with this write, and their tokens with them.
    const std::optional<QString> current = co_await store->read(kServers);
    // damaged is only set for a non-empty stored value, so current holds text here.
    if (parseServers(current).damaged) {
        // Walks kServersDamaged, then "_2", "_3" and on: a key already holding this same text
        // means the copy exists, and the first empty key receives it. For example, if the first
        // key holds an older copy and "_2" is empty, the copy goes under "_2".
        for (int n = 1;; ++n) {
            const QString key =
                n == 1 ? kServersDamaged : QStringLiteral("%1_%2").arg(kServersDamaged).arg(n);
            const std::optional<QString> kept = co_await store->read(key);
            if (kept == current)
                break;
            if (!kept) {
                co_await store->write(key, *current);
                qCWarning(lcStorage) << "damaged server list kept under" << key;
                break;
            }
        }
    }
    // The new list is written whether or not there was damage.
    co_await store->write(kServers, QString::fromUtf8(encodeServers(servers)));
}

QCoro::Task<> Storage::upsertServer(ServerConfig server) {
    // The guard is held across every await below, so a concurrent upsert or removal cannot save a
    // list read before this one's write.
    const auto guard = co_await serverListMutex().lock();
    // Records that could not be read are absent here, but saveServers keeps the stored text before
    // this save replaces it.
    QList<ServerConfig> list = co_await loadServers();
    const auto it =
        std::find_if(list.begin(), list.end(), [&](const ServerConfig &s) { return s.id == server.id; });
    if (it != list.end())
        *it = server;
    else
        list.append(server);
    co_await saveServers(list);
}

QCoro::Task<> Storage::removeServer(QString id) {
    const auto guard = co_await serverListMutex().lock();
    QList<ServerConfig> list = co_await loadServers();
    // Removes every record with this id; an unknown id still rewrites the list unchanged.
    list.removeIf([&](const ServerConfig &s) { return s.id == id; });
    co_await saveServers(list);
}
