#pragma once
#include "models/ServerConfig.h"
#include "platform/SecureStore.h"

#include <QCoroTask>
#include <QList>
#include <QSet>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <utility>

// The one facade over the preferences store (QSettings) and the secure store (keychain).
// Class-level only: every call reaches the store anew. Store failures throw StoreError.
class Storage {
public:
    Storage() = delete;

    // Preference and secure-store keys.
    static inline const QString kServers = QStringLiteral("qav_servers");
    // Where a stored server list that could not be read whole is kept before a save replaces it;
    // taken keys get "_2", "_3", … so an earlier kept copy is never overwritten.
    static inline const QString kServersDamaged = QStringLiteral("qav_servers_damaged");
    static inline const QString kLast = QStringLiteral("qav_last");
    static inline const QString kThemeColor = QStringLiteral("qav_theme_color");
    static inline const QString kTextScale = QStringLiteral("qav_text_scale");
    static inline const QString kVozuDark = QStringLiteral("qav_vozu_dark");
    static inline const QString kNotifications = QStringLiteral("qav_notifications_enabled");
    static inline const QString kBiometric = QStringLiteral("qav_biometric_enabled");
    static inline const QString kAutoAssign = QStringLiteral("qav_auto_assign");
    static inline const QString kGroqKey = QStringLiteral("qav_groq_key");
    static inline const QString kNotifScope = QStringLiteral("qav_notif_scope");
    static inline const QString kNotifStatuses = QStringLiteral("qav_notif_statuses");
    static inline const QString kMuted = QStringLiteral("qav_muted");
    static inline const QString kBackground = QStringLiteral("qav_background");

    static QCoro::Task<bool> vozuDark();
    static QCoro::Task<> setVozuDark(bool on);
    static QCoro::Task<std::optional<qint64>> themeColor();
    static QCoro::Task<> setThemeColor(qint64 argb);
    static QCoro::Task<double> textScale();
    static QCoro::Task<> setTextScale(double scale);
    static QCoro::Task<bool> notificationsEnabled();
    static QCoro::Task<> setNotifications(bool on);
    static QCoro::Task<bool> biometricEnabled();
    static QCoro::Task<> setBiometric(bool on);
    static QCoro::Task<bool> autoAssign();
    static QCoro::Task<> setAutoAssign(bool on);
    static QCoro::Task<std::optional<QString>> groqKey();
    static QCoro::Task<> setGroqKey(QString text);
    static QCoro::Task<QString> notifScope();
    static QCoro::Task<bool> backgroundEnabled();
    static QCoro::Task<QStringList> notifStatuses(); // a set, kept in stored order
    static QCoro::Task<QSet<qint64>> mutedContacts();
    static QCoro::Task<bool> isContactMuted(qint64 contactId);
    static QCoro::Task<std::optional<std::pair<QString, qint64>>> getLast();
    static QCoro::Task<> setLast(QString serverId, qint64 accountId);

    // The stored servers that can be read; a damaged record is left out (and kept, see saveServers).
    struct StoredServers {
        QList<ServerConfig> servers;
        bool damaged = false; // something stored could not be read: a record, or the whole value
    };
    static QCoro::Task<StoredServers> readServers();
    static QCoro::Task<QList<ServerConfig>> loadServers();
    // Keeps a stored value that was not read whole under kServersDamaged first, then replaces it.
    static QCoro::Task<> saveServers(QList<ServerConfig> servers);
    static QCoro::Task<> upsertServer(ServerConfig server);
    static QCoro::Task<> removeServer(QString id);

    // Pure parts of the readers, shared with tests and the background listener.
    static std::optional<std::pair<QString, qint64>> parseLast(const std::optional<QString> &stored);
    static QStringList parseStatuses(const std::optional<QString> &stored);
    static QSet<qint64> parseMuted(const std::optional<QString> &stored);
    static StoredServers parseServers(const std::optional<QString> &stored);
    static QByteArray encodeServers(const QList<ServerConfig> &servers);

    // The preferences store. Only Storage and the window-geometry code use it directly.
    static std::unique_ptr<QSettings> preferences();
    // Writes and flushes one preference; throws StoreError when the store refuses it.
    static void writePreference(const QString &key, const QVariant &value);

    // Backends. The defaults are the platform stores; tests point them elsewhere.
    static void setSecureStore(std::shared_ptr<SecureStore> store);
    static std::shared_ptr<SecureStore> secureStore();
    static void setPreferencesFile(const QString &iniPath); // empty: the platform default
};
