#pragma once
// What the conversation benchmarks share: the start of a benchmark in a window, waiting on the
// event loop, the process's resident memory, a conversation view in a window and the
// simulator's longest conversation.
#include "ChatwootSim.h"
#include "SeedData.h"
#include "TestSupport.h"
#include "core/AppStartup.h"
#include "screens/conversation/ConversationScreen.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTextStream>
#include <algorithm>
#include <functional>
#include <memory>

namespace Bench {
// The start of a benchmark in a window: the offscreen platform unless another is asked for, the
// app's own information quiet, stores of its own (never the agent's settings and keychain) and
// the runtime as the app prepares it.
class WindowBench {
public:
    WindowBench(int &argc, char **argv)
        : m_app(offscreenUnlessSet(argc), argv)
        , m_argc(argc)
        , m_argv(argv) {
        QLoggingCategory::setFilterRules(QStringLiteral("qav.*.info=false\nqav.*.debug=false"));
        AppStartup::prepareRuntime();
    }

    QGuiApplication *app() { return &m_app; }

    // The first argument as a count of at least 1; `fallback` without one.
    int count(int fallback) const {
        return m_argc > 1 ? std::max(1, QString::fromLocal8Bit(m_argv[1]).toInt()) : fallback;
    }

    // The simulator with its seed; null, said on stderr, when it does not start.
    static std::unique_ptr<ChatwootSim> startSim() {
        auto sim = TestSupport::startSeededSim();
        if (!sim)
            QTextStream(stderr) << "simulator did not start\n";
        return sim;
    }

private:
    static int &offscreenUnlessSet(int &argc) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        return argc;
    }

    QGuiApplication m_app;
    TestSupport::IsolatedStores m_stores;
    int m_argc;
    char **m_argv;
};

inline bool spinUntil(const std::function<bool()> &done, int timeoutMs = 10000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

// Waits for the next frame the window presents.
inline bool nextFrame(QQuickWindow *window) {
    bool drawn = false;
    const auto c = QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] { drawn = true; });
    window->update();
    const bool ok = spinUntil([&] { return drawn; });
    QObject::disconnect(c);
    return ok;
}

// A duration for the figures.
inline QString ms(double v, int decimals = 2) {
    return QString::number(v, 'f', decimals) + QStringLiteral(" ms");
}

// A key pressed and released on the window, as the agent types it.
inline void keystroke(QQuickWindow &window, Qt::Key key, const QString &text) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(&window, &press);
    QCoreApplication::sendEvent(&window, &release);
}

inline double rssKiB() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble();
    return 0;
}

inline QQuickItem *findListView(QQuickItem *root) {
    return root->findChild<QQuickItem *>(QStringLiteral("timeline"));
}

// A conversation view over `screen`, filling the window.
inline QQuickItem *createView(QQmlEngine *engine, QQuickWindow *window, ConversationScreen *screen) {
    QQmlComponent component(engine);
    component.setData("import QavVozu\nConversationView {}", QUrl(QStringLiteral("qrc:/bench/View.qml")));
    if (!component.isReady()) {
        QTextStream(stderr) << component.errorString();
        return nullptr;
    }
    QObject *object = component.createWithInitialProperties(
        {{QStringLiteral("screen"), QVariant::fromValue(screen)}, {QStringLiteral("embedded"), false}});
    auto *view = qobject_cast<QQuickItem *>(object);
    if (!view) {
        QTextStream(stderr) << component.errorString();
        return nullptr;
    }
    view->setParentItem(window->contentItem());
    view->setSize(window->size());
    return view;
}

inline qint64 longestConversation(ChatwootSim &sim) {
    QHash<qint64, int> sizes;
    for (const SimMessage &m : sim.state().messages)
        if (m.accountId == SeedData::kAdminAccountId)
            ++sizes[m.conversationId];
    qint64 best = 0;
    for (auto it = sizes.cbegin(); it != sizes.cend(); ++it)
        if (best == 0 || it.value() > sizes.value(best))
            best = it.key();
    return best;
}
} // namespace Bench
