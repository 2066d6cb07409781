/*
 * Guards the platform verifier: any std::exception from the backend is logged and answered as
 * false, never passed to the caller.
 */
#include "Biometric.h"
#include "base/Logging.h"

#include <exception>

QCoro::Task<bool> Biometric::available(std::shared_ptr<BiometricBackend> b) {
    try {
        co_return co_await b->available();
    } catch (const std::exception &e) {
        qCWarning(lcApp) << "biometric availability failed:" << e.what();
        co_return false;
    }
}

QCoro::Task<bool> Biometric::authenticate(std::shared_ptr<BiometricBackend> b) {
    try {
        // The prompt text is always kReason, whatever the caller.
        co_return co_await b->authenticate(kReason);
    } catch (const std::exception &e) {
        qCWarning(lcApp) << "biometric verification failed:" << e.what();
        co_return false;
    }
}
