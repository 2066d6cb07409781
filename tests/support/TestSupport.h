#pragma once
#include "MemorySecureStore.h"

#include "screens/conversation/ConversationScreen.h"

#include <QCoroTask>
#include <QEventLoop>
#include <QList>
#include <QSize>
#include <QTemporaryDir>
#include <exception>
#include <memory>
#include <optional>

class AccountSession;
class AppServices;
class ChatwootCable;
class ChatwootSim;
class QQmlEngine;
class QQuickItem;
class QQuickWindow;

namespace TestSupport {
// A simulator with the Brazilian-Portuguese seed data, listening on a free loopback port;
// null when it cannot listen.
std::unique_ptr<ChatwootSim> startSeededSim();

// A live channel of the seed's agent to the simulator, connected; null when it does not connect.
std::unique_ptr<ChatwootCable> connectedCable(ChatwootSim &sim);

// A session of the seed's agent on the seed's administrator account; with `pubsub`, its record
// has the agent's pubsub token, so a live channel can be made from it.
std::unique_ptr<AccountSession> session(ChatwootSim &sim, bool pubsub = false, double timeoutScale = 1.0);

// The seed's agent (Ana Souza) with the seed's administrator account on the simulator at `base`, as
// the server list stores it.
ServerConfig seededServer(const QUrl &base);

// Stores `server` as the only server and its first account as the last opened: the app then opens
// straight into that account's workspace.
QCoro::Task<> storeWorkspace(ServerConfig server);

// What opens conversation `conv` of the session's account.
ConversationScreen::Params conversationParams(AccountSession *session, qint64 conv);

// A timeline message with a fixed time, for tests that build timelines by hand.
VozuMessage message(qint64 id, const QString &content, int type = VozuMessage::Incoming);

// The shown items under `root` with this object name, in tree order.
QList<QQuickItem *> visibleItems(QQuickItem *root, const QString &name);

// Clicks the middle of `item` once it can take the click: the window has no layout pending and
// the item has held still within the window for a poll. An item a layout has just shown sits at
// its old place, over others, until the window lays it out; a click in between lands on it.
// False when the item never settles.
bool clickWhenStill(QQuickWindow *window, QQuickItem *item, Qt::MouseButton button = Qt::LeftButton);

// Destroys a test window and what it shows so that no image texture outlives it (see the source).
void closeWindow(std::unique_ptr<QQuickWindow> &window);

// The median of benchmark samples (0 for none).
double median(QList<double> samples);

// Keeps every test away from the user's real settings and keychain: test-mode paths, the
// preferences in a fresh ini file, and (unless `keychain`) an in-memory secure store.
struct IsolatedStores {
    QTemporaryDir dir;
    std::shared_ptr<MemorySecureStore> secure;
    QString preferencesFile;

    explicit IsolatedStores(bool keychain = false);
    ~IsolatedStores();
    void resetPreferences(); // an empty preferences store
};

// What the window tests stand on: test stores, the app's services (the workspace not maximised,
// the tests set the widths), the seeded simulator, and the app's root view in a shown window.
// start() makes stores, services and simulator; show() the window, so a test can seed and store
// what it opens on in between. Made in init() and closed in cleanup(), each test function begins
// on a fresh window, and one failure leaves nothing behind for the next.
struct AppWindow {
    std::unique_ptr<IsolatedStores> stores;
    std::unique_ptr<AppServices> services;
    std::unique_ptr<ChatwootSim> sim;
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;

    bool start();                             // false when the simulator cannot listen
    bool show(QSize size = QSize(1100, 700)); // false when the root view fails or the window never shows
    // start(), the seed's agent and account stored as the one the app opens on, and show().
    bool showWorkspace(QSize size = QSize(1100, 700));
    void close(); // the window first (see closeWindow), then the rest
    AppWindow();
    ~AppWindow();
};

namespace detail {
// QCoro::waitFor never leaves its loop when the task throws; this one rethrows instead.
template <typename T>
QCoro::Task<> capture(QCoro::Task<T> task, std::optional<T> *value, std::exception_ptr *error,
                      QEventLoop *loop) {
    try {
        value->emplace(co_await std::move(task));
    } catch (...) {
        *error = std::current_exception();
    }
    loop->quit();
}
inline QCoro::Task<> captureVoid(QCoro::Task<> task, bool *done, std::exception_ptr *error,
                                 QEventLoop *loop) {
    try {
        co_await std::move(task);
    } catch (...) {
        *error = std::current_exception();
    }
    *done = true;
    loop->quit();
}
} // namespace detail

// Runs a task to completion on a nested event loop; its exception, if any, is rethrown here.
template <typename T> T await(QCoro::Task<T> &&task) {
    QEventLoop loop;
    std::optional<T> value;
    std::exception_ptr error;
    auto runner = detail::capture(std::move(task), &value, &error, &loop);
    if (!value && !error)
        loop.exec();
    if (error)
        std::rethrow_exception(error);
    return std::move(*value);
}
inline void await(QCoro::Task<> &&task) {
    QEventLoop loop;
    bool done = false;
    std::exception_ptr error;
    auto runner = detail::captureVoid(std::move(task), &done, &error, &loop);
    if (!done)
        loop.exec();
    if (error)
        std::rethrow_exception(error);
}
} // namespace TestSupport
