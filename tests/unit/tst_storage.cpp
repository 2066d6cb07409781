/*
 * Tests Storage, an awaitable static layer over an INI preferences file and a secure key-value
 * store, using isolated stores that init creates for each case. Preference getters fall back to
 * defaults on missing or unparsable values. The server list is JSON in the secure store: damaged
 * text yields whatever records can be read, and is set aside whole before a save replaces it.
 * Server updates run one after another, so overlapping calls all take effect, and store failures
 * surface as StoreError. The ChunkedSecureStore cases check that values over an entry's limit are
 * split at character boundaries, joined back, and never left half-written.
 */
#include "TestSupport.h"
#include "services/Storage.h"
#include "services/StoreError.h"
#include "services/platform/ChunkedSecureStore.h"

#include <QFile>
#include <QSettings>
#include <QtTest>

using TestSupport::await;

namespace {
// A minimal server record with one account; only id and token vary between cases.
ServerConfig server(const QString &id, const QString &token = QStringLiteral("tok")) {
    ServerConfig s;
    s.id = id;
    s.url = QStringLiteral("chat.example.com");
    s.token = token;
    s.accounts = {{1, QStringLiteral("Suporte"), QStringLiteral("agent")}};
    return s;
}

// Reduces a list to its ids, so order and membership compare as plain strings.
QStringList ids(const QList<ServerConfig> &list) {
    QStringList out;
    for (const auto &s : list)
        out << s.id;
    return out;
}
} // namespace

class TestStorage : public QObject {
    Q_OBJECT
    std::unique_ptr<TestSupport::IsolatedStores> m_stores;

    // Writes straight to the INI file, bypassing Storage, to plant raw or damaged values.
    void setPref(const QString &key, const QVariant &v) {
        QSettings s(m_stores->preferencesFile, QSettings::IniFormat);
        s.setValue(key, v);
    }

private Q_SLOTS:
    void init() { m_stores = std::make_unique<TestSupport::IsolatedStores>(); }
    void cleanup() { m_stores.reset(); }

    // With nothing stored, optional values come back empty rather than zero or blank, and the
    // status filter defaults to all four statuses.
    void emptyStoreGivesDefaults() {
        QCOMPARE(await(Storage::textScale()), 1.0);
        QCOMPARE(await(Storage::vozuDark()), false);
        QCOMPARE(await(Storage::notificationsEnabled()), true);
        QCOMPARE(await(Storage::biometricEnabled()), false);
        QCOMPARE(await(Storage::autoAssign()), false);
        QCOMPARE(await(Storage::backgroundEnabled()), true);
        QCOMPARE(await(Storage::groqKey()), std::nullopt);
        QCOMPARE(await(Storage::themeColor()), std::nullopt);
        QCOMPARE(await(Storage::notifScope()), QStringLiteral("all"));
        QCOMPARE(await(Storage::notifStatuses()),
                 (QStringList{QStringLiteral("open"), QStringLiteral("pending"), QStringLiteral("resolved"),
                              QStringLiteral("snoozed")}));
        QVERIFY(await(Storage::mutedContacts()).isEmpty());
        QVERIFY(!await(Storage::getLast()).has_value());
        QVERIFY(await(Storage::loadServers()).isEmpty());
    }

    void preferencesRoundTrip() {
        await(Storage::setTextScale(1.25));
        await(Storage::setVozuDark(true));
        await(Storage::setNotifications(false));
        await(Storage::setBiometric(true));
        await(Storage::setAutoAssign(true));
        await(Storage::setThemeColor(0xFF2563EB));
        QCOMPARE(await(Storage::textScale()), 1.25);
        QCOMPARE(await(Storage::vozuDark()), true);
        QCOMPARE(await(Storage::notificationsEnabled()), false);
        QCOMPARE(await(Storage::biometricEnabled()), true);
        QCOMPARE(await(Storage::autoAssign()), true);
        QCOMPARE(await(Storage::themeColor()), std::optional<qint64>(0xFF2563EB));
    }

    // Each key holds text of the wrong type; the getters return the empty-store defaults instead
    // of converting, so "grande" does not become some other scale.
    void damagedPreferencesFallBackToDefaults() {
        setPref(Storage::kTextScale, QStringLiteral("grande"));
        setPref(Storage::kVozuDark, QStringLiteral("talvez"));
        setPref(Storage::kNotifications, QStringLiteral("?"));
        setPref(Storage::kThemeColor, QStringLiteral("roxo"));
        QCOMPARE(await(Storage::textScale()), 1.0);
        QCOMPARE(await(Storage::vozuDark()), false);
        QCOMPARE(await(Storage::notificationsEnabled()), true);
        QCOMPARE(await(Storage::themeColor()), std::nullopt);
    }

    // The stored text splits on ':' into server id and account. No colon means absent; a
    // non-numeric or empty account gives 0 but still counts as present; pieces after the second
    // are ignored, so "srv:5:9" gives 5.
    void lastSelection_data() {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("server");
        QTest::addColumn<qint64>("account");
        QTest::addColumn<bool>("present");
        QTest::newRow("absent") << QVariant() << QString() << qint64(0) << false;
        QTest::newRow("no colon") << QVariant(QStringLiteral("17000")) << QString() << qint64(0) << false;
        QTest::newRow("plain") << QVariant(QStringLiteral("1700000000000:3"))
                               << QStringLiteral("1700000000000") << qint64(3) << true;
        QTest::newRow("account not a number")
            << QVariant(QStringLiteral("srv:abc")) << QStringLiteral("srv") << qint64(0) << true;
        QTest::newRow("three pieces")
            << QVariant(QStringLiteral("srv:5:9")) << QStringLiteral("srv") << qint64(5) << true;
        QTest::newRow("empty account")
            << QVariant(QStringLiteral("srv:")) << QStringLiteral("srv") << qint64(0) << true;
    }
    void lastSelection() {
        QFETCH(QVariant, stored);
        QFETCH(QString, server);
        QFETCH(qint64, account);
        QFETCH(bool, present);
        // The absent row writes nothing, so the key is missing rather than empty.
        if (stored.isValid())
            setPref(Storage::kLast, stored);
        const auto last = await(Storage::getLast());
        QCOMPARE(last.has_value(), present);
        if (present) {
            QCOMPARE(last->first, server);
            QCOMPARE(last->second, account);
        }
    }

    void setLastWritesServerColonAccount() {
        await(Storage::setLast(QStringLiteral("1700000000123"), 42));
        QSettings s(m_stores->preferencesFile, QSettings::IniFormat);
        // Stored as one string joined by ':', the form the lastSelection rows read back.
        QCOMPARE(s.value(Storage::kLast).toString(), QStringLiteral("1700000000123:42"));
    }

    // Pieces are trimmed, and empty, non-numeric, zero and negative ones are dropped, so " 12
    // ,7,,abc,-3" leaves 7 and 12. The result is unordered, hence the sorting before comparing.
    void mutedList_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QList<qint64>>("expected");
        QTest::newRow("damaged mix") << QStringLiteral(" 12 ,7,,abc,-3") << QList<qint64>{7, 12};
        QTest::newRow("empty") << QString() << QList<qint64>{};
        QTest::newRow("zero dropped") << QStringLiteral("0,5") << QList<qint64>{5};
    }
    void mutedList() {
        QFETCH(QString, stored);
        QFETCH(QList<qint64>, expected);
        // Through the raw parser as well as through the store, since the ini backend trims and splits.
        QList<qint64> parsed = Storage::parseMuted(stored).values();
        std::sort(parsed.begin(), parsed.end());
        QCOMPARE(parsed, expected);
        setPref(Storage::kMuted, stored);
        QList<qint64> read = await(Storage::mutedContacts()).values();
        std::sort(read.begin(), read.end());
        QCOMPARE(read, expected);
    }

    // Zero and negative ids answer false without a lookup, even though "0" and "-1" are stored; 8
    // is found and 9 is not.
    void isContactMutedNeverReadsForNonPositiveIds() {
        setPref(Storage::kMuted, QStringLiteral("0,x,-1,8"));
        QCOMPARE(await(Storage::isContactMuted(0)), false);
        QCOMPARE(await(Storage::isContactMuted(-1)), false);
        QCOMPARE(await(Storage::isContactMuted(8)), true);
        QCOMPARE(await(Storage::isContactMuted(9)), false);
    }

    // Unlike the muted list, statuses are not trimmed: empty items vanish, but " pending" keeps
    // its leading space.
    void statuses_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("expected");
        // A stored empty string means no statuses, unlike a missing key, which gives the four
        // defaults.
        QTest::newRow("empty string is the empty set") << QString(QLatin1String("")) << QStringList{};
        QTest::newRow("empty items dropped")
            << QStringLiteral("open,,snoozed")
            << QStringList{QStringLiteral("open"), QStringLiteral("snoozed")};
        QTest::newRow("not trimmed") << QStringLiteral("open, pending")
                                     << QStringList{QStringLiteral("open"), QStringLiteral(" pending")};
    }
    void statuses() {
        QFETCH(QString, stored);
        QFETCH(QStringList, expected);
        QCOMPARE(Storage::parseStatuses(stored), expected);
    }

    // Hand-written INI, where a comma-separated value reads back as a list rather than one string;
    // notifStatuses must accept that form and still drop the empty item.
    void statusesStoredByAnotherToolAsIniList() {
        QFile f(m_stores->preferencesFile);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[General]\nqav_notif_statuses=open,,snoozed\nqav_notif_scope=mine\n");
        f.close();
        QCOMPARE(await(Storage::notifStatuses()),
                 (QStringList{QStringLiteral("open"), QStringLiteral("snoozed")}));
        QCOMPARE(await(Storage::notifScope()), QStringLiteral("mine"));
    }

    // The key is trimmed before writing; a value that trims to nothing deletes the entry instead
    // of storing an empty string.
    void groqKeyIsTrimmedOrDeleted() {
        await(Storage::setGroqKey(QStringLiteral("  gsk_abc123 \n")));
        QCOMPARE(m_stores->secure->entries.value(Storage::kGroqKey), QStringLiteral("gsk_abc123"));
        QCOMPARE(await(Storage::groqKey()), std::optional<QString>(QStringLiteral("gsk_abc123")));
        await(Storage::setGroqKey(QStringLiteral("   ")));
        QVERIFY(!m_stores->secure->entries.contains(Storage::kGroqKey));
        QCOMPARE(await(Storage::groqKey()), std::nullopt);
    }

    // What can be read is loaded; the stored value is kept aside whole before a save replaces it,
    // so no record and no token is lost to the damage.
    void damagedServerList_data() {
        // Whole-document damage (cut-off JSON, an object, plain text) recovers nothing; one bad
        // element, including a record with a missing or wrong-typed field, loses only that
        // element.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("readable");
        const QString good1 = QStringLiteral("{\"id\":\"1\",\"url\":\"a.example\",\"token\":\"t1\"}");
        const QString good2 = QStringLiteral("{\"id\":\"2\",\"url\":\"b.example\",\"token\":\"t2\"}");
        // Places the bad element between two good records, so recovery must skip it and keep both
        // neighbours.
        const auto among = [&](const QString &bad) {
            return QStringLiteral("[%1,%2,%3]").arg(good1, bad, good2);
        };
        const QStringList both{QStringLiteral("1"), QStringLiteral("2")};
        QTest::newRow("truncated json") << QStringLiteral("[{\"id\":\"1\",\"url\":") << QStringList{};
        QTest::newRow("object, not array") << good1 << QStringList{};
        QTest::newRow("plain text") << QStringLiteral("qav") << QStringList{};
        QTest::newRow("element not object") << among(QStringLiteral("1")) << both;
        QTest::newRow("element null") << among(QStringLiteral("null")) << both;
        QTest::newRow("record missing its token")
            << among(QStringLiteral("{\"id\":\"3\",\"url\":\"c.example\"}")) << both;
        QTest::newRow("record missing its id")
            << among(QStringLiteral("{\"url\":\"c.example\",\"token\":\"t3\"}")) << both;
        QTest::newRow("agentId text")
            << among(QStringLiteral("{\"id\":\"3\",\"url\":\"c\",\"token\":\"t3\",\"agentId\":\"7\"}"))
            << both;
        QTest::newRow("accounts object")
            << among(QStringLiteral("{\"id\":\"3\",\"url\":\"c\",\"token\":\"t3\",\"accounts\":{}}")) << both;
        QTest::newRow("account id fractional")
            << among(QStringLiteral(
                   "{\"id\":\"3\",\"url\":\"c\",\"token\":\"t3\",\"accounts\":[{\"id\":1.5}]}"))
            << both;
    }
    void damagedServerList() {
        QFETCH(QString, stored);
        QFETCH(QStringList, readable);
        auto &entries = m_stores->secure->entries;
        entries.insert(Storage::kServers, stored);
        // readServers reports the damage flag alongside what it parsed; loadServers returns the
        // same records without the flag.
        const Storage::StoredServers read = await(Storage::readServers());
        QVERIFY(read.damaged);
        QCOMPARE(ids(read.servers), readable);
        QCOMPARE(ids(await(Storage::loadServers())), readable);
        QVERIFY(!entries.contains(Storage::kServersDamaged)); // reading writes nothing

        // The first save after damage copies the raw text into kServersDamaged, then writes the
        // readable records plus the new one.
        await(Storage::upsertServer(server(QStringLiteral("9"))));
        QCOMPARE(entries.value(Storage::kServersDamaged), stored);
        QCOMPARE(ids(await(Storage::loadServers())), readable + QStringList{QStringLiteral("9")});
        QVERIFY(!await(Storage::readServers()).damaged);

        // Saving the now clean list again keeps nothing more aside.
        await(Storage::removeServer(QStringLiteral("9")));
        QCOMPARE(ids(await(Storage::loadServers())), readable);
        // Only kServers and kServersDamaged remain: saving the clean list added no second copy.
        QCOMPARE(entries.size(), 2);
    }

    void laterDamageNeverOverwritesAnEarlierKeptValue() {
        auto &entries = m_stores->secure->entries;
        entries.insert(Storage::kServersDamaged, QStringLiteral("[primeiro"));
        // With the first keep-aside slot taken, the new damaged text must go to a "_2" slot
        // instead of replacing it.
        entries.insert(Storage::kServers, QStringLiteral("[segundo"));
        await(Storage::saveServers({server(QStringLiteral("1"))}));
        QCOMPARE(entries.value(Storage::kServersDamaged), QStringLiteral("[primeiro"));
        QCOMPARE(entries.value(Storage::kServersDamaged + QStringLiteral("_2")), QStringLiteral("[segundo"));
        QCOMPARE(ids(await(Storage::loadServers())), QStringList{QStringLiteral("1")});

        // A failing keep-aside stops the save: the damaged value stays where it was.
        entries.insert(Storage::kServers, QStringLiteral("[terceiro"));
        // With writes failing, the keep-aside copy cannot be made, and saveServers throws before
        // kServers is touched.
        m_stores->secure->failWrites = true;
        QVERIFY_THROWS_EXCEPTION(StoreError, await(Storage::saveServers({server(QStringLiteral("2"))})));
        m_stores->secure->failWrites = false;
        QCOMPARE(entries.value(Storage::kServers), QStringLiteral("[terceiro"));
    }

    // Upsert matches by id: an existing id is replaced at its own index, and a new id goes to the
    // end.
    void upsertReplacesInPlaceOrAppends() {
        await(Storage::saveServers(
            {server(QStringLiteral("1")), server(QStringLiteral("2")), server(QStringLiteral("3"))}));
        ServerConfig changed = server(QStringLiteral("2"));
        changed.agentName = QStringLiteral("Ana");
        await(Storage::upsertServer(changed));
        auto list = await(Storage::loadServers());
        QCOMPARE(ids(list), (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
        QCOMPARE(list[1].agentName, QStringLiteral("Ana"));
        await(Storage::upsertServer(server(QStringLiteral("4"))));
        QCOMPARE(ids(await(Storage::loadServers())), (QStringList{QStringLiteral("1"), QStringLiteral("2"),
                                                                  QStringLiteral("3"), QStringLiteral("4")}));
    }

    void removeDropsEveryRecordWithTheIdAndKeepsOrder() {
        // Duplicates written directly with saveServers are all removed by one removeServer call,
        // and the rest keep their order.
        await(Storage::saveServers({server(QStringLiteral("1")), server(QStringLiteral("2")),
                                    server(QStringLiteral("3")), server(QStringLiteral("2"))}));
        await(Storage::removeServer(QStringLiteral("2")));
        QCOMPARE(ids(await(Storage::loadServers())), (QStringList{QStringLiteral("1"), QStringLiteral("3")}));
    }

    void overlappingUpdatesKeepEveryRecord() {
        auto slow = std::make_shared<MemorySecureStore>(0, 20);
        Storage::setSecureStore(slow);
        await(Storage::saveServers({server(QStringLiteral("1")), server(QStringLiteral("2"))}));
        // Started together: without serialising, each would read the old list and the last
        // write would drop the others' changes.
        auto a = Storage::upsertServer(server(QStringLiteral("3")));
        auto b = Storage::upsertServer(server(QStringLiteral("4")));
        auto c = Storage::removeServer(QStringLiteral("1"));
        await(std::move(a));
        await(std::move(b));
        await(std::move(c));
        // Each call saw the previous one's result: 1 is gone, and 3 and 4 follow 2 in call order.
        QCOMPARE(ids(await(Storage::loadServers())),
                 (QStringList{QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")}));
    }

    // Write failures reach the caller from both the server setters and the key setter.
    void storeFailuresReachTheCaller() {
        await(Storage::saveServers({server(QStringLiteral("1"))}));
        m_stores->secure->failWrites = true;
        QVERIFY_THROWS_EXCEPTION(StoreError, await(Storage::upsertServer(server(QStringLiteral("2")))));
        QVERIFY_THROWS_EXCEPTION(StoreError, await(Storage::setGroqKey(QStringLiteral("k"))));
        m_stores->secure->failWrites = false;

        // A store that cannot be read must not be taken for an empty list and overwritten.
        m_stores->secure->failReads = true;
        QVERIFY_THROWS_EXCEPTION(StoreError, await(Storage::loadServers()));
        QVERIFY_THROWS_EXCEPTION(StoreError, await(Storage::upsertServer(server(QStringLiteral("2")))));
        m_stores->secure->failReads = false;
        // Record 1 survives the failed calls unchanged.
        QCOMPARE(ids(await(Storage::loadServers())), QStringList{QStringLiteral("1")});
    }

    // Tokens and the key are kept in the secure store only; the preferences file carries
    // non-secret values such as the last selection.
    void tokensNeverReachThePreferences() {
        await(Storage::upsertServer(server(QStringLiteral("1"), QStringLiteral("secret-token-xyz"))));
        await(Storage::setGroqKey(QStringLiteral("gsk_secret")));
        await(Storage::setLast(QStringLiteral("1"), 1));
        QFile f(m_stores->preferencesFile);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray prefs = f.readAll();
        QVERIFY(!prefs.contains("secret-token-xyz"));
        QVERIFY(!prefs.contains("gsk_secret"));
        QVERIFY(
            m_stores->secure->entries.value(Storage::kServers).contains(QStringLiteral("secret-token-xyz")));
    }

    void largeValuesAreSplitAndJoined() {
        // The size of a Windows Credential Manager entry, on a store that refuses anything larger.
        constexpr int limit = 1280;
        auto limited = std::make_shared<MemorySecureStore>(limit);
        Storage::setSecureStore(std::make_shared<ChunkedSecureStore>(limited, limit));
        QList<ServerConfig> many;
        // Forty records with long non-ASCII tokens and emoji names push the encoding past four
        // times the limit, so it must span several entries.
        for (int i = 0; i < 40; ++i) {
            ServerConfig s =
                server(QString::number(1700000000000LL + i), QString(40, QChar(u'ç')) + QString::number(i));
            s.agentName = QStringLiteral("Atendente 😀 %1").arg(i);
            many.append(s);
        }
        QVERIFY(Storage::encodeServers(many).size() > 4 * limit);
        await(Storage::saveServers(many));
        // The joined read must equal the list exactly, so splitting must keep multibyte text
        // intact.
        QCOMPARE(await(Storage::loadServers()), many);
        QVERIFY(limited->entries.size() > 4);

        // Rewriting with a small value removes the old parts; removing leaves nothing behind.
        await(Storage::saveServers({many.first()}));
        QCOMPARE(await(Storage::loadServers()), QList<ServerConfig>{many.first()});
        // One entry remains after the small save, so the earlier parts were deleted, not orphaned.
        QCOMPARE(limited->entries.size(), 1);
        // 3000 characters exceed the limit too; clearing the key afterwards leaves only the server
        // list's single entry.
        await(Storage::setGroqKey(QString(3000, QLatin1Char('k'))));
        QCOMPARE(await(Storage::groqKey()), std::optional<QString>(QString(3000, QLatin1Char('k'))));
        await(Storage::setGroqKey(QString()));
        QCOMPARE(limited->entries.size(), 1);
    }

    void failedSplitWriteKeepsThePreviousValue() {
        constexpr int limit = 100;
        auto limited = std::make_shared<MemorySecureStore>(limit);
        ChunkedSecureStore store(limited, limit);
        await(store.write(QStringLiteral("k"), QString(250, QLatin1Char('a'))));
        // failWriteAfter is compared against the running write count, so the next value's writes
        // start and then fail partway; the read must still return the old 250 characters, not a
        // mix.
        limited->failWriteAfter = limited->writes + 2; // fails midway through the next value's parts
        QVERIFY_THROWS_EXCEPTION(StoreError,
                                 await(store.write(QStringLiteral("k"), QString(450, QLatin1Char('b')))));
        QCOMPARE(await(store.read(QStringLiteral("k"))),
                 std::optional<QString>(QString(250, QLatin1Char('a'))));
    }

    void missingPartIsAnErrorNotAShorterValue() {
        auto limited = std::make_shared<MemorySecureStore>(50);
        ChunkedSecureStore store(limited, 50);
        await(store.write(QStringLiteral("k"), QString(120, QLatin1Char('x'))));
        // The map's last key in sort order is one of the value's parts; removing it leaves the
        // value incomplete.
        const QString part = limited->entries.lastKey();
        QVERIFY(part.startsWith(QStringLiteral("k.part.")));
        limited->entries.remove(part);
        QVERIFY_THROWS_EXCEPTION(StoreError, await(store.read(QStringLiteral("k"))));
    }

    void splitNeverCutsACharacter() {
        const QString text = QStringLiteral("aé😀b😀çc");
        // The limit of 4 counts UTF-8 bytes: é takes 2 and each emoji 4, so an emoji fills a part
        // alone, and no part ends on the first half of a surrogate pair.
        const QStringList parts = ChunkedSecureStore::split(text, 4);
        QCOMPARE(parts.join(QString()), text);
        for (const QString &p : parts) {
            QVERIFY(p.toUtf8().size() <= 4);
            QVERIFY(!p.back().isHighSurrogate());
        }
    }
};

QTEST_GUILESS_MAIN(TestStorage)
#include "tst_storage.moc"
