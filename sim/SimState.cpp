/*
 * Holds the simulated server's in-memory records and turns them into the JSON bodies that REST
 * routes return and the payloads pushed to clients. Records sit in plain lists of structs; each
 * lookup scans a list and returns a pointer to the first match or nullptr. addConversation and
 * addMessage fill in ids, timestamps and derived strings, and keep conversation and contact
 * activity times in step with new messages. The ...Json methods build full REST shapes and the
 * ...Push methods build the smaller event payloads, nesting one another (conversation → message →
 * sender → attachment). The current time and online presence come from the replaceable now and
 * isPresent callbacks.
 */
#include "SimState.h"

#include <QDateTime>
#include <QFile>
#include <QSet>
#include <QUrl>

namespace {
// Empty strings become JSON null rather than "", so unset text fields such as email or extension
// serialize as null.
QJsonValue orNull(const QString &s) {
    return s.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(s);
}
// A zero value means unset, so for example a sender_id of 0 serializes as null rather than 0.
QJsonValue orNull(qint64 v) {
    return v ? QJsonValue(v) : QJsonValue(QJsonValue::Null);
}
QJsonArray strings(const QStringList &l) {
    QJsonArray a;
    for (const QString &s : l)
        a.append(s);
    return a;
}
// Returns the channel type unchanged; conversationJson uses it as the meta "channel" value.
QString channelName(const QString &channelType) {
    return channelType;
}
} // namespace

// Defaults: nobody is present, so auto-offline members read as offline, and time is the wall clock
// in whole seconds. Both are assignable members, so a caller can swap in a fixed clock or a
// presence check.
SimState::SimState() {
    isPresent = [](const QString &) { return false; };
    now = [] { return QDateTime::currentSecsSinceEpoch(); };
}

// Each table name has its own counter that starts from zero on first use and is pre-incremented,
// so the first id is 1. For example, nextId("messages") gives 1, 2, 3 and is unaffected by
// nextId("attachments").
qint64 SimState::nextId(const char *table) {
    return ++m_sequences[QByteArray(table)];
}

// An empty token never matches, even if some user has an empty accessToken, so a missing
// credential cannot select a user.
SimUser *SimState::userByToken(const QString &token) {
    for (SimUser &u : users)
        if (!token.isEmpty() && u.accessToken == token)
            return &u;
    return nullptr;
}

// Expands into a whole lookup body: scan the list, return the address of the first element meeting
// cond, or nullptr when none does.
#define SIM_FIND(list, cond)                                                                                 \
    for (auto &x : list)                                                                                     \
        if (cond)                                                                                            \
            return &x;                                                                                       \
    return nullptr;

// Users and accounts are matched on id alone. Every other lookup also requires the account id, so
// an id from another account finds nothing.
SimUser *SimState::user(qint64 id){
    SIM_FIND(users, x.id == id)} SimMembership *SimState::membership(qint64 accountId, qint64 userId){
    SIM_FIND(memberships,
             x.accountId == accountId && x.userId == userId)} SimAccount *SimState::account(qint64 id){
    SIM_FIND(accounts, x.id == id)} SimTeam *SimState::team(qint64 accountId, qint64 id){
    SIM_FIND(teams, x.accountId == accountId && x.id == id)} SimInbox *SimState::inbox(qint64 accountId,
                                                                                       qint64 id){
    SIM_FIND(inboxes, x.accountId == accountId && x.id == id)} SimContact *SimState::contact(qint64 accountId,
                                                                                             qint64 id){
    SIM_FIND(contacts, x.accountId == accountId &&
                           x.id == id)} SimConversation *SimState::conversation(qint64 accountId,
                                                                                qint64 displayId){
    SIM_FIND(conversations, x.accountId == accountId &&
                                x.displayId == displayId)} SimLabel *SimState::label(qint64 accountId,
                                                                                     qint64 id){
    SIM_FIND(labels, x.accountId == accountId && x.id == id)} SimMacro *SimState::macro(qint64 accountId,
                                                                                        qint64 id){
    SIM_FIND(macros, x.accountId == accountId && x.id == id)}
#undef SIM_FIND

// The display id comes from the owning account's counter (post-increment, so an account whose
// nextDisplayId is 1 gives 1 and then holds 2). If the account is missing, the global "display"
// sequence is used instead. Zero timestamps default to now, and lastActivityAt defaults to
// createdAt.
SimConversation &SimState::addConversation(SimConversation c) {
    SimAccount *a = account(c.accountId);
    c.displayId = a ? a->nextDisplayId++ : nextId("display");
    if (!c.createdAt)
        c.createdAt = now();
    if (!c.lastActivityAt)
        c.lastActivityAt = c.createdAt;
    // The last uuid group is accountId*100000+displayId, zero-padded to 12 digits; account 1,
    // display 7 gives "...-000000100007". Pairs stay distinct only while displayId stays below
    // 100000.
    if (c.uuid.isEmpty())
        c.uuid = QStringLiteral("5f0c2a9e-0000-4000-8000-%1")
                     .arg(c.accountId * 100000 + c.displayId, 12, 10, QLatin1Char('0'));
    // Default source id, e.g. "src-1-7" for account 1, conversation 7.
    if (c.sourceId.isEmpty())
        c.sourceId = QStringLiteral("src-%1-%2").arg(c.accountId).arg(c.displayId);
    conversations.append(c);
    return conversations.last();
}

// Always assigns a fresh message id, overwriting any id the caller set. Attachments keep a nonzero
// id they already carry and get one from the "attachments" sequence otherwise.
SimMessage &SimState::addMessage(SimMessage m) {
    m.id = nextId("messages");
    if (!m.createdAt)
        m.createdAt = now();
    for (SimAttachment &a : m.attachments)
        if (!a.id)
            a.id = nextId("attachments");
    // m.conversationId is matched as a display id. If no conversation matches, the message is
    // still stored, but inboxId stays as given and no activity time moves.
    if (SimConversation *c = conversation(m.accountId, m.conversationId)) {
        if (!m.inboxId)
            m.inboxId = c->inboxId;
        // Activity messages do not bump lastActivityAt, and std::max keeps a back-dated message
        // from moving the time backwards.
        if (m.type != SimMessage::Activity)
            c->lastActivityAt = std::max(c->lastActivityAt, m.createdAt);
        // Only incoming messages sent by a "Contact" refresh the contact's lastActivityAt, which
        // contactJson then reports as last_activity_at.
        if (m.type == SimMessage::Incoming && m.senderType == QLatin1String("Contact"))
            if (SimContact *ct = contact(m.accountId, c->contactId))
                ct->lastActivityAt = std::max(ct->lastActivityAt, m.createdAt);
    }
    messages.append(m);
    return messages.last();
}

// Builds an unstored attachment with id 0; addMessage assigns the id once the attachment is on a
// message. An empty content type falls back to application/octet-stream, which then yields file
// type "file".
SimAttachment SimState::attachment(const QString &fileName, const QByteArray &data,
                                   const QString &contentType) {
    SimAttachment a;
    a.fileName = fileName;
    a.data = data;
    a.contentType = contentType.isEmpty() ? QStringLiteral("application/octet-stream") : contentType;
    // The extension is whatever follows the last dot, lowercased: "Photo.JPG" gives "jpg",
    // "a.tar.gz" gives "gz", and a name with no dot gives an empty extension (null in JSON).
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    a.extension = dot < 0 ? QString() : fileName.mid(dot + 1).toLower();
    // The real server derives the file type from the uploaded part's content type.
    if (a.contentType.startsWith(QLatin1String("image/")))
        a.fileType = QStringLiteral("image");
    else if (a.contentType.startsWith(QLatin1String("audio/")))
        a.fileType = QStringLiteral("audio");
    else if (a.contentType.startsWith(QLatin1String("video/")))
        a.fileType = QStringLiteral("video");
    else
        a.fileType = QStringLiteral("file");
    return a;
}

// Loads a bundled file from the Qt resource path :/sim/data/. If it cannot be opened, the data is
// empty and file_size reports 0.
SimAttachment SimState::builtinAttachment(const QString &fileName) {
    QFile f(QStringLiteral(":/sim/data/") + fileName);
    const QByteArray data = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    QString type = QStringLiteral("application/octet-stream");
    // The content type is chosen by case-sensitive suffix, so "x.JPG" stays
    // application/octet-stream and becomes file type "file".
    if (fileName.endsWith(QLatin1String(".jpg")))
        type = QStringLiteral("image/jpeg");
    else if (fileName.endsWith(QLatin1String(".png")))
        type = QStringLiteral("image/png");
    else if (fileName.endsWith(QLatin1String(".ogg")))
        type = QStringLiteral("audio/ogg");
    else if (fileName.endsWith(QLatin1String(".pdf")))
        type = QStringLiteral("application/pdf");
    SimAttachment a = attachment(fileName, data, type);
    // Fixed pixel sizes are set for two known bundled images only; any other file keeps
    // SimAttachment's default width and height.
    if (fileName == QLatin1String("foto-produto.jpg")) {
        a.width = 480;
        a.height = 320;
    } else if (fileName == QLatin1String("comprovante.png")) {
        a.width = 320;
        a.height = 240;
    }
    return a;
}

// Searches attachments across every stored message, so attachment ids are expected to be unique
// state-wide; the first match wins.
const SimAttachment *SimState::findAttachment(qint64 id) const {
    for (const SimMessage &m : messages)
        for (const SimAttachment &a : m.attachments)
            if (a.id == id)
                return &a;
    return nullptr;
}

// Counts incoming messages newer than the agent's last-seen time. With agentLastSeenAt 100 and
// incoming messages at 90, 110 and 120, the result is 2. Outgoing and activity messages never
// count.
int SimState::unreadCount(const SimConversation &c) const {
    int n = 0;
    for (const SimMessage &m : messages)
        if (m.accountId == c.accountId && m.conversationId == c.displayId && m.type == SimMessage::Incoming &&
            m.createdAt > c.agentLastSeenAt)
            ++n;
    return n;
}

// With autoOffline off, the chosen availability is reported as is. With it on, the member shows
// that availability only while isPresent accepts the user's pubsub token; otherwise, or if the
// user record is missing, it shows "offline".
QString SimState::availabilityStatus(const SimMembership &m) const {
    if (!m.autoOffline)
        return m.availability;
    for (const SimUser &u : users)
        if (u.id == m.userId)
            return isPresent(u.pubsubToken) ? m.availability : QStringLiteral("offline");
    return QStringLiteral("offline");
}

// The first membership for the pair decides; a user with no membership in the account is never an
// admin.
bool SimState::isAdmin(qint64 accountId, qint64 userId) const {
    for (const SimMembership &m : memberships)
        if (m.accountId == accountId && m.userId == userId)
            return m.role == QLatin1String("administrator");
    return false;
}

// Collects the pubsub tokens that should receive events for one inbox: the inbox's members plus
// every administrator of the account. The set removes duplicates, so a user who is both appears
// once, and output order follows the users list. For an unknown inbox, only administrators are
// returned.
QStringList SimState::recipientTokens(qint64 accountId, qint64 inboxId) const {
    QSet<qint64> ids;
    for (const SimInbox &i : inboxes)
        if (i.accountId == accountId && i.id == inboxId)
            for (qint64 u : i.members)
                ids.insert(u);
    for (const SimMembership &m : memberships)
        if (m.accountId == accountId && m.role == QLatin1String("administrator"))
            ids.insert(m.userId);
    QStringList out;
    for (const SimUser &u : users)
        if (ids.contains(u.id))
            out.append(u.pubsubToken);
    return out;
}

// Tokens of every user with a membership in the account, in membership order, for account-wide
// events.
QStringList SimState::accountTokens(qint64 accountId) const {
    QStringList out;
    for (const SimMembership &m : memberships)
        if (m.accountId == accountId)
            for (const SimUser &u : users)
                if (u.id == m.userId)
                    out.append(u.pubsubToken);
    return out;
}

// Administrators see every conversation. Others see one only if they are listed as members of its
// inbox; if the inbox cannot be found, access is refused.
bool SimState::canSee(const SimMembership &viewer, const SimConversation &c) const {
    if (viewer.role == QLatin1String("administrator"))
        return true;
    for (const SimInbox &i : inboxes)
        if (i.accountId == c.accountId && i.id == c.inboxId)
            return i.members.contains(viewer.userId);
    return false;
}

// Formats epoch seconds as UTC with fixed milliseconds; for example 0 gives
// "1970-01-01T00:00:00.000Z".
QString SimState::iso(qint64 secs) {
    return QDateTime::fromSecsSinceEpoch(secs, Qt::UTC).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
}

// ---- shapes ----

QJsonObject SimState::profileJson(const SimUser &u, qint64 activeAccountId) const {
    // Lists one entry per membership of the user. The top-level "role" is the role in
    // activeAccountId, and it stays empty if the user has no membership there.
    QJsonArray accs;
    QString activeRole;
    for (const SimMembership &m : memberships) {
        if (m.userId != u.id)
            continue;
        // If the account record is missing, the entry's name is left empty rather than skipped.
        QString name;
        for (const SimAccount &a : accounts)
            if (a.id == m.accountId)
                name = a.name;
        if (m.accountId == activeAccountId)
            activeRole = m.role;
        // active_at is always the current time from now(), and permissions holds just the role
        // string.
        accs.append(QJsonObject{{QStringLiteral("id"), m.accountId},
                                {QStringLiteral("name"), name},
                                {QStringLiteral("status"), QStringLiteral("active")},
                                {QStringLiteral("active_at"), iso(now())},
                                {QStringLiteral("role"), m.role},
                                {QStringLiteral("permissions"), QJsonArray{m.role}},
                                {QStringLiteral("availability"), m.availability},
                                {QStringLiteral("availability_status"), availabilityStatus(m)},
                                {QStringLiteral("auto_offline"), m.autoOffline},
                                {QStringLiteral("custom_role_id"), QJsonValue::Null},
                                {QStringLiteral("custom_role"), QJsonValue::Null}});
    }
    return QJsonObject{{QStringLiteral("access_token"), u.accessToken},
                       {QStringLiteral("account_id"), activeAccountId},
                       {QStringLiteral("available_name"), u.availableName},
                       {QStringLiteral("avatar_url"), u.avatarUrl},
                       {QStringLiteral("confirmed"), u.confirmed},
                       {QStringLiteral("display_name"), u.availableName},
                       {QStringLiteral("message_signature"), QJsonValue::Null},
                       {QStringLiteral("email"), u.email},
                       {QStringLiteral("id"), u.id},
                       {QStringLiteral("inviter_id"), QJsonValue::Null},
                       {QStringLiteral("name"), u.name},
                       {QStringLiteral("provider"), QStringLiteral("email")},
                       {QStringLiteral("pubsub_token"), u.pubsubToken},
                       {QStringLiteral("role"), activeRole},
                       {QStringLiteral("ui_settings"), QJsonObject()},
                       {QStringLiteral("uid"), u.email},
                       {QStringLiteral("type"), QJsonValue::Null},
                       {QStringLiteral("accounts"), accs}};
}

// Agent shape for one membership, combining user fields with the account-specific role and
// availability. Returns an empty object when the membership's user does not exist.
QJsonObject SimState::agentJson(const SimMembership &m) const {
    for (const SimUser &u : users) {
        if (u.id != m.userId)
            continue;
        return QJsonObject{{QStringLiteral("id"), u.id},
                           {QStringLiteral("account_id"), m.accountId},
                           {QStringLiteral("availability_status"), availabilityStatus(m)},
                           {QStringLiteral("auto_offline"), m.autoOffline},
                           {QStringLiteral("confirmed"), u.confirmed},
                           {QStringLiteral("email"), u.email},
                           {QStringLiteral("available_name"), u.availableName},
                           {QStringLiteral("name"), u.name},
                           {QStringLiteral("role"), m.role},
                           {QStringLiteral("thumbnail"), u.avatarUrl},
                           {QStringLiteral("custom_role_id"), QJsonValue::Null}};
    }
    return {};
}

// Small user shape used as a message sender or conversation assignee; status stays "offline" when
// the user has no membership in accountId.
QJsonObject SimState::userPush(const SimUser &u, qint64 accountId) const {
    QString status = QStringLiteral("offline");
    for (const SimMembership &m : memberships)
        if (m.userId == u.id && m.accountId == accountId)
            status = availabilityStatus(m);
    return QJsonObject{{QStringLiteral("id"), u.id},
                       {QStringLiteral("name"), u.name},
                       {QStringLiteral("available_name"), u.availableName},
                       {QStringLiteral("avatar_url"), u.avatarUrl},
                       {QStringLiteral("type"), QStringLiteral("user")},
                       {QStringLiteral("availability_status"), status},
                       {QStringLiteral("thumbnail"), u.avatarUrl}};
}

// Unlike contactPush, this adds availability_status and created_at. last_activity_at appears only
// once the contact has had incoming activity (nonzero).
QJsonObject SimState::contactJson(const SimContact &c) const {
    QJsonObject o{{QStringLiteral("additional_attributes"), c.additionalAttributes},
                  {QStringLiteral("availability_status"),
                   c.online ? QStringLiteral("online") : QStringLiteral("offline")},
                  {QStringLiteral("email"), orNull(c.email)},
                  {QStringLiteral("id"), c.id},
                  {QStringLiteral("name"), c.name},
                  {QStringLiteral("phone_number"), orNull(c.phoneNumber)},
                  {QStringLiteral("blocked"), c.blocked},
                  {QStringLiteral("identifier"), orNull(c.identifier)},
                  {QStringLiteral("thumbnail"), c.thumbnail},
                  {QStringLiteral("custom_attributes"), c.customAttributes},
                  {QStringLiteral("created_at"), c.createdAt}};
    if (c.lastActivityAt)
        o.insert(QStringLiteral("last_activity_at"), c.lastActivityAt);
    return o;
}

// Sender-sized contact shape with a "type" tag so clients can tell contact senders from user
// senders.
QJsonObject SimState::contactPush(const SimContact &c) const {
    return QJsonObject{{QStringLiteral("additional_attributes"), c.additionalAttributes},
                       {QStringLiteral("custom_attributes"), c.customAttributes},
                       {QStringLiteral("email"), orNull(c.email)},
                       {QStringLiteral("id"), c.id},
                       {QStringLiteral("identifier"), orNull(c.identifier)},
                       {QStringLiteral("name"), c.name},
                       {QStringLiteral("phone_number"), orNull(c.phoneNumber)},
                       {QStringLiteral("thumbnail"), c.thumbnail},
                       {QStringLiteral("blocked"), c.blocked},
                       {QStringLiteral("type"), QStringLiteral("contact")}};
}

// is_member tells whether viewerId belongs to the team; pass the id of the user the response is
// for.
QJsonObject SimState::teamJson(const SimTeam &t, qint64 viewerId) const {
    return QJsonObject{{QStringLiteral("id"), t.id},
                       {QStringLiteral("name"), t.name},
                       {QStringLiteral("description"), t.description},
                       {QStringLiteral("allow_auto_assign"), t.allowAutoAssign},
                       {QStringLiteral("account_id"), t.accountId},
                       {QStringLiteral("is_member"), t.members.contains(viewerId)}};
}

// Team shape with timestamps; only a creation time is stored, so updated_at repeats created_at.
QJsonObject SimState::teamModelJson(const SimTeam &t) const {
    return QJsonObject{{QStringLiteral("id"), t.id},
                       {QStringLiteral("name"), t.name},
                       {QStringLiteral("description"), t.description},
                       {QStringLiteral("allow_auto_assign"), t.allowAutoAssign},
                       {QStringLiteral("account_id"), t.accountId},
                       {QStringLiteral("created_at"), iso(t.createdAt)},
                       {QStringLiteral("updated_at"), iso(t.createdAt)}};
}

QJsonObject SimState::inboxJson(const SimInbox &i) const {
    // Only web-widget inboxes get widget_color and website_url; for other channels both are JSON
    // null. channel_id mirrors the inbox id because no separate channel records exist.
    const bool widget = i.channelType == QLatin1String("Channel::WebWidget");
    return QJsonObject{
        {QStringLiteral("id"), i.id},
        {QStringLiteral("avatar_url"), QString()},
        {QStringLiteral("channel_id"), i.id},
        {QStringLiteral("name"), i.name},
        {QStringLiteral("channel_type"), i.channelType},
        {QStringLiteral("greeting_enabled"), false},
        {QStringLiteral("greeting_message"), QJsonValue::Null},
        {QStringLiteral("working_hours_enabled"), false},
        {QStringLiteral("enable_email_collect"), true},
        {QStringLiteral("csat_survey_enabled"), false},
        {QStringLiteral("enable_auto_assignment"), true},
        {QStringLiteral("auto_assignment_config"), QJsonObject()},
        {QStringLiteral("out_of_office_message"), QJsonValue::Null},
        {QStringLiteral("working_hours"), QJsonArray()},
        {QStringLiteral("timezone"), QStringLiteral("America/Sao_Paulo")},
        {QStringLiteral("callback_webhook_url"), QJsonValue::Null},
        {QStringLiteral("allow_messages_after_resolved"), true},
        {QStringLiteral("lock_to_single_conversation"), false},
        {QStringLiteral("sender_name_type"), QStringLiteral("friendly")},
        {QStringLiteral("business_name"), QJsonValue::Null},
        {QStringLiteral("widget_color"), widget ? QJsonValue(QStringLiteral("#6C5CE7")) : QJsonValue()},
        {QStringLiteral("website_url"), widget ? QJsonValue(i.websiteUrl) : QJsonValue()},
        {QStringLiteral("phone_number"), orNull(i.phoneNumber)},
        {QStringLiteral("email"), orNull(i.email)},
        {QStringLiteral("provider"), orNull(i.provider)}};
}

// The data URL is baseUrl plus a redirect path holding the attachment id and the percent-encoded
// file name; id 5 and "nota fiscal.pdf" give ".../redirect/5/nota%20fiscal.pdf". Routes must serve
// that path for the link to resolve.
QJsonObject SimState::attachmentJson(const SimAttachment &a, const SimMessage &m) const {
    const QString url = baseUrl + QStringLiteral("/rails/active_storage/blobs/redirect/%1/").arg(a.id) +
                        QString::fromLatin1(QUrl::toPercentEncoding(a.fileName));
    // Images reuse the data URL as thumbnail and report width and height; other types get an empty
    // thumb_url and null dimensions.
    const bool image = a.fileType == QLatin1String("image");
    return QJsonObject{{QStringLiteral("id"), a.id},
                       {QStringLiteral("message_id"), m.id},
                       {QStringLiteral("file_type"), a.fileType},
                       {QStringLiteral("account_id"), m.accountId},
                       {QStringLiteral("extension"), orNull(a.extension)},
                       {QStringLiteral("data_url"), url},
                       {QStringLiteral("thumb_url"), image ? url : QString()},
                       {QStringLiteral("file_size"), a.data.size()},
                       {QStringLiteral("width"), image ? QJsonValue(a.width) : QJsonValue()},
                       {QStringLiteral("height"), image ? QJsonValue(a.height) : QJsonValue()}};
}

// content is null when hasContent is false, which keeps "no text" apart from an empty string.
// echo_id, sender and attachments are added only when present.
QJsonObject SimState::messageJson(const SimMessage &m) const {
    QJsonObject o{{QStringLiteral("id"), m.id},
                  {QStringLiteral("content"), m.hasContent ? QJsonValue(m.content) : QJsonValue()},
                  {QStringLiteral("inbox_id"), m.inboxId},
                  {QStringLiteral("conversation_id"), m.conversationId},
                  {QStringLiteral("message_type"), m.type},
                  {QStringLiteral("content_type"), m.contentType},
                  {QStringLiteral("status"), m.status},
                  {QStringLiteral("content_attributes"), m.contentAttributes},
                  {QStringLiteral("created_at"), m.createdAt},
                  {QStringLiteral("private"), m.isPrivate},
                  {QStringLiteral("source_id"), orNull(m.sourceId)}};
    if (!m.echoId.isEmpty())
        o.insert(QStringLiteral("echo_id"), m.echoId);
    // The sender is resolved by senderType: "User" ids are looked up among users, "Contact" ids
    // among contacts. Any other type, or an id with no record, leaves "sender" out.
    if (m.senderType == QLatin1String("User")) {
        for (const SimUser &u : users)
            if (u.id == m.senderId)
                o.insert(QStringLiteral("sender"), userPush(u, m.accountId));
    } else if (m.senderType == QLatin1String("Contact")) {
        for (const SimContact &c : contacts)
            if (c.id == m.senderId)
                o.insert(QStringLiteral("sender"), contactPush(c));
    }
    if (!m.attachments.isEmpty()) {
        QJsonArray list;
        for (const SimAttachment &a : m.attachments)
            list.append(attachmentJson(a, m));
        o.insert(QStringLiteral("attachments"), list);
    }
    return o;
}

// Extends messageJson with the fields event payloads carry, plus a small summary of the owning
// conversation. The summary includes unread_count, so each call also scans all messages.
QJsonObject SimState::messagePush(const SimMessage &m) const {
    QJsonObject o = messageJson(m);
    o.insert(QStringLiteral("account_id"), m.accountId);
    o.insert(QStringLiteral("updated_at"), iso(m.createdAt));
    // An empty sender type and a zero sender id both serialize as null, e.g. for activity
    // messages.
    o.insert(QStringLiteral("sender_type"), orNull(m.senderType));
    o.insert(QStringLiteral("sender_id"), orNull(m.senderId));
    o.insert(QStringLiteral("external_source_ids"), QJsonObject());
    o.insert(QStringLiteral("additional_attributes"), QJsonObject());
    o.insert(QStringLiteral("processed_message_content"),
             m.hasContent ? QJsonValue(m.content) : QJsonValue());
    o.insert(QStringLiteral("sentiment"), QJsonObject());
    for (const SimConversation &c : conversations)
        if (c.accountId == m.accountId && c.displayId == m.conversationId)
            o.insert(QStringLiteral("conversation"),
                     QJsonObject{{QStringLiteral("assignee_id"), orNull(c.assigneeId)},
                                 {QStringLiteral("unread_count"), unreadCount(c)},
                                 {QStringLiteral("last_activity_at"), c.lastActivityAt},
                                 {QStringLiteral("contact_inbox"),
                                  QJsonObject{{QStringLiteral("source_id"), c.sourceId}}}});
    return o;
}

// Full conversation shape. meta holds the contact, channel and, when set, assignee and team, and
// the body carries the latest messages and derived counters.
QJsonObject SimState::conversationJson(const SimConversation &c) const {
    QJsonObject meta{{QStringLiteral("hmac_verified"), false}};
    for (const SimContact &ct : contacts)
        if (ct.id == c.contactId)
            meta.insert(QStringLiteral("sender"), contactJson(ct));
    for (const SimInbox &i : inboxes)
        if (i.id == c.inboxId)
            meta.insert(QStringLiteral("channel"), channelName(i.channelType));
    // The real partial leaves these keys out (rather than null) when unset.
    for (const SimMembership &m : memberships)
        if (c.assigneeId && m.accountId == c.accountId && m.userId == c.assigneeId)
            meta.insert(QStringLiteral("assignee"), agentJson(m));
    for (const SimTeam &t : teams)
        if (c.teamId && t.id == c.teamId)
            meta.insert(QStringLiteral("team"), teamJson(t, c.assigneeId));

    // last is the newest stored message of any type, activity included, and goes into "messages";
    // lastNonActivity skips activity entries. Both follow storage order, which addMessage keeps as
    // insertion order.
    const SimMessage *last = nullptr;
    const SimMessage *lastNonActivity = nullptr;
    for (const SimMessage &m : messages) {
        if (m.accountId != c.accountId || m.conversationId != c.displayId)
            continue;
        last = &m;
        if (m.type != SimMessage::Activity)
            lastNonActivity = &m;
    }
    // first_reply_created_at is the time of the first public outgoing message in storage order, or
    // 0 if none has been sent yet.
    qint64 firstReply = 0;
    for (const SimMessage &m : messages)
        if (m.accountId == c.accountId && m.conversationId == c.displayId && m.type == SimMessage::Outgoing &&
            !m.isPrivate) {
            firstReply = m.createdAt;
            break;
        }
    QJsonArray lastMessages;
    if (last)
        lastMessages.append(messagePush(*last));
    return QJsonObject{
        {QStringLiteral("meta"), meta},
        {QStringLiteral("id"), c.displayId},
        {QStringLiteral("messages"), lastMessages},
        {QStringLiteral("account_id"), c.accountId},
        {QStringLiteral("uuid"), c.uuid},
        {QStringLiteral("additional_attributes"), c.additionalAttributes},
        {QStringLiteral("agent_last_seen_at"), c.agentLastSeenAt},
        {QStringLiteral("assignee_last_seen_at"), c.assigneeLastSeenAt},
        {QStringLiteral("can_reply"), true},
        {QStringLiteral("contact_last_seen_at"), c.contactLastSeenAt},
        {QStringLiteral("custom_attributes"), c.customAttributes},
        {QStringLiteral("inbox_id"), c.inboxId},
        {QStringLiteral("labels"), strings(c.labels)},
        {QStringLiteral("muted"), false},
        {QStringLiteral("snoozed_until"), c.snoozedUntil ? QJsonValue(iso(c.snoozedUntil)) : QJsonValue()},
        {QStringLiteral("status"), c.status},
        {QStringLiteral("created_at"), c.createdAt},
        {QStringLiteral("updated_at"), double(c.lastActivityAt) + 0.482113},
        {QStringLiteral("timestamp"), c.lastActivityAt},
        {QStringLiteral("first_reply_created_at"), firstReply},
        {QStringLiteral("unread_count"), unreadCount(c)},
        {QStringLiteral("last_non_activity_message"),
         lastNonActivity ? QJsonValue(messagePush(*lastNonActivity)) : QJsonValue()},
        {QStringLiteral("last_activity_at"), c.lastActivityAt},
        {QStringLiteral("priority"), orNull(c.priority)},
        {QStringLiteral("waiting_since"), 0},
        {QStringLiteral("sla_policy_id"), QJsonValue::Null}};
}

// Push form of a conversation. meta always has assignee and team keys, null unless filled below,
// where conversationJson leaves them out instead.
QJsonObject SimState::conversationPush(const SimConversation &c) const {
    QJsonObject meta{{QStringLiteral("hmac_verified"), false},
                     {QStringLiteral("assignee"), QJsonValue::Null},
                     {QStringLiteral("team"), QJsonValue::Null}};
    for (const SimContact &ct : contacts)
        if (ct.id == c.contactId) {
            meta.insert(QStringLiteral("sender"), contactPush(ct));
        }
    for (const SimUser &u : users)
        if (c.assigneeId && u.id == c.assigneeId)
            meta.insert(QStringLiteral("assignee"), userPush(u, c.accountId));
    for (const SimTeam &t : teams)
        if (c.teamId && t.id == c.teamId)
            meta.insert(QStringLiteral("team"),
                        QJsonObject{{QStringLiteral("id"), t.id}, {QStringLiteral("name"), t.name}});
    QString channel;
    for (const SimInbox &i : inboxes)
        if (i.id == c.inboxId)
            channel = i.channelType;
    // messages carries the latest message that is neither activity nor private, unlike
    // conversationJson, which includes both.
    const SimMessage *lastChat = nullptr;
    for (const SimMessage &m : messages)
        if (m.accountId == c.accountId && m.conversationId == c.displayId && m.type != SimMessage::Activity &&
            !m.isPrivate)
            lastChat = &m;
    QJsonArray lastMessages;
    if (lastChat)
        lastMessages.append(messagePush(*lastChat));
    // contact_inbox is built on the fly: its id reuses the display id and its pubsub_token is
    // "ci-" followed by the conversation uuid. first_reply_created_at is always null here.
    return QJsonObject{
        {QStringLiteral("additional_attributes"), c.additionalAttributes},
        {QStringLiteral("can_reply"), true},
        {QStringLiteral("channel"), channel},
        {QStringLiteral("contact_inbox"),
         QJsonObject{{QStringLiteral("id"), c.displayId},
                     {QStringLiteral("contact_id"), c.contactId},
                     {QStringLiteral("inbox_id"), c.inboxId},
                     {QStringLiteral("source_id"), c.sourceId},
                     {QStringLiteral("created_at"), iso(c.createdAt)},
                     {QStringLiteral("updated_at"), iso(c.createdAt)},
                     {QStringLiteral("hmac_verified"), false},
                     {QStringLiteral("pubsub_token"), QStringLiteral("ci-%1").arg(c.uuid)}}},
        {QStringLiteral("id"), c.displayId},
        {QStringLiteral("inbox_id"), c.inboxId},
        {QStringLiteral("messages"), lastMessages},
        {QStringLiteral("labels"), strings(c.labels)},
        {QStringLiteral("meta"), meta},
        {QStringLiteral("status"), c.status},
        {QStringLiteral("custom_attributes"), c.customAttributes},
        {QStringLiteral("snoozed_until"), c.snoozedUntil ? QJsonValue(iso(c.snoozedUntil)) : QJsonValue()},
        {QStringLiteral("unread_count"), unreadCount(c)},
        {QStringLiteral("first_reply_created_at"), QJsonValue::Null},
        {QStringLiteral("priority"), orNull(c.priority)},
        {QStringLiteral("waiting_since"), 0},
        {QStringLiteral("agent_last_seen_at"), c.agentLastSeenAt},
        {QStringLiteral("contact_last_seen_at"), c.contactLastSeenAt},
        {QStringLiteral("last_activity_at"), c.lastActivityAt},
        {QStringLiteral("timestamp"), c.lastActivityAt},
        {QStringLiteral("created_at"), c.createdAt},
        {QStringLiteral("updated_at"), double(c.lastActivityAt) + 0.482113},
        {QStringLiteral("account_id"), c.accountId}};
}

// Contact note shape. "user" is added only when the note has an author id with a membership in the
// note's account; updated_at repeats created_at.
QJsonObject SimState::noteJson(const SimNote &n) const {
    QJsonObject o{{QStringLiteral("id"), n.id},
                  {QStringLiteral("content"), n.content},
                  {QStringLiteral("account_id"), n.accountId},
                  {QStringLiteral("contact_id"), n.contactId},
                  {QStringLiteral("created_at"), n.createdAt},
                  {QStringLiteral("updated_at"), n.createdAt}};
    for (const SimMembership &m : memberships)
        if (n.userId && m.userId == n.userId && m.accountId == n.accountId)
            o.insert(QStringLiteral("user"), agentJson(m));
    return o;
}

QJsonObject SimState::labelJson(const SimLabel &l) const {
    return QJsonObject{{QStringLiteral("id"), l.id},
                       {QStringLiteral("title"), l.title},
                       {QStringLiteral("description"), l.description},
                       {QStringLiteral("color"), l.color},
                       {QStringLiteral("show_on_sidebar"), l.showOnSidebar}};
}

// Canned-response shape with ISO timestamps; updated_at repeats created_at.
QJsonObject SimState::cannedJson(const SimCannedResponse &c) const {
    return QJsonObject{{QStringLiteral("id"), c.id},
                       {QStringLiteral("account_id"), c.accountId},
                       {QStringLiteral("short_code"), c.shortCode},
                       {QStringLiteral("content"), c.content},
                       {QStringLiteral("created_at"), iso(c.createdAt)},
                       {QStringLiteral("updated_at"), iso(c.createdAt)}};
}

// created_by and updated_by are the same agent object, and both are an empty object when the
// creator has no membership in the macro's account.
QJsonObject SimState::macroJson(const SimMacro &m) const {
    QJsonObject creator;
    for (const SimMembership &ms : memberships)
        if (ms.userId == m.createdBy && ms.accountId == m.accountId)
            creator = agentJson(ms);
    return QJsonObject{{QStringLiteral("id"), m.id},
                       {QStringLiteral("name"), m.name},
                       {QStringLiteral("visibility"), m.visibility},
                       {QStringLiteral("created_by"), creator},
                       {QStringLiteral("updated_by"), creator},
                       {QStringLiteral("account_id"), m.accountId},
                       {QStringLiteral("actions"), m.actions}};
}

// Custom attribute definition shape. Regex fields and default_value are always null, and
// updated_at repeats created_at because only a creation time is stored.
QJsonObject SimState::attributeDefJson(const SimAttributeDef &d) const {
    return QJsonObject{{QStringLiteral("id"), d.id},
                       {QStringLiteral("attribute_display_name"), d.displayName},
                       {QStringLiteral("attribute_display_type"), d.displayType},
                       {QStringLiteral("attribute_description"), d.description},
                       {QStringLiteral("attribute_key"), d.key},
                       {QStringLiteral("regex_pattern"), QJsonValue::Null},
                       {QStringLiteral("regex_cue"), QJsonValue::Null},
                       {QStringLiteral("attribute_values"), strings(d.values)},
                       {QStringLiteral("attribute_model"), d.model},
                       {QStringLiteral("default_value"), QJsonValue::Null},
                       {QStringLiteral("created_at"), iso(d.createdAt)},
                       {QStringLiteral("updated_at"), iso(d.createdAt)}};
}
