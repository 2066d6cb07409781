// A contact's notes in a real window over the seeded simulator: the panel as a host embeds it
// and the page the conversation view opens, each written to and deleted from with real clicks
// and keys.
#include "ChatwootSim.h"
#include "SeedData.h"
#include "TestSupport.h"
#include "core/AppStartup.h"
#include "core/Navigator.h"
#include "screens/workspace/ConversationsScreen.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

Q_IMPORT_QML_PLUGIN(QavVozuPlugin)
Q_IMPORT_QML_PLUGIN(QavStylePlugin)

namespace {
// Path patterns matched against the simulator's request log, with \d+ standing for any contact or
// note id in account 1; kNotes matches the note-list path that notes are POSTed to, and kNote
// matches one note's path, which DELETE requests target.
const QString kNotes = QStringLiteral("/api/v1/accounts/1/contacts/\\d+/notes");
const QString kNote = QStringLiteral("/api/v1/accounts/1/contacts/\\d+/notes/\\d+");
} // namespace

class TestNotesView : public QObject {
    Q_OBJECT
    TestSupport::AppWindow m_app;
    // Chosen again by every init() from the simulator's seed; both panel() and page() read and
    // write the notes of this one contact.
    qint64 m_contact = 0;

    // Searches below root when given, else the whole window content, and returns only the visible
    // items with that object name.
    QList<QQuickItem *> all(const QString &name, QQuickItem *root = nullptr) const {
        return TestSupport::visibleItems(root ? root : m_app.window->contentItem(), name);
    }
    // value(0) yields nullptr on an empty list, so callers can poll for presence or absence with
    // QTRY_VERIFY.
    QQuickItem *one(const QString &name, QQuickItem *root = nullptr) const {
        return all(name, root).value(0);
    }
    QQuickItem *stack() const { return Navigator::instance()->stack(); }
    // Null until the conversations page is on screen and holds a ConversationsScreen child; init()
    // polls this before anything else runs.
    ConversationsScreen *workspace() const {
        QQuickItem *p = one(QStringLiteral("conversationsPage"));
        return p ? p->findChild<ConversationsScreen *>() : nullptr;
    }
    // Waits for the navigation stack to stop animating before clicking, since the stack takes no
    // input while a screen slides in or out.
    void click(QQuickItem *item) {
        QVERIFY(item);
        QTRY_VERIFY(!stack()->property("busy").toBool());
        QVERIFY(TestSupport::clickWhenStill(m_app.window.get(), item));
    }
    // Sends each character as its Latin-1 key, so the texts typed here are plain ASCII.
    void type(const QString &text) {
        for (const QChar c : text)
            QTest::keyClick(m_app.window.get(), c.toLatin1());
    }
    // The shown notes' texts, top to bottom.
    QStringList texts(const QString &noteName) const {
        QList<QQuickItem *> notes = all(noteName);
        // Sorted by each item's scene y so the result reads top to bottom whatever order the item
        // search returns.
        std::sort(notes.begin(), notes.end(), [](QQuickItem *a, QQuickItem *b) {
            return a->mapToScene({0, 0}).y() < b->mapToScene({0, 0}).y();
        });
        QStringList out;
        for (QQuickItem *n : notes)
            out.append(n->property("content").toString());
        return out;
    }
    // Returns the first visible note whose content matches exactly, or nullptr; tests use a null
    // result to confirm that a deletion took effect.
    QQuickItem *noteWith(const QString &noteName, const QString &text) const {
        for (QQuickItem *n : all(noteName))
            if (n->property("content").toString() == text)
                return n;
        return nullptr;
    }
    // Counts the DELETE requests the simulator answered on a single note's path; page() expects 1
    // after its first removal and 2 after its second.
    qsizetype deletes() const { return m_app.sim->answeredTo(QStringLiteral("DELETE"), kNote).size(); }
    // Reads the simulator's stored notes for m_contact in the admin account at call time, so it
    // must run before the test adds a note; stable_sort keeps stored order among notes with equal
    // createdAt.
    QStringList seeded() const {
        QList<SimNote> notes;
        for (const SimNote &n : m_app.sim->state().notes)
            if (n.accountId == SeedData::kAdminAccountId && n.contactId == m_contact)
                notes.append(n);
        std::stable_sort(notes.begin(), notes.end(),
                         [](const SimNote &a, const SimNote &b) { return a.createdAt < b.createdAt; });
        QStringList out;
        for (const SimNote &n : notes)
            out.append(n.content);
        return out;
    }

private Q_SLOTS:
    void initTestCase() { AppStartup::prepareRuntime(); }
    // The loop sets m_contact each time a contact's running count reaches three, so it ends on the
    // contact of the last note that took some contact to three or more; for notes on contacts 5,
    // 5, 7, 5 it picks 5 at the fourth note.
    void init() {
        QVERIFY(m_app.showWorkspace());
        QTRY_VERIFY_WITH_TIMEOUT(workspace() && workspace()->session(), 10000);
        QTRY_VERIFY(!stack()->property("busy").toBool());
        QHash<qint64, int> perContact;
        for (const SimNote &n : m_app.sim->state().notes)
            if (n.accountId == SeedData::kAdminAccountId && ++perContact[n.contactId] >= 3)
                m_contact = n.contactId;
        // A contact with at least three notes is needed because page() deletes both the oldest and
        // the second-oldest note.
        QVERIFY(m_contact > 0);
    }
    void cleanup() { m_app.close(); }

    // The panel inside a host: typed and added with the plus button, on top; a card's close mark
    // asks, and "Excluir" deletes it.
    void panel() {
        // Built on the application's own engine so the inline QML resolves the same imported
        // modules as the running app.
        QQmlComponent component(m_app.engine.get());
        // The white rectangle fills the window content at z 100, covering the workspace so clicks
        // reach the panel and not the items beneath.
        component.setData("import QtQuick\nimport QavVozu\n"
                          "Rectangle { anchors.fill: parent; z: 100; color: \"white\"\n"
                          "  ContactNotesPanel { x: 20; y: 20; width: 420 } }",
                          QUrl());
        // The unique_ptr owns the host until the end of the test, where it is reset before
        // cleanup() closes the window.
        std::unique_ptr<QObject> host(component.create(m_app.engine->rootContext()));
        QVERIFY2(host, qPrintable(component.errorString()));
        auto *item = qobject_cast<QQuickItem *>(host.get());
        // Creating the component does not place it in a scene; without a parent item it would
        // never be shown or found by the visibility search.
        item->setParentItem(m_app.window->contentItem());
        // Searched inside the host only, so nothing with the same name elsewhere in the window can
        // be picked up.
        QQuickItem *panel = one(QStringLiteral("contactNotesPanel"), item);
        QVERIFY(panel);
        // The panel starts with neither session nor contact; contactId is passed as a double to
        // match a QML number.
        panel->setProperty("session", QVariant::fromValue(workspace()->session()));
        panel->setProperty("contactId", double(m_contact));

        // The panel lists notes newest first, so the expected order is the seed reversed; for
        // seeds A, B, C it expects C, B, A.
        QStringList newestFirst = seeded();
        std::reverse(newestFirst.begin(), newestFirst.end());
        QTRY_COMPARE(texts(QStringLiteral("panelNote")), newestFirst);

        click(one(QStringLiteral("noteField"), item));
        type(QStringLiteral("Cliente pediu boleto"));
        click(one(QStringLiteral("panelAddButton"), item));
        // A new note goes on top, and the field is emptied after a successful add.
        QTRY_COMPARE(texts(QStringLiteral("panelNote")).value(0), QStringLiteral("Cliente pediu boleto"));
        QCOMPARE(one(QStringLiteral("noteField"), item)->property("text").toString(), QString());

        // The newest seeded note's card; its delete mark is then looked up inside that card alone.
        QQuickItem *card = noteWith(QStringLiteral("panelNote"), newestFirst.first());
        QVERIFY(card);
        click(one(QStringLiteral("noteDelete"), card));
        QTRY_VERIFY(one(QStringLiteral("confirmButton")));
        QCOMPARE(one(QStringLiteral("confirmText"))->property("text").toString(),
                 QStringLiteral("Remover esta anotação?"));
        click(one(QStringLiteral("confirmButton")));
        // The card goes, exactly one DELETE reaches the simulator, and the confirmation closes.
        QTRY_VERIFY(!noteWith(QStringLiteral("panelNote"), newestFirst.first()));
        QTRY_COMPARE(deletes(), 1);
        QTRY_VERIFY(!one(QStringLiteral("confirmButton")));
        host.reset();
    }

    // The page: typed and sent, the note at the bottom turning "sent"; the pointer over a note
    // offers the removal, "Excluir" deletes it; by keyboard, a clicked note's Delete asks and
    // Enter confirms; Escape closes the page.
    void page() {
        // Opens the page directly through the navigator with the parameters the conversation view
        // passes; the name given here is what the subtitle must show.
        QVERIFY(Navigator::instance()->open(QStringLiteral("contactNotes"),
                                            {{QStringLiteral("workspace"), QVariant::fromValue(workspace())},
                                             {QStringLiteral("contactId"), double(m_contact)},
                                             {QStringLiteral("name"), QStringLiteral("Maria Clara")},
                                             {QStringLiteral("thumbnail"), QString()}}));
        QTRY_VERIFY(one(QStringLiteral("contactNotesPage")));
        QCOMPARE(one(QStringLiteral("notesSubtitle"))->property("text").toString(),
                 QStringLiteral("Maria Clara"));
        const QStringList oldestFirst = seeded();
        // The page lists notes oldest first, the reverse of the panel.
        QTRY_COMPARE(texts(QStringLiteral("pageNote")), oldestFirst);

        click(one(QStringLiteral("noteField")));
        type(QStringLiteral("Prefere email"));
        click(one(QStringLiteral("pageSendButton")));
        // The sent note is appended after the seeded ones; with three seeded notes it lands at
        // index 3.
        QTRY_COMPARE(texts(QStringLiteral("pageNote")).value(oldestFirst.size()),
                     QStringLiteral("Prefere email"));
        QTRY_COMPARE(
            noteWith(QStringLiteral("pageNote"), QStringLiteral("Prefere email"))->property("status"),
            QVariant(QStringLiteral("sent")));
        // Exactly one POST reaches the notes path, so sending did not repeat the request.
        QCOMPARE(m_app.sim->answeredTo(QStringLiteral("POST"), kNotes).size(), 1);

        // The pointer over the oldest note: its close button, then "Excluir".
        QQuickItem *first = noteWith(QStringLiteral("pageNote"), oldestFirst.first());
        QVERIFY(first);
        // Waits for the stack to settle so the hover point, mapped from the card's current scene
        // position, stays on the card.
        QTRY_VERIFY(!stack()->property("busy").toBool());
        // Moves the pointer to 10 pixels below the card's top centre; the hover alone reveals the
        // card's offer to delete.
        QTest::mouseMove(m_app.window.get(), first->mapToScene(QPointF(first->width() / 2, 10)).toPoint());
        QTRY_VERIFY(one(QStringLiteral("noteOfferDelete"), first));
        click(one(QStringLiteral("noteOfferDelete"), first));
        QTRY_VERIFY(one(QStringLiteral("noteConfirmDelete"), first));
        click(one(QStringLiteral("noteConfirmDelete"), first));
        QTRY_VERIFY(!noteWith(QStringLiteral("pageNote"), oldestFirst.first()));
        QTRY_COMPARE(deletes(), 1);

        // The keyboard: a click on the note, Delete, Enter.
        QQuickItem *second = noteWith(QStringLiteral("pageNote"), oldestFirst.at(1));
        QVERIFY(second);
        // Clicking the note's text gives the note keyboard focus, which the Delete key needs.
        click(one(QStringLiteral("noteContent"), second));
        QTRY_VERIFY(second->hasActiveFocus());
        QTest::keyClick(m_app.window.get(), Qt::Key_Delete);
        QTRY_VERIFY(one(QStringLiteral("noteConfirmDelete"), second));
        // The confirm control takes focus once shown, so Return confirms the deletion without a
        // click.
        QTRY_VERIFY(one(QStringLiteral("noteConfirmDelete"), second)->hasActiveFocus());
        QTest::keyClick(m_app.window.get(), Qt::Key_Return);
        QTRY_VERIFY(!noteWith(QStringLiteral("pageNote"), oldestFirst.at(1)));
        // The counter is cumulative over this test, so the second removal brings it to 2.
        QTRY_COMPARE(deletes(), 2);

        // With no popup open, Escape pops the notes page off the stack.
        QTest::keyClick(m_app.window.get(), Qt::Key_Escape);
        QTRY_VERIFY(!one(QStringLiteral("contactNotesPage")));
    }

    // From an open conversation's top bar: the page of that conversation's contact.
    void fromTheConversation() {
        QTRY_VERIFY(one(QStringLiteral("conversationTile")));
        QQuickItem *tile = one(QStringLiteral("conversationTile"));
        // The tile carries the conversation's display id, which is matched below against displayId
        // in the simulator's state to find its contact.
        const qint64 conversation = tile->property("conversationId").toLongLong();
        qint64 contact = 0;
        for (const SimConversation &c : m_app.sim->state().conversations)
            if (c.accountId == SeedData::kAdminAccountId && c.displayId == conversation)
                contact = c.contactId;
        QVERIFY(contact > 0);
        click(tile);
        QQuickItem *button = nullptr;
        // Assigned inside the poll, and waited on until enabled, since the top bar's notes button
        // may show before it can be used.
        QTRY_VERIFY((button = one(QStringLiteral("notesButton"))) && button->isEnabled());
        click(button);
        QQuickItem *page = nullptr;
        QTRY_VERIFY((page = one(QStringLiteral("contactNotesPage"))));
        // The page stores contactId as a QML number, so it is read as a double and converted back
        // for the comparison.
        QCOMPARE(qint64(page->property("contactId").toDouble()), contact);
        // The literal path carries this contact's id, so exactly one GET confirms the page loaded
        // that contact's notes and no other.
        QTRY_COMPARE(m_app.sim
                         ->answeredTo(QStringLiteral("GET"),
                                      QStringLiteral("/api/v1/accounts/1/contacts/%1/notes").arg(contact))
                         .size(),
                     1);
    }
};

// QTEST_MAIN builds the application and runs the private slots in order; the moc include is needed
// because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestNotesView)
#include "tst_notesview.moc"
