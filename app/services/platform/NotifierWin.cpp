// Toast notifications through the WinRT ABI with WRL, so that no C++/WinRT projection is needed.
// An unpackaged program needs an application user model id that the shell knows: it is set on
// the process and registered under HKCU\Software\Classes\AppUserModelId with a display name and
// icon, which makes toasts show without a Start-menu shortcut.
#include "Notifier.h"

#ifdef Q_OS_WIN

#if __has_include(<windows.ui.notifications.h>) && __has_include(<windows.data.xml.dom.h>) \
    && __has_include(<wrl/event.h>)
// Set only when all three WinRT headers are present; MSVC without them stops the build, and other
// compilers fall through to the unavailable notifier.
#define QAV_HAVE_TOASTS 1
#elif defined(_MSC_VER)
#error "Toast notifications need the Windows 10 SDK"
#endif

#include "base/Logging.h"

#ifdef QAV_HAVE_TOASTS
#include <QCoreApplication>
#include <QDir>
#include <QPointer>

#include <string>

#include <windows.h>

#include <roapi.h>
#include <shobjidl.h>
#include <windows.data.xml.dom.h>
#include <windows.foundation.h>
#include <windows.ui.notifications.h>
#include <winstring.h>
#include <wrl/client.h>
#include <wrl/event.h>
#include <wrl/ftm.h>
#include <wrl/implements.h>
#include <wrl/wrappers/corewrappers.h>

#ifdef _MSC_VER
#pragma comment(lib, "runtimeobject.lib")
#pragma comment(lib, "shell32.lib")
#pragma comment(lib, "advapi32.lib")
#endif

namespace {
namespace wf = ABI::Windows::Foundation;
namespace wn = ABI::Windows::UI::Notifications;
namespace xml = ABI::Windows::Data::Xml::Dom;
using Microsoft::WRL::ComPtr;
using Microsoft::WRL::Wrappers::HStringReference;

// The app user model id that is set on the process and registered when the process has none.
const wchar_t kAumid[] = L"QAV.VOZU";
// Every conversation toast shares this group, so the tag alone tells conversations apart.
const wchar_t kGroup[] = L"conversations";

// Wraps the QString's UTF-16 buffer without copying it, so the QString must outlive every use of
// the returned reference.
HStringReference ref(const QString &text) {
    return HStringReference(reinterpret_cast<const wchar_t *>(text.utf16()),
                            static_cast<unsigned int>(text.size()));
}

// Gives the step and the HRESULT as unsigned hexadecimal; this is the text NotifierError carries.
std::string hresultText(const char *step, HRESULT hr) {
    return std::string(step) + " failed: 0x" + QString::number(static_cast<quint32>(hr), 16).toStdString();
}

// Logs and throws on any failing HRESULT; success codes such as S_FALSE pass through.
void check(HRESULT hr, const char *step) {
    if (FAILED(hr)) {
        qCWarning(lcApp) << "toast" << step << "failed:" << Qt::hex << static_cast<quint32>(hr);
        throw NotifierError(hresultText(step, hr));
    }
}

// XML 1.0 allows no control characters other than tab and line breaks; LoadXml rejects them.
QString xmlText(const QString &text) {
    QString clean;
    clean.reserve(text.size());
    // Drops characters below 0x20 except tab, line feed and carriage return, then escapes the rest
    // so they are inserted as XML text.
    for (const QChar c : text) {
        if (c.unicode() >= 0x20 || c == u'\t' || c == u'\n' || c == u'\r')
            clean.append(c);
    }
    return clean.toHtmlEscaped();
}

bool setRegistryString(HKEY key, const wchar_t *name, const QString &value) {
    // REG_SZ sizes count the terminating null: "QAV VOZU" has 8 characters and takes 18 bytes.
    const auto bytes = static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t));
    return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE *>(value.utf16()), bytes) ==
           ERROR_SUCCESS;
}

// Shown by the shell as the sender of the toasts, with the logo.
void registerAppUserModelId() {
    const std::wstring path = std::wstring(L"Software\\Classes\\AppUserModelId\\") + kAumid;
    HKEY key = nullptr;
    // Creates or opens the per-user key; a failure is only logged, so toasts may show without the
    // display name and icon.
    if (RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS) {
        qCWarning(lcApp) << "toast sender could not be registered";
        return;
    }
    setRegistryString(key, L"DisplayName", QStringLiteral("QAV VOZU"));
    if (const QString icon = notificationIconFile(); !icon.isEmpty())
        setRegistryString(key, L"IconUri", QDir::toNativeSeparators(icon));
    RegCloseKey(key);
}

// Toasts through WinRT: init resolves the notifier, the toast factory and the history, show builds
// toast XML and hands it over, and clear empties the history for this app id.
class ToastNotifier final : public Notifier {
public:
    QCoro::Task<> init() override {
        // Qt has already made this thread a single-threaded apartment; S_FALSE and a mode
        // change report just that.
        const HRESULT ro = RoInitialize(RO_INIT_SINGLETHREADED);
        if (FAILED(ro) && ro != RPC_E_CHANGED_MODE)
            check(ro, "RoInitialize");

        // A process that already carries an explicit id keeps it and nothing is registered;
        // otherwise kAumid is set and registered. The notifier is then created for whichever id
        // applies.
        PWSTR current = nullptr;
        if (SUCCEEDED(GetCurrentProcessExplicitAppUserModelID(&current))) {
            m_aumid = QString::fromWCharArray(current);
            CoTaskMemFree(current);
        } else {
            check(SetCurrentProcessExplicitAppUserModelID(kAumid), "SetCurrentProcessExplicitAppUserModelID");
            m_aumid = QString::fromWCharArray(kAumid);
            registerAppUserModelId();
        }

        ComPtr<wn::IToastNotificationManagerStatics> manager;
        check(RoGetActivationFactory(
                  HStringReference(RuntimeClass_Windows_UI_Notifications_ToastNotificationManager).Get(),
                  IID_PPV_ARGS(manager.GetAddressOf())),
              "ToastNotificationManager");
        ComPtr<wn::IToastNotifier> notifier;
        check(manager->CreateToastNotifierWithId(ref(m_aumid).Get(), notifier.GetAddressOf()),
              "CreateToastNotifierWithId");
        // History is optional: without the newer interface, m_history stays null and clear does
        // nothing.
        ComPtr<wn::IToastNotificationManagerStatics2> manager2;
        if (SUCCEEDED(manager.As(&manager2)))
            manager2->get_History(m_history.ReleaseAndGetAddressOf());
        ComPtr<wn::IToastNotificationFactory> factory;
        check(RoGetActivationFactory(
                  HStringReference(RuntimeClass_Windows_UI_Notifications_ToastNotification).Get(),
                  IID_PPV_ARGS(factory.GetAddressOf())),
              "ToastNotification");
        // Stored only after every required step has succeeded, so a failed init leaves show
        // refusing with the not-initialised error.
        m_notifier = notifier;
        m_factory = factory;
        co_return;
    }

    QCoro::Task<> show(QString title, QString body, qint64 conversationId) override {
        if (!m_notifier || !m_factory)
            throw NotifierError("toast notifier not initialised");
        // Conversation 42 gives the launch argument "conversation=42".
        const QString launch = QStringLiteral("conversation=%1").arg(conversationId);
        // Title and body go through xmlText before insertion, so message text cannot change the
        // XML structure; the title is kept to one line.
        const QString payload =
            QStringLiteral("<toast launch=\"%1\"><visual><binding template=\"ToastGeneric\">"
                           "<text hint-maxLines=\"1\">%2</text><text>%3</text>"
                           "</binding></visual>"
                           "<audio src=\"ms-winsoundevent:Notification.IM\"/></toast>")
                .arg(launch, xmlText(title), xmlText(body));

        ComPtr<IInspectable> instance;
        check(RoActivateInstance(HStringReference(RuntimeClass_Windows_Data_Xml_Dom_XmlDocument).Get(),
                                 instance.GetAddressOf()),
              "XmlDocument");
        ComPtr<xml::IXmlDocumentIO> io;
        check(instance.As(&io), "IXmlDocumentIO");
        // LoadXml fails on malformed XML, and check turns that failure into NotifierError.
        check(io->LoadXml(ref(payload).Get()), "LoadXml");
        ComPtr<xml::IXmlDocument> document;
        check(instance.As(&document), "IXmlDocument");

        ComPtr<wn::IToastNotification> toast;
        check(m_factory->CreateToastNotification(document.Get(), toast.GetAddressOf()),
              "CreateToastNotification");
        // Without a conversation no tag is set, so such toasts never replace one another.
        if (conversationId != 0) {
            // Same tag and group: the shell puts the new toast in the place of the older one.
            ComPtr<wn::IToastNotification2> tagged;
            check(toast.As(&tagged), "IToastNotification2");
            const QString tag = QString::number(conversationId);
            check(tagged->put_Tag(ref(tag).Get()), "put_Tag");
            check(tagged->put_Group(HStringReference(kGroup).Get()), "put_Group");
        }

        // Activated arrives on a thread of the shell's pool; the signal is sent from the UI thread.
        QPointer<Notifier> self(this);
        // FtmBase makes the handler callable from any thread; the QPointer makes a click that
        // arrives after the notifier is gone do nothing.
        auto onActivated = Microsoft::WRL::Callback<Microsoft::WRL::Implements<
            Microsoft::WRL::RuntimeClassFlags<Microsoft::WRL::ClassicCom>,
            wf::ITypedEventHandler<wn::ToastNotification *, IInspectable *>, Microsoft::WRL::FtmBase>>(
            [self, conversationId](wn::IToastNotification *, IInspectable *) -> HRESULT {
                if (conversationId != 0) {
                    // Queued on the application object, so the emit runs on that object's thread
                    // rather than the shell's.
                    QMetaObject::invokeMethod(
                        QCoreApplication::instance(),
                        [self, conversationId] {
                            if (self)
                                emit self->activated(conversationId);
                        },
                        Qt::QueuedConnection);
                }
                return S_OK;
            });
        EventRegistrationToken token{};
        // If the handler could not be made, the toast still shows but clicks reach nothing. The
        // registration token is not used afterwards.
        if (onActivated)
            toast->add_Activated(onActivated.Get(), &token);

        check(m_notifier->Show(toast.Get()), "Show");
        co_return;
    }

    // Removes every toast in the history under m_aumid; failures are logged, never thrown.
    QCoro::Task<> clear() override {
        if (m_history) {
            const HRESULT hr = m_history->ClearWithId(ref(m_aumid).Get());
            if (FAILED(hr))
                qCWarning(lcApp) << "toasts not withdrawn:" << Qt::hex << static_cast<quint32>(hr);
        }
        co_return;
    }

private:
    QString m_aumid;
    ComPtr<wn::IToastNotifier> m_notifier;
    ComPtr<wn::IToastNotificationFactory> m_factory;
    ComPtr<wn::IToastNotificationHistory> m_history;
};
} // namespace

// Builds the toast notifier; init must run before show, or show throws.
std::unique_ptr<Notifier> makePlatformNotifier() {
    return std::make_unique<ToastNotifier>();
}

#else // MinGW ships no WinRT headers for toasts: notifications stay off there.

namespace {
// Used when the toast headers are absent: init and show always throw, and clear does nothing.
class UnavailableNotifier final : public Notifier {
public:
    QCoro::Task<> init() override {
        qCWarning(lcApp) << "toast notifications are not part of this build";
        throw NotifierError("toast notifications not built");
        // The co_return makes this a coroutine, so the throw reaches the caller when the task is
        // awaited.
        co_return;
    }
    QCoro::Task<> show(QString, QString, qint64) override {
        throw NotifierError("toast notifications not built");
        co_return;
    }
    QCoro::Task<> clear() override { co_return; }
};
} // namespace

// Builds the notifier whose init always fails, so callers treat notifications as unavailable.
std::unique_ptr<Notifier> makePlatformNotifier() {
    return std::make_unique<UnavailableNotifier>();
}

#endif // QAV_HAVE_TOASTS
#endif // Q_OS_WIN
