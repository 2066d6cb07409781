// The attachment services (IAttachmentExecute) and the Zone.Identifier stream, in plain Win32 and
// COM so that this file can be checked without Qt.
#include "AttachmentOpenerWin.h"

// windows.h first: the other Win32 headers rely on its definitions.
#include <windows.h>

#include <shobjidl.h>

namespace AttachmentOpenerWin {

namespace {

// Names this program to the attachment services, which keep the agent's "always ask before
// opening" choices per client. Never change it: the choices would be forgotten.
constexpr GUID kClientGuid = {0x060f4475, 0xdc8c, 0x4aea, {0x95, 0x11, 0x08, 0x80, 0xb5, 0x55, 0x83, 0x33}};

// The UI thread normally has COM already (Qt initialises OLE there); this only makes sure of it
// and undoes exactly what it did.
class ComScope {
public:
    ComScope()
        : m_hr(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ~ComScope() {
        if (SUCCEEDED(m_hr))
            CoUninitialize();
    }
    ComScope(const ComScope &) = delete;
    ComScope &operator=(const ComScope &) = delete;
    // A thread that chose the multithreaded apartment can still create the services.
    bool usable() const { return SUCCEEDED(m_hr) || m_hr == RPC_E_CHANGED_MODE; }

private:
    HRESULT m_hr;
};

class Services {
public:
    Services() = default;
    ~Services() {
        if (m_ptr)
            m_ptr->Release();
    }
    Services(const Services &) = delete;
    Services &operator=(const Services &) = delete;
    IAttachmentExecute **out() { return &m_ptr; }
    IAttachmentExecute *operator->() const { return m_ptr; }
    explicit operator bool() const { return m_ptr != nullptr; }

private:
    IAttachmentExecute *m_ptr = nullptr;
};

std::wstring widen(const std::string &utf8) {
    if (utf8.empty())
        return {};
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    if (length <= 0)
        return {};
    std::wstring wide(std::size_t(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), wide.data(), length);
    return wide;
}

std::wstring baseName(const std::wstring &path) {
    const std::size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

bool exists(const std::wstring &path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// File systems without streams (FAT, exFAT, some shares) refuse the mark; the attachment services
// still judge the file by the source they are given, so that is not a reason to stop.
void writeMark(const std::wstring &path, const std::string &sourceUrl) {
    const std::string text = zoneIdentifier(sourceUrl);
    const std::wstring stream = path + L":Zone.Identifier";
    const HANDLE file =
        CreateFileW(stream.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    DWORD written = 0;
    WriteFile(file, text.data(), DWORD(text.size()), &written, nullptr);
    CloseHandle(file);
}

// The services with the evidence they judge by: who asks, where the file is, its name and where
// it came from.
bool prepare(Services &services, const std::wstring &path, const std::string &sourceUrl) {
    if (FAILED(CoCreateInstance(CLSID_AttachmentServices, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IAttachmentExecute, reinterpret_cast<void **>(services.out()))) ||
        !services)
        return false;
    if (FAILED(services->SetClientGuid(kClientGuid)) || FAILED(services->SetLocalPath(path.c_str())) ||
        FAILED(services->SetFileName(baseName(path).c_str())))
        return false;
    // Without a source the services assume the local machine and would trust the file.
    const std::wstring source = widen(sourceUrl);
    return !source.empty() && SUCCEEDED(services->SetSource(source.c_str()));
}

Outcome check(Services &services, const std::wstring &path) {
    if (FAILED(services->Save()))
        return Outcome::Failed;
    return exists(path) ? Outcome::Done : Outcome::Failed;
}

} // namespace

Outcome save(const std::wstring &path, const std::string &sourceUrl) {
    writeMark(path, sourceUrl);
    const ComScope com;
    Services services;
    if (!com.usable() || !prepare(services, path, sourceUrl))
        return Outcome::Failed;
    return check(services, path);
}

Outcome open(std::uintptr_t parentWindow, const std::wstring &path, const std::string &sourceUrl) {
    writeMark(path, sourceUrl);
    const ComScope com;
    Services services;
    if (!com.usable() || !prepare(services, path, sourceUrl))
        return Outcome::Failed;
    if (const Outcome saved = check(services, path); saved != Outcome::Done)
        return saved;
    // No process handle asked for: the services then run on this thread's message loop and
    // return once the program is started, instead of waiting for it.
    const HRESULT hr = services->Execute(reinterpret_cast<HWND>(parentWindow), nullptr, nullptr);
    if (SUCCEEDED(hr))
        return Outcome::Done;
    if (hr == HRESULT_FROM_WIN32(ERROR_CANCELLED) || hr == E_ABORT)
        return Outcome::Declined;
    return Outcome::Failed;
}

} // namespace AttachmentOpenerWin
