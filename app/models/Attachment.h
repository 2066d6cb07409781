#pragma once
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// A file attached to a message. The URL's extension outranks the server's "file_type":
// servers label PDFs as images and voice notes as files often enough.
struct Attachment {
    QString fileType; // "image", "audio", "video", "file" or whatever word the server sent
    QString url;

    // Never fails: a missing or odd "file_type" becomes "file", a missing URL "".
    static Attachment fromJson(const QJsonObject &obj);

    // The file's name: the URL's last path segment, percent-decoded (the server sends no name of
    // its own); "" when there is none.
    QString fileName() const;
    // Lower-case text after the last dot of the file's name; "" when there is none.
    QString extension() const;
    bool isImage() const;
    bool isAudio() const;

    bool operator==(const Attachment &) const = default;

private:
    static QString normType(const QJsonValue &v);
};
