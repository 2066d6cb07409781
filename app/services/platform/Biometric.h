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

    // Over the backend the application's services hold.
    static QCoro::Task<bool> available(std::shared_ptr<BiometricBackend> backend);
    static QCoro::Task<bool> authenticate(std::shared_ptr<BiometricBackend> backend);
};
