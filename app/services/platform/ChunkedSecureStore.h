#pragma once
#include "SecureStore.h"
#include <memory>

// Splits values larger than the backing store accepts into numbered parts and joins them on
// read, so a long server list is never truncated. Values that fit are stored unchanged, so
// entries written before splitting was needed stay readable.
class ChunkedSecureStore final : public SecureStore {
public:
    // maxBytes: the largest UTF-8 size one entry of `inner` takes; 0 for no limit.
    ChunkedSecureStore(std::shared_ptr<SecureStore> inner, int maxBytes);

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

    // Pieces of `value`, each at most maxBytes in UTF-8, never splitting a surrogate pair.
    static QStringList split(const QString &value, int maxBytes);

private:
    struct Header {
        QString generation;
        int parts = 0;
    };
    static std::optional<Header> parseHeader(const QString &stored);
    static QString partKey(const QString &key, const QString &generation, int index);
    QCoro::Task<> removeParts(QString key, std::optional<Header> header);

    std::shared_ptr<SecureStore> m_inner;
    int m_maxBytes;
};
