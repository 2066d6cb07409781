#pragma once
#include <QCoroTask>
#include <QString>
#include <optional>

// Encrypted per-user string pairs. A missing key is not a failure: read gives nothing and
// remove succeeds. Any other failure throws StoreError.
class SecureStore {
public:
    virtual ~SecureStore() = default;
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<> write(QString key, QString value) = 0;
    virtual QCoro::Task<> remove(QString key) = 0;
};
