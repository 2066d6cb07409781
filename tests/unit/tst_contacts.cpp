// The contacts list searched on the server: what goes out as the agent types, pauses, picks a
// label or clears the field (as the simulator saw it), which answer the list shows, and how a row
// reads a contact.
#include "ChatwootSim.h"
#include "SeedData.h"
#include "SeededSession.h"
#include "TestSupport.h"
#include "screens/contacts/ContactsScreen.h"
#include "services/AccountSession.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QtTest>
#include <algorithm>

namespace {
const QString kList = QStringLiteral("/api/v1/accounts/\\d+/contacts");
const QString kSearch = QStringLiteral("/api/v1/accounts/\\d+/contacts/search");
const QString kFilter = QStringLiteral("/api/v1/accounts/\\d+/contacts/filter");
const QString kLabels = QStringLiteral("/api/v1/accounts/\\d+/labels");
} // namespace

class TestContacts : public TestSupport::SeededSessionTest {
    Q_OBJECT

    // The account's contacts that pass `keep`, as ids in ascending order.
    QList<qint64> contactsWhere(const std::function<bool(const SimContact &)> &keep) const {
        QList<qint64> out;
        for (const SimContact &c : m_sim->state().contacts)
            if (c.accountId == SeedData::kAdminAccountId && keep(c))
                out.append(c.id);
        std::sort(out.begin(), out.end());
        return out;
    }
    // Those whose name, e-mail, phone or identifier hold `text`, as the server searches.
    QList<qint64> matching(const QString &text) const {
        return contactsWhere([&](const SimContact &c) {
            for (const QString &field : {c.name, c.email, c.phoneNumber, c.identifier})
                if (field.contains(text, Qt::CaseInsensitive))
                    return true;
            return false;
        });
    }
    static QList<qint64> shown(const ContactsScreen &screen) {
        QList<qint64> out;
        for (const QJsonObject &r : screen.model()->records())
            out.append(RecordListModel::idOf(r));
        std::sort(out.begin(), out.end());
        return out;
    }
    QStringList searchesSent() const {
        QStringList out;
        for (const SimRequest &r : m_sim->requestsTo(QStringLiteral("GET"), kSearch))
            out.append(r.queryValue(QStringLiteral("q")));
        return out;
    }
    qsizetype sent(const QString &method, const QString &path) const {
        return m_sim->requestsTo(method, path).size();
    }
    // Bound to the session, its first list and its labels arrived; the log starts afresh.
    void open(ContactsScreen &screen) {
        screen.setSession(m_session.get());
        QTRY_VERIFY(screen.model()->count() > 0 && !screen.refreshing());
        QTRY_VERIFY(!screen.labels().isEmpty());
        m_sim->clearRequests();
    }

private Q_SLOTS:
    void init() { QVERIFY(startSeeded()); }
    void cleanup() { stopSeeded(); }

    // Opening lists the most recent contacts and loads the chips' titles; three quick
    // keystrokes send one search, with the whole text, once the last has rested 400 ms.
    void typingSendsOneSearchAfterThePause() {
        ContactsScreen screen;
        screen.setSession(m_session.get());
        QTRY_VERIFY(screen.model()->count() > 0 && !screen.refreshing());
        QCOMPARE(sent(QStringLiteral("GET"), kList), 1);
        QCOMPARE(m_sim->requestsTo(QStringLiteral("GET"), kList).first().queryValue(QStringLiteral("sort")),
                 QStringLiteral("-last_activity_at"));
        QStringList titles;
        for (const SimLabel &l : m_sim->state().labels)
            if (l.accountId == SeedData::kAdminAccountId)
                titles.append(l.title);
        QTRY_COMPARE(screen.labels(), titles);
        m_sim->clearRequests();

        QElapsedTimer sinceLastKey;
        qint64 sentAfter = -1;
        QObject listening;
        connect(m_sim.get(), &ChatwootSim::requestReceived, &listening, [&](const SimRequest &r) {
            if (r.path.endsWith(QLatin1String("/contacts/search")))
                sentAfter = sinceLastKey.elapsed();
        });
        screen.setSearchText(QStringLiteral("p"));
        screen.setSearchText(QStringLiteral("pe"));
        sinceLastKey.start();
        screen.setSearchText(QStringLiteral("ped"));
        QTRY_COMPARE(m_sim->answeredTo(QStringLiteral("GET"), kSearch).size(), 1);
        QCOMPARE(searchesSent(), QStringList{QStringLiteral("ped")});
        QVERIFY2(sentAfter >= ContactsScreen::kSearchPauseMs, qPrintable(QString::number(sentAfter)));
        QTRY_COMPARE(shown(screen), matching(QStringLiteral("ped")));
        QVERIFY(!matching(QStringLiteral("ped")).isEmpty());
        QCOMPARE(sent(QStringLiteral("GET"), kList), 0);
    }

    // The first search answers late: the newer text's results are shown, and stay shown when
    // the older answer finally arrives.
    void olderSlowAnswerNeverReplacesNewer() {
        ContactsScreen screen;
        open(screen);
        m_sim->script(QStringLiteral("GET"), kSearch, SimFault::delay(1200), 1);
        QSignalSpy finished(m_session->network(), &QNetworkAccessManager::finished);
        screen.setSearchText(QStringLiteral("maria"));
        QTRY_COMPARE(sent(QStringLiteral("GET"), kSearch), 1);
        screen.setSearchText(QStringLiteral("pedro"));
        QTRY_COMPARE(m_sim->answeredTo(QStringLiteral("GET"), kSearch).size(), 1);
        const QList<qint64> pedro = matching(QStringLiteral("pedro"));
        QVERIFY(!pedro.isEmpty() && pedro != matching(QStringLiteral("maria")));
        QTRY_COMPARE(shown(screen), pedro);
        QCOMPARE(m_sim->answeredTo(QStringLiteral("GET"), kSearch).first().queryValue(QStringLiteral("q")),
                 QStringLiteral("pedro"));
        // Both answers have reached the client.
        QTRY_COMPARE(finished.size(), 2);
        QCoreApplication::processEvents();
        QCOMPARE(shown(screen), pedro);
        QVERIFY(!screen.refreshing());
    }

    // A label's chip lists its contacts through the filter and empties the search field, so the
    // pending search never goes; typing afterwards drops the label when that search runs.
    void labelChipFiltersAndClearsTheSearch() {
        ContactsScreen screen;
        open(screen);
        QSignalSpy textChanged(&screen, &ListScreen::searchTextChanged);
        screen.setSearchText(QStringLiteral("ana"));
        screen.selectLabel(QStringLiteral("vip"));
        QCOMPARE(screen.searchText(), QString());
        QCOMPARE(textChanged.size(), 2);
        QCOMPARE(screen.selectedLabel(), QStringLiteral("vip"));
        QTRY_COMPARE(m_sim->answeredTo(QStringLiteral("POST"), kFilter).size(), 1);
        const QJsonObject rule = m_sim->requestsTo(QStringLiteral("POST"), kFilter)
                                     .first()
                                     .json()
                                     .toObject()
                                     .value(QLatin1String("payload"))
                                     .toArray()
                                     .first()
                                     .toObject();
        QCOMPARE(rule.value(QLatin1String("attribute_key")).toString(), QStringLiteral("labels"));
        QCOMPARE(rule.value(QLatin1String("filter_operator")).toString(), QStringLiteral("equal_to"));
        QCOMPARE(rule.value(QLatin1String("values")).toArray(), QJsonArray{QStringLiteral("vip")});
        const QList<qint64> vip =
            contactsWhere([](const SimContact &c) { return c.labels.contains(QStringLiteral("vip")); });
        QVERIFY(!vip.isEmpty());
        QTRY_COMPARE(shown(screen), vip);

        screen.setSearchText(QStringLiteral("jo"));
        QCOMPARE(screen.selectedLabel(), QStringLiteral("vip"));
        QTRY_COMPARE(m_sim->answeredTo(QStringLiteral("GET"), kSearch).size(), 1);
        QCOMPARE(screen.selectedLabel(), QString());
        QTRY_COMPARE(shown(screen), matching(QStringLiteral("jo")));
        QCOMPARE(searchesSent(), QStringList{QStringLiteral("jo")});
        QCOMPARE(sent(QStringLiteral("POST"), kFilter), 1);
        QCOMPARE(sent(QStringLiteral("GET"), kList), 0);

        // "Todos" lists by the text in the field.
        screen.selectLabel(QStringLiteral("vip"));
        screen.setSearchText(QStringLiteral("jo"));
        screen.selectLabel(QString());
        QTRY_COMPARE(m_sim->answeredTo(QStringLiteral("GET"), kSearch).size(), 2);
        QCOMPARE(searchesSent().last(), QStringLiteral("jo"));
    }

    // An emptied (or blank) field lists the contacts again rather than sending a search the
    // server refuses.
    void clearingTheTextListsAgain_data() {
        QTest::addColumn<QString>("cleared");
        QTest::newRow("empty") << QString();
        QTest::newRow("blanks") << QStringLiteral("   ");
    }
    void clearingTheTextListsAgain() {
        QFETCH(QString, cleared);
        ContactsScreen screen;
        open(screen);
        const QList<qint64> first = shown(screen);
        screen.setSearchText(QStringLiteral("pedro"));
        QTRY_COMPARE(shown(screen), matching(QStringLiteral("pedro")));
        screen.setSearchText(cleared);
        QTRY_COMPARE(m_sim->answeredTo(QStringLiteral("GET"), kList).size(), 1);
        QTRY_COMPARE(shown(screen), first);
        QCOMPARE(searchesSent(), QStringList{QStringLiteral("pedro")});
        QVERIFY(!screen.empty());
    }

    // A failed load over an empty list is the page's error; over shown rows they stay. A
    // failed load of the labels leaves no chips.
    void failures() {
        m_sim->script(QStringLiteral("GET"), kLabels, SimFault::status(500));
        m_sim->script(QStringLiteral("GET"), kList, SimFault::status(500), 1);
        ContactsScreen screen;
        screen.setSession(m_session.get());
        QTRY_VERIFY(screen.failed());
        QCOMPARE(screen.loadError(), QStringLiteral("Erro ao listar contatos."));
        QTRY_VERIFY(m_sim->answeredTo(QStringLiteral("GET"), kLabels).size() == 1);
        QTRY_VERIFY(!screen.requests()->isBusy(QStringLiteral("labels")));
        QVERIFY(screen.labels().isEmpty());
        screen.reload();
        QTRY_VERIFY(screen.model()->count() > 0 && !screen.refreshing());
        const QList<qint64> rows = shown(screen);
        m_sim->script(QStringLiteral("GET"), kSearch, SimFault::status(500), 1);
        screen.setSearchText(QStringLiteral("pedro"));
        QTRY_COMPARE(m_sim->answeredTo(QStringLiteral("GET"), kSearch).size(), 1);
        QTRY_VERIFY(!screen.refreshing());
        QCOMPARE(shown(screen), rows);
        QVERIFY(!screen.failed());
    }

    // A row: the name ("Sem nome" without one; an empty one stays empty), its initial ("?" for
    // an empty name), the phone ("sem telefone" without one) and a picture only from an
    // address that may be fetched.
    void rows_data() {
        QTest::addColumn<QJsonObject>("record");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initial");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("avatarUrl");
        QTest::newRow("named, phone, https picture")
            << QJsonObject{{QStringLiteral("name"), QStringLiteral("élida Prado")},
                           {QStringLiteral("phone_number"), QStringLiteral("+5511987650001")},
                           {QStringLiteral("thumbnail"), QStringLiteral("https://cdn.example.com/e.png")}}
            << "élida Prado"
            << "É"
            << "+5511987650001"
            << "https://cdn.example.com/e.png";
        QTest::newRow("no name key, picture on a share")
            << QJsonObject{{QStringLiteral("phone_number"), QStringLiteral("+5521900000000")},
                           {QStringLiteral("thumbnail"), QStringLiteral("file://server/share/x.png")}}
            << "Sem nome"
            << "S"
            << "+5521900000000" << QString();
        QTest::newRow("null name and phone")
            << QJsonObject{{QStringLiteral("name"), QJsonValue::Null},
                           {QStringLiteral("phone_number"), QJsonValue::Null}}
            << "Sem nome"
            << "S"
            << "sem telefone" << QString();
        QTest::newRow("empty name and phone") << QJsonObject{{QStringLiteral("name"), QString()},
                                                             {QStringLiteral("phone_number"), QString()},
                                                             {QStringLiteral("thumbnail"), QString()}}
                                              << QString() << "?"
                                              << "sem telefone" << QString();
    }
    void rows() {
        QFETCH(QJsonObject, record);
        QFETCH(QString, name);
        QFETCH(QString, initial);
        QFETCH(QString, phone);
        QFETCH(QString, avatarUrl);
        record.insert(QStringLiteral("id"), 77);
        m_sim->route(QStringLiteral("GET"), kList,
                     [record](const SimRequest &, const QRegularExpressionMatch &) {
                         return SimResponse::json(QJsonObject{
                             {QStringLiteral("meta"),
                              QJsonObject{{QStringLiteral("count"), 1}, {QStringLiteral("current_page"), 1}}},
                             {QStringLiteral("payload"), QJsonArray{record}}});
                     });
        ContactsScreen screen;
        screen.setSession(m_session.get());
        QTRY_VERIFY(screen.model()->count() == 1 && !screen.refreshing());
        const auto role = [&](const char *role) {
            return screen.model()->index(0).data(screen.model()->roleOf(role)).toString();
        };
        QCOMPARE(role("name"), name);
        QCOMPARE(role("initial"), initial);
        QCOMPARE(role("phone"), phone);
        QCOMPARE(role("avatarUrl"), avatarUrl);
    }
};

QTEST_GUILESS_MAIN(TestContacts)
#include "tst_contacts.moc"
