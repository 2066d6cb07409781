// The canned responses screen: what it sends (as the simulator saw it), its form's rules, and
// what the agent is told when the server refuses.
#include "ChatwootSim.h"
#include "SeededSession.h"
#include "TestSupport.h"
#include "screens/canned/CannedScreen.h"
#include "services/AccountSession.h"

#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

namespace {
// Patterns matched against request paths, where \d+ stands for the account id. kList ends at the
// collection, so it never matches a single record's path, and kOne needs a numeric id after the
// collection.
const QString kList = QStringLiteral("/api/v1/accounts/\\d+/canned_responses$");
const QString kOne = QStringLiteral("/api/v1/accounts/\\d+/canned_responses/\\d+$");
} // namespace

// Each test function starts from a freshly seeded simulator and session, with a new screen bound
// to that session, and `cleanup` undoes both afterwards.
class TestCanned : public TestSupport::SeededSessionTest {
    Q_OBJECT
    std::unique_ptr<CannedScreen> m_screen;

    // Reads the simulator's own state rather than the screen's model, so checks see what the
    // server side holds. Records of other accounts are filtered out. Order follows the simulator's
    // list, which is why `last()` is taken as the record a create just made.
    QList<SimCannedResponse> stored() const {
        QList<SimCannedResponse> out;
        for (const SimCannedResponse &c : m_sim->state().cannedResponses)
            if (c.accountId == m_session->account().id)
                out.append(c);
        return out;
    }
    // Waits for the screen's reload after a change to be answered and shown.
    void awaitReload(qsizetype listsBefore) {
        // `listsBefore` is the count of list GETs taken before the change. Waiting for it to grow
        // and then for `refreshing` to drop means the new answer was applied, not merely
        // requested.
        QTRY_VERIFY(m_sim->requestsTo(QStringLiteral("GET"), kList).size() > listsBefore);
        QTRY_VERIFY(!m_screen->refreshing());
    }

private Q_SLOTS:
    void init() {
        QVERIFY(startSeeded());
        m_screen = std::make_unique<CannedScreen>();
        m_screen->setSession(m_session.get());
        // Every test begins with seeded rows already loaded; the tests that take `first()` and
        // `at(1)` of the stored records depend on this.
        QTRY_VERIFY(m_screen->rows()->count() > 0);
    }
    void cleanup() {
        // The screen goes first so it lets go of the session before `stopSeeded` tears that
        // session down.
        m_screen.reset();
        stopSeeded();
    }

    // The form's rules, judged on what was typed; the short code's slashes go only when sent.
    void validation_data() {
        // An empty QString in an error column means that field must have no error at all.
        QTest::addColumn<QString>("shortCode");
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("codeError");
        QTest::addColumn<QString>("contentError");
        const QString fill = QStringLiteral("Preencha este campo.");
        QTest::newRow("both filled") << "bomdia"
                                     << "Bom dia!" << QString() << QString();
        QTest::newRow("both empty") << QString() << QString() << fill << fill;
        // Blanks alone count as empty, so the check trims before testing for content.
        QTest::newRow("blanks only code") << "   "
                                          << "Bom dia!" << fill << QString();
        QTest::newRow("blank message") << "bomdia"
                                       << " \n\t " << QString() << fill;
        // A lone slash passes even though stripping slashes would leave nothing, because the rules
        // look at the typed text.
        QTest::newRow("a single slash passes") << "/"
                                               << "Oi" << QString() << QString();
        QTest::newRow("code too long") << QString(101, QLatin1Char('a')) << "Oi"
                                       << QStringLiteral("Use no máximo 100 caracteres.") << QString();
        // Typed, this is 104 characters (two blanks, 100 letters, two blanks), yet it passes: the
        // 100-character limit is measured after trimming.
        QTest::newRow("code at the limit, blanks around")
            << QStringLiteral("  %1  ").arg(QString(100, QLatin1Char('a'))) << "Oi" << QString() << QString();
    }
    void validation() {
        QFETCH(QString, shortCode);
        QFETCH(QString, content);
        QFETCH(QString, codeError);
        QFETCH(QString, contentError);
        m_screen->create();
        FormModel *form = m_screen->form();
        form->setValue(QStringLiteral("shortCode"), shortCode);
        form->setValue(QStringLiteral("content"), content);
        // `validate` must return true exactly when neither field is expected to carry a sentence.
        QCOMPARE(form->validate(), codeError.isEmpty() && contentError.isEmpty());
        QCOMPARE(form->errors().value(QStringLiteral("shortCode")).toString(), codeError);
        QCOMPARE(form->errors().value(QStringLiteral("content")).toString(), contentError);
        if (!form->errors().isEmpty()) {
            // Nothing leaves while the form does not pass.
            const qsizetype before = m_sim->requests().size();
            // `save` on a failing form must not reach the simulator, so the request count is
            // compared before and after.
            m_screen->save();
            QCOMPARE(m_sim->requests().size(), before);
            // Correcting a field clears its sentence until the next try.
            const QString key = codeError.isEmpty() ? QStringLiteral("content") : QStringLiteral("shortCode");
            form->setValue(key, QStringLiteral("x"));
            QVERIFY(!form->errors().contains(key));
        }
    }

    void createSendsTheShortCodeWithoutSlashes_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent");
        // " bom/dia " is trimmed to "bom/dia" and loses its slash to give "bomdia"; "//a/b/" loses
        // all four slashes to give "ab".
        QTest::newRow("slash inside") << " bom/dia "
                                      << "bomdia";
        QTest::newRow("leading slash") << "/pix"
                                       << "pix";
        QTest::newRow("several") << "//a/b/"
                                 << "ab";
    }
    void createSendsTheShortCodeWithoutSlashes() {
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        QSignalSpy toasts(m_screen.get(), &ListScreen::toast);
        QSignalSpy saved(m_screen.get(), &ListScreen::saved);
        const qsizetype lists = m_sim->requestsTo(QStringLiteral("GET"), kList).size();
        m_screen->create();
        m_screen->form()->setValue(QStringLiteral("shortCode"), typed);
        // The blanks around the content come back trimmed in the sent body, while slash removal
        // applies to the short code only.
        m_screen->form()->setValue(QStringLiteral("content"), QStringLiteral("  Chave PIX: 123  "));
        m_screen->save();
        // `busy` is already set when `save` returns, before any answer, and must be cleared by the
        // time `saved` fires.
        QVERIFY(m_screen->form()->busy());
        QTRY_COMPARE(saved.size(), 1);
        QVERIFY(!m_screen->form()->busy());
        const QList<SimRequest> posts = m_sim->requestsTo(QStringLiteral("POST"), kList);
        QCOMPARE(posts.size(), 1);
        const QJsonObject body = posts.first().json().toObject();
        QCOMPARE(body.value(QLatin1String("short_code")).toString(), sent);
        QCOMPARE(body.value(QLatin1String("content")).toString(), QStringLiteral("Chave PIX: 123"));
        // A toast carries its text first and its kind second.
        QCOMPARE(toasts.size(), 1);
        QCOMPARE(toasts.first().at(0).toString(), QStringLiteral("Resposta criada"));
        QCOMPARE(toasts.first().at(1).value<ToastKind::Kind>(), ToastKind::Success);
        awaitReload(lists);
        // The newest stored record must appear in the model after the reload; a negative `rowOfId`
        // would mean it is missing.
        const qint64 made = stored().last().id;
        QVERIFY(m_screen->model()->rowOfId(made) >= 0);
    }

    // Editing sends the record's own address with both members, and the list shows the change.
    void editSendsAPatch() {
        const SimCannedResponse first = stored().first();
        m_screen->edit(first.id);
        FormModel *form = m_screen->form();
        QVERIFY(form->editing());
        QCOMPARE(form->value(QStringLiteral("shortCode")), first.shortCode);
        QCOMPARE(form->value(QStringLiteral("content")), first.content);
        // In edit mode the button reads "Salvar", checked here as the sign that the form opened on
        // an existing record.
        QCOMPARE(form->saveText(), QStringLiteral("Salvar"));
        form->setValue(QStringLiteral("content"), QStringLiteral("Olá de novo"));
        QSignalSpy saved(m_screen.get(), &ListScreen::saved);
        const qsizetype lists = m_sim->requestsTo(QStringLiteral("GET"), kList).size();
        m_screen->save();
        QTRY_COMPARE(saved.size(), 1);
        const QList<SimRequest> patches = m_sim->requestsTo(QStringLiteral("PATCH"), kOne);
        QCOMPARE(patches.size(), 1);
        QVERIFY(patches.first().path.endsWith(QStringLiteral("/canned_responses/%1").arg(first.id)));
        // The whole object is compared, so the unchanged short_code must be sent as well, and no
        // other member may be present.
        QCOMPARE(patches.first().json().toObject(),
                 (QJsonObject{{QStringLiteral("short_code"), first.shortCode},
                              {QStringLiteral("content"), QStringLiteral("Olá de novo")}}));
        // Saving an edit must never create a record as a side effect.
        QCOMPARE(m_sim->requestsTo(QStringLiteral("POST"), kList).size(), 0);
        awaitReload(lists);
        const int row = m_screen->model()->rowOfId(first.id);
        QCOMPARE(m_screen->model()->record(row).value(QLatin1String("content")).toString(),
                 QStringLiteral("Olá de novo"));
    }

    // A refused or unanswered save keeps the form open with what was typed and says why.
    void failedSaveKeepsWhatWasTyped_data() {
        QTest::addColumn<bool>("editing");
        QTest::addColumn<SimFault>("fault"); // a delay of 0: the simulator's own answer
        QTest::addColumn<QString>("failure");
        // No status is imposed here. The short code of another record makes the simulator itself
        // refuse with 422.
        QTest::newRow("short code taken (the server's 422)")
            << false << SimFault::delay(0) << QStringLiteral("Falha ao criar resposta (422).");
        QTest::newRow("create, no connection")
            << false << SimFault::drop() << QStringLiteral("Falha de conexão com o servidor.");
        // The scripted 401 replaces the simulator's answer for the PATCH.
        QTest::newRow("edit refused")
            << true << SimFault::status(401, R"({"error":"You are not authorized to do this action"})")
            << QStringLiteral("Falha ao salvar resposta (401).");
    }
    void failedSaveKeepsWhatWasTyped() {
        QFETCH(bool, editing);
        QFETCH(SimFault, fault);
        QFETCH(QString, failure);
        const QList<SimCannedResponse> before = stored();
        // Two records are needed: one to edit, and another whose short code collides.
        QVERIFY(before.size() >= 2);
        // Only the method and path this save will use are scripted, so the initial list load and
        // other calls still get normal answers.
        m_sim->script(editing ? QStringLiteral("PATCH") : QStringLiteral("POST"), editing ? kOne : kList,
                      fault);
        if (editing)
            m_screen->edit(before.first().id);
        else
            m_screen->create();
        // The short code of another response: the simulator refuses it as the server does.
        const QString code = before.at(1).shortCode;
        m_screen->form()->setValue(QStringLiteral("shortCode"), code);
        m_screen->form()->setValue(QStringLiteral("content"), QStringLiteral("Texto digitado"));
        QSignalSpy saved(m_screen.get(), &ListScreen::saved);
        m_screen->save();
        // The failure sentence arrives with the answer, so this polls until it matches.
        QTRY_COMPARE(m_screen->form()->failure(), failure);
        QVERIFY(!m_screen->form()->busy());
        QCOMPARE(saved.size(), 0);
        QCOMPARE(m_screen->form()->value(QStringLiteral("shortCode")), code);
        QCOMPARE(m_screen->form()->value(QStringLiteral("content")), QStringLiteral("Texto digitado"));
        QCOMPARE(m_screen->form()->editing(), editing);
        // An unchanged count and an unchanged first content show the simulator neither created nor
        // edited anything.
        QCOMPARE(stored().size(), before.size());
        QCOMPARE(stored().first().content, before.first().content);
        // Trying again starts without the old sentence.
        m_sim->clearScripts();
        m_screen->form()->setValue(QStringLiteral("shortCode"), QStringLiteral("novo_atalho"));
        m_screen->save();
        // Checked right after `save` and before any answer, so the old sentence is cleared when
        // the attempt starts, not when it ends.
        QVERIFY(m_screen->form()->failure().isEmpty());
        QTRY_COMPARE(saved.size(), 1);
    }

    // Only an answer of success removes: anything else is the failure's toast and the list as it
    // was; success is "Excluída" and a reload without the record.
    void remove_data() {
        QTest::addColumn<SimFault>("fault"); // a delay of 0: the simulator's own answer
        QTest::addColumn<QString>("toast");
        QTest::addColumn<bool>("gone");
        QTest::newRow("200") << SimFault::delay(0) << QStringLiteral("Excluída") << true;
        // The scripted 204 replaces the simulator's answer, so the simulator never deletes the
        // record. The screen still treats 204 as success: it shows "Excluída" and reloads, and the
        // record comes back, hence gone is false.
        QTest::newRow("204") << SimFault::status(204) << QStringLiteral("Excluída") << false;
        QTest::newRow("404") << SimFault::status(404, R"({"error":"Resource could not be found"})")
                             << QStringLiteral("Falha ao excluir") << false;
        QTest::newRow("401") << SimFault::status(401,
                                                 R"({"error":"You are not authorized to do this action"})")
                             << QStringLiteral("Falha ao excluir") << false;
        QTest::newRow("500") << SimFault::status(500, "oops") << QStringLiteral("Falha ao excluir") << false;
        // A redirect status is not taken as success; it gets the failure toast like the error
        // statuses.
        QTest::newRow("302") << SimFault::status(302) << QStringLiteral("Falha ao excluir") << false;
        QTest::newRow("no connection") << SimFault::drop() << QStringLiteral("Falha ao excluir") << false;
    }
    void remove() {
        QFETCH(SimFault, fault);
        QFETCH(QString, toast);
        QFETCH(bool, gone);
        const SimCannedResponse victim = stored().first();
        m_sim->script(QStringLiteral("DELETE"), kOne, fault);
        QSignalSpy confirm(m_screen.get(), &ListScreen::confirmRequested);
        // `askRemove` only emits `confirmRequested` with title, question, button text and id. The
        // actual DELETE comes from `remove`, the call made once the agent confirms.
        m_screen->askRemove(victim.id);
        QCOMPARE(confirm.size(), 1);
        QCOMPARE(confirm.first().at(0).toString(), QStringLiteral("Excluir resposta"));
        // The question shows the short code with a leading slash, though the stored code has none.
        QCOMPARE(confirm.first().at(1).toString(), QStringLiteral("Excluir \"/%1\"?").arg(victim.shortCode));
        QCOMPARE(confirm.first().at(2).toString(), QStringLiteral("Excluir"));
        QCOMPARE(confirm.first().at(3).toLongLong(), victim.id);
        // Asking sends nothing; only the confirmation does.
        QCOMPARE(m_sim->requestsTo(QStringLiteral("DELETE"), kOne).size(), 0);

        const int rows = m_screen->rows()->count();
        const qsizetype lists = m_sim->requestsTo(QStringLiteral("GET"), kList).size();
        QSignalSpy toasts(m_screen.get(), &ListScreen::toast);
        m_screen->remove(victim.id);
        QTRY_COMPARE(toasts.size(), 1);
        QCOMPARE(toasts.first().at(0).toString(), toast);
        // Success is judged from the toast text, so the 204 row counts as success here even though
        // its record stays.
        const bool success = toast == QStringLiteral("Excluída");
        QCOMPARE(toasts.first().at(1).value<ToastKind::Kind>(),
                 success ? ToastKind::Success : ToastKind::Failure);
        const QList<SimRequest> deletes = m_sim->requestsTo(QStringLiteral("DELETE"), kOne);
        // Qt sends a dropped DELETE once more; every one names the record.
        QVERIFY(!deletes.isEmpty());
        for (const SimRequest &d : deletes)
            QVERIFY(d.path.endsWith(QStringLiteral("/canned_responses/%1").arg(victim.id)));
        if (success) {
            awaitReload(lists);
        } else {
            // No reload after a failure: the rows stay as they were.
            QCOMPARE(m_sim->requestsTo(QStringLiteral("GET"), kList).size(), lists);
        }
        // Only the 200 row removes the record, which leaves one row fewer. Every other row,
        // including 204, keeps the same count.
        QCOMPARE(m_screen->model()->rowOfId(victim.id) < 0, gone);
        QCOMPARE(m_screen->rows()->count(), gone ? rows - 1 : rows);
    }
};

QTEST_GUILESS_MAIN(TestCanned)
#include "tst_canned.moc"
