#pragma once
#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// The simulator's in-memory Chatwoot data and the renderers that give each record the shape the
// real server's views give it (REST partials and the push_event_data of the live channel).
// Ids in conversation paths and records are the per-account display ids.

struct SimUser {
    qint64 id = 0;
    QString name;
    QString availableName;
    QString email;
    QString accessToken;
    QString pubsubToken;
    QString avatarUrl;
    bool confirmed = true;
};

struct SimMembership {
    qint64 accountId = 0;
    qint64 userId = 0;
    QString role = QStringLiteral("agent"); // "administrator" or "agent"
    QString availability = QStringLiteral("online");
    bool autoOffline = true;
};

struct SimAccount {
    qint64 id = 0;
    QString name;
    qint64 nextDisplayId = 1;
};

struct SimTeam {
    qint64 id = 0;
    qint64 accountId = 0;
    QString name;
    QString description;
    bool allowAutoAssign = true;
    QList<qint64> members;
    qint64 createdAt = 0;
};

struct SimInbox {
    qint64 id = 0;
    qint64 accountId = 0;
    QString name;
    QString channelType; // "Channel::WebWidget", "Channel::Api", "Channel::Email", "Channel::Whatsapp", ...
    QList<qint64> members;
    QString phoneNumber;
    QString email;
    QString websiteUrl;
    QString provider;
};

struct SimContact {
    qint64 id = 0;
    qint64 accountId = 0;
    QString name;
    QString email;
    QString phoneNumber;
    QString identifier;
    QString thumbnail;
    QJsonObject additionalAttributes;
    QJsonObject customAttributes;
    bool blocked = false;
    QStringList labels;
    qint64 createdAt = 0;
    qint64 lastActivityAt = 0; // 0: never active, the key is left out
    bool online = false;
};

struct SimNote {
    qint64 id = 0;
    qint64 accountId = 0;
    qint64 contactId = 0;
    qint64 userId = 0;
    QString content;
    qint64 createdAt = 0;
};

struct SimAttachment {
    qint64 id = 0;
    QString fileType; // "image", "audio", "video", "file"
    QString extension;
    QString fileName;
    QString contentType;
    QByteArray data;
    int width = 0;
    int height = 0;
};

struct SimMessage {
    enum Type { Incoming = 0, Outgoing = 1, Activity = 2, Template = 3 };
    qint64 id = 0;
    qint64 accountId = 0;
    qint64 conversationId = 0; // display id
    qint64 inboxId = 0;
    int type = Incoming;
    QString contentType = QStringLiteral("text");
    QString content;
    bool hasContent = true; // false: "content" is null (attachment-only messages)
    bool isPrivate = false;
    QString status = QStringLiteral("sent");
    qint64 createdAt = 0;
    QString senderType; // "User", "Contact" or empty for none
    qint64 senderId = 0;
    QList<SimAttachment> attachments;
    QJsonObject contentAttributes;
    QString echoId;
    QString sourceId;
};

struct SimConversation {
    qint64 displayId = 0;
    qint64 accountId = 0;
    qint64 inboxId = 0;
    qint64 contactId = 0;
    QString status = QStringLiteral("open");
    qint64 assigneeId = 0;
    qint64 teamId = 0;
    QStringList labels;
    QJsonObject customAttributes;
    QJsonObject additionalAttributes;
    qint64 createdAt = 0;
    qint64 lastActivityAt = 0;
    qint64 agentLastSeenAt = 0;
    qint64 assigneeLastSeenAt = 0;
    qint64 contactLastSeenAt = 0;
    qint64 snoozedUntil = 0; // 0: not snoozed
    QString priority;        // empty: null
    QString uuid;
    QString sourceId;
};

struct SimLabel {
    qint64 id = 0;
    qint64 accountId = 0;
    QString title;
    QString description;
    QString color;
    bool showOnSidebar = true;
};

struct SimCannedResponse {
    qint64 id = 0;
    qint64 accountId = 0;
    QString shortCode;
    QString content;
    qint64 createdAt = 0;
};

struct SimMacro {
    qint64 id = 0;
    qint64 accountId = 0;
    QString name;
    QString visibility = QStringLiteral("global");
    qint64 createdBy = 0;
    QJsonArray actions; // [{"action_name": ..., "action_params": [...]}]
};

struct SimAttributeDef {
    qint64 id = 0;
    qint64 accountId = 0;
    QString displayName;
    QString key;
    QString displayType; // text, number, currency, percent, link, date, list, checkbox
    QString model;       // "conversation_attribute" or "contact_attribute"
    QString description;
    QStringList values;
    qint64 createdAt = 0;
};

class SimState {
public:
    QList<SimUser> users;
    QList<SimMembership> memberships;
    QList<SimAccount> accounts;
    QList<SimTeam> teams;
    QList<SimInbox> inboxes;
    QList<SimContact> contacts;
    QList<SimNote> notes;
    QList<SimMessage> messages;
    QList<SimConversation> conversations;
    QList<SimLabel> labels;
    QList<SimCannedResponse> cannedResponses;
    QList<SimMacro> macros;
    QList<SimAttributeDef> attributeDefs;

    // Address the attachment links point at (the simulator's base address).
    QString baseUrl;
    // Whether an agent's live channel currently counts as present (the cable hub answers it).
    std::function<bool(const QString &pubsubToken)> isPresent;
    // Seconds since the epoch; replaceable so tests can fix the clock.
    std::function<qint64()> now;

    SimState();

    qint64 nextId(const char *table); // one sequence per table, like the database's

    // Look-ups; nullptr when absent.
    SimUser *userByToken(const QString &token);
    SimUser *user(qint64 id);
    SimMembership *membership(qint64 accountId, qint64 userId);
    SimAccount *account(qint64 id);
    SimTeam *team(qint64 accountId, qint64 id);
    SimInbox *inbox(qint64 accountId, qint64 id);
    SimContact *contact(qint64 accountId, qint64 id);
    SimConversation *conversation(qint64 accountId, qint64 displayId);
    SimLabel *label(qint64 accountId, qint64 id);
    SimMacro *macro(qint64 accountId, qint64 id);

    // Writes
    SimConversation &addConversation(SimConversation c); // gives the next display id of its account
    SimMessage &addMessage(SimMessage m);                // gives the id, moves the conversation's activity
    SimAttachment attachment(const QString &fileName, const QByteArray &data, const QString &contentType);
    // Built-in files served as attachments: "foto-produto.jpg", "comprovante.png", "nota-de-voz.ogg",
    // "boleto.pdf".
    SimAttachment builtinAttachment(const QString &fileName);
    const SimAttachment *findAttachment(qint64 id) const;

    // Derived
    int unreadCount(const SimConversation &c) const;
    QString availabilityStatus(const SimMembership &m) const;
    bool isAdmin(qint64 accountId, qint64 userId) const;
    // Agents that receive the account's live events about this inbox: its members and every administrator.
    QStringList recipientTokens(qint64 accountId, qint64 inboxId) const;
    QStringList accountTokens(qint64 accountId) const;
    bool canSee(const SimMembership &viewer, const SimConversation &c) const;

    // REST shapes
    QJsonObject profileJson(const SimUser &u, qint64 activeAccountId) const;
    QJsonObject agentJson(const SimMembership &m) const;            // _agent partial
    QJsonObject userPush(const SimUser &u, qint64 accountId) const; // User#push_event_data
    QJsonObject contactJson(const SimContact &c) const;             // _contact partial
    QJsonObject contactPush(const SimContact &c) const;             // Contact#push_event_data
    QJsonObject teamJson(const SimTeam &t, qint64 viewerId) const;  // _team partial
    QJsonObject teamModelJson(const SimTeam &t) const;              // Team#as_json
    QJsonObject inboxJson(const SimInbox &i) const;
    QJsonObject conversationJson(const SimConversation &c) const;
    QJsonObject conversationPush(const SimConversation &c) const;
    QJsonObject messageJson(const SimMessage &m) const;
    QJsonObject messagePush(const SimMessage &m) const;
    QJsonObject attachmentJson(const SimAttachment &a, const SimMessage &m) const;
    QJsonObject noteJson(const SimNote &n) const;
    QJsonObject labelJson(const SimLabel &l) const;
    QJsonObject cannedJson(const SimCannedResponse &c) const;
    QJsonObject macroJson(const SimMacro &m) const;
    QJsonObject attributeDefJson(const SimAttributeDef &d) const;

    static QString iso(qint64 secs); // "2025-01-01T10:00:00.000Z"

private:
    QHash<QByteArray, qint64> m_sequences;
};
