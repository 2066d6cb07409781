/*
 * Aborts a reply once its declared Content-Length or its received byte count exceeds maxBytes,
 * setting *tooLarge first; the caller starts it false and keeps it alive while the reply lives.
 */
#include "ReplyLimit.h"

#include <QNetworkReply>

void limitReplySize(QNetworkReply *reply, qint64 maxBytes, bool *tooLarge) {
    const auto check = [reply, maxBytes, tooLarge](qint64 bytes) {
        if (bytes > maxBytes && !*tooLarge) {
            *tooLarge = true;
            reply->abort();
        }
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, check] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid())
            check(length.toLongLong());
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [check](qint64 received, qint64) { check(received); });
}
