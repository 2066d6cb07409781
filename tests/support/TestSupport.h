#pragma once
#include "MemorySecureStore.h"

#include <QCoroTask>
#include <QTemporaryDir>
#include <memory>

namespace TestSupport {
// Keeps every test away from the user's real settings and keychain: test-mode paths, the
// preferences in a fresh ini file, and (unless `keychain`) an in-memory secure store.
struct IsolatedStores {
    QTemporaryDir dir;
    std::shared_ptr<MemorySecureStore> secure;
    QString preferencesFile;

    explicit IsolatedStores(bool keychain = false);
    ~IsolatedStores();
    void resetPreferences(); // an empty preferences store
};

// Runs a task to completion on a nested event loop.
template <typename T> T await(QCoro::Task<T> &&task)
{
    return QCoro::waitFor(std::move(task));
}
inline void await(QCoro::Task<> &&task)
{
    QCoro::waitFor(std::move(task));
}
} // namespace TestSupport
