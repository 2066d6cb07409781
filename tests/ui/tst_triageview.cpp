// Keyboard triage through the window: the conversation's action keys, the tab's previous and
// next conversation, the search, the list of keys, and that plain keys do nothing while typing.
#include "ChatwootSim.h"
#include "SeedData.h"
#include "TestSupport.h"
#include "core/AppStartup.h"
#include "core/Navigator.h"
#include "screens/workspace/ConversationsScreen.h"
#include "services/AppServices.h"
#include "services/Storage.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

Q_IMPORT_QML_PLUGIN(QavVozuPlugin)
Q_IMPORT_QML_PLUGIN(QavStylePlugin)

using TestSupport::await;

class TestTriageView : public QObject {
    Q_OBJECT
    TestSupport::AppWindow m_app;

    QQuickItem *one(const QString &name) const {
        return TestSupport::visibleItems(m_app.window->contentItem(), name).value(0);
    }
    ConversationsScreen *workspace() const {
        QQuickItem *page = one(QStringLiteral("conversationsPage"));
        return page ? page->findChild<ConversationsScreen *>() : nullptr;
    }
    // Open popups (sheets, dialogs, menus) as the overlay holds them, by the popup's name.
    QList<QObject *> openPopups() const {
        QList<QObject *> out;
        const QList<QQuickItem *> layers = m_app.window->contentItem()->childItems();
        for (QQuickItem *layer : layers)
            if (layer->inherits("QQuickOverlay"))
                for (QQuickItem *item : layer->childItems())
                    if (QObject *popup = item->parent();
                        popup && popup->inherits("QQuickPopup") && popup->property("visible").toBool())
                        out.append(popup);
        return out;
    }
    bool isOpen(const QString &name) const {
        const QList<QObject *> open = openPopups();
        return std::any_of(open.begin(), open.end(), [&](QObject *p) {
            return p->objectName() == name && p->property("opened").toBool();
        });
    }
    bool anyPopupOpen() const { return !openPopups().isEmpty(); }
    void closeTopmost() {
        QTest::keyClick(m_app.window.get(), Qt::Key_Escape);
        QTRY_VERIFY(!anyPopupOpen());
    }
    qsizetype requests(const QString &method, const QString &path) const {
        return m_app.sim->requestsTo(method, path).size();
    }
    QList<qint64> allTab() const {
        QList<qint64> ids;
        for (const QJsonValue &c : workspace()->tabs()->list(WorkspaceTabs::kAll))
            ids.append(c.toObject().value(QLatin1String("id")).toInteger());
        return ids;
    }
    // Opens the conversation in the pane and waits until its view holds the keyboard.
    QQuickItem *openInPane(qint64 conv) {
        workspace()->setOpenConversationId(conv);
        QQuickItem *view = nullptr;
        const auto ready = [&] {
            view = one(QStringLiteral("conversationView"));
            return view && view->property("screen").value<QObject *>() &&
                   !view->property("screen").value<QObject *>()->property("loading").toBool() &&
                   view->hasActiveFocus();
        };
        [&] { QTRY_VERIFY_WITH_TIMEOUT(ready(), 10000); }();
        return view;
    }
    void type(const QString &text) {
        for (const QChar c : text)
            QTest::keyClick(m_app.window.get(), c.toLatin1());
    }
    // The key held down: its press, then the repeats the keyboard sends, then its release.
    void hold(Qt::Key key, int repeats) {
        const QString text(QChar::fromLatin1(QTest::keyToAscii(key)));
        auto send = [&](QEvent::Type type, bool repeat) {
            // As QTest sends keys, through the shortcuts, with the repeat flag of its choosing.
            qt_handleKeyEvent(m_app.window.get(), type, key, Qt::NoModifier, text, repeat);
            QCoreApplication::processEvents();
        };
        send(QEvent::KeyPress, false);
        for (int i = 0; i < repeats; ++i) {
            send(QEvent::KeyRelease, true);
            send(QEvent::KeyPress, true);
        }
        send(QEvent::KeyRelease, false);
    }
    QQuickItem *composerField() const { return one(QStringLiteral("composerField")); }
    void showAllTab() {
        QQuickItem *tabs = one(QStringLiteral("workspaceTabBar"));
        QVERIFY(tabs);
        tabs->setProperty("currentIndex", 2);
    }

private Q_SLOTS:
    void initTestCase() { AppStartup::prepareRuntime(); }
    void init() {
        QVERIFY(m_app.showWorkspace());
        QTRY_VERIFY_WITH_TIMEOUT(workspace() && workspace()->tabs()->list(WorkspaceTabs::kAll).size() >= 3,
                                 10000);
        showAllTab();
    }
    void cleanup() { m_app.close(); }

    // Each action key does what its button or menu entry does, and nothing while the agent
    // types: the letter lands in the reply instead.
    void actionKeys_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("sheet");   // the sheet the key opens, if any
        QTest::addColumn<QString>("request"); // the request the key sends, if any
        QTest::newRow("R resolves") << int(Qt::Key_R) << QString() << QStringLiteral("/toggle_status");
        QTest::newRow("S assumes") << int(Qt::Key_S) << QString() << QStringLiteral("/assignments");
        QTest::newRow("A snoozes") << int(Qt::Key_A) << QStringLiteral("snoozeSheet") << QString();
        QTest::newRow("T transfers") << int(Qt::Key_T) << QStringLiteral("transferSheet") << QString();
        QTest::newRow("L labels") << int(Qt::Key_L) << QStringLiteral("labelsSheet") << QString();
        QTest::newRow("M macros") << int(Qt::Key_M) << QStringLiteral("macrosSheet") << QString();
    }
    void actionKeys() {
        QFETCH(int, key);
        QFETCH(QString, sheet);
        QFETCH(QString, request);
        const qint64 conv = allTab().first();
        QQuickItem *view = openInPane(conv);
        const QString path = QStringLiteral("/api/v1/accounts/1/conversations/%1%2").arg(conv).arg(request);

        // Typing: the key is a letter of the reply.
        composerField()->forceActiveFocus();
        QTRY_VERIFY(composerField()->hasActiveFocus());
        const qsizetype before = request.isEmpty() ? 0 : requests(QStringLiteral("POST"), path);
        QTest::keyClick(m_app.window.get(), Qt::Key(key));
        const QString typed = QTest::keyToAscii(Qt::Key(key)) == 0
                                  ? QString()
                                  : QString(QChar::fromLatin1(QTest::keyToAscii(Qt::Key(key)))).toLower();
        QTRY_COMPARE(composerField()->property("text").toString(), typed);
        QTest::qWait(100);
        QVERIFY(!anyPopupOpen());
        if (!request.isEmpty())
            QCOMPARE(requests(QStringLiteral("POST"), path), before);

        // Esc leaves the reply, and the same key acts.
        QTest::keyClick(m_app.window.get(), Qt::Key_Backspace);
        QTest::keyClick(m_app.window.get(), Qt::Key_Escape);
        QTRY_VERIFY(view->hasActiveFocus());
        QCOMPARE(workspace()->openConversationId(), conv);
        QTest::keyClick(m_app.window.get(), Qt::Key(key));
        if (!request.isEmpty())
            QTRY_COMPARE(requests(QStringLiteral("POST"), path), before + 1);
        if (!sheet.isEmpty()) {
            QTRY_VERIFY_WITH_TIMEOUT(isOpen(sheet), 5000);
            // Keys never act through an open sheet.
            const qsizetype resolves = requests(QStringLiteral("POST"), QStringLiteral(".*/toggle_status"));
            QTest::keyClick(m_app.window.get(), Qt::Key_R);
            QTest::qWait(100);
            QCOMPARE(requests(QStringLiteral("POST"), QStringLiteral(".*/toggle_status")), resolves);
            closeTopmost();
        }
    }

    void resolveKeyFlipsTheButtonAndTheTooltipNamesIt() {
        const qint64 conv = allTab().first();
        openInPane(conv);
        QQuickItem *button = one(QStringLiteral("resolveButton"));
        QVERIFY(button);
        const QString before = button->property("text").toString();
        QTest::keyClick(m_app.window.get(), Qt::Key_R);
        QTRY_VERIFY(button->property("text").toString() != before);
        // A press while the request runs is ignored.
        QTRY_VERIFY(button->isEnabled());
        QTest::keyClick(m_app.window.get(), Qt::Key_R);
        QTRY_COMPARE(button->property("text").toString(), before);

        // The tooltip names the key.
        const QQmlProperty tip(button, QStringLiteral("ToolTip.text"), qmlContext(button));
        QVERIFY(tip.isValid());
        QCOMPARE(tip.read().toString(), QStringLiteral("Marcar como resolvida (R)"));
    }

    // Alt+Down and Alt+Up walk the tab on screen in the pane, also from inside the reply.
    void altArrowsWalkTheTab() {
        const QList<qint64> ids = allTab();
        QVERIFY(ids.size() >= 3);
        openInPane(ids.at(0));
        composerField()->forceActiveFocus();
        QTest::keyClick(m_app.window.get(), Qt::Key_Down, Qt::AltModifier);
        QTRY_COMPARE(workspace()->openConversationId(), ids.at(1));
        openInPane(ids.at(1));
        QTest::keyClick(m_app.window.get(), Qt::Key_Down, Qt::AltModifier);
        QTRY_COMPARE(workspace()->openConversationId(), ids.at(2));
        openInPane(ids.at(2));
        QTest::keyClick(m_app.window.get(), Qt::Key_Up, Qt::AltModifier);
        QTRY_COMPARE(workspace()->openConversationId(), ids.at(1));
        // Past the top of the tab nothing changes.
        openInPane(ids.at(0));
        QTest::keyClick(m_app.window.get(), Qt::Key_Up, Qt::AltModifier);
        QTest::qWait(100);
        QCOMPARE(workspace()->openConversationId(), ids.at(0));
    }

    // Ctrl+K from inside the reply: type a conversation's number, Enter opens that conversation.
    void searchOpensAConversationAndAScreen() {
        const QList<qint64> ids = allTab();
        openInPane(ids.at(0));
        composerField()->forceActiveFocus();
        QTest::keyClick(m_app.window.get(), Qt::Key_K, Qt::ControlModifier);
        QTRY_VERIFY(isOpen(QStringLiteral("quickSearch")));
        QQuickItem *field = one(QStringLiteral("quickSearchField"));
        QVERIFY(field);
        QTRY_VERIFY(field->hasActiveFocus());
        const QJsonObject target = workspace()->tabs()->list(WorkspaceTabs::kAll).last().toObject();
        type(QStringLiteral("#%1").arg(conversation::id(target)));
        QTest::keyClick(m_app.window.get(), Qt::Key_Return);
        QTRY_VERIFY(!isOpen(QStringLiteral("quickSearch")));
        QTRY_COMPARE(workspace()->openConversationId(), conversation::id(target));

        // A screen of the menu: "Ajustes" is pushed on the stack; Esc comes back.
        openInPane(ids.at(0));
        QTest::keyClick(m_app.window.get(), Qt::Key_K, Qt::ControlModifier);
        QTRY_VERIFY(isOpen(QStringLiteral("quickSearch")));
        type(QStringLiteral("ajustes"));
        QTest::keyClick(m_app.window.get(), Qt::Key_Return);
        QQuickItem *stack = Navigator::instance()->stack();
        QTRY_COMPARE(stack->property("depth").toInt(), 2);
        QTRY_VERIFY(!stack->property("busy").toBool());
        // The workspace's keys rest while another screen is on top.
        QTest::keyClick(m_app.window.get(), Qt::Key_K, Qt::ControlModifier);
        QTest::qWait(100);
        QVERIFY(!isOpen(QStringLiteral("quickSearch")));
        QTest::keyClick(m_app.window.get(), Qt::Key_Escape);
        QTRY_COMPARE(stack->property("depth").toInt(), 1);
        QTRY_VERIFY(!stack->property("busy").toBool());
    }

    // A snooze closes the conversation; its toast stays on the workspace.
    void snoozeToastOutlivesThePane() {
        const qint64 conv = allTab().first();
        openInPane(conv);
        QTest::keyClick(m_app.window.get(), Qt::Key_A);
        QTRY_VERIFY(isOpen(QStringLiteral("snoozeSheet")));
        QQuickItem *preset = one(QStringLiteral("snoozePreset0"));
        QVERIFY(preset);
        QVERIFY(QMetaObject::invokeMethod(preset, "clicked"));
        QTRY_COMPARE(workspace()->openConversationId(), qint64(0));
        // Looked up each time: while hidden the toast is not among the shown items.
        const auto shownToast = [this] {
            QQuickItem *toast = one(QStringLiteral("bulkToast"));
            return toast && toast->property("shown").toBool() ? toast->property("text").toString()
                                                              : QString();
        };
        QTRY_VERIFY2(shownToast().startsWith(QStringLiteral("Adiada — volta")), qPrintable(shownToast()));
        // Back to open for the tests after.
        m_app.sim->state().conversation(SeedData::kAdminAccountId, conv)->status = QStringLiteral("open");
    }

    // Held down, an action key acts once, and a second press while its request runs is
    // ignored: R sends one resolve (not a burst of resolves and reopens), T and L open one
    // sheet. The server answers slowly.
    void heldKeyActsOnce_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("sheet");
        QTest::newRow("R") << int(Qt::Key_R) << "POST"
                           << ".*/toggle_status"
                           << "";
        QTest::newRow("T") << int(Qt::Key_T) << "GET"
                           << "/api/v1/accounts/1/teams"
                           << "transferSheet";
        QTest::newRow("L") << int(Qt::Key_L) << "GET"
                           << "/api/v1/accounts/1/labels"
                           << "labelsSheet";
    }
    void heldKeyActsOnce() {
        QFETCH(int, key);
        QFETCH(QString, method);
        QFETCH(QString, path);
        QFETCH(QString, sheet);
        // One conversation for every row: R moves it in the tab.
        static const qint64 conv = allTab().first();
        QQuickItem *view = openInPane(conv);
        // Into the reply and out again, as the agent goes back to the keys.
        composerField()->forceActiveFocus();
        QTest::keyClick(m_app.window.get(), Qt::Key_Escape);
        QTRY_VERIFY(view->hasActiveFocus());
        QQuickItem *resolve = one(QStringLiteral("resolveButton"));
        QVERIFY(resolve);
        const QString before = resolve->property("text").toString();
        const qsizetype sent = requests(method, path);
        m_app.sim->script(method, path, SimFault::delay(600));
        hold(Qt::Key(key), 6);
        hold(Qt::Key(key), 0);
        QTRY_COMPARE(requests(method, path), sent + 1);
        if (sheet.isEmpty()) {
            QTRY_VERIFY_WITH_TIMEOUT(resolve->isEnabled(), 5000);
            QVERIFY(resolve->property("text").toString() != before);
        } else {
            const auto shown = [&] {
                QList<QObject *> out;
                for (QObject *p : openPopups())
                    if (p->objectName() == sheet)
                        out.append(p);
                return out;
            };
            QTRY_VERIFY_WITH_TIMEOUT(shown().size() == 1 && !shown().first()->property("loading").toBool(),
                                     5000);
            QCOMPARE(shown().size(), 1);
        }
        QCOMPARE(requests(method, path), sent + 1);
        m_app.sim->clearScripts();
        if (sheet.isEmpty()) {
            hold(Qt::Key(key), 0);
            QTRY_COMPARE(resolve->property("text").toString(), before);
        } else {
            closeTopmost();
        }
    }

    // "?" and F1 show the list; Esc closes it; in the reply "?" is only a character.
    void helpKeysShowTheList() {
        openInPane(allTab().first());
        for (const auto &[key, modifiers] :
             {std::pair{Qt::Key_F1, Qt::KeyboardModifiers()},
              std::pair{Qt::Key_Question, Qt::KeyboardModifiers(Qt::ShiftModifier)}}) {
            QTest::keyClick(m_app.window.get(), key, modifiers);
            QTRY_VERIFY(isOpen(QStringLiteral("shortcutsDialog")));
            QVERIFY(one(QStringLiteral("shortcut_resolve")));
            closeTopmost();
        }
        composerField()->forceActiveFocus();
        QTest::keyClick(m_app.window.get(), Qt::Key_Question, Qt::ShiftModifier);
        QTRY_COMPARE(composerField()->property("text").toString(), QStringLiteral("?"));
        QTest::qWait(100);
        QVERIFY(!isOpen(QStringLiteral("shortcutsDialog")));
        QTest::keyClick(m_app.window.get(), Qt::Key_Backspace);
    }
};

QTEST_MAIN(TestTriageView)
#include "tst_triageview.moc"
