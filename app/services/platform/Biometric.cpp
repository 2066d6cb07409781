#include "Biometric.h"
#include "core/Logging.h"

#include <exception>

std::unique_ptr<BiometricBackend> makePlatformBiometric(); // one definition per OS

namespace {
std::shared_ptr<BiometricBackend> &slot() {
    static std::shared_ptr<BiometricBackend> backend;
    return backend;
}
} // namespace

void Biometric::setBackend(std::shared_ptr<BiometricBackend> backend) {
    slot() = std::move(backend);
}

std::shared_ptr<BiometricBackend> Biometric::backend() {
    if (!slot())
        slot() = makePlatformBiometric();
    return slot();
}

QCoro::Task<bool> Biometric::available() {
    const auto b = backend(); // kept alive across the await
    try {
        co_return co_await b->available();
    } catch (const std::exception &e) {
        qCWarning(lcApp) << "biometric availability failed:" << e.what();
        co_return false;
    }
}

QCoro::Task<bool> Biometric::authenticate() {
    const auto b = backend();
    try {
        co_return co_await b->authenticate(kReason);
    } catch (const std::exception &e) {
        qCWarning(lcApp) << "biometric verification failed:" << e.what();
        co_return false;
    }
}
