/*
 * Tests how VozuMessage::fromJson and parse read loosely typed server JSON into messages and
 * attachments, how an Attachment derives its extension, image or audio kind and file name from its
 * address, and which addresses safeRemoteUrl and MessageListModel let through. The obj and val
 * helpers turn literal JSON into Qt values and end the whole run on a malformed fixture. Each
 * *_data slot builds a table whose columns the slot of the same name reads back by name with
 * QFETCH and QTEST. The last test mutates the record constants with a seeded generator and checks
 * the page invariants over at least 100,000 records.
 */
#include "models/MessageListModel.h"
#include "models/RemoteUrl.h"
#include "models/VozuMessage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QtTest>
#include <algorithm>
#include <limits>

namespace {
// Any parse error calls qFatal, which ends the whole test process rather than failing one row,
// because a broken fixture is a fault in the test itself. Valid JSON whose top level is not an
// object yields an empty object.
QJsonObject obj(const QByteArray &json) {
    QJsonParseError err{};
    const QJsonObject o = QJsonDocument::fromJson(json, &err).object();
    if (err.error != QJsonParseError::NoError)
        qFatal("bad test JSON: %s", json.constData());
    return o;
}
// The value of "v" in a one-member object, so a table row can hold any JSON value.
QJsonValue val(const QByteArray &json) {
    // Example: val("1.9") parses {"v":1.9} and returns the double 1.9. Wrapping the value lets
    // strings, null and bare numbers go through obj, which only returns objects.
    return obj("{\"v\":" + json + "}").value(QLatin1String("v"));
}

// Shapes as the server sends them: a REST page item and the data of a live "message.created".
const char *const kRestIncoming =
    R"({"id":5001,"content":"Hi, I was charged twice for my January invoice.","inbox_id":3,"conversation_id":42,"message_type":0,"content_type":"text","status":"sent","content_attributes":{},"created_at":1735725600,"private":false,"source_id":null,"sender":{"id":31,"name":"Maria Lopez","type":"contact","identifier":null}})";
// Has no sender key at all; the table expects a null sender name for it.
const char *const kRestActivity =
    R"({"id":5002,"content":"Conversation was assigned to Alice Agent by Automation System","inbox_id":3,"conversation_id":42,"message_type":2,"content_type":"text","status":"sent","content_attributes":{},"created_at":1735725605,"private":false,"source_id":null})";
// Content is null, and the single audio attachment is what keeps the record. JSON decodes the
// escaped "\/" in data_url to a plain "/".
const char *const kRestVoice =
    R"({"id":5005,"content":null,"message_type":0,"status":"sent","created_at":1735725960,"private":false,"sender":{"id":31,"name":"Maria Lopez"},"attachments":[{"id":802,"message_id":5005,"file_type":"audio","account_id":1,"extension":"ogg","data_url":"https:\/\/chat.acme.test/rails/active_storage/blobs/redirect/eyJfcmFpbHMiOnsiZGF0YSI6802--138d/voice-note.ogg","thumb_url":"","file_size":18211}]})";
const char *const kCableOutgoing =
    R"({"id":5010,"content":"You\u0027re welcome, Maria!","account_id":1,"inbox_id":3,"conversation_id":42,"message_type":1,"created_at":1735726300,"updated_at":"2025-01-01T10:11:40.000Z","private":false,"status":"sent","source_id":null,"content_type":"text","content_attributes":{},"sender_type":"User","sender_id":7,"echo_id":"tmp-7f3a","sender":{"id":7,"name":"Alice Agent","type":"user"},"performer":{"id":7,"name":"Alice Agent"}})";
// Private and delivered; identityIsTheId reuses it.
const char *const kPrivateNote =
    R"({"id":5011,"content":"Refund approved by finance","message_type":1,"private":true,"status":"delivered","created_at":1735726400,"sender":{"id":7,"name":"Alice Agent"}})";
} // namespace

class TestMessageModel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row pairs a raw record with the field values expected from fromJson. The "empty record"
    // row shows the defaults: id 0, empty content, type 0, not private, time 0, no sender name,
    // status "sent" and no attachments.
    void readsRecords_data() {
        QTest::addColumn<QByteArray>("record");
        // QTEST needs the row value's type to match the column exactly, so the qint64 columns
        // receive values wrapped in qint64(...).
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("content");
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("isPrivate");
        QTest::addColumn<qint64>("createdAt");
        QTest::addColumn<QString>("senderName");
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("attachments");

        QTest::newRow("rest incoming")
            << QByteArray(kRestIncoming) << qint64(5001)
            << QStringLiteral("Hi, I was charged twice for my January invoice.") << 0 << false
            << qint64(1735725600) << QStringLiteral("Maria Lopez") << QStringLiteral("sent") << 0;
        // With no sender key, the sender name stays a null string.
        QTest::newRow("rest activity, no sender key")
            << QByteArray(kRestActivity) << qint64(5002)
            << QStringLiteral("Conversation was assigned to Alice Agent by Automation System") << 2 << false
            << qint64(1735725605) << QString() << QStringLiteral("sent") << 0;
        QTest::newRow("rest voice note, null content")
            << QByteArray(kRestVoice) << qint64(5005) << QString() << 0 << false << qint64(1735725960)
            << QStringLiteral("Maria Lopez") << QStringLiteral("sent") << 1;
        QTest::newRow("live outgoing")
            << QByteArray(kCableOutgoing) << qint64(5010) << QStringLiteral("You're welcome, Maria!") << 1
            << false << qint64(1735726300) << QStringLiteral("Alice Agent") << QStringLiteral("sent") << 0;
        QTest::newRow("private note")
            << QByteArray(kPrivateNote) << qint64(5011) << QStringLiteral("Refund approved by finance") << 1
            << true << qint64(1735726400) << QStringLiteral("Alice Agent") << QStringLiteral("delivered")
            << 0;
        // Text "42" reads as id 42 and the word "outgoing" as type 1. The attachment with a
        // numeric file_type of 0 still counts as one.
        QTest::newRow("text id, word type, null content, numeric file type")
            << QByteArray(
                   R"({"id":"42","message_type":"outgoing","content":null,"attachments":[{"file_type":0,"data_url":"https:\/\/x.test/a/photo.jpg"}]})")
            << qint64(42) << QString() << 1 << false << qint64(0) << QString() << QStringLiteral("sent") << 1;
        QTest::newRow("empty record takes every default")
            << QByteArray("{}") << qint64(0) << QString() << 0 << false << qint64(0) << QString()
            << QStringLiteral("sent") << 0;
        // Only a JSON true counts as private, so the text "true" gives false. A sender must be an
        // object, so a list gives no name. A null status falls back to "sent".
        QTest::newRow("private as text, sender as list, null status")
            << QByteArray(R"({"id":7,"content":"x","private":"true","sender":["Maria"],"status":null})")
            << qint64(7) << QStringLiteral("x") << 0 << false << qint64(0) << QString()
            << QStringLiteral("sent") << 0;
        // The number 1 is not private either. A sender object without a name gives an empty name.
        // An unknown status text is kept as given.
        QTest::newRow("private as 1, sender without name, unknown status")
            << QByteArray(R"({"id":8,"content":"x","private":1,"sender":{"id":3},"status":"queued"})")
            << qint64(8) << QStringLiteral("x") << 0 << false << qint64(0) << QString()
            << QStringLiteral("queued") << 0;
        // Traces: id 9.9 truncates to 9, the number 12 as content becomes the text "12", the
        // decimal text created_at reads as 1735725600, and type 1.0 reads as 1.
        QTest::newRow("numbers as text and as fractions")
            << QByteArray(R"({"id":9.9,"content":12,"created_at":"1735725600","message_type":1.0})")
            << qint64(9) << QStringLiteral("12") << 1 << false << qint64(1735725600) << QString()
            << QStringLiteral("sent") << 0;
        // created_at is read only as seconds, either a number or decimal text, so an ISO timestamp
        // leaves it at 0.
        QTest::newRow("ISO created_at is no time")
            << QByteArray(R"({"id":10,"content":"x","created_at":"2025-01-01T10:00:00.000Z"})") << qint64(10)
            << QStringLiteral("x") << 0 << false << qint64(0) << QString() << QStringLiteral("sent") << 0;
        // An attachments value that is an object rather than a list yields no attachments.
        QTest::newRow("attachments not a list, items not maps")
            << QByteArray(R"({"id":11,"content":"x","attachments":{"file_type":"image"}})") << qint64(11)
            << QStringLiteral("x") << 0 << false << qint64(0) << QString() << QStringLiteral("sent") << 0;
        // Of the five items, only the object counts; null, text, a number and a nested list are
        // skipped.
        QTest::newRow("non-map attachment items skipped")
            << QByteArray(
                   R"({"id":12,"attachments":[null,"a.jpg",3,{"file_type":"file","data_url":"u.pdf"},[]]})")
            << qint64(12) << QString() << 0 << false << qint64(0) << QString() << QStringLiteral("sent") << 1;
    }
    void readsRecords() {
        QFETCH(QByteArray, record);
        const VozuMessage m = VozuMessage::fromJson(obj(record));
        QTEST(m.id, "id");
        QTEST(m.content, "content");
        QTEST(m.messageType, "type");
        QTEST(m.isPrivate, "isPrivate");
        QTEST(m.createdAt, "createdAt");
        QTEST(m.senderName, "senderName");
        QTEST(m.status, "status");
        // The attachment count is cast to int to match the int column, because QTEST compares
        // types strictly.
        QTEST(int(m.attachments.size()), "attachments");
    }

    // The number itself is read by json::intOr (tst_models); here only what the type adds.
    void messageTypes_data() {
        // Rows pin truncation toward zero, decimal text accepted but fraction and hex text
        // refused, exactly three lower-case words mapped to 1, 2 and 3, and 0 for any other JSON
        // type or any value out of range.
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("messageType");
        QTest::newRow("integer") << QByteArray("3") << 3;
        QTest::newRow("fraction truncates") << QByteArray("1.9") << 1;
        QTest::newRow("negative fraction truncates toward zero") << QByteArray("-2.7") << -2;
        QTest::newRow("decimal text") << QByteArray("\"7\"") << 7;
        QTest::newRow("fraction text does not parse") << QByteArray("\"1.0\"") << 0;
        QTest::newRow("word outgoing") << QByteArray("\"outgoing\"") << 1;
        QTest::newRow("word activity") << QByteArray("\"activity\"") << 2;
        QTest::newRow("word template") << QByteArray("\"template\"") << 3;
        QTest::newRow("words are case-sensitive") << QByteArray("\"Outgoing\"") << 0;
        QTest::newRow("other word") << QByteArray("\"private\"") << 0;
        QTest::newRow("hex text is not decimal") << QByteArray("\"0x10\"") << 0;
        QTest::newRow("null") << QByteArray("null") << 0;
        QTest::newRow("bool") << QByteArray("true") << 0;
        QTest::newRow("list") << QByteArray("[1]") << 0;
        QTest::newRow("map") << QByteArray("{\"a\":1}") << 0;
        // 9007199254740993 is 2^53 + 1, which a double rounds to 2^53; the row expects 0 rather
        // than a value one off.
        QTest::newRow("integer above 2^53") << QByteArray("9007199254740993") << 0;
        QTest::newRow("text beyond 64 bits") << QByteArray("\"99999999999999999999\"") << 0;
        QTest::newRow("number beyond 64 bits") << QByteArray("1e300") << 0;
        // 4294967297 is 2^32 + 1 and fits in 64 bits, but truncating it to int would give 1; the
        // row expects 0 instead.
        QTest::newRow("type beyond int") << QByteArray("4294967297") << 0;
    }
    void messageTypes() {
        QFETCH(QByteArray, value);
        // val hands each cell to toMessageType as its real JSON type: string, number, null, list
        // or map.
        QTEST(VozuMessage::toMessageType(val(value)), "messageType");
    }

    // The rows show the rules. An empty, null, map or unknown numeric file_type becomes "file",
    // while numbers 1 and 2 (1.7 truncated) become "audio" and "video" and other text is kept. A
    // known extension decides image or audio, and the file type decides only when there is no
    // extension. The extension is the lower-cased last suffix of the address's last path segment.
    void attachments_data() {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QString>("fileType");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<bool>("isImage");
        QTest::addColumn<bool>("isAudio");
        // The records escape "/" as "\/", which JSON decodes, so the expected address is written
        // plainly.
        const QString blob =
            QStringLiteral("https://chat.acme.test/rails/active_storage/blobs/redirect/eyJ--138c/");

        QTest::newRow("server image")
            << QByteArray(
                   R"({"file_type":"image","data_url":"https:\/\/chat.acme.test/rails/active_storage/blobs/redirect/eyJ--138c/charge.png","thumb_url":"https:\/\/chat.acme.test/t/charge.png"})")
            << QStringLiteral("image") << blob + QStringLiteral("charge.png") << QStringLiteral("png") << true
            << false;
        // The query is not part of the extension, and the pdf extension outweighs the audio file
        // type.
        QTest::newRow("audio named pdf with a query is a file")
            << QByteArray(
                   R"({"file_type":"audio","data_url":"https:\/\/x.test/f/voice.pdf?disposition=attachment"})")
            << QStringLiteral("audio") << QStringLiteral("https://x.test/f/voice.pdf?disposition=attachment")
            << QStringLiteral("pdf") << false << false;
        QTest::newRow("audio ogg")
            << QByteArray(R"({"file_type":"audio","data_url":"https:\/\/x.test/f/voice.ogg"})")
            << QStringLiteral("audio") << QStringLiteral("https://x.test/f/voice.ogg")
            << QStringLiteral("ogg") << false << true;
        // With no extension in the address, the audio file type alone makes it playable.
        QTest::newRow("audio without extension")
            << QByteArray(R"({"file_type":"audio","data_url":"https:\/\/x.test/blobs/redirect/eyJ--1"})")
            << QStringLiteral("audio") << QStringLiteral("https://x.test/blobs/redirect/eyJ--1") << QString()
            << false << true;
        QTest::newRow("empty type, upper-case PNG")
            << QByteArray(R"({"file_type":"","data_url":"https:\/\/x.test/f/SCAN.PNG"})")
            << QStringLiteral("file") << QStringLiteral("https://x.test/f/SCAN.PNG") << QStringLiteral("png")
            << true << false;
        QTest::newRow("image type but a pdf")
            << QByteArray(R"({"file_type":"image","data_url":"https:\/\/x.test/a.pdf"})")
            << QStringLiteral("image") << QStringLiteral("https://x.test/a.pdf") << QStringLiteral("pdf")
            << false << false;
        // The jpg extension makes it an image even though the file type says audio.
        QTest::newRow("audio type but a jpg")
            << QByteArray(R"({"file_type":"audio","data_url":"https:\/\/x.test/a.jpg"})")
            << QStringLiteral("audio") << QStringLiteral("https://x.test/a.jpg") << QStringLiteral("jpg")
            << true << false;
        QTest::newRow("video mp4 is neither")
            << QByteArray(R"({"file_type":"video","data_url":"https:\/\/x.test/v.mp4"})")
            << QStringLiteral("video") << QStringLiteral("https://x.test/v.mp4") << QStringLiteral("mp4")
            << false << false;
        QTest::newRow("video with audio extension plays")
            << QByteArray(R"({"file_type":"video","data_url":"https:\/\/x.test/v.m4a"})")
            << QStringLiteral("video") << QStringLiteral("https://x.test/v.m4a") << QStringLiteral("m4a")
            << false << true;
        QTest::newRow("last extension of tar.gz with query")
            << QByteArray(R"({"file_type":"file","data_url":"https:\/\/x.test/d/b.tar.gz?x=1"})")
            << QStringLiteral("file") << QStringLiteral("https://x.test/d/b.tar.gz?x=1")
            << QStringLiteral("gz") << false << false;
        // The only dot sits in a directory, not in the last segment, so there is no extension.
        QTest::newRow("dot only in a directory")
            << QByteArray(R"({"file_type":"file","data_url":"https:\/\/x.test/v1.2/blob"})")
            << QStringLiteral("file") << QStringLiteral("https://x.test/v1.2/blob") << QString() << false
            << false;
        // %3F is an encoded "?", so it ends the extension; the upper-case PDF is lowered to pdf.
        QTest::newRow("percent-encoded name and encoded question mark")
            << QByteArray(R"({"file_type":"file","data_url":"https:\/\/x.test/f/Nota%20fiscal.PDF%3Fv=2"})")
            << QStringLiteral("file") << QStringLiteral("https://x.test/f/Nota%20fiscal.PDF%3Fv=2")
            << QStringLiteral("pdf") << false << false;
        // The encoded slash %2F does not split the segment, so the extension runs on as "mp3/b".
        QTest::newRow("encoded slash stays in the segment")
            << QByteArray(R"({"file_type":"file","data_url":"https:\/\/x.test/f/a.mp3%2Fb"})")
            << QStringLiteral("file") << QStringLiteral("https://x.test/f/a.mp3%2Fb")
            << QStringLiteral("mp3/b") << false << false;
        // The last segment after the trailing slash is empty, so there is no extension; the
        // numeric type 1 gives audio.
        QTest::newRow("trailing slash")
            << QByteArray(R"({"file_type":1,"data_url":"https:\/\/x.test/a.ogg/"})")
            << QStringLiteral("audio") << QStringLiteral("https://x.test/a.ogg/") << QString() << false
            << true;
        // With data_url null the thumbnail address is used, and its webp extension makes it an
        // image.
        QTest::newRow("thumb when data is null")
            << QByteArray(R"({"file_type":2,"data_url":null,"thumb_url":"t.webp"})")
            << QStringLiteral("video") << QStringLiteral("t.webp") << QStringLiteral("webp") << true << false;
        // The text "0" is kept as the file type; only numbers are mapped to names.
        QTest::newRow("no url, type as text digit")
            << QByteArray(R"({"file_type":"0"})") << QStringLiteral("0") << QString() << QString() << false
            << false;
        QTest::newRow("type null is file, not image")
            << QByteArray(R"({"file_type":null,"data_url":"x"})") << QStringLiteral("file")
            << QStringLiteral("x") << QString() << false << false;
        QTest::newRow("type 1.7 truncates to audio")
            << QByteArray(R"({"file_type":1.7})") << QStringLiteral("audio") << QString() << QString()
            << false << true;
        QTest::newRow("type 9 and numeric url")
            << QByteArray(R"({"file_type":9,"data_url":12})") << QStringLiteral("file")
            << QStringLiteral("12") << QString() << false << false;
        QTest::newRow("type as map") << QByteArray(
                                            R"({"file_type":{"a":0},"data_url":"https:\/\/x.test/a.aac"})")
                                     << QStringLiteral("file") << QStringLiteral("https://x.test/a.aac")
                                     << QStringLiteral("aac") << false << true;
        // The address cannot be parsed, so there is no extension; the image file type then decides
        // isImage.
        QTest::newRow("unparsable url")
            << QByteArray("{\"file_type\":\"image\",\"data_url\":\"http://[::1/a.pdf\"}")
            << QStringLiteral("image") << QStringLiteral("http://[::1/a.pdf") << QString() << true << false;
    }
    void attachments() {
        QFETCH(QByteArray, record);
        // Each row is wrapped in a one-item attachments list, so it goes through the same reader
        // path as a full record; the size check guards first().
        const VozuMessage m = VozuMessage::fromJson(obj("{\"attachments\":[" + record + "]}"));
        QCOMPARE(m.attachments.size(), 1);
        const Attachment &a = m.attachments.first();
        QTEST(a.fileType, "fileType");
        QTEST(a.url, "url");
        QTEST(a.extension(), "extension");
        QTEST(a.isImage(), "isImage");
        QTEST(a.isAudio(), "isAudio");
    }

    // The name a file's chip shows: the address's last segment, decoded.
    void attachmentFileName_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << QStringLiteral("https://x.test/blobs/redirect/ey--13/terms.pdf")
                               << QStringLiteral("terms.pdf");
        QTest::newRow("percent-encoded UTF-8")
            << QStringLiteral("https://x.test/f/Relat%C3%B3rio%20mar%C3%A7o.pdf")
            << QStringLiteral("Relatório março.pdf");
        // The decoded "?" ends the name; unlike the extension, the name keeps its original case.
        QTest::newRow("encoded question mark ends it")
            << QStringLiteral("https://x.test/f/Nota%20fiscal.PDF%3Fv=2")
            << QStringLiteral("Nota fiscal.PDF");
        QTest::newRow("query is not the name")
            << QStringLiteral("https://x.test/f/a.png?w=10") << QStringLiteral("a.png");
        // An address ending in a slash has an empty last segment and so no name.
        QTest::newRow("trailing slash") << QStringLiteral("https://x.test/a.ogg/") << QString();
        QTest::newRow("no url") << QString() << QString();
    }
    void attachmentFileName() {
        QFETCH(QString, url);
        // The extra parentheses keep the comma inside the brace initializer from splitting the
        // QTEST macro's arguments.
        QTEST((Attachment{QStringLiteral("file"), url}.fileName()), "name");
    }

    // Which record addresses the app may fetch: anything but https with a host (or http under a
    // server reached over http) could open a network share, read a local file or run script.
    void remoteAddress_data() {
        // The rows show that an upper-case scheme is accepted, an empty server string means no
        // known server and so no http, and an https address with an empty host is refused.
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("server");
        QTest::addColumn<bool>("accepted");
        const QString secure = QStringLiteral("https://chat.qav.com.br");
        const QString plain = QStringLiteral("http://192.168.0.10:3000");
        QTest::newRow("https") << "https://chat.qav.com.br/rails/blobs/foto.png" << secure << true;
        QTest::newRow("https elsewhere") << "https://cdn.example.test/a.jpg?x=1" << secure << true;
        QTest::newRow("HTTPS in capitals") << "HTTPS://cdn.example.test/a.jpg" << secure << true;
        QTest::newRow("https under an http server") << "https://cdn.example.test/a.jpg" << plain << true;
        QTest::newRow("http under an http server") << "http://192.168.0.10:3000/a.jpg" << plain << true;
        QTest::newRow("http under an https server") << "http://chat.qav.com.br/a.jpg" << secure << false;
        QTest::newRow("http without a known server") << "http://chat.qav.com.br/a.jpg"
                                                     << "" << false;
        QTest::newRow("network share") << "file://host/share/x.png" << secure << false;
        QTest::newRow("network share under http") << "file://host/share/x.png" << plain << false;
        QTest::newRow("local file") << "file:///etc/passwd" << secure << false;
        QTest::newRow("UNC-like https") << "https:///share/x.png" << secure << false;
        QTest::newRow("resource") << "qrc:/x" << secure << false;
        QTest::newRow("data") << "data:image/png;base64,iVBORw0KGgo=" << secure << false;
        QTest::newRow("script") << "javascript:alert(1)" << secure << false;
        QTest::newRow("https without a host") << "https:/x.png" << secure << false;
        QTest::newRow("relative path") << "rails/blobs/x.png" << secure << false;
        QTest::newRow("absolute path") << "/etc/passwd" << secure << false;
        QTest::newRow("scheme-relative") << "//host/share/x.png" << secure << false;
        QTest::newRow("ftp") << "ftp://host/x.png" << plain << false;
        QTest::newRow("empty") << "" << secure << false;
    }
    void remoteAddress() {
        QFETCH(QString, address);
        QFETCH(QString, server);
        QFETCH(bool, accepted);
        const QUrl url = safeRemoteUrl(address, server);
        // An empty QUrl means refused; an accepted address must come back as the address parsed
        // unchanged.
        QCOMPARE(!url.isEmpty(), accepted);
        if (accepted)
            QCOMPARE(url, QUrl(address));
    }

    // A refused address never reaches a bubble, whichever way the message enters the timeline.
    void modelDropsRefusedAddresses() {
        // "%1" is a placeholder for the id. Of the four attachments, the file share, the resource
        // address and, under an https server, the http one are refused; the thumbnail-only https
        // image is the one kept.
        const QByteArray record = R"({"id":%1,"message_type":0,"attachments":[)"
                                  R"({"file_type":"image","data_url":"file://host/share/foto.png"},)"
                                  R"({"file_type":"file","data_url":"qrc:/x/contrato.pdf"},)"
                                  R"({"file_type":"image","thumb_url":"https://cdn.test/ok.png"},)"
                                  R"({"file_type":"audio","data_url":"http://chat.test/nota.ogg"}]})";
        // record is const and QByteArray::replace works in place, so each call replaces the
        // placeholder in a copy.
        const auto message = [&](int id) {
            return VozuMessage::fromJson(obj(QByteArray(record).replace("%1", QByteArray::number(id))));
        };
        const auto urls = [](const VozuMessage &m) {
            QStringList out;
            for (const Attachment &a : m.attachments)
                out.append(a.url);
            return out;
        };
        // A refused address becomes an empty string, but its attachment stays, so count and order
        // are unchanged.
        const QStringList expected{QString(), QString(), QStringLiteral("https://cdn.test/ok.png"),
                                   QString()};
        MessageListModel model;
        // Set before any message is added, so every entry below is checked against an https
        // server.
        model.setServerUrl(QStringLiteral("https://chat.test"));
        // Each call is a different way into the timeline: setMessages, prepend, append and
        // replace.
        model.setMessages({message(10)});
        model.prepend({message(5)});
        model.append(message(20));
        model.append(message(-1));
        // replace(-1, ...) must succeed and the model must still hold four rows, so it swaps the
        // entry for the one appended with id -1 rather than adding one.
        QVERIFY(model.replace(-1, message(30)));
        QCOMPARE(model.count(), 4);
        for (int row = 0; row < model.count(); ++row)
            QCOMPARE(urls(model.index(row).data(MessageListModel::MessageRole).value<VozuMessage>()),
                     expected);
        // The picture without an address is still a picture: its bubble shows it cannot be loaded.
        QVERIFY(model.message(0).attachments.first().isImage());

        // Under a server reached over http, its http addresses are fetched.
        MessageListModel plain;
        // Under an http server, the http voice note survives and the file share is still refused.
        plain.setServerUrl(QStringLiteral("http://chat.test"));
        plain.setMessages({message(1)});
        QCOMPARE(urls(plain.message(0)).last(), QStringLiteral("http://chat.test/nota.ogg"));
        QCOMPARE(urls(plain.message(0)).first(), QString());
    }

    void attachmentOrderKept() {
        // fromJson keeps the relative addresses that safeRemoteUrl would refuse, so filtering
        // happens only in the model and parse order is preserved.
        const VozuMessage m = VozuMessage::fromJson(
            obj(R"({"attachments":[{"data_url":"c.pdf"},{"data_url":"a.jpg"},{"data_url":"b.ogg"}]})"));
        QStringList urls;
        for (const Attachment &a : m.attachments)
            urls << a.url;
        QCOMPARE(urls,
                 (QStringList{QStringLiteral("c.pdf"), QStringLiteral("a.jpg"), QStringLiteral("b.ogg")}));
    }

    void parseDropsEmptySkipsBadAndSorts() {
        QJsonArray page;
        // Traces: id 9 has empty content and no attachments, so it is dropped; the text, null and
        // number entries are skipped; id 4 has null content but a real attachment, so it is kept;
        // id 6's items are not objects, so it has no attachment and is dropped; the text id "2"
        // reads as 2. Sorting then gives 2, 3, 4, 5.
        page << obj(R"({"id":9,"content":"","attachments":[]})") << obj(R"({"id":3,"content":"three"})")
             << QJsonValue(QStringLiteral("not a record")) << QJsonValue() << QJsonValue(17)
             << obj(R"({"id":5,"content":"five"})")
             << obj(R"({"id":4,"content":null,"attachments":[{"file_type":0}]})")
             << obj(R"({"id":6,"content":null,"attachments":["x",null]})")
             << obj(R"({"id":"2","content":"two"})");
        QList<qint64> ids;
        for (const VozuMessage &m : VozuMessage::parse(page))
            ids << m.id;
        QCOMPARE(ids, (QList<qint64>{2, 3, 4, 5}));
    }

    void parseKeepsEqualIdsInServerOrder() {
        QJsonArray page;
        page << obj(R"({"id":2,"content":"b"})") << obj(R"({"id":1,"content":"first"})")
             << obj(R"({"id":2,"content":"c"})");
        // The sort is stable: the two records with id 2 keep server order, "b" before "c", after
        // the id 1 record.
        const QList<VozuMessage> out = VozuMessage::parse(page);
        QCOMPARE(out.size(), 3);
        QCOMPARE(out[1].content, QStringLiteral("b"));
        QCOMPARE(out[2].content, QStringLiteral("c"));
    }

    void identityIsTheId() {
        const VozuMessage m = VozuMessage::fromJson(obj(kPrivateNote));
        // withStatus returns a copy that differs only in status, and the original keeps
        // "delivered".
        const VozuMessage failed = m.withStatus(QStringLiteral("failed"));
        QCOMPARE(failed.status, QStringLiteral("failed"));
        QCOMPARE(m.status, QStringLiteral("delivered"));
        QCOMPARE(failed.content, m.content);
        QCOMPARE(failed.messageType, m.messageType);
        QCOMPARE(failed.isPrivate, m.isPrivate);
        QCOMPARE(failed.createdAt, m.createdAt);
        QCOMPARE(failed.senderName, m.senderName);
        QCOMPARE(failed.attachments, m.attachments);
        // Equality compares only the id, so the copy with another status is equal, and a copy with
        // id + 1 is not.
        QVERIFY(failed == m);
        VozuMessage other = m;
        other.id = m.id + 1;
        QVERIFY(!(other == m));
    }

    // Mutated server records: whatever the values, reading never throws and the page invariants
    // hold. The run is bounded by the number of records, not by time.
    void randomRecords() {
        // A fixed seed makes the generator produce the same sequence on every run.
        QRandomGenerator rng(20250101);
        const QList<QJsonObject> seeds{obj(kRestIncoming), obj(kRestActivity), obj(kRestVoice),
                                       obj(kCableOutgoing), obj(kPrivateNote)};
        const QStringList keys{QStringLiteral("id"),           QStringLiteral("content"),
                               QStringLiteral("message_type"), QStringLiteral("private"),
                               QStringLiteral("created_at"),   QStringLiteral("sender"),
                               QStringLiteral("status"),       QStringLiteral("attachments")};
        const QStringList attKeys{QStringLiteral("file_type"), QStringLiteral("data_url"),
                                  QStringLiteral("thumb_url")};
        // A std::function so the lambda can call itself. At depth above 2 only cases 0 to 8 are
        // drawn, which excludes lists and maps, so nesting stops at three levels.
        std::function<QJsonValue(int)> randomValue = [&](int depth) -> QJsonValue {
            switch (rng.bounded(depth > 2 ? 9 : 12)) {
            case 0:
                return QJsonValue();
            case 1:
                return rng.bounded(2) == 1;
            case 2:
                // Full 64-bit integers, most beyond the 2^53 a double holds exactly.
                return static_cast<qint64>(rng.generate64());
            case 3:
                // A value in [-0.5, 0.5) scaled by 10^0 to 10^319; exponents past the double range
                // give infinities as well.
                return (rng.generateDouble() - 0.5) * std::pow(10.0, rng.bounded(320));
            case 4:
                // Small integers from -3 to 11, covering the known message and file type numbers.
                return QJsonValue(rng.bounded(-3, 12));
            case 5: {
                QString s;
                // Lengths of 0 to 11 or 0 to 2999; half the characters are printable ASCII and
                // half are any UTF-16 unit, including control characters and lone surrogates.
                const int n = rng.bounded(rng.bounded(2) ? 12 : 3000);
                for (int i = 0; i < n; ++i)
                    s += QChar(static_cast<char16_t>(rng.bounded(2) ? rng.bounded(32, 127)
                                                                    : rng.bounded(0, 0x10000)));
                return s;
            }
            case 6:
                // Addresses whose suffix varies over case, a query, no extension and the invalid
                // escape "%zz".
                return QStringLiteral("https://x.test/%1/f.%2")
                    .arg(rng.bounded(100))
                    .arg(QStringList{QStringLiteral("PDF"), QStringLiteral("ogg"), QStringLiteral("jpg"),
                                     QStringLiteral("tar.gz?x"), QString(),
                                     QStringLiteral("%zz")}[rng.bounded(6)]);
            case 7:
                // The type words, a negative number as text and an empty string.
                return QStringList{QStringLiteral("incoming"), QStringLiteral("outgoing"),
                                   QStringLiteral("activity"), QStringLiteral("template"),
                                   QStringLiteral("-5"),       QString()}[rng.bounded(6)];
            case 8:
                return QJsonValue(QJsonValue::Undefined);
            case 9: {
                QJsonArray a;
                for (int i = rng.bounded(4); i > 0; --i)
                    a.append(randomValue(depth + 1));
                return a;
            }
            default: {
                QJsonObject o;
                // Nested maps use the attachment keys, so they look like attachment items when
                // placed under "attachments".
                for (int i = rng.bounded(4); i > 0; --i)
                    o.insert(attKeys[rng.bounded(attKeys.size())], randomValue(depth + 1));
                return o;
            }
            }
        };
        // At least 100,000 records, so the sanitizers meet the rare shapes; seeded, so a failure
        // repeats.
        for (qsizetype records = 0; records < 100000;) {
            QJsonArray page;
            // Pages hold 0 to 24 entries; the outer condition is checked once per page, so the
            // total can pass 100,000 slightly.
            for (int i = rng.bounded(25); i > 0; --i, ++records) {
                // One entry in ten is a bare random value rather than a record, which parse must
                // skip.
                if (rng.bounded(10) == 0) {
                    page.append(randomValue(0));
                    continue;
                }
                // Each record copies a seed and applies 0 to 4 mutations, each removing a key (one
                // in four) or replacing its value.
                QJsonObject r = seeds[rng.bounded(seeds.size())];
                for (int k = rng.bounded(5); k > 0; --k) {
                    const QString key = keys[rng.bounded(keys.size())];
                    if (rng.bounded(4) == 0)
                        r.remove(key);
                    else
                        r.insert(key, randomValue(0));
                }
                page.append(r);
            }
            const QList<VozuMessage> out = VozuMessage::parse(page);
            // The invariants: parse never adds entries, output is sorted by id, every kept message
            // has content or an attachment, and each attachment has a file type, a lower-case
            // extension and is never both image and audio.
            QVERIFY(out.size() <= page.size());
            QVERIFY(std::is_sorted(out.begin(), out.end(),
                                   [](const VozuMessage &a, const VozuMessage &b) { return a.id < b.id; }));
            for (const VozuMessage &m : out) {
                QVERIFY(!m.content.isEmpty() || !m.attachments.isEmpty());
                for (const Attachment &a : m.attachments) {
                    QVERIFY(!a.fileType.isEmpty());
                    const QString ext = a.extension();
                    QCOMPARE(ext, ext.toLower());
                    QVERIFY(!(a.isImage() && a.isAudio()));
                }
            }
        }
    }
};

// Same non-GUI main as the live test; the moc include is needed for the Q_OBJECT class defined
// here.
QTEST_GUILESS_MAIN(TestMessageModel)
#include "tst_message_model.moc"
