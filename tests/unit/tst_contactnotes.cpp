// A contact's notes under the panel (newest first, one add at a time) and the page (oldest
// first, optimistic adds): the order shown, what a refused request leaves behind, and the texts
// derived from a note.
#include "ChatwootSim.h"
#include "SeedData.h"
#include "SeededSession.h"
#include "TestSupport.h"
#include "screens/shared/ContactNotes.h"
#include "services/AccountSession.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>
#include <algorithm>

namespace {
const QString kNotes = QStringLiteral("/api/v1/accounts/1/contacts/\\d+/notes");
const QString kNote = QStringLiteral("/api/v1/accounts/1/contacts/\\d+/notes/\\d+");

QString s(const char *utf8) {
    return QString::fromUtf8(utf8);
}
} // namespace

Q_DECLARE_METATYPE(ContactNotes::Order)

class TestContactNotes : public TestSupport::SeededSessionTest {
    Q_OBJECT
    qint64 m_contact = 0; // a contact of the seed with several notes

    QList<SimNote> seeded() const {
        QList<SimNote> out;
        for (const SimNote &n : m_sim->state().notes)
            if (n.accountId == SeedData::kAdminAccountId && n.contactId == m_contact)
                out.append(n);
        return out;
    }
    static QVariant role(const ContactNotes &notes, int row, const char *name) {
        return notes.notes()->index(row).data(notes.notes()->roleOf(name));
    }
    static QVariant roleOfId(const ContactNotes &notes, qint64 id, const char *name) {
        return role(notes, notes.notes()->rowOfId(id), name);
    }
    static QStringList contents(const ContactNotes &notes) {
        QStringList out;
        for (int row = 0; row < notes.notes()->count(); ++row)
            out.append(role(notes, row, "content").toString());
        return out;
    }
    static QList<qint64> ids(const ContactNotes &notes) {
        QList<qint64> out;
        for (const QJsonObject &r : notes.notes()->records())
            out.append(RecordListModel::idOf(r));
        return out;
    }
    std::unique_ptr<ContactNotes> loaded(ContactNotes::Order order) {
        auto notes = std::make_unique<ContactNotes>();
        notes->setOrder(order);
        notes->setSession(m_session.get());
        notes->setContactId(m_contact);
        if (!QTest::qWaitFor([&] { return !notes->loading(); }))
            return nullptr;
        return notes;
    }
    qsizetype sent(const QString &method, const QString &path) const {
        return m_sim->answeredTo(method, path).size();
    }

private Q_SLOTS:
    void init() {
        QVERIFY(startSeeded());
        QHash<qint64, int> perContact;
        for (const SimNote &n : m_sim->state().notes)
            if (n.accountId == SeedData::kAdminAccountId && ++perContact[n.contactId] >= 3)
                m_contact = n.contactId;
        QVERIFY(m_contact > 0);
    }
    void cleanup() { stopSeeded(); }

    // The panel lists the server's notes newest first, the page oldest first; each row's meta
    // line is "author • date".
    void order_data() {
        QTest::addColumn<ContactNotes::Order>("order");
        QTest::newRow("panel") << ContactNotes::NewestFirst;
        QTest::newRow("page") << ContactNotes::OldestFirst;
    }
    void order() {
        QFETCH(ContactNotes::Order, order);
        QList<SimNote> expected = seeded();
        std::stable_sort(expected.begin(), expected.end(), [&](const SimNote &a, const SimNote &b) {
            return order == ContactNotes::NewestFirst ? a.createdAt > b.createdAt : a.createdAt < b.createdAt;
        });
        auto notes = loaded(order);
        QVERIFY(notes);
        QStringList texts;
        for (const SimNote &n : expected)
            texts.append(n.content);
        QCOMPARE(contents(*notes), texts);

        const SimNote &first = expected.first();
        const QString date = QDateTime::fromSecsSinceEpoch(first.createdAt)
                                 .toLocalTime()
                                 .toString(QStringLiteral("dd/MM/yy HH:mm"));
        QString author;
        for (const SimUser &u : m_sim->state().users)
            if (u.id == first.userId)
                author = u.availableName.isEmpty() ? u.name : u.availableName;
        QVERIFY(!author.isEmpty());
        QCOMPARE(role(*notes, 0, "date").toString(), date);
        QCOMPARE(role(*notes, 0, "author").toString(), author);
        QCOMPARE(role(*notes, 0, "meta").toString(), author + QStringLiteral(" • ") + date);
        QCOMPARE(role(*notes, 0, "status").toString(), QString());
    }

    // A refused delete: the note leaves the list at once, and the reload brings it back.
    void refusedDeleteComesBack_data() { order_data(); }
    void refusedDeleteComesBack() {
        QFETCH(ContactNotes::Order, order);
        auto notes = loaded(order);
        QVERIFY(notes);
        const QList<qint64> before = ids(*notes);
        const qint64 id = before.at(1);
        m_sim->script(QStringLiteral("DELETE"), kNote, SimFault::status(500, R"({"error":"boom"})"), 1);
        const qsizetype loads = sent(QStringLiteral("GET"), kNotes);
        notes->remove(id);
        QCOMPARE(notes->notes()->rowOfId(id), -1);
        QTRY_COMPARE(sent(QStringLiteral("GET"), kNotes), loads + 1);
        QTRY_COMPARE(ids(*notes), before);
        QCOMPARE(sent(QStringLiteral("DELETE"), kNote), 1);
    }

    // The panel's refused add: nothing listed, the failure's sentence, the composer's text kept
    // (no `added`); a second add while the first runs sends nothing.
    void panelRefusedAdd() {
        auto notes = loaded(ContactNotes::NewestFirst);
        QVERIFY(notes);
        const QList<qint64> before = ids(*notes);
        m_sim->script(QStringLiteral("POST"), kNotes, SimFault::status(422, R"({"message":"no"})"), 1);
        QSignalSpy toast(notes.get(), &ContactNotes::toast);
        QSignalSpy added(notes.get(), &ContactNotes::added);
        QVERIFY(notes->add(QStringLiteral("  Ligar amanhã  ")));
        QVERIFY(notes->adding());
        QVERIFY(!notes->add(QStringLiteral("Outra")));
        QTRY_COMPARE(toast.size(), 1);
        QCOMPARE(toast.at(0).at(0).toString(), QStringLiteral("Falha ao salvar nota (422)."));
        QCOMPARE(toast.at(0).at(1).value<ToastKind::Kind>(), ToastKind::Failure);
        QVERIFY(!notes->adding());
        QCOMPARE(added.size(), 0);
        QCOMPARE(ids(*notes), before);
        const QList<SimRequest> posts = m_sim->answeredTo(QStringLiteral("POST"), kNotes);
        QCOMPARE(posts.size(), 1);
        QCOMPARE(posts.at(0).json().toObject().value(QLatin1String("content")).toString(),
                 QStringLiteral("Ligar amanhã"));
    }

    // The panel's add: the server's note on top; an answer without one reloads the list.
    void panelAdd() {
        auto notes = loaded(ContactNotes::NewestFirst);
        QVERIFY(notes);
        QSignalSpy added(notes.get(), &ContactNotes::added);
        QVERIFY(notes->add(QStringLiteral("Retornar na sexta")));
        QTRY_COMPARE(added.size(), 1);
        const SimNote made = m_sim->state().notes.last();
        QCOMPARE(made.content, QStringLiteral("Retornar na sexta"));
        QCOMPARE(ids(*notes).first(), made.id);

        m_sim->script(QStringLiteral("POST"), kNotes, SimFault::status(200, "[]"), 1);
        const qsizetype loads = sent(QStringLiteral("GET"), kNotes);
        QVERIFY(notes->add(QStringLiteral("Sem resposta")));
        QTRY_COMPARE(added.size(), 2);
        QTRY_COMPARE(sent(QStringLiteral("GET"), kNotes), loads + 1);
        QTRY_VERIFY(!notes->requests()->isBusy(QStringLiteral("load")));
    }

    // The page's refused add: the note stays, "failed", with the toast; deleting it afterwards
    // only takes it off the list.
    void pageRefusedAddThenDelete() {
        auto notes = loaded(ContactNotes::OldestFirst);
        QVERIFY(notes);
        const int count = notes->notes()->count();
        m_sim->script(QStringLiteral("POST"), kNotes, SimFault::drop());
        QSignalSpy toast(notes.get(), &ContactNotes::toast);
        QSignalSpy added(notes.get(), &ContactNotes::added);
        QVERIFY(notes->add(QStringLiteral("Offline")));
        QCOMPARE(added.size(), 1);
        QCOMPARE(notes->notes()->count(), count + 1);
        const qint64 id = ids(*notes).last();
        QVERIFY(id < 0);
        QCOMPARE(roleOfId(*notes, id, "status").toString(), QStringLiteral("pending"));
        QCOMPARE(roleOfId(*notes, id, "author").toString(), QStringLiteral("Você"));
        QTRY_COMPARE(toast.size(), 1);
        QCOMPARE(toast.at(0).at(0).toString(), QStringLiteral("Falha de conexão com o servidor."));
        QCOMPARE(roleOfId(*notes, id, "status").toString(), QStringLiteral("failed"));

        notes->remove(id);
        QCOMPARE(notes->notes()->rowOfId(id), -1);
        QCOMPARE(notes->notes()->count(), count);
        // A delete would be running now.
        QVERIFY(notes->requests()->busyMap().isEmpty());
        QCOMPARE(m_sim->requestsTo(QStringLiteral("DELETE"), kNote).size(), 0);
    }

    // Two quick sends: two pending notes, each turning "sent" with its server id when its own
    // answer comes, the later one first here; the server sees only the text, never the local keys.
    void pageAddsSettleOnTheirOwn() {
        auto notes = loaded(ContactNotes::OldestFirst);
        QVERIFY(notes);
        m_sim->script(QStringLiteral("POST"), kNotes, SimFault::delay(400), 1);
        QVERIFY(notes->add(QStringLiteral("Primeira")));
        // The first is at the server, held there, when the second goes.
        QTRY_COMPARE(m_sim->requestsTo(QStringLiteral("POST"), kNotes).size(), 1);
        QVERIFY(notes->add(QStringLiteral("Segunda")));
        const QList<qint64> temporary = ids(*notes).mid(ids(*notes).size() - 2);
        QVERIFY(temporary.at(0) < 0 && temporary.at(1) < 0 && temporary.at(0) != temporary.at(1));

        // The second was answered at once, the first is held.
        QTRY_COMPARE(role(*notes, notes->notes()->count() - 1, "status").toString(), QStringLiteral("sent"));
        QCOMPARE(roleOfId(*notes, temporary.at(0), "status").toString(), QStringLiteral("pending"));
        QTRY_COMPARE(role(*notes, notes->notes()->count() - 2, "status").toString(), QStringLiteral("sent"));

        QHash<QString, qint64> serverIds;
        for (const SimNote &n : m_sim->state().notes)
            serverIds.insert(n.content, n.id);
        const QList<qint64> now = ids(*notes);
        QCOMPARE(now.mid(now.size() - 2), (QList<qint64>{serverIds.value(QStringLiteral("Primeira")),
                                                         serverIds.value(QStringLiteral("Segunda"))}));
        QCOMPARE(contents(*notes).mid(now.size() - 2),
                 (QStringList{QStringLiteral("Primeira"), QStringLiteral("Segunda")}));
        for (const SimRequest &post : m_sim->answeredTo(QStringLiteral("POST"), kNotes))
            QCOMPARE(post.json().toObject().keys(), QStringList{QStringLiteral("content")});
    }

    // What a note shows of its author and date: a textual "created_at" gives no date, a note
    // without a user is "Você" when written on the page and "Nota" otherwise, and the panel's
    // meta line leaves out what is missing.
    void derivedTexts_data() {
        QTest::addColumn<ContactNotes::Order>("order");
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<QString>("author");
        QTest::addColumn<QString>("initial");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("meta");
        const QJsonObject textual{{QStringLiteral("id"), 9001},
                                  {QStringLiteral("content"), QStringLiteral("x")},
                                  {QStringLiteral("created_at"), QStringLiteral("2026-12-01T10:00:00Z")}};
        QJsonObject named = textual;
        named.insert(QStringLiteral("user"), QJsonObject{{QStringLiteral("available_name"), QJsonValue::Null},
                                                         {QStringLiteral("name"), QStringLiteral("bruno")}});
        named.insert(QStringLiteral("created_at"), 0);
        QTest::newRow("panel, textual date, no user")
            << ContactNotes::NewestFirst << textual << s("Nota") << s("?") << QString() << QString();
        QTest::newRow("page, textual date, no user")
            << ContactNotes::OldestFirst << textual << s("Você") << s("?") << QString() << QString();
        QTest::newRow("panel, name under a null available name, date 0")
            << ContactNotes::NewestFirst << named << s("bruno") << s("B") << QString() << s("bruno");
    }
    void derivedTexts() {
        QFETCH(ContactNotes::Order, order);
        QFETCH(QJsonObject, answer);
        m_sim->route(QStringLiteral("POST"), kNotes,
                     [answer](const SimRequest &, const QRegularExpressionMatch &) {
                         return SimResponse::json(answer);
                     });
        auto notes = loaded(order);
        QVERIFY(notes);
        QVERIFY(notes->add(QStringLiteral("x")));
        QTRY_VERIFY(notes->notes()->rowOfId(9001) >= 0);
        QFETCH(QString, author);
        QFETCH(QString, initial);
        QFETCH(QString, date);
        QFETCH(QString, meta);
        QCOMPARE(roleOfId(*notes, 9001, "author").toString(), author);
        QCOMPARE(roleOfId(*notes, 9001, "initial").toString(), initial);
        QCOMPARE(roleOfId(*notes, 9001, "date").toString(), date);
        QCOMPARE(roleOfId(*notes, 9001, "meta").toString(), meta);
    }

    // Reopened, the page's note without a user is "Nota", like any other.
    void loadedNoteWithoutUser() {
        SimNote n;
        n.id = m_sim->state().nextId("notes");
        n.accountId = SeedData::kAdminAccountId;
        n.contactId = m_contact;
        n.content = QStringLiteral("Sem autor");
        n.createdAt = m_sim->state().now();
        m_sim->state().notes.append(n);
        auto notes = loaded(ContactNotes::OldestFirst);
        QVERIFY(notes);
        QCOMPARE(roleOfId(*notes, n.id, "author").toString(), QStringLiteral("Nota"));
        QCOMPARE(roleOfId(*notes, n.id, "mine").toBool(), false);
    }
};

QTEST_GUILESS_MAIN(TestContactNotes)
#include "tst_contactnotes.moc"
