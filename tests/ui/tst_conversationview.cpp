// The conversation view as the agent sees it: real QML over a conversation of the seeded
// simulator, driven with the keyboard and the mouse.
#include "ChatwootSim.h"
#include "SeedData.h"
#include "TestSupport.h"
#include "core/AppStartup.h"
#include "core/OpenConversation.h"
#include "models/MessageListModel.h"
#include "screens/conversation/ConversationScreen.h"
#include "services/AccountSession.h"
#include "services/ChatwootApi.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

Q_IMPORT_QML_PLUGIN(QavVozuPlugin)
Q_IMPORT_QML_PLUGIN(QavStylePlugin)

namespace {
const QString kGet = QStringLiteral("GET");
// Builds the account-1 path the simulator serves a conversation's message pages from, so error
// tests can script a fault against exactly that request.
QString messagesPath(qint64 conv) {
    return QStringLiteral("/api/v1/accounts/1/conversations/%1/messages").arg(conv);
}
} // namespace

// Builds ConversationView.qml by hand in one window shared by all tests, over one simulator and
// session made once in initTestCase. init empties the session's saved pages, resets
// OpenConversation and drops scripted faults, so each test starts from a first load unless it
// opens the view twice itself.
class TestConversationView : public QObject {
    Q_OBJECT
    std::unique_ptr<TestSupport::IsolatedStores> m_stores;
    std::unique_ptr<ChatwootSim> m_sim;
    std::unique_ptr<AccountSession> m_session;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    // Created by the component and hung on the window only as a visual child, so closeView deletes
    // it; m_screen is its QObject child and goes with it.
    QQuickItem *m_view = nullptr;
    ConversationScreen *m_screen = nullptr;
    // The admin account's conversation with the most seeded messages, chosen once in initTestCase
    // and reused by every test.
    qint64 m_conv = 0;

    QList<QQuickItem *> all(const QString &name) const {
        return TestSupport::visibleItems(m_window->contentItem(), name);
    }
    QQuickItem *one(const QString &name) const { return all(name).value(0); }
    bool shown(const QString &name) const { return one(name) != nullptr; }

    // The view over a freshly opened conversation; the previous one is destroyed first.
    void openView(qint64 conv) {
        // Only one view may exist at a time: all() searches the whole window, so a second view's
        // items with the same object names would be matched too.
        closeView();
        ConversationScreen::Params p = TestSupport::conversationParams(m_session.get(), conv);
        // Fixed here so the avatar test can expect the initial "M" whatever the seed holds.
        p.contactName = QStringLiteral("maria clara");
        QQmlComponent component(
            m_engine.get(),
            QUrl(QStringLiteral("qrc:/qt/qml/QavVozu/screens/conversation/ConversationView.qml")));
        // beginCreate rather than create: the screen, parent and size are set before
        // completeCreate, so the QML sees a screen and a real size when component completion runs.
        QObject *object = component.beginCreate(m_engine->rootContext());
        QVERIFY2(object, qPrintable(component.errorString()));
        m_view = qobject_cast<QQuickItem *>(object);
        m_screen = new ConversationScreen(m_view);
        m_screen->open(p);
        m_view->setProperty("screen", QVariant::fromValue(m_screen));
        m_view->setParentItem(m_window->contentItem());
        m_view->setSize(m_window->size());
        component.completeCreate();
    }
    void closeView() {
        delete m_view;
        m_view = nullptr;
        m_screen = nullptr;
    }
    // Calls a QML function on the view that returns a number; out keeps -1 if the call cannot be
    // made, which no near() target matches.
    qreal call(const char *function) const {
        double out = -1;
        QMetaObject::invokeMethod(m_view, function, Q_RETURN_ARG(double, out));
        return out;
    }
    qreal offset() const { return call("offset"); }
    qreal maxOffset() const { return call("maxOffset"); }
    // Delegates built on the way may refine the list's size estimate by a pixel or two.
    bool near(qreal target) const { return qAbs(offset() - target) < 3; }
    // The first load may go over the network, hence 10 s for the list; then at least one bubble
    // must have been built.
    void waitForTimeline() {
        QTRY_VERIFY_WITH_TIMEOUT(shown(QStringLiteral("timeline")), 10000);
        QTRY_VERIFY(!all(QStringLiteral("messageBubble")).isEmpty());
    }
    // Linear search over the bubbles built and visible now; nullptr when that message is outside
    // the view, so callers retry after scrolling.
    QQuickItem *bubble(qint64 id) const {
        for (QQuickItem *b : all(QStringLiteral("messageBubble")))
            if (b->property("messageId").toLongLong() == id)
                return b;
        return nullptr;
    }
    void key(Qt::Key k) { QTest::keyClick(m_window.get(), k); }

private Q_SLOTS:
    // Stores are isolated before anything else is set up and released last in cleanupTestCase, so
    // saved state never leaks outside the test.
    void initTestCase() {
        m_stores = std::make_unique<TestSupport::IsolatedStores>();
        AppStartup::prepareRuntime();
        m_sim = TestSupport::startSeededSim();
        QVERIFY(m_sim);
        m_session = TestSupport::session(*m_sim);
        // The account's longest history: more than one page.
        QHash<qint64, int> sizes;
        for (const SimMessage &m : m_sim->state().messages)
            if (m.accountId == SeedData::kAdminAccountId)
                ++sizes[m.conversationId];
        // Keeps the key with the largest count; the m_conv == 0 test adopts the first entry.
        // Example: sizes {7: 12, 9: 55} ends with m_conv = 9.
        for (auto it = sizes.cbegin(); it != sizes.cend(); ++it)
            if (m_conv == 0 || it.value() > sizes.value(m_conv))
                m_conv = it.key();
        // End in keysScrollTheTimeline must start an older page, which needs a history longer than
        // the first load.
        QVERIFY(sizes.value(m_conv) > 40);
        m_window = std::make_unique<QQuickWindow>();
        m_window->resize(900, 700);
        m_engine = std::make_unique<QQmlEngine>();
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    void init() {
        m_session->pages().clear();
        OpenConversation::reset();
        m_sim->clearScripts();
    }
    void cleanup() { closeView(); }
    // Tears down in roughly reverse order of creation: the view before the window and engine, the
    // session before the simulator it talks to.
    void cleanupTestCase() {
        closeView();
        TestSupport::closeWindow(m_window);
        m_engine.reset();
        m_session.reset();
        m_sim.reset();
        m_stores.reset();
    }

    // Newest at the bottom, older messages above it; the contact's initial in the top bar.
    void showsTheNewestAtTheBottom() {
        openView(m_conv);
        waitForTimeline();
        // The initial comes from the contact name set in openView.
        QCOMPARE(one(QStringLiteral("avatarInitial"))->property("text").toString(), QStringLiteral("M"));
        const QList<VozuMessage> &messages = m_screen->messages()->messages();
        QTRY_VERIFY(bubble(messages.last().id));
        // Until the view settles at offset 0, bubble positions below are not final.
        QTRY_VERIFY(near(0.0));
        QQuickItem *newest = bubble(messages.last().id);
        QQuickItem *previous = bubble(messages.at(messages.size() - 2).id);
        QVERIFY(previous);
        const QPointF newestAt = newest->mapToScene({0, 0});
        // Scene y grows downward, so the newest must sit lower than the one before it.
        QVERIFY(newestAt.y() > previous->mapToScene({0, 0}).y());
        // Against the timeline's own bottom edge: the composer sits below it.
        QQuickItem *list = one(QStringLiteral("timeline"));
        QVERIFY(list);
        const qreal bottom = list->mapToScene({0, list->height()}).y();
        // The newest bubble ends inside the timeline but within 40 px of its bottom edge, i.e. the
        // list is pinned to the bottom.
        QVERIFY(newestAt.y() + newest->height() <= bottom);
        QVERIFY(newestAt.y() + newest->height() > bottom - 40);
    }

    // Keys move through the history: Page Up far enough shows the scroll-down button, End goes
    // to the oldest loaded message (which starts an older page), Home back to the newest.
    void keysScrollTheTimeline() {
        openView(m_conv);
        waitForTimeline();
        QVERIFY(!shown(QStringLiteral("scrollDownButton")));
        key(Qt::Key_Up);
        // Up moves 60 px from the newest end; Page Up then adds 400 (60 + 400 = 460), and Page
        // Down takes the same 400 back to 60.
        QTRY_VERIFY(near(60.0));
        key(Qt::Key_PageUp);
        QTRY_VERIFY(near(460.0));
        QTRY_VERIFY(shown(QStringLiteral("scrollDownButton")));
        key(Qt::Key_PageDown);
        QTRY_VERIFY(near(60.0));
        QTRY_VERIFY(!shown(QStringLiteral("scrollDownButton")));

        // Count of the first page; End reaches the oldest loaded message and the count must grow
        // once the older page arrives.
        const int firstPage = m_screen->messages()->count();
        key(Qt::Key_End);
        QTRY_VERIFY_WITH_TIMEOUT(m_screen->messages()->count() > firstPage, 10000);
        // Home returns to offset 0 and the newest bubble is built again.
        key(Qt::Key_Home);
        QTRY_VERIFY(near(0.0));
        QVERIFY(bubble(m_screen->messages()->messages().last().id));
    }

    // Long press on an image without text enters selection; two text messages tapped; the copy
    // gives their two lines, oldest first, and leaves selection mode.
    void selectsAndCopiesText() {
        openView(m_conv);
        waitForTimeline();
        const QList<VozuMessage> messages = m_screen->messages()->messages();
        int image = -1;
        // Walks from the newest backwards and stops at the first image attachment without text.
        for (int i = messages.size() - 1; i >= 0 && image < 0; --i)
            if (messages.at(i).content.isEmpty() && !messages.at(i).attachments.isEmpty() &&
                messages.at(i).attachments.first().isImage())
                image = i;
        QVERIFY(image >= 0);
        // The nearest text messages on either side (activity lines cannot be selected).
        auto textAt = [&messages](int from, int step) {
            for (int i = from; i >= 0 && i < messages.size(); i += step)
                if (messages.at(i).messageType != VozuMessage::Activity && !messages.at(i).content.isEmpty())
                    return i;
            return -1;
        };
        const int beforeRow = textAt(image - 1, -1);
        const int afterRow = textAt(image + 1, 1);
        QVERIFY(beforeRow >= 0 && afterRow >= 0);
        const VozuMessage before = messages.at(beforeRow);
        const VozuMessage after = messages.at(afterRow);

        // Bring the image into view: item i of the list is message count-1-i.
        auto *list = one(QStringLiteral("timeline"));
        // The list runs newest first. Example: 50 messages with the image at 45 gives list index
        // 50 - 1 - 45 = 4.
        QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, int(messages.size() - 1 - image)),
                                  Q_ARG(int, 1 /* ListView.Center */));
        // Delegates are built after the reposition, so all three bubbles are waited for.
        QTRY_VERIFY(bubble(messages.at(image).id) && bubble(before.id) && bubble(after.id));
        QTRY_VERIFY(!all(QStringLiteral("attachmentImage")).isEmpty());

        auto centre = [](QQuickItem *item) {
            return item->mapToScene({item->width() / 2, item->height() / 2}).toPoint();
        };
        // Several images may be on screen; only the one inside the chosen bubble is pressed.
        QQuickItem *picture = nullptr;
        for (QQuickItem *img : all(QStringLiteral("attachmentImage")))
            if (bubble(messages.at(image).id)->isAncestorOf(img))
                picture = img;
        QVERIFY(picture);
        QTest::mousePress(m_window.get(), Qt::LeftButton, {}, centre(picture));
        // Holding 1.1 s between press and release makes it a long press rather than a tap.
        QTest::qWait(1100);
        QTest::mouseRelease(m_window.get(), Qt::LeftButton, {}, centre(picture));
        QTRY_VERIFY(shown(QStringLiteral("selectionBar")));
        QVERIFY(!shown(QStringLiteral("composerSlot")));
        // Tapped newer first on purpose: the clipboard must still list the older message first.
        for (const qint64 id : {after.id, before.id}) {
            QQuickItem *b = bubble(id);
            QVERIFY(b);
            QRectF text;
            // Taps the centre of the bubble's text area, so the tap lands on text rather than
            // elsewhere in the bubble.
            QMetaObject::invokeMethod(b, "textRect", Q_RETURN_ARG(QRectF, text));
            QVERIFY(!text.isEmpty());
            QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, b->mapToScene(text.center()).toPoint());
        }
        // Three: the long-pressed image plus the two taps.
        QTRY_COMPARE(one(QStringLiteral("selectionTitle"))->property("text").toString(),
                     QStringLiteral("3 selecionada(s)"));

        QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, centre(one(QStringLiteral("copyButton"))));
        // The image has no text, so the copy holds two lines and the toast counts 2, not 3.
        QCOMPARE(QGuiApplication::clipboard()->text(), before.content + QLatin1Char('\n') + after.content);
        QTRY_VERIFY(shown(QStringLiteral("toast")));
        QCOMPARE(one(QStringLiteral("toast"))->property("text").toString(),
                 QStringLiteral("2 mensagem(ns) copiada(s)"));
        QVERIFY(!shown(QStringLiteral("selectionBar")));
        QVERIFY(shown(QStringLiteral("conversationTopBar")));
    }

    // A failed first load with nothing saved shows the error view; "Tentar de novo" loads again.
    void errorViewThenRetry() {
        // Scripted before opening, with saved pages emptied by init, so the first load fails with
        // nothing to fall back on.
        m_sim->script(kGet, messagesPath(m_conv), SimFault::status(500));
        openView(m_conv);
        QTRY_VERIFY_WITH_TIMEOUT(shown(QStringLiteral("errorView")), 10000);
        QVERIFY(!one(QStringLiteral("loadErrorText"))->property("text").toString().isEmpty());
        // A failed load without a saved page shows the error view, not the offline banner.
        QVERIFY(!shown(QStringLiteral("offlineBanner")));
        // Cleared before the retry so the retry's request succeeds.
        m_sim->clearScripts();
        auto *retry = one(QStringLiteral("retryButton"));
        QTest::mouseClick(m_window.get(), Qt::LeftButton, {},
                          retry->mapToScene({retry->width() / 2, retry->height() / 2}).toPoint());
        waitForTimeline();
        QVERIFY(!shown(QStringLiteral("errorView")));
    }

    // Reopened while the server fails: the saved page stays, under the amber banner.
    void savedPageUnderTheBanner() {
        openView(m_conv);
        waitForTimeline();
        // The first open fills the session's saved pages; closing the view keeps them, since init
        // alone clears them.
        closeView();
        m_sim->script(kGet, messagesPath(m_conv), SimFault::status(503));
        openView(m_conv);
        // Checked without waiting: the saved page is on screen as soon as the view opens, before
        // the failing request returns.
        QVERIFY(shown(QStringLiteral("timeline")));
        QTRY_VERIFY_WITH_TIMEOUT(shown(QStringLiteral("offlineBanner")), 10000);
        QVERIFY(shown(QStringLiteral("timeline")));
        QVERIFY(!shown(QStringLiteral("errorView")));
    }
};

QTEST_MAIN(TestConversationView)
#include "tst_conversationview.moc"
