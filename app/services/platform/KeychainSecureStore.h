#pragma once
#include "SecureStore.h"

// The platform keychain through QtKeychain: Secret Service on Linux, Credential Manager on Windows.
class KeychainSecureStore final : public SecureStore {
public:
    explicit KeychainSecureStore(QString service);

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

    // The largest value, in UTF-8 bytes, the platform keychain takes in one entry; 0 for no limit.
    static int platformValueLimit();

private:
    QString m_service;
};
