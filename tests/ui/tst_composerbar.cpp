// The composer bar as the agent uses it: real keys into the field, clicks on its buttons, the
// canned panel and the writing dialog, with a conversation of the seeded simulator behind it.
#include "ChatwootSim.h"
#include "SeedData.h"
#include "TestSupport.h"
#include "core/AppStartup.h"
#include "core/Navigator.h"
#include "screens/conversation/Composer.h"
#include "screens/conversation/ConversationScreen.h"
#include "services/AccountSession.h"
#include "services/ChatwootApi.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QStyleHints>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

Q_IMPORT_QML_PLUGIN(QavVozuPlugin)
Q_IMPORT_QML_PLUGIN(QavStylePlugin)

namespace {
// The bar at the bottom of an empty page, as the conversation view places it.
const QByteArray kScene = QByteArrayLiteral("import QtQuick\n"
                                            "import QavVozu\n"
                                            "Item {\n"
                                            "    property alias bar: composerBar\n"
                                            "    ComposerBar {\n"
                                            "        id: composerBar\n"
                                            "        anchors.left: parent.left\n"
                                            "        anchors.right: parent.right\n"
                                            "        anchors.bottom: parent.bottom\n"
                                            "    }\n"
                                            "}\n");

} // namespace

class TestComposerBar : public QObject {
    Q_OBJECT
    std::unique_ptr<TestSupport::IsolatedStores> m_stores;
    std::unique_ptr<ChatwootSim> m_sim;
    std::unique_ptr<AccountSession> m_session;
    std::unique_ptr<ConversationScreen> m_screen;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    QQuickItem *m_bar = nullptr;
    qint64 m_conv = 0;

    QQuickItem *one(const QString &name) const {
        return TestSupport::visibleItems(m_window->contentItem(), name).value(0);
    }
    Composer *composer() const { return m_bar->property("composer").value<Composer *>(); }
    QQuickItem *field() const { return one(QStringLiteral("composerField")); }
    QString fieldText() const { return field()->property("text").toString(); }
    int cursor() const { return field()->property("cursorPosition").toInt(); }
    void click(QQuickItem *item) {
        QVERIFY(item);
        QVERIFY(TestSupport::clickWhenStill(m_window.get(), item));
    }
    void type(const QString &text) {
        for (const QChar c : text)
            QTest::keyClick(m_window.get(), c.toLatin1());
    }
    int posts() const {
        return int(
            m_sim
                ->requestsTo(QStringLiteral("POST"),
                             QStringLiteral("/api/v1/accounts/1/conversations/%1/messages").arg(m_conv))
                .size());
    }

private Q_SLOTS:
    void initTestCase() {
        m_stores = std::make_unique<TestSupport::IsolatedStores>();
        AppStartup::prepareRuntime();
        m_sim = TestSupport::startSeededSim();
        QVERIFY(m_sim);
        for (const SimConversation &c : m_sim->state().conversations)
            if (c.accountId == SeedData::kAdminAccountId && m_conv == 0)
                m_conv = c.displayId;
    }
    void init() {
        m_sim->clearRequests();
        m_session = TestSupport::session(*m_sim); // no drafts carried over from the last test
        ConversationScreen::Params p = TestSupport::conversationParams(m_session.get(), m_conv);
        m_screen = std::make_unique<ConversationScreen>();
        m_screen->open(p);

        m_window = std::make_unique<QQuickWindow>();
        m_window->resize(900, 560);
        m_engine = std::make_unique<QQmlEngine>();
        QQmlComponent component(m_engine.get());
        component.setData(kScene, QUrl(QStringLiteral("qrc:/tests/ComposerBarScene.qml")));
        auto *root = qobject_cast<QQuickItem *>(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        root->setParentItem(m_window->contentItem());
        root->setParent(m_window.get());
        root->setSize(QSizeF(900, 560));
        Navigator::instance()->attachWindow(m_window.get());
        m_bar = root->property("bar").value<QQuickItem *>();
        QVERIFY(m_bar);
        m_bar->setProperty("screen", QVariant::fromValue(m_screen.get()));
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QTRY_VERIFY(composer()->cannedCount() > 0);
        QMetaObject::invokeMethod(m_bar, "focusInput");
        QTRY_VERIFY(field()->hasActiveFocus());
    }
    void cleanup() {
        TestSupport::closeWindow(m_window);
        m_engine.reset();
        m_screen.reset();
        m_session.reset();
    }
    void cleanupTestCase() {
        m_sim.reset();
        m_stores.reset();
    }

    // A pause in typing stops the caret's blink and with it every redraw, the caret still shown;
    // a key, or the focus going elsewhere, gives the blink back.
    void caretRestsAfterAPause() {
        QObject *rest = m_bar->findChild<QObject *>(QStringLiteral("composerCaretRest"));
        QVERIFY(rest);
        QStyleHints *hints = QGuiApplication::styleHints();
        const int flash = hints->cursorFlashTime();
        QVERIFY(flash > 0);
        rest->setProperty("timeout", 300);
        QTest::keyClick(m_window.get(), Qt::Key_A);
        QTRY_VERIFY(rest->property("resting").toBool());
        QCOMPARE(hints->cursorFlashTime(), 0);
        QVERIFY(field()->property("cursorVisible").toBool());
        // The frame that showed the caret solid comes late on a loaded machine: first a quiet
        // spell, which a blinking caret (a frame every half flash) never gives.
        QSignalSpy frames(m_window.get(), &QQuickWindow::frameSwapped);
        const auto quiet = [&frames, flash] {
            frames.clear();
            QTest::qWait(flash / 2 + 100);
            return frames.isEmpty();
        };
        QTRY_VERIFY_WITH_TIMEOUT(quiet(), 10000);
        QTest::qWait(flash * 3 / 2);
        QCOMPARE(frames.size(), 0);

        QTest::keyClick(m_window.get(), Qt::Key_B);
        QVERIFY(!rest->property("resting").toBool());
        QCOMPARE(hints->cursorFlashTime(), flash);
        QCOMPARE(fieldText(), QStringLiteral("ab"));
        frames.clear();
        QTRY_VERIFY(frames.size() >= 2); // it blinks

        QTRY_VERIFY(rest->property("resting").toBool());
        field()->setFocus(false);
        QVERIFY(!field()->hasActiveFocus());
        QVERIFY(!rest->property("resting").toBool());
        QCOMPARE(hints->cursorFlashTime(), flash);
    }

    // Typing shows the send button in place of the microphone; Enter sends and empties the
    // field; Up brings the sent text back with the cursor at its end.
    void typeSendAndRecall() {
        QVERIFY(one(QStringLiteral("micButton")));
        QVERIFY(!one(QStringLiteral("sendButton")));
        type(QStringLiteral("Pedido enviado"));
        QCOMPARE(composer()->text(), QStringLiteral("Pedido enviado"));
        QTRY_VERIFY(one(QStringLiteral("sendButton")));
        QVERIFY(!one(QStringLiteral("micButton")));

        QTest::keyClick(m_window.get(), Qt::Key_Return);
        QCOMPARE(fieldText(), QString());
        QTRY_COMPARE(posts(), 1);
        QTRY_VERIFY(one(QStringLiteral("micButton")));

        QTest::keyClick(m_window.get(), Qt::Key_Up);
        QCOMPARE(fieldText(), QStringLiteral("Pedido enviado"));
        QCOMPARE(cursor(), 14);
        QTest::keyClick(m_window.get(), Qt::Key_Down);
        QCOMPARE(fieldText(), QString());
    }

    // Alt+Enter breaks the line where the cursor is, inside the field itself.
    void altEnterBreaksAtTheCursor() {
        type(QStringLiteral("abcd"));
        QTest::keyClick(m_window.get(), Qt::Key_Left);
        QTest::keyClick(m_window.get(), Qt::Key_Left);
        QTest::keyClick(m_window.get(), Qt::Key_Return, Qt::AltModifier);
        QCOMPARE(fieldText(), QStringLiteral("ab\ncd"));
        QCOMPARE(cursor(), 3);
        QTest::keyClick(m_window.get(), Qt::Key_X);
        QCOMPARE(composer()->text(), QStringLiteral("ab\nxcd"));
        QCOMPARE(posts(), 0);
    }

    // "/" and a query list the matching canned responses above the row; a click puts the
    // response in place of the whole text.
    void cannedPanel() {
        QVERIFY(!one(QStringLiteral("cannedPanel")));
        type(QStringLiteral("/bol"));
        QTRY_VERIFY(one(QStringLiteral("cannedPanel")));
        // The panel grows the bar upwards in the next layout pass: click where the row is drawn.
        QSignalSpy drawn(m_window.get(), &QQuickWindow::frameSwapped);
        m_window->update();
        QVERIFY(drawn.wait());
        QQuickItem *row = one(QStringLiteral("cannedRow"));
        QVERIFY(row);
        const QString content = row->property("content").toString();
        QVERIFY(content.contains(QStringLiteral("boletos")));
        click(row);
        QTRY_COMPARE(fieldText(), content);
        QCOMPARE(cursor(), content.size());
        QTRY_VERIFY(!one(QStringLiteral("cannedPanel")));
    }

    // The dialog lists every canned response with the search focused; Enter takes the first
    // match. Escape closes the attach sheet without sending anything.
    void cannedDialogAndAttachSheet() {
        click(one(QStringLiteral("cannedButton")));
        QTRY_VERIFY(one(QStringLiteral("cannedSearch")));
        QTRY_VERIFY(one(QStringLiteral("cannedSearch"))->hasActiveFocus());
        type(QStringLiteral("PRAZO"));
        QTRY_VERIFY(one(QStringLiteral("cannedRow")));
        const QString content = one(QStringLiteral("cannedRow"))->property("content").toString();
        QVERIFY(content.startsWith(QStringLiteral("O prazo de entrega")));
        QTest::keyClick(m_window.get(), Qt::Key_Return);
        QTRY_VERIFY(!one(QStringLiteral("cannedSearch")));
        QCOMPARE(fieldText(), content);

        click(one(QStringLiteral("attachButton")));
        QTRY_VERIFY(one(QStringLiteral("attachGallery")));
        QVERIFY(!one(QStringLiteral("attachCamera"))->isEnabled());
        QTest::keyClick(m_window.get(), Qt::Key_Escape);
        QTRY_VERIFY(!one(QStringLiteral("attachGallery")));
        QCOMPARE(posts(), 0);
        QCOMPARE(fieldText(), content);
    }

    // The padlock turns private notes on and shows the strip.
    void privateSwitch() {
        QVERIFY(!one(QStringLiteral("privateStrip")));
        click(one(QStringLiteral("privateSwitch")));
        QTRY_VERIFY(one(QStringLiteral("privateStrip")));
        QVERIFY(composer()->privateNote());
        click(one(QStringLiteral("privateSwitch")));
        QTRY_VERIFY(!one(QStringLiteral("privateStrip")));
    }

    // The writing dialog starts from the composer text; Escape puts the edited text back
    // without sending, "Enviar" sends it.
    void writingDialog() {
        type(QStringLiteral("Oi"));
        click(one(QStringLiteral("expandButton")));
        QTRY_VERIFY(one(QStringLiteral("writingArea")));
        QQuickItem *area = one(QStringLiteral("writingArea"));
        QCOMPARE(area->property("text").toString(), QStringLiteral("Oi"));
        QTRY_VERIFY(area->hasActiveFocus());
        type(QStringLiteral(", tudo bem?"));
        QTest::keyClick(m_window.get(), Qt::Key_Escape);
        QTRY_VERIFY(!one(QStringLiteral("writingArea")));
        QCOMPARE(fieldText(), QStringLiteral("Oi, tudo bem?"));
        QCOMPARE(posts(), 0);

        click(one(QStringLiteral("expandButton")));
        QTRY_VERIFY(one(QStringLiteral("writingSend")));
        QTest::qWait(300); // the dialog's opening transition
        click(one(QStringLiteral("writingSend")));
        QTRY_COMPARE(posts(), 1);
        QTRY_COMPARE(fieldText(), QString());
    }
};

QTEST_MAIN(TestComposerBar)
#include "tst_composerbar.moc"
