#pragma once
#include "models/ConversationsPage.h"
#include "models/CustomFieldDef.h"
#include "models/OrderedJson.h"
#include "models/ProfileResult.h"
#include "services/RequestError.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUrlQuery>
#include <memory>
#include <optional>

class QNetworkAccessManager;

// The REST client of one account on one Chatwoot server.
//
// Every operation goes through one frame: the address (account path + endpoint path), the
// token and JSON content-type headers, the endpoint's time-out over the whole exchange, its
// accepted statuses, its failure text and the shape of its result. Every failure is a
// RequestError: a refused status carries the endpoint's sentence as its message; a connection
// failure or an expired time-out carries none (only validate gives it one); so does an answer
// of an unexpected shape.
// Server records are handed on as they came.
class ChatwootApi {
public:
    // With a network manager of its own.
    ChatwootApi(const QString &baseUrl, const QString &token, qint64 accountId);
    // Over the network manager of the account's session; `timeoutScale` multiplies every time-out
    // (tests and benchmarks shorten the waits with it).
    ChatwootApi(std::shared_ptr<QNetworkAccessManager> network, const QString &baseUrl, const QString &token,
                qint64 accountId, double timeoutScale = 1.0);
    ~ChatwootApi();
    ChatwootApi(const ChatwootApi &) = delete;
    ChatwootApi &operator=(const ChatwootApi &) = delete;

    QString baseUrl() const { return m_baseUrl; }
    qint64 accountId() const { return m_accountId; }

    // Trimmed; "https://" in front unless it begins with "http"; one trailing "/" removed.
    static QString normalize(const QString &url);
    // The upload type for a file by its extension (any case); empty for types the server does not
    // take as an image, audio, video or document.
    static QString contentTypeFor(const QString &path);
    double timeoutScale() const { return m_timeoutScale; }
    // From now on every request fails at once as abandoned, without being sent.
    void close() { m_closed = true; }
    bool isClosed() const { return m_closed; }

    // Profile
    // Over `network` when given, else over a manager of its own.
    static QCoro::Task<ProfileResult> validate(QString url, QString token,
                                               std::shared_ptr<QNetworkAccessManager> network = nullptr,
                                               double timeoutScale = 1.0);
    QCoro::Task<QString> myAvailability();
    QCoro::Task<> setAvailability(QString availability);

    // Conversations and messages
    QCoro::Task<ConversationsPage> conversations(QString assigneeType, QString status, QString label = {},
                                                 std::optional<qint64> teamId = std::nullopt);
    QCoro::Task<QJsonObject> conversation(qint64 id);
    QCoro::Task<QJsonArray> messages(qint64 id, std::optional<qint64> before = std::nullopt);
    QCoro::Task<> sendText(qint64 id, QString content, bool isPrivate);
    QCoro::Task<> sendAttachment(qint64 id, QString path, bool isPrivate);
    QCoro::Task<> markRead(qint64 id);
    QCoro::Task<> toggleStatus(qint64 id, QString status);
    QCoro::Task<> snooze(qint64 id, QDateTime until);
    QCoro::Task<> assign(qint64 id, qint64 agentId);
    QCoro::Task<> unassign(qint64 id);
    QCoro::Task<> assignTeam(qint64 id, qint64 teamId);
    QCoro::Task<QStringList> conversationLabels(qint64 id);
    QCoro::Task<> setConversationLabels(qint64 id, QStringList labels);
    QCoro::Task<> updateConversationAttributes(qint64 id, QJsonObject attributes);
    QCoro::Task<> executeMacro(qint64 macroId, qint64 conversationId);
    QCoro::Task<qint64> createConversation(qint64 contactId, qint64 inboxId, QString sourceId);
    QCoro::Task<QJsonArray> conversationsByAgent(qint64 agentId);
    QCoro::Task<QJsonArray> teams();
    QCoro::Task<QJsonArray> inboxes();

    // Contacts, labels, custom attributes, notes
    QCoro::Task<QJsonObject> contact(qint64 id);
    // `fields` goes out unchanged, in the caller's member order.
    QCoro::Task<> updateContact(qint64 id, OrderedJson fields);
    QCoro::Task<> deleteContact(qint64 id);
    QCoro::Task<QJsonArray> searchContacts(QString query);
    QCoro::Task<QJsonArray> listContacts();
    QCoro::Task<QJsonArray> filterContactsByLabel(QString label);
    QCoro::Task<qint64> countContactsByLabel(QString label);
    QCoro::Task<QStringList> contactLabels(qint64 id);
    QCoro::Task<> setContactLabels(qint64 id, QStringList labels);
    QCoro::Task<qint64> countConversationsByLabel(QString label);
    QCoro::Task<QList<CustomFieldDef>> customFields();
    QCoro::Task<QJsonArray> contactNotes(qint64 id);
    QCoro::Task<QJsonObject> addContactNote(qint64 id, QString content);
    QCoro::Task<> deleteContactNote(qint64 id, qint64 noteId);

    // Administration
    QCoro::Task<QJsonArray> agents();
    QCoro::Task<> createAgent(QString name, QString email, QString role);
    QCoro::Task<> deleteAgent(qint64 id);
    QCoro::Task<QJsonObject> createTeam(QString name, QString description);
    QCoro::Task<> deleteTeam(qint64 id);
    QCoro::Task<QJsonArray> teamMembers(qint64 teamId);
    QCoro::Task<> setTeamMembers(qint64 teamId, QList<qint64> userIds);
    QCoro::Task<QJsonArray> inboxMembers(qint64 inboxId);
    QCoro::Task<> setInboxMembers(qint64 inboxId, QList<qint64> userIds);
    QCoro::Task<QJsonArray> cannedResponses();
    QCoro::Task<> createCannedResponse(QString shortCode, QString content);
    QCoro::Task<> updateCannedResponse(qint64 id, QString shortCode, QString content);
    QCoro::Task<> deleteCannedResponse(qint64 id);
    QCoro::Task<QJsonArray> macros();
    QCoro::Task<QJsonArray> labelsFull();
    QCoro::Task<QStringList> labels();
    QCoro::Task<> createLabel(QString title, QString color = QStringLiteral("#6C5CE7"));
    // The title and colour only: the rest of the label stays as the server has it.
    QCoro::Task<> updateLabel(qint64 id, QString title, QString color);
    QCoro::Task<> deleteLabel(qint64 id);

    // One row of the endpoint tables: how the frame treats a request.
    struct Endpoint {
        const char *method;
        int timeoutSeconds;
        unsigned accepted;   // bit set of Accept values; 0 accepts any status
        const char *failure; // failure text, "{code}" replaced by the status; nullptr: none
    };
    enum Accept : unsigned { Ok = 1, Created = 2, NoContent = 4 };

private:
    // The account-scoped address of `path`, with the query if one is given.
    QUrl acc(const QString &path, const QUrlQuery &query = {}) const;
    // Null once closed, which makes the exchange fail before sending.
    std::shared_ptr<QNetworkAccessManager> network() const;
    // Sends one request under the frame's rules and gives the body of an accepted answer.
    QCoro::Task<QByteArray> call(const Endpoint &endpoint, QUrl url,
                                 std::optional<QByteArray> body = std::nullopt);

    QString m_baseUrl;
    QByteArray m_token;
    qint64 m_accountId;
    std::shared_ptr<QNetworkAccessManager> m_nam;
    double m_timeoutScale = 1.0;
    bool m_closed = false;
};
