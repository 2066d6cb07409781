// One timeline bubble under real mouse and keys: what a click reaches (link, tap, "Reenviar",
// a file chip, a broken picture), a long press, selecting and copying the displayed text, and
// where the bubble sits and how wide it grows.
#include "TestSupport.h"
#include "core/AppStartup.h"
#include "screens/conversation/MessageBubbleItem.h"

#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

Q_IMPORT_QML_PLUGIN(QavVozuPlugin)
Q_IMPORT_QML_PLUGIN(QavStylePlugin)

namespace {
const QByteArray kScene = QByteArrayLiteral("import QtQuick\n"
                                            "import QavVozu\n"
                                            "Item {\n"
                                            "    property alias context: bubbles\n"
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
                                            "}\n");
} // namespace

class TestMessageBubble : public QObject {
    Q_OBJECT
    std::unique_ptr<TestSupport::IsolatedStores> m_stores;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    QQuickItem *m_root = nullptr;
    BubbleContext *m_context = nullptr;
    MessageBubbleItem *m_bubble = nullptr;

    void show(const VozuMessage &m) {
        delete m_bubble;
        m_bubble = new MessageBubbleItem(m_root);
        QQmlEngine::setContextForObject(m_bubble, qmlContext(m_root)); // as a delegate has one
        m_bubble->setContext(m_context);
        m_bubble->setMessage(QVariant::fromValue(m));
        m_bubble->setY(10);
    }
    QPoint at(const QPointF &local) const { return m_bubble->mapToScene(local).toPoint(); }
    void click(const QPointF &local) { QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, at(local)); }

private Q_SLOTS:
    void initTestCase() {
        m_stores = std::make_unique<TestSupport::IsolatedStores>();
        AppStartup::prepareRuntime();
        m_engine = std::make_unique<QQmlEngine>();
        m_window = std::make_unique<QQuickWindow>();
        m_window->resize(600, 500);
        QQmlComponent component(m_engine.get());
        component.setData(kScene, QUrl(QStringLiteral("qrc:/tst/Bubble.qml")));
        m_root = qobject_cast<QQuickItem *>(component.create());
        QVERIFY2(m_root, qPrintable(component.errorString()));
        m_root->setParentItem(m_window->contentItem());
        m_root->setSize(m_window->size());
        m_context = m_root->property("context").value<BubbleContext *>();
        QVERIFY(m_context);
        m_window->show();
        m_window->requestActivate();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    void cleanup() {
        delete m_bubble;
        m_bubble = nullptr;
        m_context->setSelecting(false);
    }
    void cleanupTestCase() {
        delete m_root;
        m_window.reset();
        m_engine.reset();
        m_stores.reset();
    }

    // A click lands on exactly one target: the link's address (with https:// for "www."), the
    // message itself, "Reenviar" on a failed send, the file chip, the picture, or (choosing
    // messages) the message again even on a link, a chip or a picture.
    void clickTargets_data() {
        QTest::addColumn<QVariant>("shown");
        QTest::addColumn<bool>("selecting");
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("signal");
        QTest::addColumn<QVariant>("argument");

        QTest::newRow("link") << QVariant::fromValue(
                                     TestSupport::message(7, QStringLiteral("www.qav.com.br")))
                              << false << "text"
                              << "linkActivated" << QVariant(QStringLiteral("https://www.qav.com.br"));
        QTest::newRow("link while choosing messages")
            << QVariant::fromValue(TestSupport::message(7, QStringLiteral("www.qav.com.br"))) << true
            << "text"
            << "tapped" << QVariant(qint64(7));
        QTest::newRow("plain text") << QVariant::fromValue(TestSupport::message(8, QStringLiteral("Bom dia")))
                                    << false << "text"
                                    << "tapped" << QVariant(qint64(8));
        QTest::newRow("beside the bubble")
            << QVariant::fromValue(TestSupport::message(8, QStringLiteral("Bom dia"))) << false << "row"
            << "tapped" << QVariant(qint64(8));
        VozuMessage failed =
            TestSupport::message(-3, QStringLiteral("Pedido reenviado!"), VozuMessage::Outgoing);
        failed.status = QStringLiteral("failed");
        QTest::newRow("resend") << QVariant::fromValue(failed) << false << "resend"
                                << "resendRequested" << QVariant(qint64(-3));
        VozuMessage file = TestSupport::message(9, QString());
        file.attachments = {
            Attachment{QStringLiteral("file"), QStringLiteral("http://127.0.0.1:9/nota.pdf")}};
        QTest::newRow("file chip") << QVariant::fromValue(file) << false << "attachment"
                                   << "fileRequested"
                                   << QVariant(QStringLiteral("http://127.0.0.1:9/nota.pdf"));
        VozuMessage picture = TestSupport::message(10, QString());
        const QString logo = QStringLiteral("qrc:/qt/qml/QavVozu/assets/images/qav_logo.png");
        picture.attachments = {Attachment{QStringLiteral("image"), logo}};
        QTest::newRow("picture") << QVariant::fromValue(picture) << false << "attachment"
                                 << "imageRequested" << QVariant(logo);
        QTest::newRow("picture while choosing messages")
            << QVariant::fromValue(picture) << true << "attachment"
            << "tapped" << QVariant(qint64(10));
        QTest::newRow("file chip while choosing messages")
            << QVariant::fromValue(file) << true << "attachment"
            << "tapped" << QVariant(qint64(9));
    }
    void clickTargets() {
        QFETCH(QVariant, shown);
        QFETCH(bool, selecting);
        QFETCH(QString, where);
        QFETCH(QString, signal);
        QFETCH(QVariant, argument);
        m_context->setSelecting(selecting);
        show(shown.value<VozuMessage>());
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
        const QRectF body = m_bubble->bodyRect();
        QPointF point;
        if (where == QLatin1String("text"))
            point = m_bubble->textRect().center();
        else if (where == QLatin1String("row"))
            point = {m_bubble->width() - 5, m_bubble->height() / 2};
        else if (where == QLatin1String("resend"))
            point = m_bubble->resendRect().center();
        else
            point = body.topLeft() + QPointF(20, 16);
        click(point);
        for (const auto &[name, spy] : spies)
            QVERIFY2(spy->count() == (name == signal ? 1 : 0), qPrintable(name));
        const QVariant got = spies[signal]->first().first();
        if (argument.typeId() == QMetaType::QString)
            QCOMPARE(got.toString(), argument.toString());
        else
            QCOMPARE(got.toLongLong(), argument.toLongLong());
    }

    // A long press is a long press only: no tap follows when the button comes up.
    void longPressIsNotATap() {
        show(TestSupport::message(11, QStringLiteral("Segure aqui")));
        QSignalSpy taps(m_context, &BubbleContext::tapped);
        QSignalSpy holds(m_context, &BubbleContext::longPressed);
        const QPoint p = at(m_bubble->textRect().center());
        QTest::mousePress(m_window.get(), Qt::LeftButton, {}, p);
        QTRY_COMPARE(holds.count(), 1);
        QTest::mouseRelease(m_window.get(), Qt::LeftButton, {}, p);
        QCOMPARE(holds.first().first().toLongLong(), 11);
        QCOMPARE(taps.count(), 0);
    }

    // Dragging across the text selects it; the copy gives the text as shown, markers gone, line
    // breaks kept. A click elsewhere clears the selection.
    void dragSelectsAndCopiesTheShownText() {
        show(TestSupport::message(12, QStringLiteral("*Pedido* _confirmado_\nhoje ~não~")));
        const QRectF text = m_bubble->textRect();
        QTest::mousePress(m_window.get(), Qt::LeftButton, {}, at(text.topLeft() + QPointF(1, 3)));
        QTest::mouseMove(m_window.get(), at(text.center()));
        QTest::mouseMove(m_window.get(), at(text.bottomRight() + QPointF(20, -3)));
        QTest::mouseRelease(m_window.get(), Qt::LeftButton, {}, at(text.bottomRight() + QPointF(20, -3)));
        QCOMPARE(m_bubble->selectedText(), QStringLiteral("Pedido confirmado\nhoje não"));
        QTRY_VERIFY(m_bubble->hasActiveFocus());
        QGuiApplication::clipboard()->clear();
        QTest::keySequence(m_window.get(), QKeySequence::Copy);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Pedido confirmado\nhoje não"));
        click({m_bubble->width() - 5, m_bubble->height() / 2});
        QCOMPARE(m_bubble->selectedText(), QString());
    }

    // Sides and widths: the other side's bubbles on the left, the agent's on the right, 14 from
    // the edge; a short text makes a narrow bubble, a long one wraps at the limit.
    void sidesAndWidths() {
        show(TestSupport::message(13, QStringLiteral("Oi")));
        QCOMPARE(m_bubble->bodyRect().left(), 14.0);
        QVERIFY(m_bubble->bodyRect().width() < 120);
        show(TestSupport::message(14, QStringLiteral("Oi"), VozuMessage::Outgoing));
        QCOMPARE(m_bubble->bodyRect().right(), 600.0 - 14);
        const qreal oneLine = m_bubble->textRect().height();
        show(TestSupport::message(
            15, QString(60, QLatin1Char(' ')).replace(QLatin1String(" "), QLatin1String("palavra "))));
        // Wrapped at the limit, then as wide as its widest line: at most one word short of it.
        QVERIFY(m_bubble->bodyRect().width() <= 420.0);
        QVERIFY(m_bubble->bodyRect().width() > 420.0 - 80);
        QVERIFY(m_bubble->textRect().height() > 3 * oneLine);
        QCOMPARE(m_bubble->height(), m_bubble->bodyRect().bottom() + 3);
    }

    // For a screen reader a bubble is a list item named by its shown text (markers gone); one
    // that starts after the bubble was built still gets it.
    void namedForScreenReaders() {
        show(TestSupport::message(17, QStringLiteral("*Pedido* confirmado")));
        m_context->accessibilityActiveChanged(true);
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(m_bubble);
        QVERIFY(iface);
        QCOMPARE(iface->role(), QAccessible::ListItem);
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Pedido confirmado"));
    }

    // A picture that cannot be loaded becomes an inert "Imagem" chip: a click on it is a tap on
    // the message, never the viewer.
    void brokenPictureIsAnInertChip() {
        VozuMessage m = TestSupport::message(16, QString());
        m.attachments = {Attachment{QStringLiteral("image"), QStringLiteral("file:///nao/existe/foto.png")}};
        show(m);
        QSignalSpy taps(m_context, &BubbleContext::tapped);
        QSignalSpy images(m_context, &BubbleContext::imageRequested);
        QTRY_VERIFY(m_bubble->bodyRect().height() < 100); // the chip replaced the 150-high picture
        click(m_bubble->bodyRect().topLeft() + QPointF(20, 16));
        QCOMPARE(taps.count(), 1);
        QCOMPARE(images.count(), 0);
    }
};

QTEST_MAIN(TestMessageBubble)
#include "tst_messagebubble.moc"
