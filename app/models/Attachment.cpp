/*
 * Reads an attachment's type word and URL from the server's JSON and classifies the file, giving
 * the URL's extension priority over file_type. fileName takes the last path segment of the URL,
 * and extension takes the lower-cased text after its last dot. isImage and isAudio apply checks in
 * a fixed order: a document extension rules the file out, then the server's type decides, then the
 * matching extension list. An image extension also rules out audio.
 */
#include "Attachment.h"
#include "JsonRead.h"

#include <QUrl>
#include <algorithm>
#include <array>

namespace {
// An extension in this list makes both isImage and isAudio false, whatever file_type says.
const std::array<QLatin1String, 13> kDocuments{
    QLatin1String("pdf"),  QLatin1String("doc"), QLatin1String("docx"), QLatin1String("xls"),
    QLatin1String("xlsx"), QLatin1String("ppt"), QLatin1String("pptx"), QLatin1String("txt"),
    QLatin1String("csv"),  QLatin1String("zip"), QLatin1String("rar"),  QLatin1String("7z"),
    QLatin1String("apk")};
// Besides marking images, these extensions make isAudio false.
const std::array<QLatin1String, 7> kImages{QLatin1String("jpg"), QLatin1String("jpeg"), QLatin1String("png"),
                                           QLatin1String("gif"), QLatin1String("webp"), QLatin1String("bmp"),
                                           QLatin1String("heic")};
const std::array<QLatin1String, 8> kAudio{QLatin1String("mp3"),  QLatin1String("ogg"), QLatin1String("oga"),
                                          QLatin1String("opus"), QLatin1String("m4a"), QLatin1String("aac"),
                                          QLatin1String("wav"),  QLatin1String("amr")};

template <std::size_t N> bool contains(const std::array<QLatin1String, N> &set, const QString &ext) {
    return std::any_of(set.begin(), set.end(), [&](QLatin1String e) { return e == ext; });
}

// Only a missing key or null counts as absent; an empty string is present.
bool present(const QJsonValue &v) {
    return !v.isUndefined() && !v.isNull();
}
} // namespace

Attachment Attachment::fromJson(const QJsonObject &obj) {
    Attachment a;
    a.fileType = normType(obj.value(QLatin1String("file_type")));
    const QJsonValue data = obj.value(QLatin1String("data_url"));
    const QJsonValue thumb = obj.value(QLatin1String("thumb_url"));
    // data_url wins; thumb_url is used only when data_url is missing or null, and with neither the
    // URL is "".
    a.url = present(data) ? json::text(data) : present(thumb) ? json::text(thumb) : QString();
    return a;
}

QString Attachment::normType(const QJsonValue &v) {
    // A non-empty string is kept as sent, any word included; an empty string falls through to the
    // index check.
    if (v.isString() && !v.toString().isEmpty())
        return v.toString();
    // Older servers sent the type as its enum index, as a number or as text.
    switch (json::intOrText(v, -1)) {
    case 0:
        return QStringLiteral("image");
    case 1:
        return QStringLiteral("audio");
    case 2:
        return QStringLiteral("video");
    default:
        return QStringLiteral("file");
    }
}

QString Attachment::fileName() const {
    const QUrl u(url);
    // An empty or invalid URL has no file name.
    if (url.isEmpty() || !u.isValid())
        return {};
    // Split before decoding, so an encoded "/" stays inside its segment.
    const QString path = u.path(QUrl::FullyEncoded);
    if (path.isEmpty())
        return {};
    // When the path has no "/", lastIndexOf gives -1 and the whole path is taken. A segment
    // "a%2Fb.pdf" decodes to "a/b.pdf".
    QString last = QUrl::fromPercentEncoding(path.mid(path.lastIndexOf(QLatin1Char('/')) + 1).toUtf8());
    // An encoded "?" decodes into the segment; what follows it is not part of the name.
    last.truncate(last.indexOf(QLatin1Char('?')) < 0 ? last.size() : last.indexOf(QLatin1Char('?')));
    return last;
}

QString Attachment::extension() const {
    const QString name = fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // "Foto.JPG" gives "jpg"; a name without a dot, or one ending in a dot, gives "".
    return dot < 0 ? QString() : name.mid(dot + 1).toLower();
}

bool Attachment::isImage() const {
    const QString ext = extension();
    // Checked before the server's type, so "report.pdf" labelled "image" is not an image.
    if (contains(kDocuments, ext))
        return false;
    if (fileType == QLatin1String("image"))
        return true;
    // A "file" type with a ".png" URL still counts as an image.
    return contains(kImages, ext);
}

bool Attachment::isAudio() const {
    const QString ext = extension();
    // A ".pdf" or ".jpg" URL is not audio even when file_type says "audio".
    if (contains(kDocuments, ext) || contains(kImages, ext))
        return false;
    if (fileType == QLatin1String("audio"))
        return true;
    return contains(kAudio, ext);
}
