#include "Biometric.h"

#ifndef Q_OS_WIN
namespace {
// No desktop-wide user-verification service exists on Linux desktops; the lock stays off.
class UnavailableBiometric final : public BiometricBackend {
public:
    QCoro::Task<bool> available() override { co_return false; }
    QCoro::Task<bool> authenticate(QString) override { co_return false; }
};
} // namespace

std::unique_ptr<BiometricBackend> makePlatformBiometric() {
    return std::make_unique<UnavailableBiometric>();
}
#endif
