#pragma once
#include <QtGlobal>

class QQuickWindow;

#if defined(QAV_APP_LIBRARY)
#define QAV_APP_EXPORT Q_DECL_EXPORT
#else
#define QAV_APP_EXPORT Q_DECL_IMPORT
#endif

// The one entry of the application library. The host has made the application object and the
// hidden top-level window; the application fills the window and calls `ready` once its first
// screen is in place, after which the host shows the window at the next drawn frame.
// `rootUrl` (UTF-8) names another root view than the application's own, which null stands for;
// it lets a start-up be tried with a view that fails.
// Returns non-zero when the application cannot start at all. A start that fails later, once the
// host runs its event loop (the root view does not load), ends that loop with exit code 1.
extern "C" QAV_APP_EXPORT int qavAppMain(QQuickWindow *window, void (*ready)(QQuickWindow *window),
                                         const char *rootUrl);
