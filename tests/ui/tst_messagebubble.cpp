// One timeline bubble under real mouse and keys: what a click or the keyboard reaches (link, tap,
// "Reenviar", a file chip, a picture, a broken picture), a long press, selecting and copying the
// displayed text (whole characters and words in any script), the text menu, when it is laid out
// again, its shadow, and what a screen reader finds in it. Where things go is tst_bubble_layout's.
#include "TestSupport.h"
#include "core/AppStartup.h"
#include "core/Navigator.h"
#include "screens/conversation/MessageBubbleItem.h"

#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTextBoundaryFinder>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

// Builds a small QML scene in a bare window: a shared BubbleContext, the text menu, and a Popup
// registered with Navigator as an open sheet. The tests place MessageBubbleItem instances into
// that scene by hand and drive them with real mouse, keyboard and accessibility calls. Each test
// checks what the shared context emits, read through signal spies, or what the bubble reports
// (selected text, focused target, layout object, accessible tree), or what the window draws. After
// every test, cleanup deletes the bubbles, closes both popups and resets the context's selecting,
// text scale and dark flags, so no row inherits another's state.
Q_IMPORT_QML_PLUGIN(QavVozuPlugin)
Q_IMPORT_QML_PLUGIN(QavStylePlugin)

namespace {
// The timeline's pieces around a bubble: the shared context, the text menu as the conversation
// view has it, and a sheet already open underneath (Escape must reach the menu first).
const QByteArray kScene = QByteArrayLiteral("import QtQuick\n"
                                            "import QtQuick.Controls\n"
                                            "import QavVozu\n"
                                            "Item {\n"
                                            "    property alias context: bubbles\n"
                                            "    property alias menu: textMenu\n"
                                            "    property alias sheet: underSheet\n"
                                            "    BubbleContext {\n"
                                            "        id: bubbles\n"
                                            "        width: 600\n"
                                            "        maxBubbleWidth: 420\n"
                                            "        imageView: image\n"
                                            "    }\n"
                                            "    Component {\n"
                                            "        id: image\n"
                                            "        AttachmentImage {}\n"
                                            "    }\n"
                                            "    BubbleTextMenu {\n"
                                            "        id: textMenu\n"
                                            "        context: bubbles\n"
                                            "    }\n"
                                            "    Popup {\n"
                                            "        id: underSheet\n"
                                            "        x: 420; y: 440; width: 120; height: 40\n"
                                            "        closePolicy: Popup.NoAutoClose\n"
                                            "        onOpened: Navigator.popupOpened(underSheet)\n"
                                            "        onClosed: Navigator.popupClosed(underSheet)\n"
                                            "    }\n"
                                            "}\n");

// Used in the selection rows as characters a selection must take whole: each row expects the
// constant entire, or a selection that stops just before it.
const QString kFamily =
    QString::fromUtf8("\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7");
const QString kFlag = QString::fromUtf8("\xF0\x9F\x87\xA7\xF0\x9F\x87\xB7");
const QString kGrin = QString::fromUtf8("\xF0\x9F\x98\x80");

// An outgoing message with status "failed"; the rows rely on this status to make the bubble offer
// "Reenviar". Callers give it negative ids.
VozuMessage failedSend(qint64 id, const QString &text) {
    VozuMessage m = TestSupport::message(id, text, VozuMessage::Outgoing);
    m.status = QStringLiteral("failed");
    return m;
}
} // namespace

class TestMessageBubble : public QObject {
    Q_OBJECT
    std::unique_ptr<TestSupport::IsolatedStores> m_stores;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    // Owned here and deleted in cleanupTestCase. Bubbles made by make() are its children, so any
    // left over go with it.
    QQuickItem *m_root = nullptr;
    BubbleContext *m_context = nullptr;
    MessageBubbleItem *m_bubble = nullptr;
    // Extra bubbles made by a test besides m_bubble; cleanup deletes them after each test.
    QList<MessageBubbleItem *> m_others;

    // Parents the bubble to the scene root and gives it the root's QML context and the shared
    // BubbleContext before the message. This way a bubble built in C++ sits where a ListView
    // delegate would.
    MessageBubbleItem *make(const VozuMessage &m, qreal y) {
        auto *bubble = new MessageBubbleItem(m_root);
        QQmlEngine::setContextForObject(bubble, qmlContext(m_root)); // as a delegate has one
        bubble->setContext(m_context);
        bubble->setMessage(QVariant::fromValue(m));
        bubble->setY(y);
        return bubble;
    }
    void show(const VozuMessage &m) {
        // Only one m_bubble exists at a time: the previous one is deleted before the new one is
        // placed at y 10.
        delete m_bubble;
        m_bubble = make(m, 10);
    }
    // Maps a point in the bubble's own coordinates to scene coordinates, rounded to whole pixels
    // for QTest events.
    QPoint at(const QPointF &local) const { return m_bubble->mapToScene(local).toPoint(); }
    void click(const QPointF &local) { QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, at(local)); }
    // The middle of the character (as the reader sees it) that starts at `position`.
    QPointF middleOf(int position) const {
        // Finds the next grapheme boundary after position and averages the two cursor points. For
        // "Bom dia" and position 4, the boundary is 5, so the point lies halfway across the "d".
        // For a character that spans several code units, the point lands inside its glyph instead
        // of between units.
        QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, m_bubble->shownText());
        graphemes.setPosition(position);
        const int end = int(graphemes.toNextBoundary());
        return (m_bubble->cursorPoint(position) + m_bubble->cursorPoint(end)) / 2;
    }
    QObject *menu() const { return m_root->property("menu").value<QObject *>(); }
    QQuickItem *menuItem(int index) const {
        QQuickItem *item = nullptr;
        // Returns null when the menu has no item at that index or the call fails.
        QMetaObject::invokeMethod(menu(), "itemAt", Q_RETURN_ARG(QQuickItem *, item), Q_ARG(int, index));
        return item;
    }
    std::map<QString, std::unique_ptr<QSignalSpy>> spyAll() const {
        // One spy per BubbleContext signal, keyed by name. Callers make them after show(), so only
        // what their own input triggers is counted.
        std::map<QString, std::unique_ptr<QSignalSpy>> spies;
        spies[QStringLiteral("tapped")] = std::make_unique<QSignalSpy>(m_context, &BubbleContext::tapped);
        spies[QStringLiteral("linkActivated")] =
            std::make_unique<QSignalSpy>(m_context, &BubbleContext::linkActivated);
        spies[QStringLiteral("resendRequested")] =
            std::make_unique<QSignalSpy>(m_context, &BubbleContext::resendRequested);
        spies[QStringLiteral("fileRequested")] =
            std::make_unique<QSignalSpy>(m_context, &BubbleContext::fileRequested);
        spies[QStringLiteral("imageRequested")] =
            std::make_unique<QSignalSpy>(m_context, &BubbleContext::imageRequested);
        spies[QStringLiteral("longPressed")] =
            std::make_unique<QSignalSpy>(m_context, &BubbleContext::longPressed);
        return spies;
    }

private Q_SLOTS:
    void initTestCase() {
        m_stores = std::make_unique<TestSupport::IsolatedStores>();
        AppStartup::prepareRuntime();
        m_engine = std::make_unique<QQmlEngine>();
        m_window = std::make_unique<QQuickWindow>();
        m_window->resize(600, 500);
        // The qrc URL serves only as the component's base URL; the scene itself comes from kScene.
        QQmlComponent component(m_engine.get());
        component.setData(kScene, QUrl(QStringLiteral("qrc:/tst/Bubble.qml")));
        m_root = qobject_cast<QQuickItem *>(component.create());
        QVERIFY2(m_root, qPrintable(component.errorString()));
        m_root->setParentItem(m_window->contentItem());
        // The root fills the 600 by 500 window; the context's width of 600 matches it.
        m_root->setSize(m_window->size());
        m_context = m_root->property("context").value<BubbleContext *>();
        QVERIFY(m_context);
        Navigator::instance()->attachWindow(m_window.get()); // Escape as the app's window has it
        m_window->show();
        m_window->requestActivate();
        // Waits for the window to be exposed, not active; the key tests send their events to the
        // window directly.
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    void cleanup() {
        // Closes the menu and the sheet that a test may have left open, and waits until the menu
        // is hidden before the bubble it points at is deleted.
        QMetaObject::invokeMethod(menu(), "close");
        QMetaObject::invokeMethod(m_root->property("sheet").value<QObject *>(), "close");
        QTRY_VERIFY(!menu()->property("visible").toBool());
        delete m_bubble;
        m_bubble = nullptr;
        qDeleteAll(m_others);
        m_others.clear();
        // Resets the three context settings the tests change, so each row starts unselecting, at
        // scale 1.0 and in the light chat.
        m_context->setSelecting(false);
        m_context->setTextScale(1.0);
        m_context->setChatDark(false);
    }
    void cleanupTestCase() {
        // Teardown runs in a fixed order: the root is deleted before the window that holds it, and
        // the engine goes after the objects it created, with the stores last.
        delete m_root;
        TestSupport::closeWindow(m_window);
        m_engine.reset();
        m_stores.reset();
    }

    // A click lands on exactly one target: the link's address (with https:// for "www."), the
    // message itself, "Reenviar" on a failed send, the file chip, the picture, or (choosing
    // messages) the message again even on a link, a chip or a picture. The keyboard reaches the
    // same targets: Tab moves the focus ring over them, Enter or Space presses.
    void clickTargets_data() {
        QTest::addColumn<QVariant>("shown");
        QTest::addColumn<bool>("selecting");
        QTest::addColumn<double>("scale");
        // "text", "link", "row" and "resend" choose a click point, "keys:" lists keys to press in
        // turn, and any other value clicks where the attachment sits.
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("signal");
        QTest::addColumn<QVariant>("argument");

        const QVariant site(QStringLiteral("https://www.qav.com.br"));
        QTest::newRow("link") << QVariant::fromValue(
                                     TestSupport::message(7, QStringLiteral("www.qav.com.br")))
                              << false << 1.0 << "text"
                              << "linkActivated" << site;
        QTest::newRow("link at text scale 1.25")
            << QVariant::fromValue(TestSupport::message(7, QStringLiteral("www.qav.com.br"))) << false << 1.25
            << "text"
            << "linkActivated" << site;
        // The link sits inside a right-to-left run, so this row clicks on the link's own
        // characters rather than at the centre of the text.
        QTest::newRow("link inside right-to-left text")
            << QVariant::fromValue(TestSupport::message(
                   7,
                   QString::fromUtf8(
                       "\xD7\xA8\xD7\x90\xD7\x94 www.qav.com.br \xD7\xA2\xD7\x9B\xD7\xA9\xD7\x99\xD7\x95")))
            << false << 1.0 << "link"
            << "linkActivated" << site;
        // While messages are being chosen, a click on a link reports a tap with the message id
        // instead of opening the link.
        QTest::newRow("link while choosing messages")
            << QVariant::fromValue(TestSupport::message(7, QStringLiteral("www.qav.com.br"))) << true << 1.0
            << "text"
            << "tapped" << QVariant(qint64(7));
        QTest::newRow("plain text") << QVariant::fromValue(TestSupport::message(8, QStringLiteral("Bom dia")))
                                    << false << 1.0 << "text"
                                    << "tapped" << QVariant(qint64(8));
        // Five pixels in from the item's right edge, on the bubble's row but outside its body;
        // this still counts as a tap on the message.
        QTest::newRow("beside the bubble")
            << QVariant::fromValue(TestSupport::message(8, QStringLiteral("Bom dia"))) << false << 1.0
            << "row"
            << "tapped" << QVariant(qint64(8));
        const VozuMessage failed = failedSend(-3, QStringLiteral("Pedido reenviado!"));
        QTest::newRow("resend") << QVariant::fromValue(failed) << false << 1.0 << "resend"
                                << "resendRequested" << QVariant(qint64(-3));
        VozuMessage file = TestSupport::message(9, QString());
        // A file attachment's URL is reported back unchanged through fileRequested.
        const QString pdf = QStringLiteral("http://127.0.0.1:9/nota.pdf");
        file.attachments = {Attachment{QStringLiteral("file"), pdf}};
        QTest::newRow("file chip") << QVariant::fromValue(file) << false << 1.0 << "attachment"
                                   << "fileRequested" << QVariant(pdf);
        VozuMessage picture = TestSupport::message(10, QString());
        // A picture bundled in the resources, so it loads and the bubble shows it as a picture
        // rather than a broken chip.
        const QString logo = QStringLiteral("qrc:/qt/qml/QavVozu/assets/images/qav_logo.png");
        picture.attachments = {Attachment{QStringLiteral("image"), logo}};
        QTest::newRow("picture") << QVariant::fromValue(picture) << false << 1.0 << "attachment"
                                 << "imageRequested" << QVariant(logo);
        QTest::newRow("picture while choosing messages")
            << QVariant::fromValue(picture) << true << 1.0 << "attachment"
            << "tapped" << QVariant(qint64(10));
        QTest::newRow("file chip while choosing messages")
            << QVariant::fromValue(file) << true << 1.0 << "attachment"
            << "tapped" << QVariant(qint64(9));

        // With one target, a single Tab reaches it. Return, Enter and Space each press it.
        QTest::newRow("keys: resend") << QVariant::fromValue(failed) << false << 1.0 << "keys:Tab,Return"
                                      << "resendRequested" << QVariant(qint64(-3));
        QTest::newRow("keys: file chip") << QVariant::fromValue(file) << false << 1.0 << "keys:Tab,Enter"
                                         << "fileRequested" << QVariant(pdf);
        QTest::newRow("keys: picture") << QVariant::fromValue(picture) << false << 1.0 << "keys:Tab,Space"
                                       << "imageRequested" << QVariant(logo);
        QTest::newRow("keys: link") << QVariant::fromValue(
                                           TestSupport::message(7, QStringLiteral("Veja www.qav.com.br")))
                                    << false << 1.25 << "keys:Tab,Space"
                                    << "linkActivated" << site;
        // A failed send with a file and a link: chip, link, "Reenviar", top to bottom.
        VozuMessage all = failedSend(-4, QStringLiteral("Segue www.qav.com.br"));
        all.attachments = file.attachments;
        // With the chip first, two Tabs land on the link and three on "Reenviar".
        QTest::newRow("keys: second target")
            << QVariant::fromValue(all) << false << 1.0 << "keys:Tab,Tab,Return"
            << "linkActivated" << site;
        QTest::newRow("keys: third target")
            << QVariant::fromValue(all) << false << 1.0 << "keys:Tab,Tab,Tab,Return"
            << "resendRequested" << QVariant(qint64(-4));
        // Three Backtabs from outside enter at the last target ("Reenviar") and step back over the
        // link to the chip.
        QTest::newRow("keys: back from the last")
            << QVariant::fromValue(all) << false << 1.0 << "keys:Backtab,Backtab,Backtab,Return"
            << "fileRequested" << QVariant(pdf);
    }
    void clickTargets() {
        QFETCH(QVariant, shown);
        QFETCH(bool, selecting);
        QFETCH(double, scale);
        QFETCH(QString, where);
        QFETCH(QString, signal);
        QFETCH(QVariant, argument);
        // Selecting and scale are set before show(), so the bubble is built with them.
        m_context->setSelecting(selecting);
        m_context->setTextScale(scale);
        show(shown.value<VozuMessage>());
        const auto spies = spyAll();
        const QRectF body = m_bubble->bodyRect();
        if (where.startsWith(QLatin1String("keys:"))) {
            // Strips the five-character "keys:" prefix. Names other than Tab, Backtab, Return and
            // Enter become Space, and Backtab is sent with Shift as a keyboard sends it.
            const QStringList keys = where.mid(5).split(QLatin1Char(','));
            for (const QString &key : keys) {
                const Qt::Key k = key == QLatin1String("Tab")       ? Qt::Key_Tab
                                  : key == QLatin1String("Backtab") ? Qt::Key_Backtab
                                  : key == QLatin1String("Return")  ? Qt::Key_Return
                                  : key == QLatin1String("Enter")   ? Qt::Key_Enter
                                                                    : Qt::Key_Space;
                QTest::keyClick(m_window.get(), k, k == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
            }
        } else {
            QPointF point;
            if (where == QLatin1String("text"))
                point = m_bubble->textRect().center();
            else if (where == QLatin1String("link")) {
                const int from = int(m_bubble->shownText().indexOf(QLatin1String("www")));
                point = (m_bubble->cursorPoint(from) + m_bubble->cursorPoint(from + 13)) / 2;
            } else if (where == QLatin1String("row"))
                point = {m_bubble->width() - 5, m_bubble->height() / 2};
            else if (where == QLatin1String("resend"))
                point = m_bubble->resendRect().center();
            else
                point = body.topLeft() + QPointF(20, 16);
            click(point);
        }
        // Exactly the expected signal must fire, exactly once; every other spy must stay at zero.
        for (const auto &[name, spy] : spies)
            QVERIFY2(spy->count() == (name == signal ? 1 : 0), qPrintable(name));
        const QVariant got = spies.at(signal)->first().first();
        // String arguments (URLs) are compared as text and ids as 64-bit integers, since the row's
        // QVariant holds one or the other.
        if (argument.typeId() == QMetaType::QString)
            QCOMPARE(got.toString(), argument.toString());
        else
            QCOMPARE(got.toLongLong(), argument.toLongLong());
    }

    // Tab visits the messages top to bottom whatever order their items were made in, shows a
    // focus ring on the target it reached, and Shift+Tab goes back.
    void tabFollowsTheMessagesDownTheView() {
        show(TestSupport::message(20, QStringLiteral("Primeira: www.qav.com.br")));
        // Made after the first but shown above it, as a reused delegate can be.
        auto *above = make(TestSupport::message(21, QStringLiteral("Antes: www.vozu.com.br")), 10);
        // The bubble made second is placed above the first, so Tab order must follow position on
        // screen, not creation order.
        m_bubble->setY(200);
        m_others.append(above);
        m_root->forceActiveFocus(); // away from any bubble
        // Taken before any bubble has focus, so the pixels that change afterwards belong to the
        // focus ring.
        const QImage before = m_window->grabWindow();
        QTest::keyClick(m_window.get(), Qt::Key_Tab);
        QTRY_VERIFY(above->hasActiveFocus());
        QCOMPARE(above->focusedTarget(), 0);
        // The ring: pixels around the link change, the link itself aside.
        const QImage ringed = m_window->grabWindow();
        // Counts pixels that changed inside the link's rectangle grown by 5 horizontally and 4
        // vertically, skipping the link itself. More than 20 changed pixels means a ring was drawn
        // around the target.
        const QRectF link = above->targetRects(above->targets().first()).first();
        const QRect around = above->mapRectToScene(link.adjusted(-5, -4, 5, 4)).toAlignedRect();
        int changed = 0;
        for (int y = around.top(); y <= around.bottom(); ++y)
            for (int x = around.left(); x <= around.right(); ++x)
                if (!above->mapRectToScene(link).contains(QPointF(x + 0.5, y + 0.5)) &&
                    before.pixel(x, y) != ringed.pixel(x, y))
                    ++changed;
        QVERIFY2(changed > 20, qPrintable(QString::number(changed)));
        QTest::keyClick(m_window.get(), Qt::Key_Tab);
        // The second Tab leaves the upper bubble's only target for the lower bubble's first
        // target.
        QTRY_VERIFY(m_bubble->hasActiveFocus());
        QCOMPARE(m_bubble->focusedTarget(), 0);
        QTest::keyClick(m_window.get(), Qt::Key_Backtab, Qt::ShiftModifier);
        QTRY_VERIFY(above->hasActiveFocus());
        QSignalSpy links(m_context, &BubbleContext::linkActivated);
        // Return presses the link of the bubble Shift+Tab went back to, so the URL is the upper
        // bubble's.
        QTest::keyClick(m_window.get(), Qt::Key_Return);
        QCOMPARE(links.count(), 1);
        QCOMPARE(links.first().first().toString(), QStringLiteral("https://www.vozu.com.br"));
    }

    // While messages are being chosen the keys press nothing in a bubble, even the one that held
    // the focus ring, and Tab no longer stops at bubbles once the focus has moved on.
    void choosingMessagesTakesTheKeysOffTheTargets() {
        // Any warning that mentions activeFocusOnTab fails the test.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("activeFocusOnTab")));
        show(TestSupport::message(22, QStringLiteral("Veja www.qav.com.br")));
        m_root->forceActiveFocus(); // away from any bubble
        QTest::keyClick(m_window.get(), Qt::Key_Tab);
        QTRY_COMPARE(m_bubble->focusedTarget(), 0);
        m_context->setSelecting(true);
        QSignalSpy links(m_context, &BubbleContext::linkActivated);
        QTest::keyClick(m_window.get(), Qt::Key_Return);
        // The bubble still holds the focus from before choosing began, yet Return opens nothing.
        QCOMPARE(links.count(), 0);
        m_root->forceActiveFocus(); // away from any bubble
        // Only after the focus has left does the bubble drop out of the Tab chain; turning
        // selecting off puts it back at once.
        QTRY_VERIFY(!m_bubble->activeFocusOnTab());
        m_context->setSelecting(false);
        QVERIFY(m_bubble->activeFocusOnTab());
    }

    // In a list laid out newest at the bottom, as the timeline is, Shift+Tab from below enters at
    // the newest message in view and climbs message by message, scrolling each into view, up to
    // the oldest; Tab comes back down.
    void tabWalksAReversedListScrollingIntoView() {
        // Only 160 high, with reused delegates and no cache, so just a few of the eight messages
        // exist at a time and Tab must scroll to reach the others.
        QQmlComponent component(m_engine.get());
        component.setData("import QtQuick\n"
                          "import QavVozu\n"
                          "ListView {\n"
                          "    required property BubbleContext bubbles\n"
                          "    width: 600; height: 160\n"
                          "    clip: true\n"
                          "    verticalLayoutDirection: ListView.BottomToTop\n"
                          "    reuseItems: true\n"
                          "    cacheBuffer: 0\n"
                          "    delegate: MessageBubbleItem {\n"
                          "        required property var modelData\n"
                          "        objectName: \"messageBubble\"\n"
                          "        message: modelData\n"
                          "        context: ListView.view.bubbles\n"
                          "    }\n"
                          "}\n",
                          QUrl(QStringLiteral("qrc:/tst/List.qml")));
        // Index 0 is the newest message (id 100), which BottomToTop places at the bottom.
        QVariantList messages; // newest first, as the timeline's model
        for (int i = 0; i < 8; ++i)
            messages.append(QVariant::fromValue(
                TestSupport::message(100 + i, QStringLiteral("Mensagem %1 www.qav.com.br/%1").arg(i))));
        std::unique_ptr<QQuickItem> list(qobject_cast<QQuickItem *>(component.createWithInitialProperties(
            {{QStringLiteral("bubbles"), QVariant::fromValue(m_context)}})));
        QVERIFY2(list, qPrintable(component.errorString()));
        list->setProperty("model", messages);
        list->setParentItem(m_root);
        m_root->forceActiveFocus(); // away from any bubble
        // Returns the focused bubble's message id, -1 when the focus is not on a bubble, and -2
        // when the bubble lies more than a pixel outside the list's visible height.
        const auto focused = [&]() -> qint64 {
            auto *bubble = qobject_cast<MessageBubbleItem *>(m_window->activeFocusItem());
            if (!bubble)
                return -1;
            // Only a bubble in sight holds the focus.
            const QRectF r = bubble->mapRectToItem(list.get(), bubble->boundingRect());
            return r.top() >= -1 && r.bottom() <= list->height() + 1 ? bubble->messageId() : -2;
        };
        // The first Shift+Tab from the root enters at the newest message, id 100. Each further one
        // climbs to the next older message, up to id 107, which must be scrolled into view to
        // count.
        QTest::keyClick(m_window.get(), Qt::Key_Backtab, Qt::ShiftModifier);
        QTRY_COMPARE(focused(), qint64(100));
        for (int i = 1; i < 8; ++i) {
            QTest::keyClick(m_window.get(), Qt::Key_Backtab, Qt::ShiftModifier);
            QTRY_COMPARE(focused(), qint64(100 + i));
        }
        // Tab walks back down from 106 to 100, again with each message in view.
        for (int i = 6; i >= 0; --i) {
            QTest::keyClick(m_window.get(), Qt::Key_Tab);
            QTRY_COMPARE(focused(), qint64(100 + i));
        }
    }

    // A long press is a long press only: no tap follows when the button comes up.
    void longPressIsNotATap() {
        show(TestSupport::message(11, QStringLiteral("Segure aqui")));
        QSignalSpy taps(m_context, &BubbleContext::tapped);
        QSignalSpy holds(m_context, &BubbleContext::longPressed);
        const QPoint p = at(m_bubble->textRect().center());
        QTest::mousePress(m_window.get(), Qt::LeftButton, {}, p);
        // Waits for the long press while the button is still down; the release comes afterwards
        // and must not add a tap.
        QTRY_COMPARE(holds.count(), 1);
        QTest::mouseRelease(m_window.get(), Qt::LeftButton, {}, p);
        QCOMPARE(holds.first().first().toLongLong(), 11);
        QCOMPARE(taps.count(), 0);
    }

    // Dragging across the text selects it; the copy gives the text as shown, markers gone, line
    // breaks kept. A click elsewhere clears the selection.
    void dragSelectsAndCopiesTheShownText() {
        // The shown text drops the *, _ and ~ markers but keeps the line break, so the selection
        // reads "Pedido confirmado\nhoje não".
        show(TestSupport::message(12, QStringLiteral("*Pedido* _confirmado_\nhoje ~não~")));
        const QRectF text = m_bubble->textRect();
        // The press starts just inside the first line, and the release lands 20 pixels past the
        // end of the last line, so the whole text is covered.
        QTest::mousePress(m_window.get(), Qt::LeftButton, {}, at(text.topLeft() + QPointF(1, 3)));
        QTest::mouseMove(m_window.get(), at(text.center()));
        QTest::mouseMove(m_window.get(), at(text.bottomRight() + QPointF(20, -3)));
        QTest::mouseRelease(m_window.get(), Qt::LeftButton, {}, at(text.bottomRight() + QPointF(20, -3)));
        QCOMPARE(m_bubble->selectedText(), QStringLiteral("Pedido confirmado\nhoje não"));
        // Selecting gives the bubble focus, which lets the copy shortcut reach it.
        QTRY_VERIFY(m_bubble->hasActiveFocus());
        QGuiApplication::clipboard()->clear();
        QTest::keySequence(m_window.get(), QKeySequence::Copy);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Pedido confirmado\nhoje não"));
        // A click beside the bubble clears the selection.
        click({m_bubble->width() - 5, m_bubble->height() / 2});
        QCOMPARE(m_bubble->selectedText(), QString());
    }

    // Selections take whole characters as the reader sees them (emoji sequences, flags, letters
    // with combining accents) and, on a double click, whole words, in any script and direction.
    // A drag or a Shift+click ends either before or after a character, never inside it ("|"
    // separates what may come out).
    void selectionTakesWholeCharactersAndWords_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("scale");
        QTest::addColumn<QString>("gesture");
        // from is where the gesture starts (for a double click, the character clicked). to is
        // where a drag or Shift+click ends; double-click rows leave it at 0.
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("expected");

        // "Família " is 8 characters long, so position 8 is the start of the constant in this row,
        // as position 7 is in the flag row after "Brasil ".
        const QString family = QStringLiteral("Família ") + kFamily + QStringLiteral(" reunida");
        const QString flag = QStringLiteral("Brasil ") + kFlag + QStringLiteral(" campeão");
        // Position 3 is the "e" that the combining accent follows, so a double click there or a
        // Shift+click ending inside it must keep the accent with the letter.
        const QString accent = QStringLiteral("cafe\u0301 quente");
        const QString arabic = QString::fromUtf8("\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 "
                                                 "\xD8\xA8\xD8\xA7\xD9\x84\xD8\xB9\xD8\xA7\xD9\x84\xD9\x85");
        const QString hebrew =
            QString::fromUtf8("\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D");
        // "Pedido " takes 7 characters, so position 8 falls in the Hebrew run that starts at 7,
        // and position 2 falls in "Pedido".
        const QString mixed = QStringLiteral("Pedido ") + hebrew.left(4) + QStringLiteral(" 42");

        QTest::newRow("double click: word")
            << QStringLiteral("Bom dia, Maria") << 1.0 << "double" << 4 << 0 << "dia";
        QTest::newRow("double click: emoji")
            << QStringLiteral("Oi ") + kGrin + QStringLiteral(" tudo") << 1.0 << "double" << 3 << 0 << kGrin;
        QTest::newRow("double click: family emoji") << family << 1.0 << "double" << 8 << 0 << kFamily;
        QTest::newRow("double click: flag") << flag << 1.0 << "double" << 7 << 0 << kFlag;
        QTest::newRow("double click: combining accent")
            << accent << 1.0 << "double" << 3 << 0 << QStringLiteral("cafe\u0301");
        QTest::newRow("double click: Arabic") << arabic << 1.0 << "double" << 7 << 0 << arabic.mid(6);
        QTest::newRow("double click: Hebrew") << hebrew << 1.0 << "double" << 1 << 0 << hebrew.left(4);
        QTest::newRow("double click: Hebrew in Portuguese")
            << mixed << 1.0 << "double" << 8 << 0 << hebrew.left(4);
        QTest::newRow("double click: Portuguese beside Hebrew")
            << mixed << 1.0 << "double" << 2 << 0 << QStringLiteral("Pedido");
        QTest::newRow("double click at text scale 1.25")
            << QStringLiteral("Bom dia") << 1.25 << "double" << 5 << 0 << "dia";
        // The drag ends in the middle of the family character; stopping before it or after it are
        // both accepted.
        QTest::newRow("drag into the family emoji")
            << family << 1.0 << "drag" << 0 << 8 << QStringLiteral("Família |Família ") + kFamily;
        QTest::newRow("drag into the flag")
            << flag << 1.0 << "drag" << 0 << 7 << QStringLiteral("Brasil |Brasil ") + kFlag;
        QTest::newRow("drag across Arabic") << arabic << 1.0 << "drag" << 0 << int(arabic.size()) << arabic;
        QTest::newRow("drag over the Portuguese of mixed text")
            << mixed << 1.0 << "drag" << 0 << 6 << QStringLiteral("Pedido");
        QTest::newRow("drag across Hebrew at text scale 1.25")
            << hebrew << 1.25 << "drag" << 5 << int(hebrew.size()) << hebrew.mid(5);
        QTest::newRow("shift click into the accented letter")
            << accent << 1.0 << "shift" << 0 << 3 << QStringLiteral("caf|cafe\u0301");
        QTest::newRow("shift click into the emoji")
            << QStringLiteral("Oi ") + kGrin + QStringLiteral(" tudo") << 1.0 << "shift" << 0 << 3
            << QStringLiteral("Oi |Oi ") + kGrin;
    }
    void selectionTakesWholeCharactersAndWords() {
        QFETCH(QString, text);
        QFETCH(double, scale);
        QFETCH(QString, gesture);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, expected);
        m_context->setTextScale(scale);
        show(TestSupport::message(30, text));
        // The shown text must equal the input, so the positions in the row refer to the same
        // characters on screen.
        QCOMPARE(m_bubble->shownText(), text);
        const auto end = [&] {
            // When the row allows two outcomes, the end point is the middle of the character at
            // to, to test that a selection cannot end inside it. Otherwise it is the exact cursor
            // point at to.
            return expected.contains(QLatin1Char('|')) ? middleOf(to) : m_bubble->cursorPoint(to);
        };
        if (gesture == QLatin1String("double")) {
            QTest::mouseDClick(m_window.get(), Qt::LeftButton, {}, at(middleOf(from)));
        } else if (gesture == QLatin1String("drag")) {
            QTest::mousePress(m_window.get(), Qt::LeftButton, {}, at(m_bubble->cursorPoint(from)));
            // An intermediate move halfway along, so the selection is dragged rather than jumped.
            QTest::mouseMove(m_window.get(), at((m_bubble->cursorPoint(from) + end()) / 2));
            QTest::mouseMove(m_window.get(), at(end()));
            QTest::mouseRelease(m_window.get(), Qt::LeftButton, {}, at(end()));
        } else {
            // A plain click sets the anchor at from; the Shift+click then extends the selection to
            // the end point.
            click(m_bubble->cursorPoint(from));
            QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::ShiftModifier, at(end()));
        }
        const QStringList allowed = expected.split(QLatin1Char('|'));
        QVERIFY2(allowed.contains(m_bubble->selectedText()),
                 qPrintable(QStringLiteral("selected \"%1\"").arg(m_bubble->selectedText())));
    }

    // A bubble lays its message out again only when its width or the text scale changes: a new
    // colour keeps the layout, and a bubble handed a message shown before (a reused delegate)
    // takes the one the timeline already has. A changed message is laid out anew.
    void laysOutOnlyWhenTheSizeChanges() {
        VozuMessage m = TestSupport::message(40, QStringLiteral("Bom dia, tudo certo?"));
        show(m);
        // Layouts are compared as pointers: the same object means the message was not laid out
        // again.
        const MessageBubbleLayout *first = m_bubble->layout();
        QVERIFY(first);
        // A colour change keeps the layout.
        m_context->setChatDark(true);
        QCOMPARE(m_bubble->layout(), first);
        // A larger text scale gives a new layout with a wider body.
        m_context->setTextScale(1.25);
        QVERIFY(m_bubble->layout() != first);
        QVERIFY(m_bubble->bodyRect().width() > first->bodyRect().width());
        m_context->setWidth(500);
        // Width 500 at scale 1.0 still differs from the first layout, because the width alone
        // changed.
        m_context->setTextScale(1.0);
        QVERIFY(m_bubble->layout() != first);
        m_context->setWidth(600);
        // Back at width 600 and scale 1.0, the bubble gets the very first layout object again, so
        // laid-out messages are kept per size rather than rebuilt.
        QCOMPARE(m_bubble->layout(), first);
        auto *again = make(m, 200);
        m_others.append(again);
        // A second bubble given the same message at the same size takes that same layout.
        QCOMPARE(again->layout(), first);
        m.content = QStringLiteral("Boa tarde");
        again->setMessage(QVariant::fromValue(m));
        QVERIFY(again->layout() != first);
        // Changing the content yields a new layout with the new shown text.
        QCOMPARE(again->layout()->shownText(), QStringLiteral("Boa tarde"));
    }

    // The other side's bubbles cast a faint shadow (black at 4 %, blurred, one pixel down) beside
    // and under them; the agent's own bubbles cast none.
    void shadowUnderTheOtherSideOnly_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("isPrivate");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("shadow");
        QTest::newRow("incoming") << int(VozuMessage::Incoming) << false << false << true;
        QTest::newRow("incoming, dark chat") << int(VozuMessage::Incoming) << false << true << true;
        QTest::newRow("outgoing") << int(VozuMessage::Outgoing) << false << false << false;
        QTest::newRow("private note") << int(VozuMessage::Outgoing) << true << false << false;
    }
    void shadowUnderTheOtherSideOnly() {
        QFETCH(int, type);
        QFETCH(bool, isPrivate);
        QFETCH(bool, dark);
        QFETCH(bool, shadow);
        m_context->setChatDark(dark);
        VozuMessage m = TestSupport::message(33, QStringLiteral("Chegou hoje?"), type);
        m.isPrivate = isPrivate;
        show(m);
        const QImage shot = m_window->grabWindow();
        const QRectF body = m_bubble->bodyRect();
        // A body starting left of x 300 belongs to a left-hand bubble. side is the pixel just left
        // of its body, or the first pixel past the right edge for a right-hand bubble.
        const bool left = body.left() < 300;
        const int side = left ? int(body.left()) - 1 : int(std::ceil(body.right()));
        // A background sample taken at the far side of the window from the bubble, at the body's
        // vertical centre.
        const int far = left ? 590 : 5;
        const QPoint beside = at({qreal(side), body.center().y()});
        // The pixel one row under the body's bottom edge, at its horizontal centre.
        const QPoint below = at({body.center().x(), std::floor(body.bottom()) + 1});
        const int background = qRed(shot.pixel(at({qreal(far), body.center().y()})));
        // The test requires the red channel of that background sample to be 255, in both light and
        // dark rows.
        QCOMPARE(background, 255);
        for (const QPoint &p : {beside, below}) {
            const int value = qRed(shot.pixel(p));
            // With a shadow, both samples must be darker in red than the background; without one
            // they must equal it.
            QVERIFY2(shadow ? value < background : value == background,
                     qPrintable(QStringLiteral("%1 at %2,%3").arg(value).arg(p.x()).arg(p.y())));
        }
    }

    // Right click (or the context-menu key, or Shift+F10, with the bubble focused) on the text
    // opens the text menu: "Copiar" copies the selection and is off without one, "Selecionar
    // tudo" selects the whole shown text. Escape closes the menu before the sheet under it.
    void textMenu_data() {
        QTest::addColumn<QString>("open");
        QTest::addColumn<bool>("selectFirst");
        // 0 presses "Copiar", 1 presses "Selecionar tudo" and -1 presses Escape instead.
        QTest::addColumn<int>("entry");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("copied");
        QTest::newRow("right click, select all")
            << "right" << false << 1 << QStringLiteral("Pedido confirmado hoje") << QString();
        QTest::newRow("right click, copy the selection")
            << "right" << true << 0 << QStringLiteral("confirmado") << QStringLiteral("confirmado");
        QTest::newRow("context-menu key, copy")
            << "menu" << true << 0 << QStringLiteral("confirmado") << QStringLiteral("confirmado");
        QTest::newRow("Shift+F10, select all")
            << "shift+f10" << true << 1 << QStringLiteral("Pedido confirmado hoje") << QString();
        QTest::newRow("right click, Escape")
            << "right" << true << -1 << QStringLiteral("confirmado") << QString();
    }
    void textMenu() {
        QFETCH(QString, open);
        QFETCH(bool, selectFirst);
        QFETCH(int, entry);
        QFETCH(QString, selected);
        QFETCH(QString, copied);
        // Shown text is "Pedido confirmado hoje": position 9 falls inside "confirmado" (positions
        // 7 to 16) and position 2 inside "Pedido".
        show(TestSupport::message(34, QStringLiteral("*Pedido* confirmado hoje")));
        QObject *sheet = m_root->property("sheet").value<QObject *>();
        // The sheet is opened first, so Escape has two layers to choose between.
        QMetaObject::invokeMethod(sheet, "open");
        QTRY_VERIFY(sheet->property("opened").toBool());
        if (selectFirst) {
            // A double click selects "confirmado" and moves the focus to the bubble, which the
            // key-opened rows need.
            QTest::mouseDClick(m_window.get(), Qt::LeftButton, {}, at(middleOf(9)));
            QCOMPARE(m_bubble->selectedText(), QStringLiteral("confirmado"));
            QTRY_VERIFY(m_bubble->hasActiveFocus());
        }
        // A sentinel on the clipboard shows whether "Copiar" wrote to it.
        QGuiApplication::clipboard()->setText(QStringLiteral("antes"));
        // The right click lands on "Pedido", away from the selection, and the selection must
        // survive it.
        if (open == QLatin1String("right"))
            QTest::mouseClick(m_window.get(), Qt::RightButton, {}, at(middleOf(2)));
        else if (open == QLatin1String("menu"))
            QTest::keyClick(m_window.get(), Qt::Key_Menu);
        else
            QTest::keyClick(m_window.get(), Qt::Key_F10, Qt::ShiftModifier);
        QTRY_VERIFY(menu()->property("opened").toBool());
        // The menu records which bubble opened it.
        QCOMPARE(menu()->property("bubble").value<QObject *>(), static_cast<QObject *>(m_bubble));
        // The selection outlives the focus going to the menu: "Copiar" is on exactly with one.
        QCOMPARE(menuItem(0)->property("text").toString(), QStringLiteral("Copiar"));
        QCOMPARE(menuItem(1)->property("text").toString(), QStringLiteral("Selecionar tudo"));
        // "Copiar" is enabled exactly in the rows that selected text first.
        QCOMPARE(menuItem(0)->isEnabled(), selectFirst);
        QVERIFY(menuItem(1)->isEnabled());
        if (entry < 0) {
            QTest::keyClick(m_window.get(), Qt::Key_Escape);
            QTRY_VERIFY(!menu()->property("visible").toBool());
            // Escape closed the menu alone: the sheet under it is still visible.
            QVERIFY(sheet->property("visible").toBool());
        } else {
            QQuickItem *item = menuItem(entry);
            QTest::mouseClick(m_window.get(), Qt::LeftButton, {},
                              item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
            QTRY_VERIFY(!menu()->property("visible").toBool());
        }
        QCOMPARE(m_bubble->selectedText(), selected);
        // When the row expects nothing copied, the clipboard must still hold the sentinel.
        QCOMPARE(QGuiApplication::clipboard()->text(), copied.isEmpty() ? QStringLiteral("antes") : copied);
        // The focus is back on the bubble: the keys copy what the menu left selected.
        QTRY_VERIFY(m_bubble->hasActiveFocus());
        QTest::keySequence(m_window.get(), QKeySequence::Copy);
        // The copy shortcut now copies whatever the menu left selected, the whole shown text after
        // "Selecionar tudo".
        QCOMPARE(QGuiApplication::clipboard()->text(), selected);
    }

    // For a screen reader a bubble is a list item named by its shown text (markers gone); one
    // that starts after the bubble was built still gets it. What can be pressed in it are its
    // children, each with its name, its role and the press action, top to bottom.
    void namedForScreenReaders_data() {
        QTest::addColumn<QVariant>("shown");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("children"); // role|name|signal its press raises

        QTest::newRow("plain text") << QVariant::fromValue(
                                           TestSupport::message(17, QStringLiteral("*Pedido* confirmado")))
                                    << QStringLiteral("Pedido confirmado") << QStringList{};
        VozuMessage all = failedSend(-5, QStringLiteral("_Segue_ www.qav.com.br"));
        all.attachments = {Attachment{QStringLiteral("image"),
                                      QStringLiteral("qrc:/qt/qml/QavVozu/assets/images/qav_logo.png")},
                           Attachment{QStringLiteral("file"), QStringLiteral("http://127.0.0.1:9/nota.pdf")}};
        // Children are listed top to bottom: picture, file chip, link, then "Reenviar". The chip
        // is named with its file name.
        QTest::newRow("picture, file, link and resend")
            << QVariant::fromValue(all) << QStringLiteral("Segue www.qav.com.br")
            << QStringList{QStringLiteral("button|Imagem|imageRequested"),
                           QStringLiteral("button|📎 nota.pdf|fileRequested"),
                           QStringLiteral("link|www.qav.com.br|linkActivated"),
                           QStringLiteral("button|Reenviar|resendRequested")};
    }
    void namedForScreenReaders() {
        QFETCH(QVariant, shown);
        QFETCH(QString, name);
        QFETCH(QStringList, children);
        show(shown.value<VozuMessage>());
        // Turns the screen reader on only after the bubble exists, which tests that a late start
        // still gives the bubble its name and children.
        m_context->accessibilityActiveChanged(true);
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(m_bubble);
        QVERIFY(iface);
        QCOMPARE(iface->role(), QAccessible::ListItem);
        QCOMPARE(iface->text(QAccessible::Name), name);
        QCOMPARE(iface->childCount(), int(children.size()));
        for (int i = 0; i < children.size(); ++i) {
            const QStringList expected = children.at(i).split(QLatin1Char('|'));
            QAccessibleInterface *child = iface->child(i);
            QVERIFY(child);
            // Each child must report the bubble as its parent and its own index back, so a reader
            // can walk the tree both ways.
            QCOMPARE(child->parent(), iface);
            QCOMPARE(iface->indexOfChild(child), i);
            QCOMPARE(child->role(),
                     expected.at(0) == QLatin1String("link") ? QAccessible::Link : QAccessible::Button);
            QCOMPARE(child->text(QAccessible::Name), expected.at(1));
            QVERIFY(child->rect().isValid());
            QAccessibleActionInterface *actions = child->actionInterface();
            QVERIFY(actions);
            // Press is the only action each child offers.
            QCOMPARE(actions->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
            // Fresh spies for each child, so each press is checked on its own: exactly its
            // expected signal fires, once.
            const auto spies = spyAll();
            actions->doAction(QAccessibleActionInterface::pressAction());
            for (const auto &[signal, spy] : spies)
                QVERIFY2(spy->count() == (signal == expected.at(2) ? 1 : 0), qPrintable(signal));
        }
    }

    // A picture that cannot be loaded becomes an inert "Imagem" chip: a click on it is a tap on
    // the message, never the viewer.
    void brokenPictureIsAnInertChip() {
        VozuMessage m = TestSupport::message(16, QString());
        // A local file that does not exist, so the picture fails to load.
        m.attachments = {Attachment{QStringLiteral("image"), QStringLiteral("file:///nao/existe/foto.png")}};
        show(m);
        QSignalSpy taps(m_context, &BubbleContext::tapped);
        QSignalSpy images(m_context, &BubbleContext::imageRequested);
        QTRY_VERIFY(m_bubble->bodyRect().height() < 100); // the chip replaced the 150-high picture
        // Clicks the point where a loaded picture would be; a tap must be reported and no image
        // request.
        click(m_bubble->bodyRect().topLeft() + QPointF(20, 16));
        QCOMPARE(taps.count(), 1);
        QCOMPARE(images.count(), 0);
    }
};

QTEST_MAIN(TestMessageBubble)
#include "tst_messagebubble.moc"
