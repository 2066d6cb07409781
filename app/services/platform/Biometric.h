#pragma once
#include <QCoroTask>
#include <QString>
#include <memory>

// User verification by the platform (Windows Hello). Any error counts as "no".
class BiometricBackend {
public:
    virtual ~BiometricBackend() = default;
    virtual QCoro::Task<bool> available() = 0;
    virtual QCoro::Task<bool> authenticate(QString reason) = 0;
};

class Biometric {
public:
    Biometric() = delete;
    static inline const QString kReason = QStringLiteral("Use sua digital para entrar no QAV VOZU");

    static QCoro::Task<bool> available();
    static QCoro::Task<bool> authenticate();

    static void setBackend(std::shared_ptr<BiometricBackend> backend); // tests
    static std::shared_ptr<BiometricBackend> backend();
};
