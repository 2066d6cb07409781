/*
 * Renders the composer bar on its own into a PNG for one named scene. A simulator is seeded with
 * the standard data plus three canned responses, and a conversation screen is opened on the
 * administrator account's first conversation. A ComposerBar from an inline QML document is bound
 * to that screen in a window. A timer at 800 ms puts the bar into the scene's state, and a second
 * at 1800 ms grabs the window and ends the event loop; the function returns that loop's 0 or 1.
 */
#include "ComposerScene.h"
#include "ChatwootSim.h"
#include "SeedData.h"
#include "TestSupport.h"
#include "core/AppStartup.h"
#include "core/Navigator.h"
#include "screens/conversation/Composer.h"
#include "screens/conversation/ConversationScreen.h"
#include "services/AccountSession.h"
#include "services/ChatwootApi.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

namespace {
// Appends one canned response to the seed's administrator account, taking its id from the state's
// nextId counter for that table.
void addCanned(SimState &state, const QString &code, const QString &content) {
    SimCannedResponse c;
    c.id = state.nextId("canned_responses");
    c.accountId = SeedData::kAdminAccountId;
    c.shortCode = code;
    c.content = content;
    state.cannedResponses.append(c);
}

// Checks root itself first, because findChild searches only the subtree below it; callers skip
// their step when neither finds an object.
QObject *findNamed(QObject *root, const QString &name) {
    return root->objectName() == name ? root : root->findChild<QObject *>(name);
}

// A background coloured by the bar's chatDark flag, with the bar anchored along the bottom and
// exposed through the bar alias that the C++ side reads back.
const char *const kSceneQml = R"(
import QtQuick
import QavVozu
Rectangle {
    property alias bar: composerBar
    color: composerBar.chatDark ? "#0B141A" : "#EFEAE2"
    ComposerBar {
        id: composerBar
        objectName: "composerBar"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
    }
}
)";
} // namespace

int renderComposerScene(const QString &scene, QSize size, const QString &out) {
    ChatwootSim sim;
    SeedData::seed(sim.state());
    addCanned(sim.state(), QStringLiteral("saudacao"),
              QStringLiteral("Olá! Obrigado por falar com a QAV. Como posso ajudar hoje?"));
    addCanned(sim.state(), QStringLiteral("saudacao-noite"),
              QStringLiteral("Boa noite! Nosso atendimento volta às 8h, mas sua mensagem já está registrada "
                             "e responderemos assim que possível."));
    addCanned(sim.state(), QStringLiteral("pesquisa"),
              QStringLiteral("Poderia avaliar nosso atendimento de 1 a 5? Sua opinião é muito importante. "
                             "Saudações da equipe QAV!"));
    if (!sim.start())
        return 1;
    TestSupport::await(AppStartup::applyStoredPreferences());

    const auto session = TestSupport::session(sim);
    ConversationScreen::Params p = TestSupport::conversationParams(session.get(), 0);
    // The params are built with 0 and then given the first admin-account conversation in the
    // state's order; with none, the id stays 0.
    for (const SimConversation &c : sim.state().conversations)
        if (c.accountId == SeedData::kAdminAccountId && p.conversationId == 0)
            p.conversationId = c.displayId;
    p.contactName = QStringLiteral("Maria Clara");
    ConversationScreen screen;
    screen.open(p);

    QQuickWindow window;
    window.resize(size);
    window.setColor(Qt::white);
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(kSceneQml, QUrl(QStringLiteral("qrc:/scenes/Composer.qml")));
    auto *root = qobject_cast<QQuickItem *>(component.create());
    if (!root) {
        qWarning().noquote() << component.errorString();
        return 1;
    }
    root->setParentItem(window.contentItem());
    // A visual parent alone does not own the item; making the window its QObject parent too
    // deletes it together with the window.
    root->setParent(&window);
    root->setSize(size);
    Navigator::instance()->attachWindow(&window);
    auto *bar = root->property("bar").value<QQuickItem *>();
    bar->setProperty("screen", QVariant::fromValue(&screen));
    // chatDark is true only for composer-dark, and it also picks the darker background in the
    // scene QML.
    bar->setProperty("chatDark", scene == QLatin1String("composer-dark"));
    auto *composer = bar->property("composer").value<Composer *>();
    window.show();

    // Captures locals by reference, which holds because the event loop runs at the end of this
    // function while they are alive.
    QTimer::singleShot(800, &window, [&] {
        QMetaObject::invokeMethod(bar, "focusInput");
        if (scene == QLatin1String("composer")) {
            composer->setPrivateNote(true);
            composer->setText(QStringLiteral("/sau"));
        } else if (scene == QLatin1String("composer-dark")) {
            composer->setText(QStringLiteral("Oi, Maria! Conferi aqui: o pedido 10428 saiu hoje cedo.\n"
                                             "Chega até sexta-feira."));
        } else if (scene == QLatin1String("composer-sending")) {
            // An upload the server holds back: the spinner and the disabled buttons show.
            sim.script(QStringLiteral("POST"),
                       QStringLiteral("/api/v1/accounts/%1/conversations/%2/messages")
                           .arg(SeedData::kAdminAccountId)
                           .arg(p.conversationId),
                       SimFault::delay(5000));
            // A 16x16 solid image in the temp directory. The messages POST is held for 5000 ms,
            // well past the capture at 1800 ms, so the send is still pending in the picture.
            const QString path = QDir::temp().filePath(QStringLiteral("composer-scene.png"));
            QImage image(16, 16, QImage::Format_RGB32);
            image.fill(Qt::darkCyan);
            image.save(path);
            composer->sendFile(path);
        } else if (scene == QLatin1String("composer-writing")) {
            composer->setText(QStringLiteral("Oi, Maria! Conferi aqui o seu pedido."));
            if (QObject *b = findNamed(bar, QStringLiteral("expandButton")))
                QMetaObject::invokeMethod(b, "clicked");
        } else {
            // Any other scene name clicks a button: the canned one for composer-canned, and the
            // attach one for composer-attach and for every unknown name.
            const QString button = scene == QLatin1String("composer-canned") ? QStringLiteral("cannedButton")
                                                                             : QStringLiteral("attachButton");
            if (QObject *b = findNamed(bar, button))
                QMetaObject::invokeMethod(b, "clicked");
        }
    });
    // Fires a second after the scene step; exec returns 0 when the PNG is written and 1 when
    // saving fails.
    QTimer::singleShot(1800, &window, [&] {
        const QImage image = window.grabWindow();
        QCoreApplication::exit(image.save(out) ? 0 : 1);
    });
    return QCoreApplication::exec();
}
