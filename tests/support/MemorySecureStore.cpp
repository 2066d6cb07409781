/*
 * An in-memory SecureStore whose read, write and remove first await pause(), which sleeps for
 * delayMs only when it is positive. They then check the failure flags and throw StoreError before
 * touching entries. writes counts only successful writes, and failWriteAfter is compared against
 * that count.
 */
#include "MemorySecureStore.h"
#include "services/StoreError.h"

#include <QCoroTimer>
#include <chrono>

QCoro::Task<> MemorySecureStore::pause() {
    if (m_delayMs > 0)
        co_await QCoro::sleepFor(std::chrono::milliseconds(m_delayMs));
}

QCoro::Task<std::optional<QString>> MemorySecureStore::read(QString key) {
    co_await pause();
    if (failReads)
        throw StoreError(QStringLiteral("read refused"));
    // A missing key gives nullopt, while a stored value comes back as it is.
    if (!entries.contains(key))
        co_return std::nullopt;
    co_return entries.value(key);
}

QCoro::Task<> MemorySecureStore::write(QString key, QString value) {
    co_await pause();
    // With failWriteAfter 2, the first two writes succeed, and the third sees writes == 2 and
    // throws; 0 fails every write.
    if (failWrites || (failWriteAfter >= 0 && writes >= failWriteAfter))
        throw StoreError(QStringLiteral("write refused"));
    // The limit counts UTF-8 bytes, not characters; maxBytes 0 turns it off.
    if (m_maxBytes > 0 && value.toUtf8().size() > m_maxBytes)
        throw StoreError(QStringLiteral("value too large for the store"));
    ++writes;
    entries.insert(key, value);
}

QCoro::Task<> MemorySecureStore::remove(QString key) {
    co_await pause();
    // Removal checks only failWrites, not failWriteAfter or the size limit.
    if (failWrites)
        throw StoreError(QStringLiteral("delete refused"));
    entries.remove(key);
}
