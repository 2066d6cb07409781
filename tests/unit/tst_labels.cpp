// The labels screen: the title and colour rules of its form, what it sends (as the simulator saw
// it), and the counts under each label.
#include "ChatwootSim.h"
#include "SeededSession.h"
#include "TestSupport.h"
#include "screens/labels/LabelsScreen.h"
#include "services/AccountSession.h"

#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

namespace {
// kList has no $, so it also matches paths under a label id; the tests tell them apart by method,
// POST to the list and PATCH to one label.
const QString kList = QStringLiteral("/api/v1/accounts/\\d+/labels");
const QString kOne = QStringLiteral("/api/v1/accounts/\\d+/labels/\\d+");
} // namespace

class TestLabels : public TestSupport::SeededSessionTest {
    Q_OBJECT

    QList<SimLabel> stored() const {
        // Collects this session's labels in the simulator's stored order; the tests rely on that
        // order for first(), at(1) and last().
        QList<SimLabel> out;
        for (const SimLabel &l : m_sim->state().labels)
            if (l.accountId == m_session->account().id)
                out.append(l);
        return out;
    }
    // Maps a title to a model row through the simulator's id. Returns -1 when no stored label has
    // the title, and otherwise whatever rowOfId returns.
    int rowOf(LabelsScreen &screen, const QString &title) const {
        for (const SimLabel &l : stored())
            if (l.title == title)
                return screen.model()->rowOfId(l.id);
        return -1;
    }
    QVariant role(LabelsScreen &screen, int row, const char *name) const {
        return screen.model()->index(row).data(screen.model()->roleOf(name));
    }

private Q_SLOTS:
    // Each test gets a seeded simulator and session from the base class, and cleanup tears them
    // down.
    void init() { QVERIFY(startSeeded()); }
    void cleanup() { stopSeeded(); }

    // Each row gives the typed text, the colour, the title titleOf is expected to produce, and the
    // errors validate is expected to set; an empty error means that field passes.
    void titleAndColourRules_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("color");
        QTest::addColumn<QString>("sentTitle");
        QTest::addColumn<QString>("titleError");
        QTest::addColumn<QString>("colorError");
        const QString letters = QStringLiteral("Use apenas letras, números, - e _.");
        const QString hex = QStringLiteral("Use uma cor no formato #RRGGBB.");
        // The title is trimmed, lower-cased, and each space becomes one underscore: "Cliente VIP "
        // gives "cliente_vip", and "pos  venda" gives "pos__venda".
        QTest::newRow("two words, mixed case, trailing space") << "Cliente VIP "
                                                               << "#6C5CE7"
                                                               << "cliente_vip" << QString() << QString();
        QTest::newRow("two spaces give two underscores") << "pos  venda"
                                                         << "#00b894"
                                                         << "pos__venda" << QString() << QString();
        QTest::newRow("accented letters pass") << "Atenção"
                                               << "#1F93FF"
                                               << "atenção" << QString() << QString();
        QTest::newRow("hyphen passes") << "pós-venda"
                                       << "#1F93FF"
                                       << "pós-venda" << QString() << QString();
        // titleOf keeps refused characters as they are; validate reports them instead.
        QTest::newRow("punctuation refused") << "vip!"
                                             << "#1F93FF"
                                             << "vip!" << letters << QString();
        // A blank title normalises to empty, which gets the required-field message rather than the
        // characters message.
        QTest::newRow("blank title") << "   "
                                     << "#1F93FF"
                                     << "" << QStringLiteral("Preencha este campo.") << QString();
        // The colour must be # followed by six hex digits; a missing #, a colour name and three
        // digits each fail.
        QTest::newRow("colour without #") << "vip"
                                          << "6C5CE7"
                                          << "vip" << QString() << hex;
        QTest::newRow("colour of a name") << "vip"
                                          << "red"
                                          << "vip" << QString() << hex;
        QTest::newRow("short colour") << "vip"
                                      << "#FFF"
                                      << "vip" << QString() << hex;
    }
    void titleAndColourRules() {
        QFETCH(QString, typed);
        QFETCH(QString, color);
        QFETCH(QString, sentTitle);
        QFETCH(QString, titleError);
        QFETCH(QString, colorError);
        // titleOf is static, so it is checked without a session.
        QCOMPARE(LabelsScreen::titleOf(typed), sentTitle);
        LabelsScreen screen;
        // create() fills the form with the default colour #6C5CE7 before the test overwrites it.
        screen.create();
        QCOMPARE(screen.form()->value(QStringLiteral("color")), QStringLiteral("#6C5CE7"));
        screen.form()->setValue(QStringLiteral("title"), typed);
        screen.form()->setValue(QStringLiteral("color"), color);
        // validate() is expected to return true only when both expected errors are empty.
        QCOMPARE(screen.form()->validate(), titleError.isEmpty() && colorError.isEmpty());
        QCOMPARE(screen.form()->errors().value(QStringLiteral("title")).toString(), titleError);
        QCOMPARE(screen.form()->errors().value(QStringLiteral("color")).toString(), colorError);
    }

    // colorOf accepts #RRGGBB in either case and #AARRGGBB with alpha first; anything else gives
    // an invalid QColor.
    void colours_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("shown"); // invalid: the palette's primary colour
        QTest::newRow("six digits") << "#1F93FF" << QColor(0x1F, 0x93, 0xFF);
        QTest::newRow("lower case") << "#00b894" << QColor(0x00, 0xB8, 0x94);
        // "#806C5CE7" reads alpha 0x80 first, then red 0x6C, green 0x5C and blue 0xE7.
        QTest::newRow("with alpha") << "#806C5CE7" << QColor(0x6C, 0x5C, 0xE7, 0x80);
        QTest::newRow("not hexadecimal") << "#GGGGGG" << QColor();
        QTest::newRow("a colour name") << "red" << QColor();
        QTest::newRow("empty") << "" << QColor();
    }
    void colours() {
        QFETCH(QString, text);
        QFETCH(QColor, shown);
        QCOMPARE(LabelsScreen::colorOf(text), shown);
    }

    // Create and edit send the normalised title and the chosen colour; the list shows the result.
    void createAndEditSend() {
        LabelsScreen screen;
        screen.setSession(m_session.get());
        QTRY_VERIFY(screen.rows()->count() > 0);
        QSignalSpy saved(&screen, &ListScreen::saved);
        screen.create();
        // " Pós Venda " is expected to go out as "pós_venda", and "#00b894" upper-cased as
        // "#00B894", with an empty description and show_on_sidebar true.
        screen.form()->setValue(QStringLiteral("title"), QStringLiteral(" Pós Venda "));
        screen.form()->setValue(QStringLiteral("color"), QStringLiteral("#00b894"));
        screen.save();
        QTRY_COMPARE(saved.size(), 1);
        const QList<SimRequest> posts = m_sim->requestsTo(QStringLiteral("POST"), kList);
        QCOMPARE(posts.size(), 1);
        QCOMPARE(posts.first().json().toObject(),
                 (QJsonObject{{QStringLiteral("title"), QStringLiteral("pós_venda")},
                              {QStringLiteral("color"), QStringLiteral("#00B894")},
                              {QStringLiteral("description"), QString()},
                              {QStringLiteral("show_on_sidebar"), true}}));
        QTRY_VERIFY(rowOf(screen, QStringLiteral("pós_venda")) >= 0);

        // The new label is taken as the last stored one.
        const SimLabel made = stored().last();
        screen.edit(made.id);
        // Edit fills the form from the record. Only the colour changes, and the PATCH to
        // /labels/<id> carries just the title and the colour.
        QCOMPARE(screen.form()->value(QStringLiteral("title")), made.title);
        screen.form()->setValue(QStringLiteral("color"), QStringLiteral("#E11D48"));
        screen.save();
        QTRY_COMPARE(saved.size(), 2);
        const QList<SimRequest> patches = m_sim->requestsTo(QStringLiteral("PATCH"), kOne);
        QCOMPARE(patches.size(), 1);
        QVERIFY(patches.first().path.endsWith(QStringLiteral("/labels/%1").arg(made.id)));
        QCOMPARE(patches.first().json().toObject(),
                 (QJsonObject{{QStringLiteral("title"), made.title},
                              {QStringLiteral("color"), QStringLiteral("#E11D48")}}));
        // After the reload, the colour role turns the stored hex into a QColor.
        QTRY_COMPARE(role(screen, rowOf(screen, made.title), "color").value<QColor>(),
                     QColor(0xE1, 0x1D, 0x48));
    }

    // Each label with a title gets its counts (open plus pending conversations, contacts); an
    // empty title is never asked about and stays without.
    void counts() {
        auto &state = m_sim->state();
        const qint64 account = m_session->account().id;
        // A label with no title is added straight to the simulator's state before the screen
        // loads, so it becomes a row; nextId gives it a fresh id.
        SimLabel blank;
        blank.id = state.nextId("labels");
        blank.accountId = account;
        state.labels.append(blank);
        LabelsScreen screen;
        screen.setSession(m_session.get());
        QTRY_VERIFY(screen.rows()->count() > 0);
        // The second stored label is the one counted. The expected conversations are those of the
        // account carrying the title with status open or pending; the expected contacts are those
        // carrying the title.
        const QString counted = stored().at(1).title;
        qint64 conversations = 0;
        for (const SimConversation &c : state.conversations)
            if (c.accountId == account && c.labels.contains(counted) &&
                (c.status == QLatin1String("open") || c.status == QLatin1String("pending")))
                ++conversations;
        qint64 contacts = 0;
        for (const SimContact &c : state.contacts)
            if (c.accountId == account && c.labels.contains(counted))
                ++contacts;
        const int row = rowOf(screen, counted);
        QTRY_VERIFY(role(screen, row, "countsKnown").toBool());
        QCOMPARE(role(screen, row, "conversations").toLongLong(), conversations);
        QCOMPARE(role(screen, row, "contacts").toLongLong(), contacts);
        // The blank label's counts stay unknown.
        QVERIFY(!role(screen, screen.model()->rowOfId(blank.id), "countsKnown").toBool());
        // No request carried an empty labels[] value, so the blank title was never sent.
        for (const SimRequest &r : m_sim->requests())
            QVERIFY(!r.queryValues(QStringLiteral("labels[]")).contains(QString()));
    }

    // The counts of many labels are asked a few labels at a time; failed counts leave their
    // labels without, and the others still come.
    void countsOfManyLabelsDespiteFailures() {
        auto &state = m_sim->state();
        // Ten extra titled labels are added on top of the seed.
        for (int i = 0; i < 10; ++i) {
            SimLabel l;
            l.id = state.nextId("labels");
            l.accountId = m_session->account().id;
            l.title = QStringLiteral("extra_%1").arg(i);
            state.labels.append(l);
        }
        // Only the first four contact-filter requests fail with 500, so four labels are expected
        // to stay without counts.
        m_sim->script(QStringLiteral("POST"), QStringLiteral(".*/contacts/filter"),
                      SimFault::status(500, R"({"error":"boom"})"), 4);
        LabelsScreen screen;
        screen.setSession(m_session.get());
        QTRY_VERIFY(screen.rows()->count() > 0);
        // Every stored label has a title in this test, so each one is expected to be asked about.
        const int titled = int(stored().size());
        // Counts the rows whose countsKnown role is true.
        const auto known = [&] {
            int n = 0;
            for (int row = 0; row < screen.model()->count(); ++row)
                n += role(screen, row, "countsKnown").toBool() ? 1 : 0;
            return n;
        };
        // Four failures leave four labels unknown; with 13 stored labels, for example, 9 are
        // known.
        QTRY_COMPARE(known(), titled - 4);
        // Every label was asked about once.
        QTRY_COMPARE(m_sim->answeredTo(QStringLiteral("POST"), QStringLiteral(".*/contacts/filter")).size(),
                     titled);
    }

    // Only a 2xx removes; a refusal is "Falha ao excluir" and the list as it was.
    void removeRefused() {
        LabelsScreen screen;
        screen.setSession(m_session.get());
        QTRY_VERIFY(screen.rows()->count() > 0);
        const SimLabel victim = stored().first();
        QSignalSpy confirm(&screen, &ListScreen::confirmRequested);
        screen.askRemove(victim.id);
        // The confirmation's second argument is the message, which names the label's title.
        QCOMPARE(confirm.first().at(1).toString(),
                 QStringLiteral("Excluir \"%1\"? Será removido de todas as conversas.").arg(victim.title));
        // The DELETE is refused with 401; the row must survive and a failure toast must appear.
        m_sim->script(QStringLiteral("DELETE"), kOne,
                      SimFault::status(401, R"({"error":"You are not authorized to do this action"})"));
        QSignalSpy toasts(&screen, &ListScreen::toast);
        screen.remove(victim.id);
        QTRY_COMPARE(toasts.size(), 1);
        QCOMPARE(toasts.first().at(0).toString(), QStringLiteral("Falha ao excluir"));
        QVERIFY(screen.model()->rowOfId(victim.id) >= 0);
        // With the scripts cleared, the second remove reaches the simulator normally and the row
        // goes.
        m_sim->clearScripts();
        screen.remove(victim.id);
        QTRY_COMPARE(toasts.size(), 2);
        QCOMPARE(toasts.last().at(0).toString(), QStringLiteral("Excluído"));
        QTRY_VERIFY(screen.model()->rowOfId(victim.id) < 0);
    }
};

QTEST_GUILESS_MAIN(TestLabels)
#include "tst_labels.moc"
