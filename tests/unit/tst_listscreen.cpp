// The list pattern every list screen stands on: records merged in place, the search over them,
// and the states a list page shows (first load, empty, failed and retried), here under the
// canned responses screen against the simulator.
#include "ChatwootSim.h"
#include "TestSupport.h"
#include "models/RecordFilterModel.h"
#include "models/RecordListModel.h"
#include "screens/canned/CannedScreen.h"
#include "services/AccountSession.h"

#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QJsonObject>
#include <QPersistentModelIndex>
#include <QSignalSpy>
#include <QtTest>

namespace {
// Builds a record with an id, a name and a text; the text defaults to empty.
QJsonObject rec(qint64 id, const QString &name, const QString &text = {}) {
    return {{QStringLiteral("id"), id}, {QStringLiteral("name"), name}, {QStringLiteral("text"), text}};
}

// Two display roles read straight from the record's name and text.
QList<DeclaredListModel::Role> roles() {
    return {{"name", [](const QJsonObject &r) { return r.value(QLatin1String("name")).toString(); }},
            {"text", [](const QJsonObject &r) { return r.value(QLatin1String("text")).toString(); }}};
}

// Reads ids through IdRole in row order, so it works on the source model and on the filter model
// alike.
QList<qint64> ids(const QAbstractItemModel &m) {
    QList<qint64> out;
    for (int i = 0; i < m.rowCount(); ++i)
        out.append(m.index(i, 0).data(DeclaredListModel::IdRole).toLongLong());
    return out;
}

// Each record is named r<id>, so the same id always has the same content, and two lists differ
// only in order and membership.
QJsonArray records(const QList<qint64> &list) {
    QJsonArray out;
    for (qint64 id : list)
        out.append(rec(id, QStringLiteral("r%1").arg(id)));
    return out;
}
} // namespace

class TestListScreen : public QObject {
    Q_OBJECT
    std::unique_ptr<TestSupport::IsolatedStores> m_stores;
    std::unique_ptr<ChatwootSim> m_sim;
    std::unique_ptr<AccountSession> m_session;

private Q_SLOTS:
    // Each test gets isolated stores, a seeded simulator and a session bound to it; cleanup resets
    // them in reverse order.
    void init() {
        m_stores = std::make_unique<TestSupport::IsolatedStores>();
        m_sim = TestSupport::startSeededSim();
        QVERIFY(m_sim);
        m_session = TestSupport::session(*m_sim);
    }
    void cleanup() {
        m_session.reset();
        m_sim.reset();
        m_stores.reset();
    }

    // A reload moves, inserts and removes only what changed: an index held on a record (the
    // view's current row) follows it, a changed record is one dataChanged, an equal one none.
    void mergeFollowsRecords_data() {
        QTest::addColumn<QList<qint64>>("before");
        QTest::addColumn<QList<qint64>>("after");
        QTest::addColumn<qint64>("held");
        // held is the id whose index the test keeps. In "moved down", record 1 goes from row 0 to
        // row 2, and the persistent index must follow it to row 2.
        QTest::newRow("moved down") << QList<qint64>{1, 2, 3} << QList<qint64>{2, 3, 1} << qint64(1);
        QTest::newRow("rows inserted above") << QList<qint64>{1, 2} << QList<qint64>{7, 8, 1, 2} << qint64(2);
        QTest::newRow("rows removed above") << QList<qint64>{1, 2, 3, 4} << QList<qint64>{4} << qint64(4);
        QTest::newRow("reversed") << QList<qint64>{1, 2, 3, 4} << QList<qint64>{4, 3, 2, 1} << qint64(3);
        // When the held record is removed, the persistent index must become invalid rather than
        // point at a neighbour.
        QTest::newRow("held record gone") << QList<qint64>{1, 2, 3} << QList<qint64>{1, 3} << qint64(2);
    }
    void mergeFollowsRecords() {
        QFETCH(QList<qint64>, before);
        QFETCH(QList<qint64>, after);
        QFETCH(qint64, held);
        DeclaredListModel model(roles());
        // The tester checks every change the model signals for consistency and fails the test
        // through QtTest on any breach.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.merge(records(before));
        // A persistent index survives moves, inserts and removes but not a reset, which is why no
        // modelReset is expected.
        const QPersistentModelIndex current = model.index(model.rowOfId(held));
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        model.merge(records(after));
        QCOMPARE(ids(model), after);
        QCOMPARE(reset.size(), 0);
        // Records with equal contents emit no dataChanged, even when they move.
        QCOMPARE(changed.size(), 0);
        if (after.contains(held))
            QCOMPARE(current.data(DeclaredListModel::IdRole).toLongLong(), held);
        else
            QVERIFY(!current.isValid());
    }

    // Only record 2's name changes, from "b" to "B". That gives one dataChanged at row 1 and no
    // countChanged, since the count stays three.
    void mergeUpdatesChangedRecordsOnly() {
        DeclaredListModel model(roles());
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.merge(QJsonArray{rec(1, QStringLiteral("a")), rec(2, QStringLiteral("b")),
                               rec(3, QStringLiteral("c"))});
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy count(&model, &RecordListModel::countChanged);
        model.merge(QJsonArray{rec(1, QStringLiteral("a")), rec(2, QStringLiteral("B")),
                               rec(3, QStringLiteral("c"))});
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().at(0).toModelIndex().row(), 1);
        QCOMPARE(model.index(1).data(model.roleOf("name")).toString(), QStringLiteral("B"));
        QCOMPARE(count.size(), 0);
        // Records the server sent without a usable id are never rows; a repeated id keeps its first.
        model.merge(QJsonArray{rec(1, QStringLiteral("a")),
                               QJsonObject{{QStringLiteral("name"), QStringLiteral("x")}},
                               rec(0, QStringLiteral("zero")), rec(1, QStringLiteral("again"))});
        // The object without an id and the id-0 record are dropped, and the second id 1 is
        // ignored, leaving one row named "a". Going from three rows to one emits countChanged
        // once.
        QCOMPARE(ids(model), QList<qint64>{1});
        QCOMPARE(model.index(0).data(model.roleOf("name")).toString(), QStringLiteral("a"));
        // RecordRole exposes the whole stored record as a map.
        QCOMPARE(model.index(0).data(DeclaredListModel::RecordRole).toMap().value(QStringLiteral("name")),
                 QVariant(QStringLiteral("a")));
        QCOMPARE(count.size(), 1);
    }

    // name and text are searched; the "hidden" role always reads "oculto" but is left out of the
    // search roles.
    void search_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QList<qint64>>("shown");
        QTest::newRow("empty") << QString() << QList<qint64>{1, 2, 3, 4};
        QTest::newRow("blanks only") << QStringLiteral("   ") << QList<qint64>{1, 2, 3, 4};
        QTest::newRow("case") << QStringLiteral("BOLETO") << QList<qint64>{2};
        // Accents are folded on both sides: "joao" and "joão" each match "João" (record 1) and
        // "joao2" (record 3).
        QTest::newRow("accents ignored both ways") << QStringLiteral("joao") << QList<qint64>{1, 3};
        QTest::newRow("accent typed") << QStringLiteral("joão") << QList<qint64>{1, 3};
        QTest::newRow("second role") << QStringLiteral("pix") << QList<qint64>{4};
        // Every word must match, in any searched role. Record 3 has "joao" in its name and "chave"
        // in its text. Record 4 has "chave" but not "joao", and record 1 has "joão" but not
        // "chave".
        QTest::newRow("every word, any role") << QStringLiteral("joao chave") << QList<qint64>{3};
        QTest::newRow("a role not searched") << QStringLiteral("oculto") << QList<qint64>{};
        QTest::newRow("no match") << QStringLiteral("zzz") << QList<qint64>{};
    }
    void search() {
        QFETCH(QString, query);
        QFETCH(QList<qint64>, shown);
        DeclaredListModel model(
            {{"name", [](const QJsonObject &r) { return r.value(QLatin1String("name")).toString(); }},
             {"text", [](const QJsonObject &r) { return r.value(QLatin1String("text")).toString(); }},
             {"hidden", [](const QJsonObject &) { return QStringLiteral("oculto"); }}});
        // The filter sits over the source model, with its search roles given by name.
        RecordFilterModel rows;
        rows.setSourceModel(&model);
        rows.setSearchRoles({"name", "text"});
        QAbstractItemModelTester tester(&rows, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.merge(QJsonArray{rec(1, QStringLiteral("João"), QStringLiteral("ola")),
                               rec(2, QStringLiteral("boleto"), QStringLiteral("Segunda via")),
                               rec(3, QStringLiteral("joao2"), QStringLiteral("Chave")),
                               rec(4, QStringLiteral("pagamento"), QStringLiteral("Chave PIX"))});
        QSignalSpy count(&rows, &RecordFilterModel::countChanged);
        rows.setQuery(query);
        QCOMPARE(ids(rows), shown);
        QCOMPARE(rows.count(), shown.size());
        // An empty or blank query keeps all four rows, so the count need not change; any narrowing
        // query must emit countChanged.
        if (shown.size() != 4)
            QVERIFY(count.size() > 0);
        // A reload under the query keeps it: a new matching record shows, others stay hidden.
        model.merge(QJsonArray{rec(1, QStringLiteral("João"), QStringLiteral("ola")),
                               rec(2, QStringLiteral("boleto"), QStringLiteral("Segunda via")),
                               rec(3, QStringLiteral("joao2"), QStringLiteral("Chave")),
                               rec(4, QStringLiteral("pagamento"), QStringLiteral("Chave PIX")),
                               rec(5, QStringLiteral("zzz joão boleto pix chave"), QString())});
        // Record 5 holds every searched word, so it shows under each query except "oculto", which
        // only the unsearched role contains.
        QCOMPARE(ids(rows).contains(5), query != QStringLiteral("oculto"));
        // The earlier matches keep their order at the front.
        QCOMPARE(ids(rows).mid(0, shown.size()), shown);
    }

    // Under a query, a reload's changes are searched as the records now read, wherever the
    // reload moved, inserted or removed them.
    void searchFollowsChangedRecords() {
        DeclaredListModel model(roles());
        RecordFilterModel rows;
        rows.setSourceModel(&model);
        rows.setSearchRoles({"name", "text"});
        QAbstractItemModelTester tester(&rows, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.merge(QJsonArray{rec(1, QStringLiteral("a"), QStringLiteral("pix")),
                               rec(2, QStringLiteral("b"), QStringLiteral("boleto"))});
        rows.setQuery(QStringLiteral("pix"));
        QCOMPARE(ids(rows), (QList<qint64>{1}));
        // Moved and changed, as many rows as before.
        model.merge(QJsonArray{rec(2, QStringLiteral("b"), QStringLiteral("Pix")),
                               rec(1, QStringLiteral("a"), QStringLiteral("boleto"))});
        // Record 2's text is now "Pix" and record 1's is "boleto", so only 2 matches, though the
        // row count did not change.
        QCOMPARE(ids(rows), (QList<qint64>{2}));
        // One gone, one new in its place.
        model.merge(QJsonArray{rec(2, QStringLiteral("b"), QStringLiteral("Pix")),
                               rec(3, QStringLiteral("c"), QStringLiteral("pix"))});
        // Record 1 is removed and record 3 inserted; both remaining rows match.
        QCOMPARE(ids(rows), (QList<qint64>{2, 3}));
        model.merge(QJsonArray{rec(2, QStringLiteral("b"), QStringLiteral("boleto")),
                               rec(3, QStringLiteral("c"), QStringLiteral("PÍX"))});
        // "PÍX" matches through case and accent folding, while record 2 stops matching once its
        // text becomes "boleto".
        QCOMPARE(ids(rows), (QList<qint64>{3}));
    }

    // First load: the spinner while it runs, then the rows; an account without records shows the
    // empty state, not the spinner and not an error.
    void firstLoadAndEmpty() {
        CannedScreen screen;
        QVERIFY(!screen.loading());
        screen.setSession(m_session.get());
        // setSession starts the first load at once: loading() is true straight away, and empty()
        // stays false until a load reports no rows.
        QVERIFY(screen.loading());
        QVERIFY(!screen.empty());
        // refreshing() turning false marks the end of the load.
        QTRY_VERIFY(!screen.refreshing());
        QVERIFY(!screen.loading());
        QVERIFY(!screen.empty());
        QVERIFY(!screen.failed());
        QList<qint64> seeded;
        for (const SimCannedResponse &c : m_sim->state().cannedResponses)
            if (c.accountId == m_session->account().id)
                seeded.append(c.id);
        QVERIFY(!seeded.isEmpty());
        // Rows keep the order in which the simulator holds this account's canned responses.
        QCOMPARE(ids(*screen.rows()), seeded);

        // With the simulator's canned responses cleared, a second screen's first load returns
        // nothing.
        m_sim->state().cannedResponses.clear();
        CannedScreen empty;
        empty.setSession(m_session.get());
        QTRY_VERIFY(empty.empty());
        QVERIFY(!empty.loading());
        QVERIFY(!empty.failed());
    }

    // A failed first load: the failure's sentence and no spinner; "Tentar de novo" loads again.
    // A failed reload over shown rows keeps them and shows no error state.
    void failedLoadAndRetry() {
        const QString path = QStringLiteral("/api/v1/accounts/\\d+/canned_responses$");
        // Only one request fails, so the retry through reload() gets the seeded list.
        m_sim->script(QStringLiteral("GET"), path, SimFault::status(500, R"({"error":"boom"})"), 1);
        CannedScreen screen;
        screen.setSession(m_session.get());
        QTRY_VERIFY(screen.failed());
        QCOMPARE(screen.loadError(), QStringLiteral("Erro ao carregar respostas."));
        QVERIFY(!screen.loading());
        QVERIFY(!screen.empty());

        screen.reload();
        QTRY_VERIFY(!screen.refreshing());
        QVERIFY(!screen.failed());
        QVERIFY(screen.loadError().isEmpty());
        const int shown = screen.rows()->count();
        QVERIFY(shown > 0);

        // Dropped every time: Qt sends a GET again once on a dropped connection.
        m_sim->script(QStringLiteral("GET"), path, SimFault::drop());
        // Counting GETs before the reload shows that a request went out, even though every attempt
        // is dropped.
        const int before = int(m_sim->requestsTo(QStringLiteral("GET"), path).size());
        screen.reload();
        QTRY_VERIFY(m_sim->requestsTo(QStringLiteral("GET"), path).size() > before);
        QTRY_VERIFY(!screen.refreshing());
        // A dropped connection sets the connection-failure sentence, yet failed() stays false and
        // the rows already shown remain.
        QCOMPARE(screen.loadError(), QStringLiteral("Falha de conexão com o servidor."));
        QVERIFY(!screen.failed());
        QCOMPARE(screen.rows()->count(), shown);
    }
};

QTEST_GUILESS_MAIN(TestListScreen)
#include "tst_listscreen.moc"
