// The contact screen against the simulator: its four loads side by side, no save after a failed
// load, what a save sends (a bot's attributes kept), the block put back when refused, deleting,
// and a new conversation that sends no source id (as the simulator saw it).
#include "ChatwootSim.h"
#include "SeedData.h"
#include "SeededSession.h"
#include "TestSupport.h"
#include "screens/contact/ContactScreen.h"
#include "services/AccountSession.h"
#include "services/ChatwootApi.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

namespace {
const QString kContact = QStringLiteral("/api/v1/accounts/\\d+/contacts/\\d+");
const QString kFields = QStringLiteral("/api/v1/accounts/\\d+/custom_attribute_definitions");
const QString kLabels = QStringLiteral("/api/v1/accounts/\\d+/labels");
const QString kContactLabels = QStringLiteral("/api/v1/accounts/\\d+/contacts/\\d+/labels");
const QString kConversations = QStringLiteral("/api/v1/accounts/\\d+/conversations");
} // namespace

class TestContact : public TestSupport::SeededSessionTest {
    Q_OBJECT

    // A contact of the seed's first account with a phone and an e-mail.
    SimContact *reachable() {
        for (SimContact &c : m_sim->state().contacts)
            if (c.accountId == 1 && !c.phoneNumber.isEmpty() && !c.email.isEmpty() && !c.online && !c.blocked)
                return &c;
        return nullptr;
    }
    qint64 inboxOf(const QString &channelType) {
        for (const SimInbox &i : m_sim->state().inboxes)
            if (i.accountId == 1 && i.channelType == channelType)
                return i.id;
        return 0;
    }
    static QCoro::Task<> tryCreate(std::shared_ptr<ChatwootApi> api, qint64 contact, qint64 inbox,
                                   QString source, int *status) {
        try {
            co_await api->createConversation(contact, inbox, source);
            *status = 200;
        } catch (const RequestError &e) {
            *status = e.status();
        }
    }
    std::unique_ptr<ContactScreen> open(qint64 id) {
        auto screen = std::make_unique<ContactScreen>();
        screen->setSession(m_session.get());
        screen->setContactId(id);
        return screen;
    }

private Q_SLOTS:
    void init() { QVERIFY(startSeeded()); }
    void cleanup() { stopSeeded(); }

    // All four requests are out before the first answer comes back, and the form shows the
    // contact as the server holds it.
    void loadsSideBySide() {
        SimContact *c = reachable();
        QVERIFY(c);
        for (const QString &path : {kContact, kFields, kLabels, kContactLabels})
            m_sim->script(QStringLiteral("GET"), path, SimFault::delay(300));
        int receivedAtFirstAnswer = -1;
        connect(m_sim.get(), &ChatwootSim::requestAnswered, this, [&] {
            if (receivedAtFirstAnswer < 0)
                receivedAtFirstAnswer = int(m_sim->requests().size());
        });
        auto screen = open(c->id);
        QTRY_VERIFY(screen->ready());
        QCOMPARE(receivedAtFirstAnswer, 4);
        QCOMPARE(screen->form()->value(QStringLiteral("name")), c->name);
        QCOMPARE(screen->form()->value(QStringLiteral("phone")), c->phoneNumber);
        QCOMPARE(screen->form()->value(QStringLiteral("email")), c->email);
        QCOMPARE(screen->labels(), c->labels);
        QVERIFY(screen->loadError().isEmpty());
    }

    // Any of the four refused: the failure with a retry, and nothing can be saved, so the
    // server's name, phone and e-mail are never overwritten with blanks.
    void noSaveAfterAFailedLoad_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("contact") << kContact;
        QTest::newRow("definitions") << kFields;
        QTest::newRow("labels") << kLabels;
        QTest::newRow("contact's labels") << kContactLabels;
    }
    void noSaveAfterAFailedLoad() {
        QFETCH(QString, path);
        SimContact *c = reachable();
        QVERIFY(c);
        const QString name = c->name;
        m_sim->script(QStringLiteral("GET"), path, SimFault::status(500, R"({"error":"boom"})"), 1);
        auto screen = open(c->id);
        QTRY_VERIFY(!screen->loading());
        QVERIFY(!screen->ready());
        QVERIFY(!screen->loadError().isEmpty());
        screen->save();
        screen->toggleBlock();
        QVERIFY(!screen->saving());
        QVERIFY(m_sim->requestsTo(QStringLiteral("PUT"), kContact).isEmpty());
        QCOMPARE(m_sim->state().contact(1, c->id)->name, name);

        screen->load(); // "Tentar de novo"
        QTRY_VERIFY(screen->ready());
        QVERIFY(screen->loadError().isEmpty());
        QCOMPARE(screen->form()->value(QStringLiteral("name")), name);
    }

    // What "SALVAR" sends: the four fields trimmed, the attributes as loaded (a bot's key
    // included), then the whole label set; the server holds them afterwards and the screen
    // closes with its toast.
    void saveSendsTheContactAndItsLabels() {
        SimContact *c = reachable();
        QVERIFY(c);
        c->customAttributes =
            QJsonObject{{QStringLiteral("bot_score"), 7}, {QStringLiteral("cpf"), QStringLiteral("123")}};
        c->labels = {QStringLiteral("vip")};
        const qint64 id = c->id;
        auto screen = open(id);
        QTRY_VERIFY(screen->ready());
        screen->form()->setValue(QStringLiteral("name"), QStringLiteral("  Ana Nova  "));
        screen->customFields()->form()->setValue(QStringLiteral("pontos"), QStringLiteral("12"));
        screen->removeLabel(QStringLiteral("vip"));
        screen->addLabel(QStringLiteral("suporte"));
        screen->addLabel(QStringLiteral("suporte"));
        QSignalSpy finished(screen.get(), &ContactScreen::finished);
        screen->save();
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(finished.at(0).at(0).toString(), QString());
        QCOMPARE(finished.at(0).at(1).toString(), QStringLiteral("✓ Contato atualizado"));

        const QJsonObject sent = m_sim->requestsTo(QStringLiteral("PUT"), kContact).last().json().toObject();
        QCOMPARE(sent.keys(), (QStringList{QStringLiteral("custom_attributes"), QStringLiteral("email"),
                                           QStringLiteral("name"), QStringLiteral("phone_number")}));
        QCOMPARE(sent.value(QLatin1String("name")).toString(), QStringLiteral("Ana Nova"));
        // Only the edited field changes; a bot's key stays, and fields left alone are not written.
        QCOMPARE(sent.value(QLatin1String("custom_attributes")).toObject(),
                 (QJsonObject{{QStringLiteral("bot_score"), 7},
                              {QStringLiteral("cpf"), QStringLiteral("123")},
                              {QStringLiteral("pontos"), QStringLiteral("12")}}));
        const QJsonObject labels =
            m_sim->requestsTo(QStringLiteral("POST"), kContactLabels).last().json().toObject();
        QCOMPARE(labels.value(QLatin1String("labels")).toArray(), (QJsonArray{QStringLiteral("suporte")}));

        const SimContact *after = m_sim->state().contact(1, id);
        QCOMPARE(after->name, QStringLiteral("Ana Nova"));
        QCOMPARE(after->customAttributes.value(QLatin1String("bot_score")).toInt(), 7);
        QCOMPARE(after->customAttributes.value(QLatin1String("cpf")).toString(), QStringLiteral("123"));
        QCOMPARE(after->customAttributes.value(QLatin1String("pontos")).toString(), QStringLiteral("12"));
        QCOMPARE(after->labels, QStringList{QStringLiteral("suporte")});
    }

    // A refused save: the sentence as a toast, the screen stays with what was typed.
    void refusedSaveKeepsTheScreen() {
        SimContact *c = reachable();
        QVERIFY(c);
        auto screen = open(c->id);
        QTRY_VERIFY(screen->ready());
        m_sim->script(QStringLiteral("PUT"), kContact,
                      SimFault::status(422, R"({"message":"Email is invalid","attributes":["email"]})"));
        screen->form()->setValue(QStringLiteral("email"), QStringLiteral("nope"));
        QSignalSpy toast(screen.get(), &ContactScreen::toast);
        QSignalSpy finished(screen.get(), &ContactScreen::finished);
        screen->save();
        QTRY_COMPARE(toast.size(), 1);
        QCOMPARE(toast.at(0).at(0).toString(), QStringLiteral("Falha ao salvar contato (422)."));
        QCOMPARE(finished.size(), 0);
        QVERIFY(!screen->saving());
        QCOMPARE(screen->form()->value(QStringLiteral("email")), QStringLiteral("nope"));
        QVERIFY(m_sim->requestsTo(QStringLiteral("POST"), kContactLabels).isEmpty());
    }

    // The switch moves at once with only "blocked" sent; a refusal puts it back.
    void blockIsPutBackWhenRefused() {
        SimContact *c = reachable();
        QVERIFY(c);
        const qint64 id = c->id;
        auto screen = open(id);
        QTRY_VERIFY(screen->ready());
        QSignalSpy toast(screen.get(), &ContactScreen::toast);

        m_sim->script(QStringLiteral("PUT"), kContact, SimFault::status(500, R"({"error":"boom"})"), 1);
        screen->toggleBlock();
        QVERIFY(screen->blocked());
        QTRY_COMPARE(toast.size(), 1);
        QVERIFY(!screen->blocked());
        QCOMPARE(toast.at(0).at(0).toString(), QStringLiteral("Falha ao bloquear"));
        QVERIFY(!m_sim->state().contact(1, id)->blocked);

        screen->toggleBlock();
        QTRY_COMPARE(toast.size(), 2);
        QVERIFY(screen->blocked());
        QCOMPARE(toast.at(1).at(0).toString(), QStringLiteral("🚫 Contato bloqueado"));
        QVERIFY(m_sim->state().contact(1, id)->blocked);
        const QJsonObject sent = m_sim->requestsTo(QStringLiteral("PUT"), kContact).last().json().toObject();
        QCOMPARE(sent, (QJsonObject{{QStringLiteral("blocked"), true}}));

        m_sim->script(QStringLiteral("PUT"), kContact, SimFault::status(500, R"({"error":"boom"})"), 1);
        screen->toggleBlock();
        QTRY_COMPARE(toast.size(), 3);
        QVERIFY(screen->blocked());
        QCOMPARE(toast.at(2).at(0).toString(), QStringLiteral("Falha ao desbloquear"));
    }

    // Deleting ends the screen with "deleted"; a refusal (the contact is online) keeps it.
    void deleteEndsWithDeleted() {
        SimContact *c = reachable();
        QVERIFY(c);
        const qint64 id = c->id;
        auto screen = open(id);
        QTRY_VERIFY(screen->ready());
        QSignalSpy finished(screen.get(), &ContactScreen::finished);
        QSignalSpy toast(screen.get(), &ContactScreen::toast);
        m_sim->script(QStringLiteral("DELETE"), kContact, SimFault::status(422, R"({"message":"Online"})"),
                      1);
        screen->remove();
        QTRY_COMPARE(toast.size(), 1);
        QCOMPARE(toast.at(0).at(0).toString(), QStringLiteral("Falha ao excluir"));
        QCOMPARE(finished.size(), 0);
        screen->remove();
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(finished.at(0).at(0).toString(), QStringLiteral("deleted"));
        QCOMPARE(finished.at(0).at(1).toString(), QStringLiteral("Contato excluído"));
        QVERIFY(!m_sim->state().contact(1, id));
    }

    // The new conversation goes out without a source id, so the server derives the one each
    // channel wants; the contact's stored phone ("+55…") would be refused by a WhatsApp inbox.
    void newConversationSendsNoSourceId_data() {
        QTest::addColumn<QString>("channel");
        QTest::newRow("whatsapp") << QStringLiteral("Channel::Whatsapp");
        QTest::newRow("e-mail") << QStringLiteral("Channel::Email");
    }
    void newConversationSendsNoSourceId() {
        QFETCH(QString, channel);
        SimContact *c = reachable();
        QVERIFY(c);
        const qint64 contactId = c->id;
        const qint64 inbox = inboxOf(channel);
        QVERIFY(inbox > 0);
        auto screen = open(contactId);
        QTRY_VERIFY(screen->ready());

        QSignalSpy listed(screen.get(), &ContactScreen::channelsListed);
        screen->listChannels();
        QTRY_COMPARE(listed.size(), 1);
        bool offered = false;
        for (const QVariant &v : listed.at(0).at(0).toList())
            offered = offered || qint64(v.toMap().value(QLatin1String("id")).toDouble()) == inbox;
        QVERIFY(offered);

        QSignalSpy started(screen.get(), &ContactScreen::conversationStarted);
        screen->startConversation(double(inbox));
        QVERIFY(screen->creating());
        QTRY_COMPARE(started.size(), 1);
        QVERIFY(!screen->creating());
        const QJsonObject sent =
            m_sim->requestsTo(QStringLiteral("POST"), kConversations).last().json().toObject();
        QCOMPARE(sent, (QJsonObject{{QStringLiteral("inbox_id"), inbox},
                                    {QStringLiteral("contact_id"), contactId}}));
        const QVariantMap record = started.at(0).at(0).toMap();
        const qint64 id = qint64(record.value(QLatin1String("id")).toDouble());
        QVERIFY(id > 0);
        QCOMPARE(record.value(QLatin1String("status")).toString(), QStringLiteral("open"));
        QCOMPARE(record.value(QLatin1String("meta"))
                     .toMap()
                     .value(QLatin1String("sender"))
                     .toMap()
                     .value(QLatin1String("name"))
                     .toString(),
                 c->name);
        const SimConversation *made = m_sim->state().conversation(1, id);
        QVERIFY(made);
        QCOMPARE(made->contactId, contactId);
        QCOMPARE(made->inboxId, inbox);
    }

    // The simulator refuses what the real server refuses: the phone as stored is no WhatsApp
    // source id.
    void simulatorRefusesAStoredPhoneAsWhatsappSourceId() {
        SimContact *c = reachable();
        QVERIFY(c);
        const qint64 inbox = inboxOf(QStringLiteral("Channel::Whatsapp"));
        int status = 0;
        tryCreate(m_session->api(), c->id, inbox, c->phoneNumber, &status);
        QTRY_COMPARE(status, 422);
    }
};

QTEST_GUILESS_MAIN(TestContact)
#include "tst_contact.moc"
