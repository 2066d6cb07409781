/*
 * Wraps another SecureStore so that values too large for one of its entries are kept as several
 * entries. A value that fits and does not begin with the marker goes under its own key unchanged.
 * Any other value is cut into parts stored under keys made from the key, a random generation and
 * an index, and the key itself then holds a header naming that generation and the part count. read
 * follows a header back to its parts, while write and remove read the old header first so they can
 * delete the parts it named.
 */
#include "ChunkedSecureStore.h"
#include "../StoreError.h"

#include <QRandomGenerator>

namespace {
// Starts with a control character no token or JSON text begins with; a value that does anyway
// is always written in parts, so reading stays unambiguous.
const QString kMarker = QStringLiteral("\u0001qav-parts:");
} // namespace

// A maxBytes of 0 or below turns splitting off, except for values that begin with the marker.
ChunkedSecureStore::ChunkedSecureStore(std::shared_ptr<SecureStore> inner, int maxBytes)
    : m_inner(std::move(inner))
    , m_maxBytes(maxBytes) {}

// Walks the value one code point at a time and starts a new piece when the next code point would
// push the piece past maxBytes. With maxBytes 4, "aé😀" gives "aé" (3 bytes) and then "😀" (4
// bytes). A single code point larger than maxBytes still gets a piece of its own, and an empty
// value yields one empty piece.
QStringList ChunkedSecureStore::split(const QString &value, int maxBytes) {
    QStringList parts;
    QString current;
    int currentBytes = 0;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const qsizetype len = (value.at(i).isHighSurrogate() && i + 1 < value.size()) ? 2 : 1;
        const QString unit = value.mid(i, len);
        const int bytes = int(unit.toUtf8().size());
        if (currentBytes + bytes > maxBytes && !current.isEmpty()) {
            parts.append(current);
            current.clear();
            currentBytes = 0;
        }
        current += unit;
        currentBytes += bytes;
        i += len - 1;
    }
    if (!current.isEmpty() || parts.isEmpty())
        parts.append(current);
    return parts;
}

std::optional<ChunkedSecureStore::Header> ChunkedSecureStore::parseHeader(const QString &stored) {
    if (!stored.startsWith(kMarker))
        return std::nullopt;
    // A header is the marker, the generation, a colon and the part count, so fields is
    // {generation, count}; the count must be 1 or more.
    const QStringList fields = stored.mid(kMarker.size()).split(QLatin1Char(':'));
    bool ok = false;
    const int parts = fields.size() == 2 ? fields[1].toInt(&ok) : 0;
    // Throws rather than returning nothing, because a damaged header would otherwise be handed
    // back to the caller as the value itself.
    if (!ok || parts < 1 || fields[0].isEmpty())
        throw StoreError(QStringLiteral("Damaged split value header"));
    return Header{fields[0], parts};
}

// Key "token" with generation "k3" and index 2 becomes "token.part.k3.2".
QString ChunkedSecureStore::partKey(const QString &key, const QString &generation, int index) {
    return QStringLiteral("%1.part.%2.%3").arg(key, generation).arg(index);
}

QCoro::Task<std::optional<QString>> ChunkedSecureStore::read(QString key) {
    const std::optional<QString> stored = co_await m_inner->read(key);
    if (!stored)
        co_return std::nullopt;
    const std::optional<Header> header = parseHeader(*stored);
    // Values without the marker are plain entries and come back as stored.
    if (!header)
        co_return stored;
    QString joined;
    for (int i = 0; i < header->parts; ++i) {
        const std::optional<QString> part = co_await m_inner->read(partKey(key, header->generation, i));
        // A missing part must not pass for a shorter value.
        if (!part)
            throw StoreError(QStringLiteral("Part %1 of %2 is missing").arg(i).arg(key));
        joined += *part;
    }
    co_return joined;
}

QCoro::Task<> ChunkedSecureStore::write(QString key, QString value) {
    // The old header is read before anything is written, so its parts can be deleted once the new
    // value is in place.
    const std::optional<QString> previous = co_await m_inner->read(key);
    const std::optional<Header> old = previous ? parseHeader(*previous) : std::nullopt;

    // A value that starts with the marker is split even when it fits, so read never takes a plain
    // value for a header.
    const bool fits = m_maxBytes <= 0 || value.toUtf8().size() <= m_maxBytes;
    if (fits && !value.startsWith(kMarker)) {
        co_await m_inner->write(key, value);
    } else {
        // Parts go under a fresh generation and the header is written last, so a failure
        // midway leaves the previous value whole.
        const int limit = m_maxBytes > 0 ? m_maxBytes : int(value.toUtf8().size()) + 1;
        const QStringList parts = split(value, limit);
        // A random base-36 generation keeps the new part keys apart from those named by the header
        // still in place.
        const QString generation = QString::number(QRandomGenerator::global()->generate(), 36);
        for (int i = 0; i < parts.size(); ++i)
            co_await m_inner->write(partKey(key, generation, i), parts[i]);
        co_await m_inner->write(key, kMarker + generation + QLatin1Char(':') + QString::number(parts.size()));
    }
    // Old parts go only after the new header or plain value is written; when nothing was split
    // before, old is empty and nothing is removed.
    co_await removeParts(key, old);
}

QCoro::Task<> ChunkedSecureStore::remove(QString key) {
    // The header is read before the key is removed, because the part names cannot be found
    // afterwards. Removing the key first means a failure among the parts leaves no header pointing
    // at missing pieces.
    const std::optional<QString> previous = co_await m_inner->read(key);
    co_await m_inner->remove(key);
    if (previous)
        co_await removeParts(key, parseHeader(*previous));
}

QCoro::Task<> ChunkedSecureStore::removeParts(QString key, std::optional<Header> header) {
    if (!header)
        co_return;
    for (int i = 0; i < header->parts; ++i)
        co_await m_inner->remove(partKey(key, header->generation, i));
}
