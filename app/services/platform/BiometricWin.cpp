// Windows Hello through the user consent verifier, reached over the WinRT ABI with WRL so that
// no C++/WinRT projection is needed.
#include "Biometric.h"

#ifdef Q_OS_WIN

#if __has_include(<windows.security.credentials.ui.h>) && __has_include(<UserConsentVerifierInterop.h>) \
    && __has_include(<wrl/event.h>)
#define QAV_HAVE_CONSENT_VERIFIER 1
#elif defined(_MSC_VER)
#error "Windows Hello needs the Windows 11 SDK (10.0.22000) or later"
#endif

#ifdef QAV_HAVE_CONSENT_VERIFIER
#include <QCoroFuture>
#include <QFuture>
#include <QGuiApplication>
#include <QPromise>
#include <QWindow>

#include <windows.h>

#include <UserConsentVerifierInterop.h>
#include <roapi.h>
#include <windows.foundation.h>
#include <windows.security.credentials.ui.h>
#include <wrl/client.h>
#include <wrl/event.h>
#include <wrl/ftm.h>
#include <wrl/implements.h>
#include <wrl/wrappers/corewrappers.h>

#include <optional>

#ifdef _MSC_VER
#pragma comment(lib, "runtimeobject.lib")
#endif

namespace {
namespace wf = ABI::Windows::Foundation;
namespace cui = ABI::Windows::Security::Credentials::UI;
using Microsoft::WRL::ComPtr;
using Microsoft::WRL::Wrappers::HStringReference;

// The completion handler runs on a thread-pool thread (it is agile through FtmBase, so WinRT never
// marshals it back to the UI thread's apartment); the promise hands the result over, and QCoro
// resumes the awaiting coroutine on the Qt thread. Nothing blocks the event loop meanwhile.
template <typename T> QCoro::Task<std::optional<T>> resultOf(ComPtr<wf::IAsyncOperation<T>> operation) {
    auto promise = std::make_shared<QPromise<T>>();
    promise->start();
    const QFuture<T> future = promise->future();
    auto handler = Microsoft::WRL::Callback<
        Microsoft::WRL::Implements<Microsoft::WRL::RuntimeClassFlags<Microsoft::WRL::ClassicCom>,
                                   wf::IAsyncOperationCompletedHandler<T>, Microsoft::WRL::FtmBase>>(
        [promise](wf::IAsyncOperation<T> *done, wf::AsyncStatus status) -> HRESULT {
            T value{};
            if (status == wf::AsyncStatus::Completed && SUCCEEDED(done->GetResults(&value)))
                promise->addResult(value);
            promise->finish();
            return S_OK;
        });
    if (!handler || FAILED(operation->put_Completed(handler.Get())))
        promise->finish();
    handler.Reset(); // the operation holds it as long as it needs it

    // Awaiting the value-less future, because a finished future may carry no result at all.
    co_await qCoro(QFuture<void>(future)).waitForFinished();
    if (future.resultCount() == 0)
        co_return std::nullopt;
    co_return future.result();
}

template <typename Interface> ComPtr<Interface> verifierFactory() {
    ComPtr<Interface> factory;
    const HRESULT hr = RoGetActivationFactory(
        HStringReference(RuntimeClass_Windows_Security_Credentials_UI_UserConsentVerifier).Get(),
        IID_PPV_ARGS(factory.GetAddressOf()));
    return SUCCEEDED(hr) ? factory : nullptr;
}

// The consent dialog is modal to this window and shows in front of it.
HWND appWindow() {
    QWindow *window = QGuiApplication::focusWindow();
    if (!window) {
        const auto windows = QGuiApplication::topLevelWindows();
        for (QWindow *candidate : windows) {
            if (candidate->isVisible()) {
                window = candidate;
                break;
            }
        }
    }
    if (!window)
        return nullptr;
    while (QWindow *parent = window->parent())
        window = parent;
    return reinterpret_cast<HWND>(window->winId());
}

class WindowsHelloBiometric final : public BiometricBackend {
public:
    // "Available" already means that a verifier exists and is set up for this user, which covers
    // both the device question and the enrolment question.
    QCoro::Task<bool> available() override {
        const auto statics = verifierFactory<cui::IUserConsentVerifierStatics>();
        if (!statics)
            co_return false;
        ComPtr<wf::IAsyncOperation<cui::UserConsentVerifierAvailability>> operation;
        if (FAILED(statics->CheckAvailabilityAsync(operation.GetAddressOf())))
            co_return false;
        const auto availability = co_await resultOf(operation);
        co_return availability ==
            cui::UserConsentVerifierAvailability::UserConsentVerifierAvailability_Available;
    }

    QCoro::Task<bool> authenticate(QString reason) override {
        const HStringReference message(reinterpret_cast<const wchar_t *>(reason.utf16()),
                                       static_cast<unsigned int>(reason.size()));
        ComPtr<wf::IAsyncOperation<cui::UserConsentVerificationResult>> operation;
        const HWND hwnd = appWindow();
        const auto interop = verifierFactory<IUserConsentVerifierInterop>();
        if (hwnd && interop) {
            if (FAILED(interop->RequestVerificationForWindowAsync(hwnd, message.Get(),
                                                                  IID_PPV_ARGS(operation.GetAddressOf()))))
                co_return false;
        } else {
            // Windows 10 builds before the interop interface: the plain request still works for a
            // desktop program, only without an owner window.
            const auto statics = verifierFactory<cui::IUserConsentVerifierStatics>();
            if (!statics ||
                FAILED(statics->RequestVerificationAsync(message.Get(), operation.GetAddressOf())))
                co_return false;
        }
        const auto result = co_await resultOf(operation);
        co_return result == cui::UserConsentVerificationResult::UserConsentVerificationResult_Verified;
    }
};
} // namespace

std::unique_ptr<BiometricBackend> makePlatformBiometric() {
    return std::make_unique<WindowsHelloBiometric>();
}

#else // MinGW ships no WinRT headers for the consent verifier: the lock stays off there.

namespace {
class UnavailableBiometric final : public BiometricBackend {
public:
    QCoro::Task<bool> available() override { co_return false; }
    QCoro::Task<bool> authenticate(QString) override { co_return false; }
};
} // namespace

std::unique_ptr<BiometricBackend> makePlatformBiometric() {
    return std::make_unique<UnavailableBiometric>();
}

#endif // QAV_HAVE_CONSENT_VERIFIER
#endif // Q_OS_WIN
