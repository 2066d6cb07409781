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
// Returns 0, or non-zero when the application cannot start.
extern "C" QAV_APP_EXPORT int qavAppMain(QQuickWindow *window, void (*ready)(QQuickWindow *window));
