#pragma once
#include <QCoroTask>
#include <QUrl>

class QQmlEngine;
class QQuickItem;
class QQuickWindow;

namespace AppStartup {
// Process-wide settings that must precede any QML: names for the preferences store, the
// controls style, the Brazilian Portuguese locale and the toolkit's own translations, and the
// product icon of every window.
void prepareRuntime();
// Text scale, palette and chat darkness from the preferences; defaults where a store fails.
QCoro::Task<> applyStoredPreferences();
// The application's own root view.
QUrl rootUrl();
// The root view in `window`, with the Escape key wired to the navigator. Null on failure.
QQuickItem *createRoot(QQmlEngine *engine, QQuickWindow *window, const QUrl &url = rootUrl());
} // namespace AppStartup
