#include "KeychainSecureStore.h"
#include "../StoreError.h"
#include "base/Logging.h"

#include <QCoroSignal>
#include <qt6keychain/keychain.h>

namespace {
template <typename Job> QCoro::Task<> runJob(Job &job) {
    job.setAutoDelete(false);
    job.start();
    co_await qCoro(&job, &QKeychain::Job::finished);
}

[[noreturn]] void fail(const char *op, const QString &key, const QKeychain::Job &job) {
    // The key names the entry, never its value: values here are tokens.
    qCWarning(lcStorage) << "secure store" << op << "failed for" << key << "error" << job.error();
    throw StoreError(
        QStringLiteral("Secure store %1 failed for %2: %3").arg(QLatin1String(op), key, job.errorString()));
}
} // namespace

KeychainSecureStore::KeychainSecureStore(QString service)
    : m_service(std::move(service)) {}

int KeychainSecureStore::platformValueLimit() {
#ifdef Q_OS_WIN
    // Credential Manager takes 2,560 bytes per blob; half of it in UTF-8 bytes stays under the
    // limit whether the text is kept as UTF-8 or UTF-16.
    return 1280;
#else
    return 0;
#endif
}

QCoro::Task<std::optional<QString>> KeychainSecureStore::read(QString key) {
    QKeychain::ReadPasswordJob job(m_service);
    job.setKey(key);
    co_await runJob(job);
    if (job.error() == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (job.error() != QKeychain::NoError)
        fail("read", key, job);
    co_return job.textData();
}

QCoro::Task<> KeychainSecureStore::write(QString key, QString value) {
    QKeychain::WritePasswordJob job(m_service);
    job.setKey(key);
    job.setTextData(value);
    co_await runJob(job);
    if (job.error() != QKeychain::NoError)
        fail("write", key, job);
}

QCoro::Task<> KeychainSecureStore::remove(QString key) {
    QKeychain::DeletePasswordJob job(m_service);
    job.setKey(key);
    co_await runJob(job);
    if (job.error() != QKeychain::NoError && job.error() != QKeychain::EntryNotFound)
        fail("delete", key, job);
}
