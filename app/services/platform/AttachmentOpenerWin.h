#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// On Windows a file a customer sent is treated like any download from the Internet: it carries the
// mark of the web and goes through the system's attachment services, so the antivirus, SmartScreen
// and the "Open File - Security Warning" apply as they would to a browser download, instead of a
// program or script running at one click. Free of Qt so that it builds with any Windows toolchain.
namespace AttachmentOpenerWin {

// The Zone.Identifier stream of a file from the Internet zone. `hostUrl` is where the file was
// fetched from and `referrerUrl` the page that linked it; either is left out when empty. They are
// expected percent-encoded; line breaks are dropped so that no URL can add lines of its own.
inline std::string zoneIdentifier(std::string_view hostUrl, std::string_view referrerUrl = {}) {
    const auto line = [](std::string &text, std::string_view key, std::string_view value) {
        if (value.empty())
            return;
        text += key;
        text += '=';
        for (const char c : value) {
            if (c != '\r' && c != '\n')
                text += c;
        }
        text += "\r\n";
    };
    std::string text = "[ZoneTransfer]\r\nZoneId=3\r\n";
    line(text, "ReferrerUrl", referrerUrl);
    line(text, "HostUrl", hostUrl);
    return text;
}

enum class Outcome {
    Done,     // the file is in place (saved) or handed to its program (opened)
    Declined, // the agent said no at the system's warning
    Failed,   // blocked by policy or the antivirus, or the services could not be reached
};

// The file at `path` (complete, in its final place) came from `sourceUrl`: writes the mark of the
// web and lets the attachment services check it. They may delete a blocked or infected file, so
// Done means the file is still there.
Outcome save(const std::wstring &path, const std::string &sourceUrl);

// As `save`, then opens the file with its default program through the attachment services, which
// first show the system's warning wherever its policy asks for one. `parentWindow` (an HWND, or 0)
// owns that warning.
Outcome open(std::uintptr_t parentWindow, const std::wstring &path, const std::string &sourceUrl);

} // namespace AttachmentOpenerWin
