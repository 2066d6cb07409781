/*
 * Client for the help desk server's REST API. Each public method builds an address under
 * /api/v1/accounts/{id} (the profile calls sit directly under /api/v1) and, where needed, a JSON
 * body, then passes them through call, exchange and exchangeOnce. Those three send over the shared
 * network manager with the token header, bound the whole exchange with a timer, cap the answer's
 * size and repeat once after a 429. The endpoint table gives each request its method, time-out,
 * accepted statuses and failure text, and refuse turns an unaccepted status into a RequestError
 * carrying that text. Parsing helpers turn unreadable answers into BadAnswer errors. Once the
 * client is closed, network() yields null, so every later request fails as cancelled before
 * anything is sent, and m_timeoutScale stretches or shrinks every time-out and retry wait.
 */
#include "ChatwootApi.h"
#include "base/Logging.h"
#include "models/JsonRead.h"
#include "models/ServerConfig.h"
#include "services/FailureText.h"
#include "services/NetworkError.h"
#include "services/ReplyLimit.h"

#include <QCoroNetworkReply>
#include <QCoroTimer>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QJsonDocument>
#include <QMimeDatabase>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>

namespace {

using E = ChatwootApi::Endpoint;
// Bit masks over the class's status flags, which accepts tests one by one: a 200 passes Ok, a 201
// needs Created in the mask, and a 204 needs NoContent.
constexpr unsigned Ok = ChatwootApi::Ok;
constexpr unsigned OkCreated = ChatwootApi::Ok | ChatwootApi::Created;
constexpr unsigned OkNoContent = ChatwootApi::Ok | ChatwootApi::NoContent;
// Zero means no check at all: accepts returns true before looking at the status, so a 404, a 500
// or a 302 completes the request as if it had worked.
constexpr unsigned Any = 0;
// Actions whose success the agent is told of: a refusal must not pass for done.
constexpr unsigned AnySuccess = ChatwootApi::Ok | ChatwootApi::Created | ChatwootApi::NoContent;

// The endpoint tables: method, time-out in seconds, accepted statuses, failure text.
namespace ep {
// A null failure text makes endpointText return an empty string; validate never relies on it,
// since it always passes its own sentence to refuse.
constexpr E profile{"GET", 20, Ok, nullptr};
constexpr E setAvailability{"POST", 20, Ok, "Falha ao mudar status ({code})."};

constexpr E conversations{"GET", 25, Ok, "Erro ao listar conversas ({code})."};
constexpr E conversation{"GET", 20, Ok, "Erro ao carregar conversa."};
constexpr E messages{"GET", 25, Ok, "Erro ao carregar mensagens ({code})."};
constexpr E sendText{"POST", 25, OkCreated, "Falha ao enviar ({code})."};
constexpr E sendAttachment{"POST", 60, OkCreated, "Falha ao enviar anexo ({code})."};
// Any status ends the call normally, so a failed read marker never surfaces as an error; only a
// network failure or time-out still throws.
constexpr E markRead{"POST", 15, Any, nullptr};
// A refusal here throws with an empty message, because the failure text is null; the caller has to
// supply its own sentence.
constexpr E toggleStatus{"POST", 20, AnySuccess, nullptr};
constexpr E snooze{"POST", 20, Ok, "Falha ao adiar ({code})."};
constexpr E assign{"POST", 20, AnySuccess, nullptr};
constexpr E assignTeam{"POST", 20, AnySuccess, "Falha ao transferir p/ fila ({code})."};
constexpr E conversationLabels{"GET", 20, Ok, "Erro ao carregar marcadores."};
constexpr E setConversationLabels{"POST", 20, Ok, "Falha ao salvar marcadores ({code})."};
constexpr E conversationAttributes{"POST", 20, Ok, "Falha ao salvar campos da conversa ({code})."};
constexpr E executeMacro{"POST", 30, OkCreated, "Falha ao executar macro ({code})."};
constexpr E createConversation{"POST", 25, OkCreated, "Falha ao criar conversa ({code})."};
constexpr E conversationsByAgent{"POST", 25, Ok, "Erro ao listar conversas do agente."};
constexpr E teams{"GET", 20, Ok, "Erro ao listar filas."};
constexpr E inboxes{"GET", 20, Ok, "Erro ao listar inboxes."};

constexpr E contact{"GET", 20, Ok, "Erro ao carregar contato."};
constexpr E updateContact{"PUT", 20, Ok, "Falha ao salvar contato ({code})."};
constexpr E deleteContact{"DELETE", 20, OkNoContent, "Falha ao excluir contato ({code})."};
constexpr E searchContacts{"GET", 20, Ok, "Erro ao buscar contatos."};
constexpr E listContacts{"GET", 20, Ok, "Erro ao listar contatos."};
constexpr E filterContacts{"POST", 20, Ok, "Erro ao filtrar contatos."};
// Used only by countContactsByLabel, which accepts nothing but 200 and, through this null text,
// refuses with an empty message.
constexpr E countContacts{"POST", 20, Ok, nullptr};
constexpr E contactLabels{"GET", 20, Ok, "Erro ao carregar marcadores do contato."};
constexpr E setContactLabels{"POST", 20, Ok, "Falha ao salvar marcadores ({code})."};
constexpr E customFields{"GET", 20, Ok, "Erro ao carregar campos."};
constexpr E contactNotes{"GET", 20, Ok, "Erro ao carregar notas."};
constexpr E addContactNote{"POST", 20, OkCreated, "Falha ao salvar nota ({code})."};
constexpr E deleteContactNote{"DELETE", 20, Ok, "Falha ao excluir nota ({code})."};

constexpr E agents{"GET", 20, Ok, "Erro ao listar agentes."};
constexpr E createAgent{"POST", 25, OkCreated, "Falha ao adicionar agente ({code})."};
constexpr E deleteAgent{"DELETE", 20, OkNoContent, "Falha ao remover agente ({code})."};
constexpr E createTeam{"POST", 20, OkCreated, "Falha ao criar fila ({code})."};
constexpr E deleteTeam{"DELETE", 20, OkNoContent, "Falha ao excluir fila ({code})."};
constexpr E teamMembers{"GET", 20, Ok, "Erro ao listar agentes da fila."};
constexpr E setTeamMembers{"PATCH", 20, AnySuccess, "Falha ao salvar agentes ({code})."};
constexpr E inboxMembers{"GET", 20, Ok, "Erro ao carregar membros da inbox."};
// POST only adds members on the server; the full new set is a PATCH, which may answer 204.
constexpr E setInboxMembers{"PATCH", 20, OkNoContent, "Falha ao salvar membros ({code})."};
constexpr E cannedResponses{"GET", 20, Ok, "Erro ao carregar respostas."};
constexpr E createCannedResponse{"POST", 20, OkCreated, "Falha ao criar resposta ({code})."};
constexpr E updateCannedResponse{"PATCH", 20, Ok, "Falha ao salvar resposta ({code})."};
constexpr E deleteCannedResponse{"DELETE", 20, AnySuccess, "Falha ao excluir resposta ({code})."};
constexpr E macros{"GET", 20, Ok, "Erro ao carregar macros."};
constexpr E labels{"GET", 20, Ok, "Erro ao listar marcadores."};
constexpr E createLabel{"POST", 20, OkCreated, "Falha ao criar marcador ({code})."};
constexpr E updateLabel{"PATCH", 20, Ok, "Falha ao salvar marcador ({code})."};
constexpr E deleteLabel{"DELETE", 20, AnySuccess, "Falha ao excluir marcador ({code})."};
} // namespace ep

// The raw outcome of one exchange: any HTTP status, including refusals and 429, the whole body,
// and the Retry-After header's bytes, which are empty when the header is absent.
struct Answer {
    int status = 0;
    QByteArray body;
    QByteArray retryAfter;
};

// Builds a multipart form anew for each sending of a request; the reply owns it.
using FormBuilder = std::function<QHttpMultiPart *()>;

// The largest answer held in memory: far beyond any real page, small enough that a broken or
// hostile server cannot make the app hold gigabytes.
constexpr qint64 kMaxAnswerBytes = 16 * 1024 * 1024;

// The longest a 429 answer may make a request wait before its one repetition.
constexpr int kRetryAfterCapSeconds = 30;

// Retry-After in seconds or as an HTTP date; an absent or unreadable value waits one second.
std::chrono::milliseconds retryDelay(const QByteArray &retryAfter, double scale) {
    // Example: "5" at scale 0.5 gives 5 s and lround(5 * 1000 * 0.5) = 2500 ms; "120" is clamped
    // to 30 and gives 30000 ms at scale 1.
    const QByteArray text = retryAfter.trimmed();
    bool isNumber = false;
    qint64 seconds = text.toLongLong(&isNumber);
    // An empty header also fails toLongLong, falls into the date path, parses as an invalid date
    // and waits one second.
    if (!isNumber) {
        // An HTTP date names its zone "GMT", which Qt's RFC 2822 reader refuses.
        QString date = QString::fromLatin1(text);
        if (date.endsWith(QLatin1String(" GMT")))
            date = date.chopped(4) + QLatin1String(" +0000");
        const QDateTime when = QDateTime::fromString(date, Qt::RFC2822Date);
        // A date already past gives negative seconds, which the clamp below turns into no wait at
        // all.
        seconds = when.isValid() ? QDateTime::currentDateTimeUtc().secsTo(when) : 1;
    }
    seconds = std::clamp<qint64>(seconds, 0, kRetryAfterCapSeconds);
    return std::chrono::milliseconds(std::lround(double(seconds) * 1000 * scale));
}

// Outside Any, only 200, 201 and 204 can ever pass: a 202 or 206 is refused even under AnySuccess.
bool accepts(const E &e, int status) {
    if (e.accepted == Any)
        return true;
    return (status == 200 && (e.accepted & ChatwootApi::Ok)) ||
           (status == 201 && (e.accepted & ChatwootApi::Created)) ||
           (status == 204 && (e.accepted & ChatwootApi::NoContent));
}

// Every "{code}" in the text is replaced: "Falha ao enviar ({code})." with status 422 becomes
// "Falha ao enviar (422).".
QString endpointText(const char *text, int status) {
    if (!text)
        return {};
    QString t = QString::fromUtf8(text);
    t.replace(QLatin1String("{code}"), QString::number(status));
    return t;
}

// A status the endpoint does not accept: its own sentence, the status, and for the log where.
[[noreturn]] void refuse(const E &e, const QUrl &url, int status, QString message = {}) {
    // A non-empty message from the caller wins over the table text; createAgent and validate use
    // this to show the server's or their own sentence.
    if (message.isEmpty())
        message = endpointText(e.failure, status);
    // The detail reads like "POST /api/v1/accounts/3/labels answered 422": method, path and
    // status, never the query or the host.
    throw RequestError(
        RequestError::Kind::Refused,
        QStringLiteral("%1 %2 answered %3").arg(QLatin1String(e.method), url.path()).arg(status), status,
        message);
}

// The token travels as the raw "api_access_token" header. The JSON content type is skipped for the
// token check, which has no body, and for multipart uploads, whose form sets its own content type
// with the boundary.
QNetworkRequest request(const QUrl &url, const QByteArray &token, bool jsonContent) {
    QNetworkRequest req{url};
    req.setRawHeader("api_access_token", token);
    if (jsonContent)
        req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    // Each request stands alone: no cookies kept between requests, and no redirect that would
    // carry the token to another address.
    req.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    req.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    // With manual redirects, a 3xx comes back as its own status and is refused by accepts unless
    // the endpoint takes Any.
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    return req;
}

// One HTTP exchange bounded by `timeoutSeconds` from issue to the complete answer. TLS errors
// are left unhandled, so a bad certificate ends the exchange like any connection failure.
QCoro::Task<Answer> exchangeOnce(std::shared_ptr<QNetworkAccessManager> nam, QNetworkRequest req,
                                 QByteArray verb, QByteArray body, QHttpMultiPart *multipart,
                                 int timeoutSeconds, double scale) {
    // sendCustomRequest is used for every verb, GET and DELETE included, so the verb comes
    // straight from the endpoint table.
    QNetworkReply *raw =
        multipart ? nam->sendCustomRequest(req, verb, multipart) : nam->sendCustomRequest(req, verb, body);
    // The reply is owned by this frame: it is deleted whenever the exchange returns or throws, and
    // with it the form parented to it below.
    std::unique_ptr<QNetworkReply> reply(raw);
    // Parenting hands the form, and the files it streams, to the reply, so both are freed together
    // once this exchange is over.
    if (multipart)
        multipart->setParent(raw);
    bool timedOut = false;
    bool tooLarge = false;
    // The flag is read only after the wait; when it is set the answer is refused as BadAnswer,
    // whatever status it carried.
    limitReplySize(raw, kMaxAnswerBytes, &tooLarge);
    QTimer timer;
    timer.setSingleShot(true);
    // The timer is a local of this frame and is stopped before the flags are read, so the captured
    // reference is used only while timedOut exists.
    QObject::connect(&timer, &QTimer::timeout, raw, [raw, &timedOut] {
        timedOut = true;
        raw->abort();
    });
    // Not QNetworkRequest::setTransferTimeout: it restarts with every byte, so an answer that
    // trickles in would never time out; this bounds the exchange from issue to the last byte.
    timer.start(std::max(1, int(std::lround(timeoutSeconds * 1000 * scale))));
    // A reply that has already finished is not waited on; the code goes straight to reading its
    // outcome.
    if (!raw->isFinished())
        co_await qCoro(raw).waitForFinished();
    timer.stop();

    // Checked first, because a reply cut off at the size limit would otherwise look like a
    // connection failure.
    if (tooLarge) {
        qCWarning(lcApi) << verb << req.url().path() << "answer larger than" << kMaxAnswerBytes << "bytes";
        throw RequestError(RequestError::Kind::BadAnswer,
                           QStringLiteral("answer larger than %1 bytes").arg(kMaxAnswerBytes));
    }
    const QVariant status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // No status attribute means no HTTP answer arrived at all: refused connection, name lookup,
    // TLS failure, or the abort from the timer.
    if (timedOut || !status.isValid()) {
        qCInfo(lcApi) << verb << req.url().path()
                      << "no answer:" << (timedOut ? QStringLiteral("time-out") : raw->errorString());
        throw NetworkError(timedOut ? QNetworkReply::TimeoutError : raw->error(),
                           timedOut ? QStringLiteral("time-out") : raw->errorString(), timedOut);
    }
    // The body is read in full; the size limit above bounds it at kMaxAnswerBytes.
    Answer a{status.toInt(), raw->readAll(), raw->rawHeader("Retry-After")};
    qCDebug(lcApi) << verb << req.url().path() << a.status;
    co_return a;
}

// The exchange, repeated once after the wait a 429 answer asks for; a second 429 is the answer.
// The exchange holds its manager: a manager that went first would delete the reply under a
// frame still waiting on it, and the frame would never finish (or read freed memory).
QCoro::Task<Answer> exchange(std::shared_ptr<QNetworkAccessManager> nam, QNetworkRequest req, QByteArray verb,
                             QByteArray body, FormBuilder form, int timeoutSeconds, double scale) {
    // network() returns null after the client is closed, so requests issued later end here as
    // cancelled, without touching the network.
    if (!nam) // a closed client sends nothing
        throw NetworkError(QNetworkReply::OperationCanceledError, QStringLiteral("client closed"), false);
    // The form builder is called once per exchangeOnce, so the repetition after a 429 sends a
    // fresh form that reopens the file.
    Answer a = co_await exchangeOnce(nam, req, verb, body, form ? form() : nullptr, timeoutSeconds, scale);
    // Only 429 is repeated; a 503 or any other status goes back to the caller at once.
    if (a.status != 429)
        co_return a;
    const std::chrono::milliseconds wait = retryDelay(a.retryAfter, scale);
    qCInfo(lcApi) << verb << req.url().path() << "rate-limited, repeated in" << wait.count() << "ms";
    co_await QCoro::sleepFor(wait);
    // The second answer is returned whatever it is: a second 429 reaches accepts and is refused
    // unless the endpoint takes Any.
    co_return co_await exchangeOnce(nam, req, verb, body, form ? form() : nullptr, timeoutSeconds, scale);
}

[[noreturn]] void badAnswer(const char *what) {
    throw RequestError(RequestError::Kind::BadAnswer, QString::fromUtf8(what));
}

// A model's reader over an answer: a record it cannot read is the server's bad answer.
template <typename Read> auto readAnswer(Read &&read) {
    try {
        return read();
    } catch (const JsonFormatError &e) {
        badAnswer(e.what());
    }
}

// A body that parses but is neither an array nor an object comes back as null, which bodyObject,
// bodyArray and listOrPayload then refuse.
QJsonValue parse(const QByteArray &body) {
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &err);
    if (err.error != QJsonParseError::NoError)
        badAnswer("answer is not JSON");
    if (doc.isArray())
        return doc.array();
    if (doc.isObject())
        return doc.object();
    return QJsonValue(QJsonValue::Null);
}

// A list or null answer is BadAnswer; an object is returned with all its members, unchecked.
QJsonObject bodyObject(const QByteArray &body) {
    const QJsonValue v = parse(body);
    if (!v.isObject())
        badAnswer("answer is not an object");
    return v.toObject();
}

// The body as an object when it is one; anything else (empty, not JSON, a list) is empty.
QJsonObject lenientObject(const QByteArray &body) {
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    return doc.isObject() ? doc.object() : QJsonObject();
}

// Strict about the top level: an object wrapping a "payload" list is refused here; listOrPayload
// accepts both shapes.
QJsonArray bodyArray(const QByteArray &body) {
    const QJsonValue v = parse(body);
    if (!v.isArray())
        badAnswer("answer is not an array");
    return v.toArray();
}

// The "payload" member of an object answer; absent or null gives an empty list.
QJsonArray payloadArray(const QJsonObject &answer) {
    const QJsonValue p = answer.value(QLatin1String("payload"));
    if (p.isNull() || p.isUndefined())
        return {};
    if (!p.isArray())
        badAnswer("payload is not an array");
    return p.toArray();
}

// Requires an object answer: a bare list fails as "answer is not an object" before payload is
// looked at.
QJsonArray payloadList(const QByteArray &body) {
    return payloadArray(bodyObject(body));
}

// A bare array, or the "payload" of an object answer.
QJsonArray listOrPayload(const QByteArray &body) {
    const QJsonValue v = parse(body);
    if (v.isArray())
        return v.toArray();
    if (!v.isObject())
        badAnswer("answer is neither a list nor an object");
    return payloadArray(v.toObject());
}

// An object answer without "payload", or with a null one, gives an empty object; contact() returns
// that as is.
QJsonObject payloadObject(const QByteArray &body) {
    const QJsonValue p = bodyObject(body).value(QLatin1String("payload"));
    if (p.isNull() || p.isUndefined())
        return {};
    if (!p.isObject())
        badAnswer("payload is not an object");
    return p.toObject();
}

// One string per element, in the order received, with no filtering of empty values.
QStringList texts(const QJsonArray &a) {
    QStringList out;
    out.reserve(a.size());
    for (const QJsonValue &v : a)
        out.append(json::text(v));
    return out;
}

// Items keep their order; an empty list becomes [].
OrderedJson stringArray(const QStringList &list) {
    QList<OrderedJson> items;
    items.reserve(list.size());
    for (const QString &s : list)
        items.append(OrderedJson(s));
    return OrderedJson::array(std::move(items));
}

// Example: ids 4 and 9 become [4,9]; an empty list sends [], which a PATCH then takes as the new,
// empty member set.
OrderedJson idArray(const QList<qint64> &ids) {
    QList<OrderedJson> items;
    items.reserve(ids.size());
    for (qint64 id : ids)
        items.append(OrderedJson(id));
    return OrderedJson::array(std::move(items));
}

// {"payload": [{"attribute_key": key, "filter_operator": "equal_to", "values": [value], "query_operator":
// null}]}
QByteArray equalsFilter(const QString &key, const OrderedJson &value) {
    QList<OrderedJson> values;
    values.append(value);
    QList<OrderedJson> rules;
    rules.append(
        OrderedJson::object({{QStringLiteral("attribute_key"), key},
                             {QStringLiteral("filter_operator"), QStringLiteral("equal_to")},
                             {QStringLiteral("values"), OrderedJson::array(std::move(values))},
                             {QStringLiteral("query_operator"), OrderedJson(QJsonValue(QJsonValue::Null))}}));
    return OrderedJson::object({{QStringLiteral("payload"), OrderedJson::array(std::move(rules))}}).toJson();
}

// QUrlQuery takes its items as already encoded text, so a typed "%41" would reach the server as
// "A" and a "+" as a blank: values go in percent-encoded, and arrive as typed.
void add(QUrlQuery &query, const QString &key, const QString &value) {
    // Example: "a+b%41" goes in as "a%2Bb%2541", so the server decodes it back to "a+b%41".
    query.addQueryItem(key, QString::fromLatin1(QUrl::toPercentEncoding(value)));
}

// A missing or null created_at counts as 0, so undated notes sort after every dated one; a string
// date is BadAnswer.
qint64 createdAt(const QJsonValue &note) {
    const QJsonValue v = note.toObject().value(QLatin1String("created_at"));
    if (v.isNull() || v.isUndefined())
        return 0;
    if (!v.isDouble())
        badAnswer("note created_at is not a number");
    return json::intOr(v);
}

// Example: the name 'a"b' followed by a line break and ".pdf" becomes "a%22b.pdf".
QByteArray multipartFileName(const QString &name) {
    // The name goes inside a quoted header parameter: quotes and line breaks would end it early.
    QString safe = name;
    safe.replace(QLatin1Char('"'), QLatin1String("%22"));
    safe.remove(QLatin1Char('\r'));
    safe.remove(QLatin1Char('\n'));
    return safe.toUtf8();
}

} // namespace

// Every client built this way gets a manager of its own, shared with nothing else.
ChatwootApi::ChatwootApi(const QString &baseUrl, const QString &token, qint64 accountId)
    : ChatwootApi(std::make_shared<QNetworkAccessManager>(), baseUrl, token, accountId) {}

// The token is kept as UTF-8 bytes, ready for the raw header in every request.
ChatwootApi::ChatwootApi(std::shared_ptr<QNetworkAccessManager> network, const QString &baseUrl,
                         const QString &token, qint64 accountId, double timeoutScale)
    : m_baseUrl(baseUrl)
    , m_token(token.toUtf8())
    , m_accountId(accountId)
    , m_nam(std::move(network))
    , m_timeoutScale(timeoutScale) {}

ChatwootApi::~ChatwootApi() = default;

QString ChatwootApi::normalize(const QString &url) {
    // The same rule as a stored server's base address.
    return ServerConfig::normalizeUrl(url);
}

// Example: "nota.ogg" is sent as "audio/ogg; codecs=opus", while "x.docx" matches nothing and
// returns empty, so sendAttachment sends it as application/octet-stream.
QString ChatwootApi::contentTypeFor(const QString &path) {
    // The types the server files as image, audio, video or document, each with the type it is sent
    // as. Ogg is sent as Opus, what voice notes are recorded in; raw AAC goes as MP4 audio. Any other
    // file goes without a type, as raw bytes.
    static const std::pair<QLatin1String, QLatin1String> sent[] = {
        {QLatin1String("audio/ogg"), QLatin1String("audio/ogg; codecs=opus")},
        {QLatin1String("audio/mp4"), QLatin1String("audio/mp4")},
        {QLatin1String("audio/aac"), QLatin1String("audio/mp4")},
        {QLatin1String("audio/mpeg"), QLatin1String("audio/mpeg")},
        {QLatin1String("audio/wav"), QLatin1String("audio/wav")},
        {QLatin1String("image/jpeg"), QLatin1String("image/jpeg")},
        {QLatin1String("image/png"), QLatin1String("image/png")},
        {QLatin1String("image/gif"), QLatin1String("image/gif")},
        {QLatin1String("image/webp"), QLatin1String("image/webp")},
        {QLatin1String("video/mp4"), QLatin1String("video/mp4")},
        {QLatin1String("application/pdf"), QLatin1String("application/pdf")},
    };
    // By the name alone, so a file goes as what its extension says whatever its first bytes.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension);
    // The first entry the detected type inherits wins, so table order matters when a type inherits
    // more than one listed type.
    for (const auto &[known, as] : sent) {
        if (type.inherits(known))
            return as;
    }
    return {};
}

// Null after closing; exchange checks for it before any request object is used.
std::shared_ptr<QNetworkAccessManager> ChatwootApi::network() const {
    return m_closed ? nullptr : m_nam;
}

// Example: path "/labels" for account 3 gives "{base}/api/v1/accounts/3/labels"; an empty query
// adds no "?".
QUrl ChatwootApi::acc(const QString &path, const QUrlQuery &query) const {
    QUrl url(m_baseUrl + QLatin1String("/api/v1/accounts/") + QString::number(m_accountId) + path);
    if (!query.isEmpty())
        url.setQuery(query);
    return url;
}

// The shared path for ordinary JSON requests. The JSON content type is set even for bodiless GET
// and DELETE, and a missing body sends zero bytes. On success it returns the raw body; otherwise
// it throws NetworkError, or RequestError through refuse.
QCoro::Task<QByteArray> ChatwootApi::call(const Endpoint &e, QUrl url, std::optional<QByteArray> body) {
    const Answer a =
        co_await exchange(network(), request(url, m_token, true), QByteArray(e.method),
                          body.value_or(QByteArray()), nullptr, e.timeoutSeconds, m_timeoutScale);
    if (!accepts(e, a.status))
        refuse(e, url, a.status);
    co_return a.body;
}

// ---- Profile ----

QCoro::Task<ProfileResult> ChatwootApi::validate(QString url, QString token,
                                                 std::shared_ptr<QNetworkAccessManager> network,
                                                 double timeoutScale) {
    // Static, so it can check a server before any client exists: without a shared manager it makes
    // one for this single check.
    if (!network)
        network = std::make_shared<QNetworkAccessManager>();
    // The profile lives outside the account prefix, so acc is not used and the address is built
    // from the normalized URL.
    const QString address = normalize(url) + QLatin1String("/api/v1/profile");
    Answer a;
    try {
        a = co_await exchange(network, request(QUrl(address), token.toUtf8(), false),
                              QByteArrayLiteral("GET"), {}, nullptr, ep::profile.timeoutSeconds,
                              timeoutScale);
    } catch (const NetworkError &e) {
        // The only operation that gives its own sentence to a server it could not reach.
        throw RequestError(e.kind(), e.detail(), 0, failureText(Operation::ValidateServer, e));
    }
    // Only 200 passes. The RequestError built here exists only so failureText can word the refusal
    // by its status.
    if (a.status != 200) {
        const RequestError refused(RequestError::Kind::Refused,
                                   QStringLiteral("profile answered %1").arg(a.status), a.status);
        refuse(ep::profile, QUrl(address), a.status, failureText(Operation::ValidateServer, refused));
    }
    const QJsonObject profile = bodyObject(a.body);
    // The body must be an object; ProfileResult's own format errors become BadAnswer.
    co_return readAnswer([&] { return ProfileResult::fromJson(profile); });
}

// Only a refused status or an unparseable body falls back: a network failure or time-out still
// throws from exchange.
QCoro::Task<QString> ChatwootApi::myAvailability() {
    const Answer a = co_await exchange(
        network(), request(QUrl(m_baseUrl + QLatin1String("/api/v1/profile")), m_token, true),
        QByteArrayLiteral("GET"), {}, nullptr, ep::profile.timeoutSeconds, m_timeoutScale);
    // A refused or unreadable answer shows the agent online rather than failing the workspace.
    const QString fallback = QStringLiteral("online");
    if (a.status != 200)
        co_return fallback;
    QJsonValue parsed;
    try {
        parsed = parse(a.body);
    } catch (const RequestError &) {
        co_return fallback;
    }
    const QJsonObject profile = parsed.toObject();
    // Example: accounts [{"id":3,"availability":"busy"}] with account 3 gives "busy"; no entry
    // with id 3 gives "online".
    for (const QJsonValue &v : profile.value(QLatin1String("accounts")).toArray()) {
        const QJsonObject account = v.toObject();
        // Entries whose id is missing or not integral never equal the account and are skipped.
        if (json::integral(account.value(QLatin1String("id"))) != m_accountId)
            continue;
        const QJsonValue availability = account.value(QLatin1String("availability"));
        co_return (availability.isNull() || availability.isUndefined()) ? fallback : json::text(availability);
    }
    co_return fallback;
}

// The account id goes in the body, not the path, so the server knows which account's availability
// changes.
QCoro::Task<> ChatwootApi::setAvailability(QString availability) {
    const QByteArray body =
        OrderedJson::object(
            {{QStringLiteral("profile"), OrderedJson::object({{QStringLiteral("availability"), availability},
                                                              {QStringLiteral("account_id"), m_accountId}})}})
            .toJson();
    co_await call(ep::setAvailability, QUrl(m_baseUrl + QLatin1String("/api/v1/profile/availability")), body);
}

// ---- Conversations and messages ----

QCoro::Task<ConversationsPage> ChatwootApi::conversations(QString assigneeType, QString status, QString label,
                                                          std::optional<qint64> teamId) {
    // Only the first page is asked for. Assignee type and status are always sent, even when empty;
    // label and team only when given.
    QUrlQuery query;
    add(query, QStringLiteral("assignee_type"), assigneeType);
    add(query, QStringLiteral("status"), status);
    if (!label.isEmpty())
        add(query, QStringLiteral("labels[]"), label);
    if (teamId)
        add(query, QStringLiteral("team_id"), QString::number(*teamId));
    add(query, QStringLiteral("page"), QStringLiteral("1"));
    const QJsonObject answer =
        bodyObject(co_await call(ep::conversations, acc(QStringLiteral("/conversations"), query)));
    co_return readAnswer([&] { return ConversationsPage::fromJson(answer); });
}

QCoro::Task<QJsonObject> ChatwootApi::conversation(qint64 id) {
    co_return bodyObject(co_await call(ep::conversation, acc(QStringLiteral("/conversations/%1").arg(id))));
}

// With no "before", the server picks the page; with it, the messages older than that id.
QCoro::Task<QJsonArray> ChatwootApi::messages(qint64 id, std::optional<qint64> before) {
    QUrlQuery query;
    if (before)
        add(query, QStringLiteral("before"), QString::number(*before));
    const QJsonValue v =
        parse(co_await call(ep::messages, acc(QStringLiteral("/conversations/%1/messages").arg(id), query)));
    if (v.isArray())
        co_return v.toArray();
    // Unlike payloadArray, an object without a list "payload" gives an empty list here, not
    // BadAnswer.
    co_return v.toObject().value(QLatin1String("payload")).toArray();
}

// Private messages go to the same endpoint; only the "private" flag sets them apart.
QCoro::Task<> ChatwootApi::sendText(qint64 id, QString content, bool isPrivate) {
    const QByteArray body = OrderedJson::object({{QStringLiteral("content"), content},
                                                 {QStringLiteral("message_type"), QStringLiteral("outgoing")},
                                                 {QStringLiteral("private"), isPrivate}})
                                .toJson();
    co_await call(ep::sendText, acc(QStringLiteral("/conversations/%1/messages").arg(id)), body);
}

// Sent through exchange directly rather than call, because the body is a form and the JSON content
// type must not be set.
QCoro::Task<> ChatwootApi::sendAttachment(qint64 id, QString path, bool isPrivate) {
    // Checked before anything is sent; the form opens the file again for each sending.
    if (QFile file(path); !file.open(QIODevice::ReadOnly))
        throw RequestError(RequestError::Kind::File,
                           QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    // The path is captured by value, so a form built again after a 429 can still reopen the file.
    const FormBuilder form = [path, isPrivate]() -> QHttpMultiPart * {
        auto *form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        QHttpPart type;
        type.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QByteArrayLiteral("form-data; name=\"message_type\""));
        type.setBody(QByteArrayLiteral("outgoing"));
        form->append(type);
        QHttpPart priv;
        priv.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QByteArrayLiteral("form-data; name=\"private\""));
        priv.setBody(isPrivate ? QByteArrayLiteral("true") : QByteArrayLiteral("false"));
        form->append(priv);
        QHttpPart part;
        const QByteArray disposition = QByteArrayLiteral("form-data; name=\"attachments[]\"; filename=\"") +
                                       multipartFileName(QFileInfo(path).fileName()) + '"';
        part.setHeader(QNetworkRequest::ContentDispositionHeader, disposition);
        const QString type2 = contentTypeFor(path);
        part.setHeader(QNetworkRequest::ContentTypeHeader,
                       type2.isEmpty() ? QByteArrayLiteral("application/octet-stream") : type2.toLatin1());
        // Streamed from disk; the form reads the length from the file system. A file gone since
        // the check sends an empty part, which the server refuses.
        auto *file = new QFile(path, form);
        file->open(QIODevice::ReadOnly);
        part.setBodyDevice(file);
        form->append(part);
        return form;
    };

    const QUrl url = acc(QStringLiteral("/conversations/%1/messages").arg(id));
    const Answer a = co_await exchange(network(), request(url, m_token, false), QByteArrayLiteral("POST"), {},
                                       form, ep::sendAttachment.timeoutSeconds, m_timeoutScale);
    if (!accepts(ep::sendAttachment, a.status))
        refuse(ep::sendAttachment, url, a.status);
}

// The empty object "{}" is sent as the body, and Any means no status from the server can make this
// call fail.
QCoro::Task<> ChatwootApi::markRead(qint64 id) {
    co_await call(ep::markRead, acc(QStringLiteral("/conversations/%1/update_last_seen").arg(id)),
                  QByteArrayLiteral("{}"));
}

// Only 200, 201 or 204 complete the call; any other status throws with an empty message.
QCoro::Task<> ChatwootApi::toggleStatus(qint64 id, QString status) {
    const QByteArray body = OrderedJson::object({{QStringLiteral("status"), status}}).toJson();
    co_await call(ep::toggleStatus, acc(QStringLiteral("/conversations/%1/toggle_status").arg(id)), body);
}

// The same address as toggleStatus with status "snoozed", but only 200 is accepted here.
QCoro::Task<> ChatwootApi::snooze(qint64 id, QDateTime until) {
    // Whole seconds, the fraction dropped (toSecsSinceEpoch truncates).
    const QByteArray body = OrderedJson::object({{QStringLiteral("status"), QStringLiteral("snoozed")},
                                                 {QStringLiteral("snoozed_until"), until.toSecsSinceEpoch()}})
                                .toJson();
    co_await call(ep::snooze, acc(QStringLiteral("/conversations/%1/toggle_status").arg(id)), body);
}

// Assigns, unassigns and assignTeam all post to the same assignments address; only the body
// differs.
QCoro::Task<> ChatwootApi::assign(qint64 id, qint64 agentId) {
    const QByteArray body = OrderedJson::object({{QStringLiteral("assignee_id"), agentId}}).toJson();
    co_await call(ep::assign, acc(QStringLiteral("/conversations/%1/assignments").arg(id)), body);
}

// A JSON null assignee, not a missing key, is what clears the assignment.
QCoro::Task<> ChatwootApi::unassign(qint64 id) {
    const QByteArray body =
        OrderedJson::object({{QStringLiteral("assignee_id"), OrderedJson(QJsonValue(QJsonValue::Null))}})
            .toJson();
    co_await call(ep::assign, acc(QStringLiteral("/conversations/%1/assignments").arg(id)), body);
}

// Uses team_id, so the agent assignment is left as it is.
QCoro::Task<> ChatwootApi::assignTeam(qint64 id, qint64 teamId) {
    const QByteArray body = OrderedJson::object({{QStringLiteral("team_id"), teamId}}).toJson();
    co_await call(ep::assignTeam, acc(QStringLiteral("/conversations/%1/assignments").arg(id)), body);
}

// The answer must be an object with a "payload" list of names.
QCoro::Task<QStringList> ChatwootApi::conversationLabels(qint64 id) {
    co_return texts(payloadList(
        co_await call(ep::conversationLabels, acc(QStringLiteral("/conversations/%1/labels").arg(id)))));
}

QCoro::Task<> ChatwootApi::setConversationLabels(qint64 id, QStringList labels) {
    const QByteArray body = OrderedJson::object({{QStringLiteral("labels"), stringArray(labels)}}).toJson();
    co_await call(ep::setConversationLabels, acc(QStringLiteral("/conversations/%1/labels").arg(id)), body);
}

QCoro::Task<> ChatwootApi::updateConversationAttributes(qint64 id, QJsonObject attributes) {
    const QByteArray body =
        OrderedJson::object({{QStringLiteral("custom_attributes"), OrderedJson(attributes)}}).toJson();
    co_await call(ep::conversationAttributes,
                  acc(QStringLiteral("/conversations/%1/custom_attributes").arg(id)), body);
}

// The macro runs on one conversation, sent as a one-element conversation_ids list.
QCoro::Task<> ChatwootApi::executeMacro(qint64 macroId, qint64 conversationId) {
    QList<OrderedJson> ids;
    ids.append(OrderedJson(conversationId));
    const QByteArray body =
        OrderedJson::object({{QStringLiteral("conversation_ids"), OrderedJson::array(std::move(ids))}})
            .toJson();
    co_await call(ep::executeMacro, acc(QStringLiteral("/macros/%1/execute").arg(macroId)), body);
}

// source_id is sent only when non-empty; inbox and contact ids always go.
QCoro::Task<qint64> ChatwootApi::createConversation(qint64 contactId, qint64 inboxId, QString sourceId) {
    QList<OrderedJson::Member> members;
    members.append({QStringLiteral("inbox_id"), inboxId});
    members.append({QStringLiteral("contact_id"), contactId});
    if (!sourceId.isEmpty())
        members.append({QStringLiteral("source_id"), sourceId});
    const QByteArray body = OrderedJson::object(std::move(members)).toJson();
    // The conversation exists once the server said 2xx, whatever the body: failing here would
    // make the agent create it a second time.
    const QJsonObject answer =
        lenientObject(co_await call(ep::createConversation, acc(QStringLiteral("/conversations")), body));
    // Example: {"id":42} gives 42, and {"payload":{"id":42}} also gives 42 through the fallback
    // below.
    if (const std::optional<qint64> id = json::integral(answer.value(QLatin1String("id"))))
        co_return *id;
    co_return json::intOr(answer.value(QLatin1String("payload")).toObject().value(QLatin1String("id")));
}

// Conversations whose assignee_id equals agentId, read from the answer's "payload".
QCoro::Task<QJsonArray> ChatwootApi::conversationsByAgent(qint64 agentId) {
    co_return payloadList(co_await call(ep::conversationsByAgent,
                                        acc(QStringLiteral("/conversations/filter")),
                                        equalsFilter(QStringLiteral("assignee_id"), OrderedJson(agentId))));
}

// Accepts both a bare list and an object with "payload".
QCoro::Task<QJsonArray> ChatwootApi::teams() {
    co_return listOrPayload(co_await call(ep::teams, acc(QStringLiteral("/teams"))));
}

QCoro::Task<QJsonArray> ChatwootApi::inboxes() {
    co_return payloadList(co_await call(ep::inboxes, acc(QStringLiteral("/inboxes"))));
}

// ---- Contacts, labels, custom attributes, notes ----

QCoro::Task<QJsonObject> ChatwootApi::contact(qint64 id) {
    // Returns the contact record inside "payload"; no record there gives an empty object.
    co_return payloadObject(co_await call(ep::contact, acc(QStringLiteral("/contacts/%1").arg(id))));
}

QCoro::Task<> ChatwootApi::updateContact(qint64 id, OrderedJson fields) {
    // The fields are sent exactly as built by the caller; this method adds nothing to them.
    co_await call(ep::updateContact, acc(QStringLiteral("/contacts/%1").arg(id)), fields.toJson());
}

QCoro::Task<> ChatwootApi::deleteContact(qint64 id) {
    // No body; only 200 or 204 count as deleted.
    co_await call(ep::deleteContact, acc(QStringLiteral("/contacts/%1").arg(id)));
}

// Only the first page of matches is asked for.
QCoro::Task<QJsonArray> ChatwootApi::searchContacts(QString query) {
    QUrlQuery q;
    add(q, QStringLiteral("q"), query);
    add(q, QStringLiteral("page"), QStringLiteral("1"));
    co_return payloadList(co_await call(ep::searchContacts, acc(QStringLiteral("/contacts/search"), q)));
}

// First page only, ordered by the "-last_activity_at" sort key.
QCoro::Task<QJsonArray> ChatwootApi::listContacts() {
    QUrlQuery query;
    add(query, QStringLiteral("page"), QStringLiteral("1"));
    add(query, QStringLiteral("sort"), QStringLiteral("-last_activity_at"));
    co_return payloadList(co_await call(ep::listContacts, acc(QStringLiteral("/contacts"), query)));
}

// Contacts whose labels equal the given label, from the answer's "payload".
QCoro::Task<QJsonArray> ChatwootApi::filterContactsByLabel(QString label) {
    co_return payloadList(co_await call(ep::filterContacts, acc(QStringLiteral("/contacts/filter")),
                                        equalsFilter(QStringLiteral("labels"), OrderedJson(label))));
}

// Goes through exchange directly because only 200 counts and the count sits in "meta", not in
// "payload".
QCoro::Task<qint64> ChatwootApi::countContactsByLabel(QString label) {
    const QUrl url = acc(QStringLiteral("/contacts/filter"));
    const Answer a = co_await exchange(network(), request(url, m_token, true), QByteArrayLiteral("POST"),
                                       equalsFilter(QStringLiteral("labels"), OrderedJson(label)), nullptr,
                                       ep::countContacts.timeoutSeconds, m_timeoutScale);
    // A refused count is no count: read as 0 it would show a label without contacts.
    if (a.status != 200)
        refuse(ep::countContacts, url, a.status);
    // The body must be an object; a missing meta or count still reaches json::intOr, and the
    // result is whatever that gives.
    const QJsonValue count =
        bodyObject(a.body).value(QLatin1String("meta")).toObject().value(QLatin1String("count"));
    co_return json::intOr(count);
}

QCoro::Task<QStringList> ChatwootApi::contactLabels(qint64 id) {
    co_return texts(
        payloadList(co_await call(ep::contactLabels, acc(QStringLiteral("/contacts/%1/labels").arg(id)))));
}

QCoro::Task<> ChatwootApi::setContactLabels(qint64 id, QStringList labels) {
    const QByteArray body = OrderedJson::object({{QStringLiteral("labels"), stringArray(labels)}}).toJson();
    co_await call(ep::setContactLabels, acc(QStringLiteral("/contacts/%1/labels").arg(id)), body);
}

QCoro::Task<qint64> ChatwootApi::countConversationsByLabel(QString label) {
    // Both requests leave before either answer is awaited.
    QCoro::Task<ConversationsPage> open = conversations(QStringLiteral("all"), QStringLiteral("open"), label);
    QCoro::Task<ConversationsPage> pending =
        conversations(QStringLiteral("all"), QStringLiteral("pending"), label);
    // Example: open gives 7 and pending 2, total 9. Both tasks are always awaited even after a
    // failure, and the first failure is the one rethrown.
    std::exception_ptr failure;
    qint64 total = 0;
    try {
        total += (co_await open).all();
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        total += (co_await pending).all();
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
    if (failure)
        std::rethrow_exception(failure);
    co_return total;
}

// The answer must be a bare list; one definition that cannot be read fails the whole list.
QCoro::Task<QList<CustomFieldDef>> ChatwootApi::customFields() {
    const QJsonArray defs =
        bodyArray(co_await call(ep::customFields, acc(QStringLiteral("/custom_attribute_definitions"))));
    QList<CustomFieldDef> out;
    for (const QJsonValue &d : defs)
        out.append(readAnswer([&] { return CustomFieldDef::fromJson(d.toObject()); }));
    co_return out;
}

QCoro::Task<QJsonArray> ChatwootApi::contactNotes(qint64 id) {
    const QJsonArray notes =
        listOrPayload(co_await call(ep::contactNotes, acc(QStringLiteral("/contacts/%1/notes").arg(id))));
    // Keys computed first, so a bad "created_at" fails before anything is reordered.
    QList<std::pair<qint64, QJsonValue>> keyed;
    keyed.reserve(notes.size());
    for (const QJsonValue &n : notes)
        keyed.append({createdAt(n), n});
    // Newest first; notes with equal created_at keep the server's order. Example: 100, none, 300
    // become 300, 100, none.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto &a, const auto &b) { return a.first > b.first; });
    QJsonArray out;
    for (const auto &k : keyed)
        out.append(k.second);
    co_return out;
}

// Returns the note from "payload" when the answer wraps it, otherwise the whole answer, which is
// empty when the body was not an object.
QCoro::Task<QJsonObject> ChatwootApi::addContactNote(qint64 id, QString content) {
    const QByteArray body = OrderedJson::object({{QStringLiteral("content"), content}}).toJson();
    // As with a new conversation: the note is saved once the status says so, whatever the body.
    const QJsonObject answer = lenientObject(
        co_await call(ep::addContactNote, acc(QStringLiteral("/contacts/%1/notes").arg(id)), body));
    const QJsonValue payload = answer.value(QLatin1String("payload"));
    co_return payload.isObject() ? payload.toObject() : answer;
}

QCoro::Task<> ChatwootApi::deleteContactNote(qint64 id, qint64 noteId) {
    // Only 200 counts; a 204 here is refused.
    co_await call(ep::deleteContactNote, acc(QStringLiteral("/contacts/%1/notes/%2").arg(id).arg(noteId)));
}

// ---- Administration ----

QCoro::Task<QJsonArray> ChatwootApi::agents() {
    // The answer must be a bare list of agents.
    co_return bodyArray(co_await call(ep::agents, acc(QStringLiteral("/agents"))));
}

// Sent through exchange directly so that a refusal's body can still be read for the server's
// message.
QCoro::Task<> ChatwootApi::createAgent(QString name, QString email, QString role) {
    const QByteArray body = OrderedJson::object({{QStringLiteral("name"), name},
                                                 {QStringLiteral("email"), email},
                                                 {QStringLiteral("role"), role}})
                                .toJson();
    const Answer a = co_await exchange(network(), request(acc(QStringLiteral("/agents")), m_token, true),
                                       QByteArrayLiteral("POST"), body, nullptr,
                                       ep::createAgent.timeoutSeconds, m_timeoutScale);
    if (accepts(ep::createAgent, a.status))
        co_return;
    // The server's own explanation (e.g. a validation message) is more useful than the fixed text.
    const QJsonDocument doc = QJsonDocument::fromJson(a.body);
    const QJsonValue message = doc.isObject() ? doc.object().value(QLatin1String("message")) : QJsonValue();
    const QUrl url = acc(QStringLiteral("/agents"));
    // Example: a 422 with {"message": text} shows that text; a body without one gets the table's
    // "Falha ao adicionar agente (422).".
    if (!message.isNull() && !message.isUndefined())
        refuse(ep::createAgent, url, a.status, json::text(message));
    refuse(ep::createAgent, url, a.status);
}

QCoro::Task<> ChatwootApi::deleteAgent(qint64 id) {
    co_await call(ep::deleteAgent, acc(QStringLiteral("/agents/%1").arg(id)));
}

// Automatic assignment is always on for new teams. Unlike a new conversation, a body that is not
// an object throws even though the team was created.
QCoro::Task<QJsonObject> ChatwootApi::createTeam(QString name, QString description) {
    const QByteArray body = OrderedJson::object({{QStringLiteral("name"), name},
                                                 {QStringLiteral("description"), description},
                                                 {QStringLiteral("allow_auto_assign"), true}})
                                .toJson();
    co_return bodyObject(co_await call(ep::createTeam, acc(QStringLiteral("/teams")), body));
}

QCoro::Task<> ChatwootApi::deleteTeam(qint64 id) {
    co_await call(ep::deleteTeam, acc(QStringLiteral("/teams/%1").arg(id)));
}

QCoro::Task<QJsonArray> ChatwootApi::teamMembers(qint64 teamId) {
    // Accepts a bare list or an object with "payload".
    co_return listOrPayload(
        co_await call(ep::teamMembers, acc(QStringLiteral("/teams/%1/team_members").arg(teamId))));
}

// PATCH sends the full member set, replacing the previous one.
QCoro::Task<> ChatwootApi::setTeamMembers(qint64 teamId, QList<qint64> userIds) {
    const QByteArray body = OrderedJson::object({{QStringLiteral("user_ids"), idArray(userIds)}}).toJson();
    co_await call(ep::setTeamMembers, acc(QStringLiteral("/teams/%1/team_members").arg(teamId)), body);
}

// Either a bare list or an object whose "payload" is a list; an object without payload gives an
// empty list.
QCoro::Task<QJsonArray> ChatwootApi::inboxMembers(qint64 inboxId) {
    const QJsonValue v =
        parse(co_await call(ep::inboxMembers, acc(QStringLiteral("/inbox_members/%1").arg(inboxId))));
    QJsonValue list = v;
    if (v.isObject()) {
        list = v.toObject().value(QLatin1String("payload"));
        if (list.isNull() || list.isUndefined())
            co_return QJsonArray();
    }
    if (!list.isArray())
        badAnswer("inbox members is not an array");
    co_return list.toArray();
}

// The inbox id goes in the body, so the address is the same for every inbox.
QCoro::Task<> ChatwootApi::setInboxMembers(qint64 inboxId, QList<qint64> userIds) {
    const QByteArray body = OrderedJson::object({{QStringLiteral("inbox_id"), inboxId},
                                                 {QStringLiteral("user_ids"), idArray(userIds)}})
                                .toJson();
    co_await call(ep::setInboxMembers, acc(QStringLiteral("/inbox_members")), body);
}

QCoro::Task<QJsonArray> ChatwootApi::cannedResponses() {
    // Accepts a bare list or an object with "payload".
    co_return listOrPayload(co_await call(ep::cannedResponses, acc(QStringLiteral("/canned_responses"))));
}

QCoro::Task<> ChatwootApi::createCannedResponse(QString shortCode, QString content) {
    const QByteArray body =
        OrderedJson::object({{QStringLiteral("short_code"), shortCode}, {QStringLiteral("content"), content}})
            .toJson();
    co_await call(ep::createCannedResponse, acc(QStringLiteral("/canned_responses")), body);
}

// Short code and content are both sent, so an update always replaces both.
QCoro::Task<> ChatwootApi::updateCannedResponse(qint64 id, QString shortCode, QString content) {
    const QByteArray body =
        OrderedJson::object({{QStringLiteral("short_code"), shortCode}, {QStringLiteral("content"), content}})
            .toJson();
    co_await call(ep::updateCannedResponse, acc(QStringLiteral("/canned_responses/%1").arg(id)), body);
}

QCoro::Task<> ChatwootApi::deleteCannedResponse(qint64 id) {
    // Any of 200, 201 or 204 counts as deleted.
    co_await call(ep::deleteCannedResponse, acc(QStringLiteral("/canned_responses/%1").arg(id)));
}

QCoro::Task<QJsonArray> ChatwootApi::macros() {
    // Accepts a bare list or an object with "payload".
    co_return listOrPayload(co_await call(ep::macros, acc(QStringLiteral("/macros"))));
}

QCoro::Task<QJsonArray> ChatwootApi::labelsFull() {
    // Full label records, which must arrive inside an object's "payload".
    co_return payloadList(co_await call(ep::labels, acc(QStringLiteral("/labels"))));
}

// Only the titles, in the server's order; records without a title, or with an empty one, are
// dropped.
QCoro::Task<QStringList> ChatwootApi::labels() {
    const QJsonArray records = co_await labelsFull();
    QStringList out;
    for (const QJsonValue &r : records) {
        const QString title = json::text(r.toObject().value(QLatin1String("title")));
        if (!title.isEmpty())
            out.append(title);
    }
    co_return out;
}

QCoro::Task<> ChatwootApi::createLabel(QString title, QString color) {
    // New labels always get an empty description and are shown on the sidebar.
    const QByteArray body = OrderedJson::object({{QStringLiteral("title"), title},
                                                 {QStringLiteral("color"), color},
                                                 {QStringLiteral("description"), QString()},
                                                 {QStringLiteral("show_on_sidebar"), true}})
                                .toJson();
    co_await call(ep::createLabel, acc(QStringLiteral("/labels")), body);
}

QCoro::Task<> ChatwootApi::updateLabel(qint64 id, QString title, QString color) {
    // Only title and color are sent; the description and sidebar setting are left as the server
    // has them.
    const QByteArray body =
        OrderedJson::object({{QStringLiteral("title"), title}, {QStringLiteral("color"), color}}).toJson();
    co_await call(ep::updateLabel, acc(QStringLiteral("/labels/%1").arg(id)), body);
}

QCoro::Task<> ChatwootApi::deleteLabel(qint64 id) {
    // Any of 200, 201 or 204 counts as deleted.
    co_await call(ep::deleteLabel, acc(QStringLiteral("/labels/%1").arg(id)));
}
