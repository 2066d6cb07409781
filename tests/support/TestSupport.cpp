/*
 * Helpers shared by the tests. IsolatedStores points Storage at a preferences file of its own and
 * at either a MemorySecureStore or the platform keychain, and puts the defaults back when it is
 * destroyed. startSeededSim, session and connectedCable build a seeded simulator and a session or
 * cable for the seed's agent. The window helpers close windows so no textures stay behind and
 * click items once they stop moving. AppWindow builds stores, services, the simulator and a QML
 * root in that order, and close() drops them window first.
 */
#include "TestSupport.h"
#include "ChatwootSim.h"
#include "SeedData.h"
#include "core/AppStartup.h"
#include "services/AccountSession.h"
#include "services/AppServices.h"
#include "services/ChatwootCable.h"
#include "services/Storage.h"

#include <algorithm>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtQuickTest/quicktest.h>
#include <QtTest>

TestSupport::IsolatedStores::IsolatedStores(bool keychain) {
    // Test mode sends QStandardPaths lookups to test locations, away from the user's own files.
    QStandardPaths::setTestModeEnabled(true);
    preferencesFile = dir.filePath(QStringLiteral("preferences.ini"));
    Storage::setPreferencesFile(preferencesFile);
    if (keychain) {
        Storage::setSecureStore(nullptr); // the platform keychain, under the test service name
    } else {
        secure = std::make_shared<MemorySecureStore>();
        Storage::setSecureStore(secure);
    }
}

TestSupport::IsolatedStores::~IsolatedStores() {
    // Both Storage settings go back to their defaults, so a later test starts from the keychain
    // and no preferences file.
    Storage::setSecureStore(nullptr);
    Storage::setPreferencesFile(QString());
}

void TestSupport::IsolatedStores::resetPreferences() {
    // Only the file is deleted; Storage still points at the same path.
    QFile::remove(preferencesFile);
}

std::unique_ptr<ChatwootSim> TestSupport::startSeededSim() {
    auto sim = std::make_unique<ChatwootSim>();
    SeedData::seed(sim->state());
    // Callers such as startSeeded treat nullptr as "cannot listen".
    if (!sim->start())
        return nullptr;
    return sim;
}

double TestSupport::median(QList<double> samples) {
    std::sort(samples.begin(), samples.end());
    // samples is taken by value, so sorting leaves the caller's list alone; for an even count the
    // upper middle is taken, e.g. [1,2,3,4] gives index 2, value 3; an empty list gives 0.
    return samples.isEmpty() ? 0 : samples[samples.size() / 2];
}

std::unique_ptr<ChatwootCable> TestSupport::connectedCable(ChatwootSim &sim) {
    auto cable = std::make_unique<ChatwootCable>(sim.cableUrl().toString(), SeedData::agentPubsubToken(),
                                                 SeedData::kAdminAccountId, SeedData::kAgentId);
    // The spy exists before connect(), so a change emitted during the call is still counted; if
    // there is none within 5 s, nullptr is returned.
    QSignalSpy connected(cable.get(), &ChatwootCable::connectedChanged);
    cable->connect();
    if (!connected.wait(5000))
        return nullptr;
    return cable;
}

VozuMessage TestSupport::message(qint64 id, const QString &content, int type) {
    VozuMessage m;
    m.id = id;
    m.content = content;
    m.messageType = type;
    m.createdAt = 1765800000;
    return m;
}

void TestSupport::closeWindow(std::unique_ptr<QQuickWindow> &window) {
    if (!window)
        return;
    // The software scene graph frees an image's texture only on a frame drawn after the image
    // left Qt Quick's pixmap cache; textures of images still cached when the window goes are
    // never freed, and the leak checker reports them at exit. So: drop what the window shows,
    // purge the cache, draw one more frame, then close.
    const QList<QQuickItem *> shown = window->contentItem()->childItems();
    // Only items whose QObject parent is the window are deleted.
    for (QQuickItem *item : shown) {
        if (item->parent() == window.get())
            delete item;
    }
    // Flushes pending deleteLater() requests now, so those objects are gone before the resources
    // are released and the last frame is drawn.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    window->releaseResources();
    if (window->isExposed()) {
        // The spy is made before update() so the frame is caught; the wait result is ignored, and
        // a window that is not exposed skips the frame.
        QSignalSpy drawn(window.get(), &QQuickWindow::afterRendering);
        window->update();
        drawn.wait(2000);
    }
    window.reset();
}

bool TestSupport::clickWhenStill(QQuickWindow *window, QQuickItem *item, Qt::MouseButton button) {
    if (!window || !item)
        return false;
    QPointer<QQuickItem> target(item);
    // last starts at (-1,-1), so the first sample only records a position; a click needs two equal
    // samples about 50 ms apart that lie inside the window.
    QPointF last(-1, -1);
    QDeadlineTimer deadline(5000);
    // Polled as QTRY_ does: menus and sheets move from frame to frame as they open.
    while (!deadline.hasExpired()) {
        // The QPointer becomes null if the item is destroyed while polling, which ends with false.
        if (!target)
            return false;
        // While a polish is pending, layout may still move the item, so no position is sampled.
        if (!QQuickTest::qIsPolishScheduled(window)) {
            const QPointF now = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
            if (now == last && QRectF(QPointF(), window->size()).contains(now)) {
                QTest::mouseClick(window, button, {}, now.toPoint());
                return true;
            }
            last = now;
        }
        QTest::qWait(50);
    }
    return false;
}

QList<QQuickItem *> TestSupport::visibleItems(QQuickItem *root, const QString &name) {
    QList<QQuickItem *> out;
    // A hidden item prunes its whole subtree; matches come out parent first, depth first.
    if (!root || !root->isVisible())
        return out;
    if (root->objectName() == name)
        out.append(root);
    const QList<QQuickItem *> children = root->childItems();
    for (QQuickItem *child : children)
        out += visibleItems(child, name);
    return out;
}

std::unique_ptr<AccountSession> TestSupport::session(ChatwootSim &sim, bool pubsub, double timeoutScale) {
    ServerConfig server;
    server.id = QStringLiteral("1700000000001");
    server.url = sim.baseUrl().toString();
    server.token = SeedData::agentToken();
    server.agentId = SeedData::kAgentId;
    // With pubsub false, pubsubToken is left unset.
    if (pubsub)
        server.pubsubToken = SeedData::agentPubsubToken();
    VozuAccount account{SeedData::kAdminAccountId, QStringLiteral("QAV Atendimento"),
                        QStringLiteral("administrator")};
    server.accounts.append(account);
    AccountSession::Options options;
    options.timeoutScale = timeoutScale;
    return std::make_unique<AccountSession>(server, account, options);
}

ConversationScreen::Params TestSupport::conversationParams(AccountSession *session, qint64 conv) {
    ConversationScreen::Params p;
    p.session = session;
    p.conversationId = conv;
    p.contactName = QStringLiteral("Contato");
    return p;
}

ServerConfig TestSupport::seededServer(const QUrl &base) {
    ServerConfig s;
    s.id = QStringLiteral("1700000900000");
    s.url = base.toString();
    s.token = SeedData::agentToken();
    s.agentName = QStringLiteral("Ana Souza");
    s.agentId = SeedData::kAgentId;
    s.accounts = {
        {SeedData::kAdminAccountId, QStringLiteral("QAV Atendimento"), QStringLiteral("administrator")}};
    return s;
}

QCoro::Task<> TestSupport::storeWorkspace(ServerConfig server) {
    QList<ServerConfig> list;
    list.append(server);
    // The servers are saved before setLast; server.accounts must not be empty, since first() is
    // read.
    co_await Storage::saveServers(list);
    co_await Storage::setLast(server.id, server.accounts.first().id);
}

TestSupport::AppWindow::AppWindow() = default;

TestSupport::AppWindow::~AppWindow() {
    close();
}

bool TestSupport::AppWindow::start() {
    stores = std::make_unique<IsolatedStores>();
    AppServices::Config config;
    config.maximiseWorkspace = false;
    services = std::make_unique<AppServices>(config);
    sim = startSeededSim();
    return sim != nullptr;
}

bool TestSupport::AppWindow::show(QSize size) {
    window = std::make_unique<QQuickWindow>();
    window->resize(size);
    engine = std::make_unique<QQmlEngine>();
    services->install(engine.get());
    // If the root cannot be created, the window is never shown and false is returned.
    if (!AppStartup::createRoot(engine.get(), window.get()))
        return false;
    window->show();
    return QTest::qWaitForWindowExposed(window.get());
}

bool TestSupport::AppWindow::showWorkspace(QSize size) {
    if (!start())
        return false;
    // The workspace is written to Storage before show(), so it is already stored when createRoot
    // builds the root.
    await(storeWorkspace(seededServer(sim->baseUrl())));
    return show(size);
}

void TestSupport::AppWindow::close() {
    // Stores go last, so Storage defaults come back only after everything that used them is gone;
    // a second call, as from the destructor, finds every pointer null and does nothing.
    if (window)
        closeWindow(window);
    engine.reset();
    services.reset();
    sim.reset();
    stores.reset();
}
