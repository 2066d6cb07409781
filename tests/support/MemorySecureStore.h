#pragma once
#include "services/platform/SecureStore.h"

#include <QMap>
#include <QString>

// An in-memory secure store for tests: optionally size-limited like the Windows Credential
// Manager, slow (each call yields to the event loop for `delayMs`), or failing.
class MemorySecureStore final : public SecureStore {
public:
    explicit MemorySecureStore(int maxBytes = 0, int delayMs = 0)
        : m_maxBytes(maxBytes)
        , m_delayMs(delayMs) {}

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

    QMap<QString, QString> entries;
    bool failReads = false;
    bool failWrites = false;
    int failWriteAfter = -1; // writes that succeed before every further one fails; -1: never
    int writes = 0;

private:
    QCoro::Task<> pause();
    int m_maxBytes;
    int m_delayMs;
};
