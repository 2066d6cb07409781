#include "WinHost.h"

#include <QAbstractNativeEventFilter>
#include <QByteArrayView>
#include <QCoreApplication>
#include <QEvent>
#include <QPlatformSurfaceEvent>
#include <QQuickWindow>

// windows.h first: the other Win32 headers rely on its definitions.
#include <windows.h>

#include <dwmapi.h>

#include <cstdio>
#include <cwchar>
#include <iostream>

namespace WinHost {

static_assert(frameThemeFor(std::nullopt) == FrameTheme::Unchanged);
static_assert(frameThemeFor(0u) == FrameTheme::Dark);
static_assert(frameThemeFor(1u) == FrameTheme::Light);
static_assert(frameThemeFor(2u) == FrameTheme::Light);

namespace {

// A stream the parent already redirected (to a file or a pipe) keeps its target; only streams
// with nowhere to go are sent to the console.
bool hasOwnTarget(DWORD stdHandle) {
    const HANDLE handle = GetStdHandle(stdHandle);
    return handle && handle != INVALID_HANDLE_VALUE && GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

std::optional<std::uint32_t> readAppsUseLightTheme() {
    DWORD value = 0;
    DWORD size = sizeof(value);
    const LSTATUS status =
        RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                     L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &value, &size);
    if (status != ERROR_SUCCESS)
        return std::nullopt;
    return value;
}

void applyFrameTheme(HWND hwnd) {
    const FrameTheme theme = frameThemeFor(readAppsUseLightTheme());
    if (theme == FrameTheme::Unchanged)
        return;
    const BOOL dark = theme == FrameTheme::Dark ? TRUE : FALSE;
    // DWMWA_USE_IMMERSIVE_DARK_MODE is 20 since Windows 10 20H1; earlier builds know it only
    // under the undocumented 19. Older SDKs lack the name, hence the numbers.
    constexpr DWORD kImmersiveDarkMode = 20;
    constexpr DWORD kImmersiveDarkModeBefore20H1 = 19;
    if (FAILED(DwmSetWindowAttribute(hwnd, kImmersiveDarkMode, &dark, sizeof(dark))))
        DwmSetWindowAttribute(hwnd, kImmersiveDarkModeBefore20H1, &dark, sizeof(dark));
    // Windows 10 repaints the title bar of a shown window only when its frame is recalculated.
    if (IsWindowVisible(hwnd))
        SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

// Lives as a child of the window, so it stops listening when the window goes. It tracks the
// native handle through the window's surface events rather than asking winId(), which would
// create a native window while the QQuickWindow is being torn down.
class FrameThemeFollower final : public QObject, public QAbstractNativeEventFilter {
public:
    explicit FrameThemeFollower(QQuickWindow &window)
        : QObject(&window) {
        window.installEventFilter(this);
        QCoreApplication::instance()->installNativeEventFilter(this);
        // The window is normally not created yet; creating it here just for the frame would
        // freeze its surface format before the application has configured it.
        if (window.handle())
            attach(reinterpret_cast<HWND>(window.winId()));
    }

    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::PlatformSurface) {
            const auto type = static_cast<QPlatformSurfaceEvent *>(event)->surfaceEventType();
            if (type == QPlatformSurfaceEvent::SurfaceCreated)
                attach(reinterpret_cast<HWND>(static_cast<QWindow *>(watched)->winId()));
            else if (type == QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed)
                m_hwnd = nullptr;
        }
        return false;
    }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override {
        if (!m_hwnd || eventType != QByteArrayView("windows_generic_MSG"))
            return false;
        const auto *msg = static_cast<const MSG *>(message);
        if (msg->hwnd != m_hwnd)
            return false;
        if (msg->message == WM_DWMCOLORIZATIONCOLORCHANGED ||
            (msg->message == WM_SETTINGCHANGE && msg->lParam &&
             std::wcscmp(reinterpret_cast<const wchar_t *>(msg->lParam), L"ImmersiveColorSet") == 0))
            applyFrameTheme(m_hwnd);
        return false; // Qt reacts to these too (palette, fonts)
    }

private:
    void attach(HWND hwnd) {
        m_hwnd = hwnd;
        applyFrameTheme(hwnd);
    }

    HWND m_hwnd = nullptr;
};

} // namespace

void attachConsole() {
    const bool outTaken = hasOwnTarget(STD_OUTPUT_HANDLE);
    const bool errTaken = hasOwnTarget(STD_ERROR_HANDLE);
    // A GUI-subsystem program gets no console of its own: borrow the shell's, and give one to a
    // debugging session, which would otherwise see no output at all.
    if (!AttachConsole(ATTACH_PARENT_PROCESS) && !(IsDebuggerPresent() && AllocConsole()))
        return;
    FILE *stream = nullptr;
    if (!outTaken)
        freopen_s(&stream, "CONOUT$", "w", stdout);
    if (!errTaken)
        freopen_s(&stream, "CONOUT$", "w", stderr);
    // Writes before this point failed on the missing handles and left the C++ streams failed.
    std::cout.clear();
    std::cerr.clear();
    std::wcout.clear();
    std::wcerr.clear();
}

void followFrameTheme(QQuickWindow &window) {
    new FrameThemeFollower(window);
}

} // namespace WinHost
