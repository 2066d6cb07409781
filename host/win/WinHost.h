#pragma once
#include <cstdint>
#include <optional>

class QQuickWindow;

// The Windows-only parts of the host: the console of a parent shell or debugger, and a window
// frame that follows the system's light or dark application setting.
namespace WinHost {

enum class FrameTheme { Unchanged, Light, Dark };

// Kept free of Win32 so it can be checked on any platform. A setting that cannot be read leaves
// whatever frame the system chose.
constexpr FrameTheme frameThemeFor(std::optional<std::uint32_t> appsUseLightTheme) {
    if (!appsUseLightTheme)
        return FrameTheme::Unchanged;
    return *appsUseLightTheme == 0 ? FrameTheme::Dark : FrameTheme::Light;
}

// Must run before the QGuiApplication exists: Qt decides once whether its log goes to stderr.
void attachConsole();

// Applies the frame theme as soon as the native window exists and again whenever the setting
// changes, for as long as the window lives.
void followFrameTheme(QQuickWindow &window);

} // namespace WinHost
