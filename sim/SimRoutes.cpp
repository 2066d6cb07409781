/*
 * Registers HTTP handlers on the simulator that answer the agent API from the in-memory SimState
 * and push live events over the simulator's cable. installSimRoutes builds one Routes object. Its
 * install step registers the profile, conversation, message, contact and admin routes, plus one
 * attachment download route. Every account route goes through account(), which checks the access
 * token, looks up the caller's membership and applies the optional admin check before the handler
 * runs with a filled Ctx. Handlers read and change the shared SimState directly. Changes the UI
 * must see (status, assignee, team, labels, messages) go through shared helpers that add activity
 * messages and broadcast events.
 */
#include "SimRoutes.h"
#include "ChatwootSim.h"
#include "SimState.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <optional>

// Each handler mirrors the controller action of the real server: statuses (200 for every
// success, empty bodies for `head :ok`), wrappers ("payload", "data", bare arrays), and error
// bodies ({"error": ...} or {"message": ..., "attributes": [...]}; permission denials are 401).

namespace {

// Body text of every 404 answer here, sent through SimResponse::error.
const QString kNotFound = QStringLiteral("Resource could not be found");
// Body text of the 401 sent when an admin-only route is called by a member who is not an
// administrator.
const QString kDenied = QStringLiteral("You are not authorized to do this action");

// Per-request caller context filled by account(): the authenticated user, that user's membership
// in the account named in the path, and that account's id.
struct Ctx {
    // Set by authenticate(); non-null for every handler, because account() returns 401 before the
    // handler when no user is found.
    SimUser *user = nullptr;
    // Set from the path's account id and the user; non-null inside handlers, since a missing
    // membership is answered with 401.
    SimMembership *member = nullptr;
    // Parsed from the first capture group of the account route prefix.
    qint64 accountId = 0;
    // Only the exact role string "administrator" counts; any other role, or no membership, is not
    // admin.
    bool admin() const { return member && member->role == QLatin1String("administrator"); }
};

using AccountHandler = std::function<SimResponse(Ctx &, const SimRequest &, const QRegularExpressionMatch &)>;

// Reads the JSON body, returning the object under the wrapper key when that key holds an object.
// Otherwise it returns the whole body, so {"contact":{"name":"x"}} and {"name":"x"} give the same
// params. A body that is not a JSON object yields an empty object.
QJsonObject params(const SimRequest &r, const char *wrapper = nullptr) {
    const QJsonObject o = r.json().toObject();
    // Rails wraps top-level JSON keys under the controller key; both forms reach the action.
    if (wrapper && o.value(QLatin1String(wrapper)).isObject())
        return o.value(QLatin1String(wrapper)).toObject();
    return o;
}

// Builds the 422 validation body with one message and a one-element attributes array naming the
// offending field.
SimResponse validation(const QString &message, const QString &attribute) {
    return SimResponse::json(QJsonObject{{QStringLiteral("message"), message},
                                         {QStringLiteral("attributes"), QJsonArray{attribute}}},
                             422);
}

// Accepts ids sent as JSON numbers or as numeric strings. A number is truncated to an integer, so
// 7.9 gives 7. A non-numeric string gives 0 through toLongLong, and any other type also gives 0.
// Callers treat 0 as "no id".
qint64 toId(const QJsonValue &v) {
    if (v.isDouble())
        return qint64(v.toDouble());
    if (v.isString())
        return v.toString().toLongLong();
    return 0;
}

// Converts a JSON array to ids, dropping every element whose id is 0. A non-array value gives an
// empty list.
QList<qint64> ids(const QJsonValue &v) {
    QList<qint64> out;
    for (const QJsonValue &x : v.toArray())
        if (toId(x))
            out.append(toId(x));
    return out;
}

// Converts a JSON array to strings; elements that are not strings become empty strings, and a
// non-array value gives an empty list.
QStringList stringList(const QJsonValue &v) {
    QStringList out;
    for (const QJsonValue &x : v.toArray())
        out.append(x.toString());
    return out;
}

// One uploaded part of a multipart/form-data body.
struct FormPart {
    // Taken from the name="..." parameter of Content-Disposition; empty when that header is
    // absent.
    QString name;
    // Taken from filename="..."; empty for plain form fields.
    QString fileName;
    // Value of the part's own Content-Type header, left empty when the part sends none.
    QString contentType;
    // Raw bytes between the blank line after the part headers and the CRLF that precedes the next
    // delimiter.
    QByteArray data;
};

// Splits a multipart/form-data body on the boundary from the request's Content-Type. With no
// boundary parameter it returns an empty list. Each part must have both a header terminator and a
// following delimiter. Otherwise parsing stops and only the parts before it are kept. The closing
// "--boundary--" ends the loop.
QList<FormPart> parseMultipart(const SimRequest &r) {
    QList<FormPart> parts;
    const QByteArray type = r.header("content-type");
    const qsizetype b = type.indexOf("boundary=");
    if (b < 0)
        return parts;
    // Skips the 9 characters of "boundary=", keeping everything after it as the boundary.
    QByteArray boundary = type.mid(b + 9);
    // A quoted boundary keeps only the text between the quotes, so "\"abc\"" becomes "abc".
    if (boundary.startsWith('"'))
        boundary = boundary.mid(1, boundary.indexOf('"', 1) - 1);
    const QByteArray delimiter = "--" + boundary;
    // Parsing starts at the first delimiter; a preamble before it is ignored.
    qsizetype pos = r.body.indexOf(delimiter);
    while (pos >= 0) {
        pos += delimiter.size();
        // Two dashes right after a delimiter mark the closing delimiter, so there are no more
        // parts.
        if (r.body.mid(pos, 2) == "--")
            break;
        pos += 2; // CRLF
        const qsizetype headerEnd = r.body.indexOf("\r\n\r\n", pos);
        // The next delimiter is searched from the start of the part, so it marks where this part's
        // data ends.
        const qsizetype next = r.body.indexOf(delimiter, pos);
        if (headerEnd < 0 || next < 0)
            break;
        FormPart part;
        // Part headers are split on LF and trimmed, which also drops the CR of each CRLF; header
        // names are matched case-insensitively.
        for (const QByteArray &line : r.body.mid(pos, headerEnd - pos).split('\n')) {
            const QByteArray l = line.trimmed();
            if (l.toLower().startsWith("content-type:"))
                part.contentType = QString::fromUtf8(l.mid(13).trimmed());
            if (l.toLower().startsWith("content-disposition:")) {
                // The leading "; " or space in the pattern keeps it from matching the "name="
                // inside "filename=".
                static const QRegularExpression nameRe(QStringLiteral("[; ]name=\"([^\"]*)\""));
                static const QRegularExpression fileRe(QStringLiteral("filename=\"([^\"]*)\""));
                const QString d = QString::fromUtf8(l);
                part.name = nameRe.match(d).captured(1);
                part.fileName = fileRe.match(d).captured(1);
            }
        }
        // Data starts 4 bytes after the header end (past CRLFCRLF) and stops 2 bytes before the
        // next delimiter to drop its CRLF. For example, with headerEnd 40 and next 60, the data is
        // bytes 44 to 57, which is 14 bytes.
        part.data = r.body.mid(headerEnd + 4, next - headerEnd - 4 - 2);
        parts.append(part);
        // Continues from the next delimiter so the loop reads its suffix: "--" ends the loop, a
        // CRLF starts another part.
        pos = next;
    }
    return parts;
}

// Holds the simulator and its state, and registers every route. The handlers capture this object,
// so it must stay alive while the simulator can dispatch requests. It also keeps the state-change
// helpers shared by the REST actions and the macros, so both emit the same activities and events.
class Routes {
public:
    // Both references are kept, not copied; the simulator and state must outlive this object.
    Routes(ChatwootSim &sim, SimState &s)
        : m_sim(sim)
        , s(s) {}

    // Registers every route group, then the attachment download route; it is called once, by
    // installSimRoutes.
    void install();

private:
    // Used to register routes and to reach the cable used for live broadcasts.
    ChatwootSim &m_sim;
    // The shared in-memory data that every handler reads and changes in place.
    SimState &s;

    // Registers path under "/api/v1/accounts/(\d+)". The prefix takes capture group 1, so ids in
    // path are read from group 2 onward in every handler. The wrapper runs its steps in order:
    // missing or unknown token gives 401, no membership in that account gives 401, and a non-admin
    // on an adminOnly route gives 401 with kDenied. Only then does it call the handler.
    void account(const QString &method, const QString &path, AccountHandler handler, bool adminOnly = false) {
        m_sim.route(method, QStringLiteral("/api/v1/accounts/(\\d+)") + path,
                    [this, handler, adminOnly](const SimRequest &r, const QRegularExpressionMatch &m) {
                        Ctx ctx;
                        if (auto refusal = authenticate(r, ctx))
                            return *refusal;
                        // A path account id that does not fit a number gives 0 here, which then
                        // finds no membership and is refused.
                        ctx.accountId = m.captured(1).toLongLong();
                        ctx.member = s.membership(ctx.accountId, ctx.user->id);
                        if (!ctx.member)
                            return SimResponse::error(
                                401, QStringLiteral("You are not authorized to access this account"));
                        if (adminOnly && !ctx.admin())
                            return SimResponse::error(401, kDenied);
                        return handler(ctx, r, m);
                    });
    }

    // Reads the api_access_token header. An empty token gets an "errors" array body, while a token
    // that names no user gets a single "error" body. Both are 401. On success ctx.user is set and
    // nullopt means "go on".
    std::optional<SimResponse> authenticate(const SimRequest &r, Ctx &ctx) {
        const QString token = QString::fromUtf8(r.header("api_access_token"));
        if (token.isEmpty())
            return SimResponse::json(QJsonObject{{QStringLiteral("errors"),
                                                  QJsonArray{QStringLiteral(
                                                      "You need to sign in or sign up before continuing.")}}},
                                     401);
        ctx.user = s.userByToken(token);
        if (!ctx.user)
            return SimResponse::error(401, QStringLiteral("Invalid Access Token"));
        return std::nullopt;
    }

    // ---- live events ----
    void toInbox(qint64 accountId, qint64 inboxId, const QString &event, QJsonObject data) {
        // Every account-scoped broadcast carries account_id, so each recipient can route the
        // event.
        data.insert(QStringLiteral("account_id"), accountId);
        // Sends to each token SimState lists for this inbox of the account, one broadcast per
        // token.
        for (const QString &token : s.recipientTokens(accountId, inboxId))
            m_sim.cable().broadcast(token, event, data);
    }
    // Broadcasts the conversation's current push form to the inbox's recipients under the given
    // event name.
    void conversationEvent(const SimConversation &c, const QString &event) {
        // State events carry the conversation as it is now, without the performer.
        toInbox(c.accountId, c.inboxId, event, s.conversationPush(c));
    }
    // Broadcasts a message's push form. A non-null performer adds the acting user's push form
    // under "performer", while activities pass null and carry no performer.
    void messageEvent(const SimMessage &m, const QString &event, const Ctx *performer) {
        QJsonObject data = s.messagePush(m);
        if (performer)
            data.insert(QStringLiteral("performer"), s.userPush(*performer->user, performer->accountId));
        toInbox(m.accountId, m.inboxId, event, data);
    }
    // Contact events go to every token of the account rather than to inbox recipients, since a
    // contact is not tied to one inbox.
    void contactEvent(const SimContact &c, const QString &event) {
        QJsonObject data = s.contactPush(c);
        data.insert(QStringLiteral("account_id"), c.accountId);
        for (const QString &token : s.accountTokens(c.accountId))
            m_sim.cable().broadcast(token, event, data);
    }
    // Appends a system activity message to the conversation and announces it as message.created.
    // Every state helper below calls it before its own conversation event, so clients receive the
    // activity first.
    void activity(const SimConversation &c, const QString &text) {
        SimMessage m;
        m.accountId = c.accountId;
        m.conversationId = c.displayId;
        m.type = SimMessage::Activity;
        m.content = text;
        const SimMessage &added = s.addMessage(m);
        messageEvent(added, QStringLiteral("message.created"), nullptr);
    }
    // Display name of the acting user, used in every activity text.
    QString nameOf(const Ctx &ctx) const { return ctx.user->name; }

    // ---- state changes shared by the REST actions and the macros ----
    void setStatus(Ctx &ctx, SimConversation &c, const QString &status, qint64 snoozedUntil) {
        // Setting the same status and snooze time again does nothing: no activity and no event.
        if (c.status == status && c.snoozedUntil == snoozedUntil)
            return;
        c.status = status;
        // A snooze time is kept only with status "snoozed"; any other status clears it to 0.
        c.snoozedUntil = status == QLatin1String("snoozed") ? snoozedUntil : 0;
        // Each of the four known statuses writes its own activity; any other status writes none
        // but still sends the status event below.
        if (status == QLatin1String("resolved"))
            activity(c, QStringLiteral("Conversa foi marcada como resolvida por %1").arg(nameOf(ctx)));
        else if (status == QLatin1String("open"))
            activity(c, QStringLiteral("Conversa foi reaberta por %1").arg(nameOf(ctx)));
        else if (status == QLatin1String("snoozed"))
            activity(c, QStringLiteral("Conversa foi adiada por %1").arg(nameOf(ctx)));
        else if (status == QLatin1String("pending"))
            activity(c, QStringLiteral("Conversa foi marcada como pendente por %1").arg(nameOf(ctx)));
        // Sent after the activity, and only when something changed.
        conversationEvent(c, QStringLiteral("conversation.status_changed"));
    }
    void setAssignee(Ctx &ctx, SimConversation &c, qint64 userId) {
        // Reassigning to the current assignee is a no-op, so no activity or event is sent.
        if (c.assigneeId == userId)
            return;
        c.assigneeId = userId;
        // A zero id writes the unassignment activity; a non-zero id that finds a user names that
        // user in the activity.
        if (SimUser *u = userId ? s.user(userId) : nullptr)
            activity(c, QStringLiteral("Atribuída a %1 por %2").arg(u->name, nameOf(ctx)));
        else
            activity(c, QStringLiteral("Conversa desatribuída por %1").arg(nameOf(ctx)));
        // Carries the conversation after the change, so clients read the new assignee from it.
        conversationEvent(c, QStringLiteral("assignee.changed"));
    }
    void setTeam(Ctx &ctx, SimConversation &c, qint64 teamId) {
        // Re-setting the same team does nothing, which also skips the assignee pass below.
        if (c.teamId == teamId)
            return;
        c.teamId = teamId;
        // The team is looked up within the conversation's own account.
        SimTeam *t = teamId ? s.team(c.accountId, teamId) : nullptr;
        if (t)
            activity(c, QStringLiteral("Atribuída à equipe %1 por %2").arg(t->name, nameOf(ctx)));
        else
            activity(c, QStringLiteral("Equipe removida por %1").arg(nameOf(ctx)));
        // The team event is sent before any assignee change the new team causes, so a client may
        // see team.changed followed by assignee.changed.
        conversationEvent(c, QStringLiteral("team.changed"));
        // Clearing the team leaves the assignee as it is.
        if (!t)
            return;
        // As the server does on a team change: an assignee outside the team is dropped, and a
        // team that allows auto-assignment hands the conversation to an online member of its
        // inbox (the first, where the server goes round the members).
        if (c.assigneeId && !t->members.contains(c.assigneeId))
            setAssignee(ctx, c, 0);
        // Keeps a kept assignee, and stops when the team does not allow auto-assignment.
        if (c.assigneeId || !t->allowAutoAssign)
            return;
        const SimInbox *inbox = s.inbox(c.accountId, c.inboxId);
        // Picks the first team member, in team list order, whose membership is online and who
        // belongs to the conversation's inbox. For example, with members [4, 9] where 4 is offline
        // and 9 is online in the inbox, 9 is assigned. With no such member the conversation stays
        // unassigned.
        for (qint64 member : t->members) {
            const SimMembership *m = s.membership(c.accountId, member);
            if (m && s.availabilityStatus(*m) == QLatin1String("online") && inbox &&
                inbox->members.contains(member)) {
                setAssignee(ctx, c, member);
                return;
            }
        }
    }
    // Replaces the conversation's label list with labels, logging the differences against the old
    // list. For example, old [a, b] and new [b, c] gives one activity adding c and one removing a,
    // then a single conversation.updated.
    void setLabels(Ctx &ctx, SimConversation &c, const QStringList &labels) {
        QStringList added, removed;
        // Comparison is exact and case-sensitive; a repeated label in the new list is counted once
        // as added.
        for (const QString &l : labels)
            if (!c.labels.contains(l))
                added.append(l);
        for (const QString &l : c.labels)
            if (!labels.contains(l))
                removed.append(l);
        // An unchanged set of labels, in any order, sends nothing and keeps the old order.
        if (added.isEmpty() && removed.isEmpty())
            return;
        // The new order is kept with duplicates removed, first occurrence winning.
        c.labels = labels;
        c.labels.removeDuplicates();
        if (!added.isEmpty())
            activity(c, QStringLiteral("%1 adicionou %2").arg(nameOf(ctx), added.join(QStringLiteral(", "))));
        if (!removed.isEmpty())
            activity(c, QStringLiteral("%1 removeu %2").arg(nameOf(ctx), removed.join(QStringLiteral(", "))));
        conversationEvent(c, QStringLiteral("conversation.updated"));
    }
    // Fills the fields every agent-sent message shares (account, conversation, inbox, sender = the
    // caller as "User") and stores it. The caller chooses the type, content and privacy. Returns
    // the stored message by reference so the caller can render its id and timestamps.
    SimMessage &postMessage(Ctx &ctx, SimConversation &c, SimMessage m) {
        m.accountId = c.accountId;
        m.conversationId = c.displayId;
        m.inboxId = c.inboxId;
        m.senderType = QStringLiteral("User");
        m.senderId = ctx.user->id;
        SimMessage &added = s.addMessage(m);
        // The agent has seen everything up to their own message.
        c.agentLastSeenAt = std::max(c.agentLastSeenAt, added.createdAt);
        // The caller's Ctx is passed as performer, unlike activities.
        messageEvent(added, QStringLiteral("message.created"), &ctx);
        return added;
    }

    // ---- conversation listing ----
    bool matchesFilters(const Ctx &ctx, const SimConversation &c, const SimRequest &r) const {
        // Filters for the conversation index: the caller's account and visibility rules come
        // first, then the query's status, labels, team and inbox.
        if (c.accountId != ctx.accountId || !s.canSee(*ctx.member, c))
            return false;
        const QString status = r.queryValue(QStringLiteral("status"));
        // With no status parameter only open conversations are listed; "all" turns the status
        // check off.
        const QString wanted = status.isEmpty() ? QStringLiteral("open") : status;
        if (wanted != QLatin1String("all") && c.status != wanted)
            return false;
        const QStringList labels = r.queryValues(QStringLiteral("labels[]"));
        // Label filtering is any-of: a conversation with at least one of the requested labels
        // passes.
        if (!labels.isEmpty() && std::none_of(labels.begin(), labels.end(),
                                              [&](const QString &l) { return c.labels.contains(l); }))
            return false;
        const QString team = r.queryValue(QStringLiteral("team_id"));
        // A team_id that is not numeric parses to 0 and so matches only conversations with no
        // team.
        if (!team.isEmpty() && c.teamId != team.toLongLong())
            return false;
        const QString inbox = r.queryValue(QStringLiteral("inbox_id"));
        if (!inbox.isEmpty() && c.inboxId != inbox.toLongLong())
            return false;
        return true;
    }

    // Newest activity first. The sort is stable, so conversations with equal lastActivityAt keep
    // their storage order.
    QList<const SimConversation *> sorted(QList<const SimConversation *> list) const {
        std::stable_sort(list.begin(), list.end(),
                         [](auto a, auto b) { return a->lastActivityAt > b->lastActivityAt; });
        return list;
    }

    // Returns the items of a 1-based page. For example, pageNo 2 and size 25 take indices 25 to
    // 49, or fewer at the end. The i >= 0 check yields an empty page when pageNo is 0 or less, and
    // a page past the end is empty.
    static QJsonArray page(const QList<QJsonObject> &all, int pageNo, int size) {
        QJsonArray out;
        for (qsizetype i = qsizetype(pageNo - 1) * size;
             i >= 0 && i < all.size() && i < qsizetype(pageNo) * size; ++i)
            out.append(all.at(i));
        return out;
    }

    // A missing, non-numeric, zero or negative page parameter means page 1.
    static int pageOf(const SimRequest &r) {
        const int p = r.queryValue(QStringLiteral("page")).toInt();
        return p > 0 ? p : 1;
    }

    // A conversation filter rule of POST /conversations/filter.
    bool conversationRule(const SimConversation &c, const QJsonObject &rule, bool &ok) const {
        // Tests one filter rule against a conversation. The rule's values are first reduced to
        // "hit" by the attribute key, and the operator then decides the result. An unknown key or
        // operator sets ok to false and returns false; ok is never set back to true here.
        const QString key = rule.value(QLatin1String("attribute_key")).toString();
        const QString op = rule.value(QLatin1String("filter_operator")).toString();
        const QJsonArray values = rule.value(QLatin1String("values")).toArray();
        // True when any value in the rule's values array satisfies pred; an empty values array is
        // never a hit.
        auto anyOf = [&](auto pred) {
            for (const QJsonValue &v : values)
                if (pred(v))
                    return true;
            return false;
        };
        bool hit = false;
        if (key == QLatin1String("assignee_id"))
            hit = anyOf([&](const QJsonValue &v) { return toId(v) == c.assigneeId; });
        else if (key == QLatin1String("team_id"))
            hit = anyOf([&](const QJsonValue &v) { return toId(v) == c.teamId; });
        else if (key == QLatin1String("inbox_id"))
            hit = anyOf([&](const QJsonValue &v) { return toId(v) == c.inboxId; });
        else if (key == QLatin1String("status"))
            hit = anyOf([&](const QJsonValue &v) { return v.toString() == c.status; });
        else if (key == QLatin1String("labels"))
            hit = anyOf([&](const QJsonValue &v) { return c.labels.contains(v.toString()); });
        else if (key == QLatin1String("priority"))
            hit = anyOf([&](const QJsonValue &v) { return v.toString() == c.priority; });
        else {
            ok = false;
            return false;
        }
        // equal_to and not_equal_to use the any-of hit, so not_equal_to [1, 2] is true only when
        // the field equals neither.
        if (op == QLatin1String("equal_to"))
            return hit;
        if (op == QLatin1String("not_equal_to"))
            return !hit;
        // The presence operators ignore the values array and only test whether an assignee or team
        // id is set.
        if (op == QLatin1String("is_present"))
            return key == QLatin1String("assignee_id") ? c.assigneeId != 0 : c.teamId != 0;
        if (op == QLatin1String("is_not_present"))
            return key == QLatin1String("assignee_id") ? c.assigneeId == 0 : c.teamId == 0;
        // Any other operator marks the whole request invalid.
        ok = false;
        return false;
    }

    // Returns the source id for a new conversation, checked against the inbox's channel type, and
    // sets error on failure. The caller must check error before using the result. A given id wins
    // over one derived from the contact.
    static QString contactSourceId(const SimInbox &inbox, const SimContact &contact, const QString &given,
                                   QString &error) {
        // Digits only, 1 to 15 of them.
        static const QRegularExpression whatsapp(QStringLiteral("^\\d{1,15}$"));
        // A leading plus followed by 1 to 15 digits.
        static const QRegularExpression sms(QStringLiteral("^\\+\\d{1,15}$"));
        // One "@" with no whitespace and at least one character on each side; a dot is not
        // required here.
        static const QRegularExpression email(QStringLiteral("^[^@\\s]+@[^@\\s]+$"));
        const QString type = inbox.channelType;
        if (type == QLatin1String("Channel::Whatsapp")) {
            const QString id =
                given.isEmpty() ? QString(contact.phoneNumber).remove(QLatin1Char('+')) : given;
            // The "missing" message is used only when nothing was given and the contact has no
            // phone; a phone that still fails the digit pattern gets the "invalid" message.
            if (given.isEmpty() && id.isEmpty())
                error = QStringLiteral("param is missing or the value is empty: contact phone number");
            else if (!whatsapp.match(id).hasMatch())
                error = QStringLiteral("invalid source id for whatsapp inbox");
            return id;
        }
        if (type == QLatin1String("Channel::Sms") || type == QLatin1String("Channel::TwilioSms")) {
            // Phone channels keep the '+'; an empty phone fails the pattern and gets the
            // invalid-source message, with no separate missing message.
            const QString id = given.isEmpty() ? contact.phoneNumber : given;
            if (!sms.match(id).hasMatch())
                error = QStringLiteral("invalid source id for sms inbox");
            return id;
        }
        if (type == QLatin1String("Channel::Email")) {
            const QString id = given.isEmpty() ? contact.email : given;
            // Same split as above: nothing given and no address is "missing", and a present but
            // malformed value is "invalid".
            if (given.isEmpty() && id.isEmpty())
                error = QStringLiteral("param is missing or the value is empty: contact email");
            else if (!email.match(id).hasMatch())
                error = QStringLiteral("invalid source id for email inbox");
            return id;
        }
        return given; // the state makes one when empty
    }

    // Tests one contact filter rule. The fixed keys map to contact fields, and any other key is
    // read from the contact's custom attributes as text. Returns false with ok cleared on an empty
    // key or an unknown operator. A non-empty key that is neither a field nor a stored custom
    // attribute leaves nothing to compare, so equal_to and contains are false and their negations
    // are true.
    bool contactRule(const SimContact &c, const QJsonObject &rule, bool &ok) const {
        const QString key = rule.value(QLatin1String("attribute_key")).toString();
        const QString op = rule.value(QLatin1String("filter_operator")).toString();
        const QJsonArray values = rule.value(QLatin1String("values")).toArray();
        QStringList have;
        // For labels every label is a candidate, so equal_to is true when any label equals any
        // value.
        if (key == QLatin1String("labels"))
            have = c.labels;
        else if (key == QLatin1String("name"))
            have = QStringList{c.name};
        else if (key == QLatin1String("email"))
            have = QStringList{c.email};
        else if (key == QLatin1String("phone_number"))
            have = QStringList{c.phoneNumber};
        else if (key == QLatin1String("identifier"))
            have = QStringList{c.identifier};
        else if (c.customAttributes.contains(key))
            have = QStringList{c.customAttributes.value(key).toVariant().toString()};
        else if (key.isEmpty()) {
            ok = false;
            return false;
        }
        // With contains set, this is a case-insensitive substring test; otherwise exact,
        // case-sensitive equality. It is true when any value matches any candidate.
        auto test = [&](bool contains) {
            for (const QJsonValue &v : values)
                for (const QString &h : have)
                    if (contains ? h.contains(v.toString(), Qt::CaseInsensitive) : h == v.toString())
                        return true;
            return false;
        };
        if (op == QLatin1String("equal_to"))
            return test(false);
        if (op == QLatin1String("not_equal_to"))
            return !test(false);
        if (op == QLatin1String("contains"))
            return test(true);
        if (op == QLatin1String("does_not_contain"))
            return !test(true);
        ok = false;
        return false;
    }

    // Folds rule results strictly left to right, with no AND-over-OR precedence. For rules A (OR),
    // B (AND), C the result is (A || B) && C. Each record gets all rules evaluated. ok is shared
    // across every record and call, so one bad rule anywhere fails the whole request. An empty
    // rules array gives true, and the last rule's query_operator has no effect.
    template <typename T, typename Rule>
    static bool applyRules(const T &record, const QJsonArray &rules, Rule rule, bool &ok) {
        // Rules combine left to right; each rule's query_operator joins it to the next one.
        bool result = true;
        QString joiner = QStringLiteral("AND");
        bool first = true;
        for (const QJsonValue &v : rules) {
            const QJsonObject r = v.toObject();
            const bool hit = rule(record, r, ok);
            // The first rule sets the result directly; every later rule is joined by the operator
            // carried from the rule before it.
            result = first ? hit : (joiner == QLatin1String("OR") ? (result || hit) : (result && hit));
            first = false;
            const QJsonValue q = r.value(QLatin1String("query_operator"));
            // Operators are upper-cased, so "or" works too; any value other than "OR", or a
            // missing one, counts as AND.
            joiner = q.isString() ? q.toString().toUpper() : QStringLiteral("AND");
        }
        return result;
    }

    // Sorts, renders and pages a contact list, 15 per page. The sort parameter names a field, and
    // a leading '-' makes it descending. Timestamp keys compare numbers, while email and
    // phone_number compare text case-insensitively. Any other key, including unknown ones, sorts
    // by name.
    SimResponse contactsPage(const SimRequest &r, QList<const SimContact *> list) const {
        const QString sort = r.queryValue(QStringLiteral("sort"));
        const bool desc = sort.startsWith(QLatin1Char('-'));
        const QString key = desc ? sort.mid(1) : sort;
        std::stable_sort(list.begin(), list.end(), [&](const SimContact *a, const SimContact *b) {
            if (key == QLatin1String("last_activity_at") || key.isEmpty() ||
                key == QLatin1String("created_at")) {
                const qint64 x = key == QLatin1String("created_at") ? a->createdAt : a->lastActivityAt;
                const qint64 y = key == QLatin1String("created_at") ? b->createdAt : b->lastActivityAt;
                // No sort parameter gives newest activity first. An explicit "last_activity_at" or
                // "created_at" is ascending unless prefixed with '-', so "created_at" puts the
                // oldest first.
                return desc || key.isEmpty() ? x > y : x < y;
            }
            const QString x = key == QLatin1String("email")          ? a->email
                              : key == QLatin1String("phone_number") ? a->phoneNumber
                                                                     : a->name;
            const QString y = key == QLatin1String("email")          ? b->email
                              : key == QLatin1String("phone_number") ? b->phoneNumber
                                                                     : b->name;
            return desc ? x.compare(y, Qt::CaseInsensitive) > 0 : x.compare(y, Qt::CaseInsensitive) < 0;
        });
        // count in meta is the total before paging, so clients can compute page numbers.
        QList<QJsonObject> all;
        for (const SimContact *c : list)
            all.append(s.contactJson(*c));
        // The controller echoes params[:page] (a string) when sent, else the integer 1.
        const QString pageParam = r.queryValue(QStringLiteral("page"));
        const QJsonValue current = pageParam.isEmpty() ? QJsonValue(1) : QJsonValue(pageParam);
        return SimResponse::json(
            QJsonObject{{QStringLiteral("meta"), QJsonObject{{QStringLiteral("count"), all.size()},
                                                             {QStringLiteral("current_page"), current}}},
                        {QStringLiteral("payload"), page(all, pageOf(r), 15)}});
    }

    // Each of these registers one group of account routes and is called once from install().
    void profileRoutes();
    void conversationRoutes();
    void messageRoutes();
    void contactRoutes();
    void adminRoutes();
};

void Routes::install() {
    // Registration order is kept as written; the simulator's matching rules for overlapping
    // patterns are not visible here, so keep new patterns from overlapping.
    profileRoutes();
    conversationRoutes();
    messageRoutes();
    contactRoutes();
    adminRoutes();

    // Serves a stored attachment's bytes with its saved content type. The route needs no access
    // token, and the segment after the id is ignored.
    m_sim.route(QStringLiteral("GET"), QStringLiteral("/rails/active_storage/blobs/redirect/(\\d+)/.*"),
                [this](const SimRequest &, const QRegularExpressionMatch &m) {
                    const SimAttachment *a = s.findAttachment(m.captured(1).toLongLong());
                    if (!a)
                        return SimResponse::error(404, kNotFound);
                    return SimResponse::raw(a->data, 200, a->contentType.toUtf8());
                });
}

void Routes::profileRoutes() {
    // Answers the caller's profile, choosing as active the account of the first membership of that
    // user in storage order; a user with no membership gets 0.
    m_sim.route(QStringLiteral("GET"), QStringLiteral("/api/v1/profile"),
                [this](const SimRequest &r, const QRegularExpressionMatch &) {
                    Ctx ctx;
                    if (auto refusal = authenticate(r, ctx))
                        return *refusal;
                    qint64 active = 0;
                    for (const SimMembership &m : s.memberships)
                        if (m.userId == ctx.user->id && !active)
                            active = m.accountId;
                    return SimResponse::json(s.profileJson(*ctx.user, active));
                });
    // Changes the caller's availability in one account and announces the resulting presence status
    // to every token of that account.
    m_sim.route(QStringLiteral("POST"), QStringLiteral("/api/v1/profile/availability"),
                [this](const SimRequest &r, const QRegularExpressionMatch &) {
                    Ctx ctx;
                    if (auto refusal = authenticate(r, ctx))
                        return *refusal;
                    const QJsonObject p = params(r, "profile");
                    // The account comes from the body, not the path, so this route registers
                    // outside account() and checks the membership itself; not being a member of it
                    // is a 404.
                    SimMembership *m = s.membership(toId(p.value(QLatin1String("account_id"))), ctx.user->id);
                    if (!m)
                        return SimResponse::error(404, kNotFound);
                    const QString value = p.value(QLatin1String("availability")).toString();
                    static const QStringList allowed{QStringLiteral("online"), QStringLiteral("busy"),
                                                     QStringLiteral("offline")};
                    // An unknown enum value raises inside Rails: a plain 500.
                    if (!allowed.contains(value))
                        return SimResponse::json(
                            QJsonObject{{QStringLiteral("status"), 500},
                                        {QStringLiteral("error"), QStringLiteral("Internal Server Error")}},
                            500);
                    m->availability = value;
                    // The presence map is keyed by the user id as text and holds the computed
                    // availability status, which may differ from the stored value; contacts are
                    // always sent empty.
                    QJsonObject presence{{QStringLiteral("account_id"), m->accountId},
                                         {QStringLiteral("users"), QJsonObject{{QString::number(ctx.user->id),
                                                                                s.availabilityStatus(*m)}}},
                                         {QStringLiteral("contacts"), QJsonObject()}};
                    for (const QString &token : s.accountTokens(m->accountId))
                        m_sim.cable().broadcast(token, QStringLiteral("presence.update"), presence);
                    // Answers the profile with the changed account as the active one.
                    return SimResponse::json(s.profileJson(*ctx.user, m->accountId));
                });
}

void Routes::conversationRoutes() {
    // Method names shared by the registrations in this group.
    const QString G = QStringLiteral("GET"), P = QStringLiteral("POST");

    // Lists visible conversations of the account, filtered by the query and sorted by last
    // activity. An assignee_type tab then picks which ones are rendered, 25 per page, inside a
    // "data" wrapper.
    account(G, QStringLiteral("/conversations"),
            [this](Ctx &ctx, const SimRequest &r, const QRegularExpressionMatch &) {
                const QString team = r.queryValue(QStringLiteral("team_id"));
                // An unknown team_id is a 404 rather than an empty list.
                if (!team.isEmpty() && !s.team(ctx.accountId, team.toLongLong()))
                    return SimResponse::error(404, kNotFound);
                QList<const SimConversation *> filtered;
                for (const SimConversation &c : s.conversations)
                    if (matchesFilters(ctx, c, r))
                        filtered.append(&c);
                // Each conversation counts as either assigned or unassigned; mine is also included
                // in assigned. For example, 3 filtered conversations, one assigned to the caller
                // and one unassigned, give mine 1, assigned 2, unassigned 1, all 3.
                int mine = 0, unassigned = 0, assigned = 0;
                for (const SimConversation *c : filtered) {
                    mine += c->assigneeId == ctx.user->id;
                    unassigned += c->assigneeId == 0;
                    assigned += c->assigneeId != 0;
                }
                // Counts come before the assignee filter, so every tab reads them from any answer.
                const QString type = r.queryValue(QStringLiteral("assignee_type"));
                QList<QJsonObject> shown;
                for (const SimConversation *c : sorted(filtered)) {
                    // An assignee_type other than these three, or none, shows every filtered
                    // conversation.
                    if (type == QLatin1String("me") && c->assigneeId != ctx.user->id)
                        continue;
                    if (type == QLatin1String("unassigned") && c->assigneeId != 0)
                        continue;
                    if (type == QLatin1String("assigned") && c->assigneeId == 0)
                        continue;
                    shown.append(s.conversationJson(*c));
                }
                const QJsonObject meta{{QStringLiteral("mine_count"), mine},
                                       {QStringLiteral("assigned_count"), assigned},
                                       {QStringLiteral("unassigned_count"), unassigned},
                                       {QStringLiteral("all_count"), int(filtered.size())}};
                return SimResponse::json(
                    QJsonObject{{QStringLiteral("data"),
                                 QJsonObject{{QStringLiteral("meta"), meta},
                                             {QStringLiteral("payload"), page(shown, pageOf(r), 25)}}}});
            });

    // Applies the payload's filter rules to every conversation the caller can see in the account.
    // The result is sorted and paged 25 at a time, with meta counts over the whole match.
    account(P, QStringLiteral("/conversations/filter"),
            [this](Ctx &ctx, const SimRequest &r, const QRegularExpressionMatch &) {
                const QJsonArray rules = params(r).value(QLatin1String("payload")).toArray();
                // A missing or empty payload array is refused before any rule runs.
                if (rules.isEmpty())
                    return SimResponse::error(
                        422, QStringLiteral("param is missing or the value is empty: payload"));
                QList<const SimConversation *> hits;
                bool ok = true;
                for (const SimConversation &c : s.conversations) {
                    if (c.accountId != ctx.accountId || !s.canSee(*ctx.member, c))
                        continue;
                    if (applyRules(
                            c, rules,
                            [this](const SimConversation &x, const QJsonObject &rule, bool &k) {
                                return conversationRule(x, rule, k);
                            },
                            ok))
                        hits.append(&c);
                }
                // Checked only after the scan, because ok is cleared during rule evaluation; a bad
                // key or operator refuses the whole request even if some records matched.
                if (!ok)
                    return SimResponse::error(422,
                                              QStringLiteral("Invalid attribute key or filter operator"));
                // Unlike the index, this meta has no assigned_count.
                int mine = 0, unassigned = 0;
                QList<QJsonObject> all;
                for (const SimConversation *c : sorted(hits)) {
                    mine += c->assigneeId == ctx.user->id;
                    unassigned += c->assigneeId == 0;
                    all.append(s.conversationJson(*c));
                }
                // No "data" wrapper here, unlike the index.
                return SimResponse::json(QJsonObject{
                    {QStringLiteral("meta"), QJsonObject{{QStringLiteral("mine_count"), mine},
                                                         {QStringLiteral("unassigned_count"), unassigned},
                                                         {QStringLiteral("all_count"), int(all.size())}}},
                    {QStringLiteral("payload"), page(all, pageOf(r), 25)}});
            });

    // Shows one conversation by its display id; a conversation the caller may not see answers 404,
    // the same as a missing one.
    account(G, QStringLiteral("/conversations/(\\d+)"),
            [this](Ctx &ctx, const SimRequest &, const QRegularExpressionMatch &m) {
                SimConversation *c = s.conversation(ctx.accountId, m.captured(2).toLongLong());
                if (!c || !s.canSee(*ctx.member, *c))
                    return SimResponse::error(404, kNotFound);
                return SimResponse::json(s.conversationJson(*c));
            });

    // Creates a conversation for an existing inbox and contact. It checks the optional source id,
    // or derives one, and announces conversation.created. When message.content is non-empty it
    // then posts that text as an outgoing message from the caller, so message.created follows.
    account(P, QStringLiteral("/conversations"),
            [this](Ctx &ctx, const SimRequest &r, const QRegularExpressionMatch &) {
                const QJsonObject p = params(r, "conversation");
                const QString sourceId = p.value(QLatin1String("source_id")).toString();
                SimInbox *inbox = s.inbox(ctx.accountId, toId(p.value(QLatin1String("inbox_id"))));
                SimContact *contact = s.contact(ctx.accountId, toId(p.value(QLatin1String("contact_id"))));
                if (!inbox || !contact) {
                    // A missing inbox or contact gives 404 when a source_id was sent and 422
                    // (naming inbox_id) otherwise.
                    if (!sourceId.isEmpty())
                        return SimResponse::error(404, kNotFound);
                    return SimResponse::error(
                        422, QStringLiteral("param is missing or the value is empty: inbox_id"));
                }
                // Source ids must be unique within the account. This check runs before channel
                // validation, so a duplicate is reported even when malformed.
                if (!sourceId.isEmpty())
                    for (const SimConversation &c : s.conversations)
                        if (c.accountId == ctx.accountId && c.sourceId == sourceId)
                            return SimResponse::error(422, QStringLiteral("source_id should be unique"));
                // The server checks a given source id against the channel, and derives a missing one
                // from the contact (WhatsApp: the phone's digits; e-mail: the address).
                QString error;
                const QString derived = contactSourceId(*inbox, *contact, sourceId, error);
                if (!error.isEmpty())
                    return SimResponse::error(422, error);
                SimConversation c;
                c.accountId = ctx.accountId;
                c.inboxId = inbox->id;
                c.contactId = contact->id;
                c.sourceId = derived;
                const QString status = p.value(QLatin1String("status")).toString();
                // Without a status the conversation keeps whatever default SimConversation gives
                // it.
                if (!status.isEmpty())
                    c.status = status;
                // Assignee and team are stored as sent without checking that they exist; toId
                // turns absent values into 0, meaning none.
                c.assigneeId = toId(p.value(QLatin1String("assignee_id")));
                c.teamId = toId(p.value(QLatin1String("team_id")));
                c.customAttributes = p.value(QLatin1String("custom_attributes")).toObject();
                c.additionalAttributes = p.value(QLatin1String("additional_attributes")).toObject();
                // The reference returned by the state is used afterwards so the message and the
                // answer use the stored record and its assigned id.
                SimConversation &added = s.addConversation(c);
                conversationEvent(added, QStringLiteral("conversation.created"));
                const QJsonObject message = p.value(QLatin1String("message")).toObject();
                if (!message.value(QLatin1String("content")).toString().isEmpty()) {
                    SimMessage m;
                    m.type = SimMessage::Outgoing;
                    m.content = message.value(QLatin1String("content")).toString();
                    postMessage(ctx, added, m);
                }
                return SimResponse::json(s.conversationJson(added));
            });

    // Marks the conversation as seen by the agent now; the assignee's seen time also moves, but
    // only when the caller is the assignee.
    account(P, QStringLiteral("/conversations/(\\d+)/update_last_seen"),
            [this](Ctx &ctx, const SimRequest &, const QRegularExpressionMatch &m) {
                SimConversation *c = s.conversation(ctx.accountId, m.captured(2).toLongLong());
                if (!c)
                    return SimResponse::error(404, kNotFound);
                c->agentLastSeenAt = s.now();
                if (c->assigneeId == ctx.user->id)
                    c->assigneeLastSeenAt = c->agentLastSeenAt;
                return SimResponse::json(s.conversationJson(*c));
            });

    // Sets or toggles a conversation's status. With no status in the body, open becomes resolved
    // and any other status becomes open. Validation happens before any change, so an unknown
    // status leaves the conversation untouched.
    account(P, QStringLiteral("/conversations/(\\d+)/toggle_status"),
            [this](Ctx &ctx, const SimRequest &r, const QRegularExpressionMatch &m) {
                SimConversation *c = s.conversation(ctx.accountId, m.captured(2).toLongLong());
                if (!c)
                    return SimResponse::error(404, kNotFound);
                const QJsonObject p = params(r, "conversation");
                QString status = p.value(QLatin1String("status")).toString();
                if (status.isEmpty())
                    status = c->status == QLatin1String("open") ? QStringLiteral("resolved")
                                                                : QStringLiteral("open");
                static const QStringList allowed{QStringLiteral("open"), QStringLiteral("resolved"),
                                                 QStringLiteral("pending"), QStringLiteral("snoozed")};
                if (!allowed.contains(status))
                    return SimResponse::error(422, QStringLiteral("'%1' is not a valid status").arg(status));
                // snoozed_until arrives as Unix seconds and is rendered back as ISO.
                setStatus(ctx, *c, status, toId(p.value(QLatin1String("snoozed_until"))));
                // current_status is read after setStatus, so it reflects the change; snoozed_until
                // is null unless the conversation is now snoozed with a non-zero time.
                return SimResponse::json(
                    QJsonObject{{QStringLiteral("meta"), QJsonObject()},
                                {QStringLiteral("payload"),
                                 QJsonObject{{QStringLiteral("success"), true},
                                             {QStringLiteral("conversation_id"), c->displayId},
                                             {QStringLiteral("current_status"), c->status},
                                             {QStringLiteral("snoozed_until"),
                                              c->snoozedUntil ? QJsonValue(SimState::iso(c->snoozedUntil))
                                                              : QJsonValue()}}}});
            });

    // Assigns an agent or a team. assignee_id wins when both keys are sent. An id that matches no
    // membership (or team) in the account clears the assignment and answers null. A body with
    // neither key answers null and changes nothing.
    account(P, QStringLiteral("/conversations/(\\d+)/assignments"),
            [this](Ctx &ctx, const SimRequest &r, const QRegularExpressionMatch &m) {
                SimConversation *c = s.conversation(ctx.accountId, m.captured(2).toLongLong());
                if (!c)
                    return SimResponse::error(404, kNotFound);
                const QJsonObject p = params(r);
                if (p.contains(QLatin1String("assignee_id"))) {
                    SimMembership *agent =
                        s.membership(ctx.accountId, toId(p.value(QLatin1String("assignee_id"))));
                    // The id from the membership is used, so only members of this account can
                    // become assignee.
                    setAssignee(ctx, *c, agent ? agent->userId : 0);
                    return agent ? SimResponse::json(s.agentJson(*agent))
                                 : SimResponse::json(QJsonValue(QJsonValue::Null));
                }
                if (p.contains(QLatin1String("team_id"))) {
                    SimTeam *t = s.team(ctx.accountId, toId(p.value(QLatin1String("team_id"))));
                    // Setting the team can in turn drop or auto-pick the assignee (see setTeam).
                    setTeam(ctx, *c, t ? t->id : 0);
                    return t ? SimResponse::json(s.teamModelJson(*t))
                             : SimResponse::json(QJsonValue(QJsonValue::Null));
                }
                return SimResponse::json(QJsonValue(QJsonValue::Null));
            });

    account(G, QStringLiteral("/conversations/(\\d+)/labels"),
            [this](Ctx &ctx, const SimRequest &, const QRegularExpressionMatch &m) {
                SimConversation *c = s.conversation(ctx.accountId, m.captured(2).toLongLong());
                if (!c)
                    return SimResponse::error(404, kNotFound);
                return SimResponse::json(
                    QJsonObject{{QStringLiteral("payload"), QJsonArray::fromStringList(c->labels)}});
            });

    // Replaces the conversation's labels with the sent list; an absent or empty labels array
    // removes them all, logging each removal as an activity.
    account(P, QStringLiteral("/conversations/(\\d+)/labels"),
            [this](Ctx &ctx, const SimRequest &r, const QRegularExpressionMatch &m) {
                SimConversation *c = s.conversation(ctx.accountId, m.captured(2).toLongLong());
                if (!c)
                    return SimResponse::error(404, kNotFound);
                setLabels(ctx, *c, stringList(params(r).value(QLatin1String("labels"))));
                return SimResponse::json(
                    QJsonObject{{QStringLiteral("payload"), QJsonArray::fromStringList(c->labels)}});
            });

    // Sets the conversation's custom attributes and announces the change; an absent
    // custom_attributes key clears them all.
    account(
        P, QStringLiteral("/conversations/(\\d+)/custom_attributes"),
        [this](Ctx &ctx, const SimRequest &r, const QRegularExpressionMatch &m) {
            SimConversation *c = s.conversation(ctx.accountId, m.captured(2).toLongLong());
            if (!c)
                return SimResponse::error(404, kNotFound);
            // Replaces the whole hash (the contacts endpoint merges instead).
            c->customAttributes = params(r).value(QLatin1String("custom_attributes")).toObject();
            conversationEvent(*c, QStringLiteral("conversation.updated"));
            return SimResponse::json(QJsonObject{{QStringLiteral("custom_attributes"), c->customAttributes}});
        });

    // Runs a macro's actions on each listed conversation. Conversations go in the order sent and
    // actions in the macro's order; each action goes through the same helpers as the REST actions,
    // so every change writes its own activities and events. Unknown conversation ids and unknown
    // action names are skipped, and the answer is an empty 200 either way.
    account(P, QStringLiteral("/macros/(\\d+)/execute"),
            [this](Ctx &ctx, const SimRequest &r, const QRegularExpressionMatch &m) {
                // The real action looks the macro up with find_by: an unknown id still answers 200.
                SimMacro *macro = s.macro(ctx.accountId, m.captured(2).toLongLong());
                if (!macro)
                    return SimResponse::empty(200);
                // A copy of the macro's actions is iterated, so actions cannot change the list
                // mid-run.
                const QJsonArray actions = macro->actions;
                for (qint64 id : ids(params(r).value(QLatin1String("conversation_ids")))) {
                    SimConversation *c = s.conversation(ctx.accountId, id);
                    if (!c)
                        continue;
                    for (const QJsonValue &a : actions) {
                        const QString name = a.toObject().value(QLatin1String("action_name")).toString();
                        const QJsonArray args = a.toObject().value(QLatin1String("action_params")).toArray();
                        if (name == QLatin1String("add_label")) {
                            // Adding builds the full new list, old labels first and new ones
                            // appended once each, because setLabels replaces rather than merges.
                            QStringList labels = c->labels;
                            for (const QJsonValue &l : args)
                                if (!labels.contains(l.toString()))
                                    labels.append(l.toString());
                            setLabels(ctx, *c, labels);
                        } else if (name == QLatin1String("remove_label")) {
                            QStringList labels = c->labels;
                            for (const QJsonValue &l : args)
                                labels.removeAll(l.toString());
                            setLabels(ctx, *c, labels);
                        } else if (name == QLatin1String("assign_team")) {
                            // The first action parameter is the target id; a value toId cannot
                            // read gives 0, which clears the team or assignee.
                            setTeam(ctx, *c, toId(args.at(0)));
                        } else if (name == QLatin1String("assign_agent")) {
                            setAssignee(ctx, *c, toId(args.at(0)));
                        } else if (name == QLatin1String("resolve_conversation")) {
                            setStatus(ctx, *c, QStringLiteral("resolved"), 0);
                        } else if (name == QLatin1String("open_conversation")) {
                            setStatus(ctx, *c, QStringLiteral("open"), 0);
                        } else if (name == QLatin1String("change_status")) {
                            // Takes the status text as sent, without the list check used by
                            // toggle_status.
                            setStatus(ctx, *c, args.at(0).toString(), 0);
                        } else if (name == QLatin1String("change_priority")) {
                            // Priority changes have no helper, so the update event is sent here
                            // directly and no activity is written.
                            c->priority = args.at(0).toString();
                            conversationEvent(*c, QStringLiteral("conversation.updated"));
                        } else if (name == QLatin1String("send_message") ||
                                   name == QLatin1String("add_private_note")) {
                            SimMessage msg;
                            msg.type = SimMessage::Outgoing;
                            msg.content = args.at(0).toString();
                            // A private note is an outgoing message with isPrivate set; both forms
                            // are sent as the caller.
                            msg.isPrivate = name == QLatin1String("add_private_note");
                            postMessage(ctx, *c, msg);
                        }
                    }
                }
                return SimResponse::empty(200);
            });
}

void Routes::messageRoutes() {
    // Lists messages of a visible conversation in ascending id order, with conversation metadata.
    // Contact and assignee are added to meta only when they resolve.
    account(
        QStringLiteral("GET"), QStringLiteral("/conversations/(\\d+)/messages"),
        [this](Ctx &ctx, const SimRequest &r, const QRegularExpressionMatch &m) {
            SimConversation *c = s.conversation(ctx.accountId, m.captured(2).toLongLong());
            if (!c || !s.canSee(*ctx.member, *c))
                return SimResponse::error(404, kNotFound);
            // before and after are exclusive id bounds and are applied only when their parameter
            // is present; a present but non-numeric value parses to 0.
            const QString beforeText = r.queryValue(QStringLiteral("before"));
            const QString afterText = r.queryValue(QStringLiteral("after"));
            const qint64 before = beforeText.toLongLong();
            const qint64 after = afterText.toLongLong();
            // Any non-empty value turns on hiding of private notes and activity messages.
            const bool internalOut = !r.queryValue(QStringLiteral("filter_internal_messages")).isEmpty();
            QList<const SimMessage *> list;
            for (const SimMessage &msg : s.messages) {
                if (msg.accountId != ctx.accountId || msg.conversationId != c->displayId)
                    continue;
                if (!beforeText.isEmpty() && msg.id >= before)
                    continue;
                if (!afterText.isEmpty() && msg.id <= after)
                    continue;
                if (internalOut && (msg.isPrivate || msg.type == SimMessage::Activity))
                    continue;
                list.append(&msg);
            }
            std::stable_sort(list.begin(), list.end(), [](auto a, auto b) { return a->id < b->id; });
            // The latest 20 (before the id when given), oldest first; "after" pages forward by up to 100.
            const qsizetype limit =
                !afterText.isEmpty() && beforeText.isEmpty() ? 100 : (!afterText.isEmpty() ? 1000 : 20);
            // With after the window is taken from the oldest end; otherwise from the newest end.
            if (!afterText.isEmpty())
                list = list.mid(0, limit);
            else if (list.size() > limit)
                list = list.mid(list.size() - limit);
            QJsonArray payload;
            for (const SimMessage *msg : list)
                payload.append(s.messageJson(*msg));
            QJsonObject meta{
                {QStringLiteral("labels"), QJsonArray::fromStringList(c->labels)},
                {QStringLiteral("additional_attributes"), c->additionalAttributes},
                {QStringLiteral("agent_last_seen_at"),
                 c->agentLastSeenAt ? QJsonValue(SimState::iso(c->agentLastSeenAt)) : QJsonValue()},
                {QStringLiteral("assignee_last_seen_at"),
                 c->assigneeLastSeenAt ? QJsonValue(SimState::iso(c->assigneeLastSeenAt)) : QJsonValue()}};
            if (SimContact *ct = s.contact(ctx.accountId, c->contactId))
                meta.insert(QStringLiteral("contact"), s.contactPush(*ct));
            if (SimUser *u = c->assigneeId ? s.user(c->assigneeId) : nullptr)
                meta.insert(QStringLiteral("assignee"), s.userPush(*u, ctx.accountId));
            return SimResponse::json(
                QJsonObject{{QStringLiteral("meta"), meta}, {QStringLiteral("payload"), payload}});
        });

    // Posts a message from the caller, reading either a multipart form (with attachments) or a
    // JSON body. Checks run in order: incoming outside an API inbox, then an unknown message_type,
    // then no content and no attachments. Every refusal is 422.
    account(
        QStringLiteral("POST"), QStringLiteral("/conversations/(\\d+)/messages"),
        [this](Ctx &ctx, const SimRequest &r, const QRegularExpressionMatch &m) {
            SimConversation *c = s.conversation(ctx.accountId, m.captured(2).toLongLong());
            if (!c || !s.canSee(*ctx.member, *c))
                return SimResponse::error(404, kNotFound);
            SimMessage msg;
            QString messageType = QStringLiteral("outgoing");
            // Prefix matching lets the Content-Type header carry its boundary parameter.
            if (r.header("content-type").startsWith("multipart/form-data")) {
                for (const FormPart &part : parseMultipart(r)) {
                    // Each attachments[] part is stored in the state right away, before the checks
                    // below run.
                    if (part.name == QLatin1String("attachments[]"))
                        msg.attachments.append(s.attachment(part.fileName, part.data, part.contentType));
                    else if (part.name == QLatin1String("content"))
                        msg.content = QString::fromUtf8(part.data);
                    else if (part.name == QLatin1String("private"))
                        msg.isPrivate = part.data == "true";
                    else if (part.name == QLatin1String("message_type"))
                        messageType = QString::fromUtf8(part.data);
                    else if (part.name == QLatin1String("echo_id"))
                        msg.echoId = QString::fromUtf8(part.data);
                }
                // In a form an empty content field counts as no content.
                msg.hasContent = !msg.content.isEmpty();
            } else {
                const QJsonObject p = params(r, "message");
                const QJsonValue content = p.value(QLatin1String("content"));
                // In JSON a content key holding any string counts as content, while a missing or
                // non-string content does not.
                msg.hasContent = content.isString();
                msg.content = content.toString();
                msg.isPrivate = p.value(QLatin1String("private")).toBool();
                msg.echoId = p.value(QLatin1String("echo_id")).toString();
                // message_type is read only when it is a string; otherwise the default "outgoing"
                // stays.
                if (p.value(QLatin1String("message_type")).isString())
                    messageType = p.value(QLatin1String("message_type")).toString();
                msg.contentAttributes = p.value(QLatin1String("content_attributes")).toObject();
            }
            SimInbox *inbox = s.inbox(ctx.accountId, c->inboxId);
            // Incoming messages are accepted only when the conversation's inbox exists and its
            // channel type is "Channel::Api".
            if (messageType == QLatin1String("incoming") &&
                (!inbox || inbox->channelType != QLatin1String("Channel::Api")))
                return SimResponse::error(
                    422, QStringLiteral("Incoming messages are only allowed in Api inboxes"));
            if (messageType != QLatin1String("incoming") && messageType != QLatin1String("outgoing"))
                return SimResponse::error(
                    422, QStringLiteral("'%1' is not a valid message_type").arg(messageType));
            if (!msg.hasContent && msg.attachments.isEmpty())
                return SimResponse::error(422, QStringLiteral("Validation failed: Content can't be blank"));
            msg.type = messageType == QLatin1String("incoming") ? SimMessage::Incoming : SimMessage::Outgoing;
            // postMessage marks the caller as sender even for an incoming message.
            SimMessage &added = postMessage(ctx, *c, msg);
            return SimResponse::json(s.messageJson(added));
        });
}

void Routes::contactRoutes() {
    const QString G = QStringLiteral("GET"), P = QStringLiteral("POST");

    // Lists the account's contacts that have an e-mail, phone or identifier, optionally limited to
    // those with any of the given labels, sorted and paged by contactsPage.
    account(G, QStringLiteral("/contacts"),
            [this](Ctx &ctx, const SimRequest &r, const QRegularExpressionMatch &) {
                const QStringList labels = r.queryValues(QStringLiteral("labels[]"));
                QList<const SimContact *> list;
                for (const SimContact &c : s.contacts) {
                    // The index lists only contacts the agent can reach: an e-mail, a phone or an identifier.
                    if (c.accountId != ctx.accountId ||
                        (c.email.isEmpty() && c.phoneNumber.isEmpty() && c.identifier.isEmpty()))
                        continue;
                    if (!labels.isEmpty() &&
                        std::none_of(labels.begin(), labels.end(),
                                     [&](const QString &l) { return c.labels.contains(l); }))
                        continue;
                    list.append(&c);
                }
                return contactsPage(r, list);
            });

    // Searches the account's contacts by a case-insensitive substring of name, e-mail, phone or
    // identifier. Unlike the index, contacts with none of the contact fields can be found by name.
    account(G, QStringLiteral("/contacts/search"),
            [this](Ctx &ctx, const SimRequest &r, const QRegularExpressionMatch &) {
                const QString q = r.queryValue(QStringLiteral("q"));
                // A q made only of whitespace is refused the same as a missing one.
                if (q.trimmed().isEmpty())
                    return SimResponse::error(422, QStringLiteral("Specify search string with parameter q"));
                QList<const SimContact *> list;
                for (const SimContact &c : s.contacts) {
                    if (c.accountId != ctx.accountId)
                        continue;
                    for (const QString &field : {c.name, c.email, c.phoneNumber, c.identifier})
                        if (field.contains(q, Qt::CaseInsensitive)) {
                            list.append(&c);
                            // Stops at the first matching field so a contact is listed once even
                            // when several fields match.
                            break;
                        }
                }
                return contactsPage(r, list);
            });

    // Applies the payload's contact filter rules to every contact of the account, with the same
    // left-to-right joining as the conversation filter, then sorts and pages the matches.
    account(
        P, QStringLiteral("/contacts/filter"),
        [this](Ctx &ctx, const SimRequest &r, const QRegularExpressionMatch &) {
            const QJsonArray rules = params(r).value(QLatin1String("payload")).toArray();
            if (rules.isEmpty())
                return SimResponse::error(422,
                                          QStringLiteral("param is missing or the value is empty: payload"));
            QList<const SimContact *> list;
            bool ok = true;
            for (const SimContact &c : s.contacts)
                if (c.accountId == ctx.accountId && applyRules(
                                                        c, rules,
                                                        [this](const SimContact &x, const QJsonObject &rule,
                                                               bool &k) { return contactRule(x, rule, k); },
                                                        ok))
                    list.append(&c);
            // A bad rule anywhere fails the request, even after other contacts matched.
            if (!ok)
                return SimResponse::error(422, QStringLiteral("Invalid attribute key or filter operator"));
            return contactsPage(r, list);
        });

    account(G, QStringLiteral("/contacts/(\\d+)"),
            [this](Ctx &ctx, const SimRequest &, const QRegularExpressionMatch &m) {
                SimContact *c = s.contact(ctx.accountId, m.captured(2).toLongLong());
                if (!c)
                    return SimResponse::error(404, kNotFound);
                return SimResponse::json(QJsonObject{{QStringLiteral("payload"), s.contactJson(*c)}});
            });

    // Shared by PUT and PATCH. It checks the sent e-mail and phone, then the e-mail's uniqueness,
    // before changing anything, so a refused request leaves the contact untouched. Only keys
    // present in the body change their fields, and custom and additional attributes are merged key
    // by key.
    auto update = [this](Ctx &ctx, const SimRequest &r, const QRegularExpressionMatch &m) {
        SimContact *c = s.contact(ctx.accountId, m.captured(2).toLongLong());
        if (!c)
            return SimResponse::error(404, kNotFound);
        const QJsonObject p = params(r, "contact");
        static const QRegularExpression emailRe(QStringLiteral("^[^@\\s]+@[^@\\s]+$"));
        // E.164: a '+', a first digit 1-9, then 1 to 14 more digits, so 2 to 15 digits in all.
        static const QRegularExpression phoneRe(QStringLiteral("^\\+[1-9]\\d{1,14}$"));
        const QString email = p.value(QLatin1String("email")).toString();
        const QString phone = p.value(QLatin1String("phone_number")).toString();
        // An empty or absent e-mail skips validation; when the key is present with an empty string
        // the address is cleared below.
        if (!email.isEmpty() && !emailRe.match(email).hasMatch())
            return validation(QStringLiteral("Email Invalid email"), QStringLiteral("email"));
        if (!phone.isEmpty() && !phoneRe.match(phone).hasMatch())
            return validation(QStringLiteral("Phone number should be in e164 format"),
                              QStringLiteral("phone_number"));
        // Uniqueness is case-insensitive within the account and ignores this contact, so
        // re-sending its own address passes.
        for (const SimContact &other : s.contacts)
            if (&other != c && other.accountId == c->accountId && !email.isEmpty() &&
                other.email.compare(email, Qt::CaseInsensitive) == 0)
                return validation(QStringLiteral("Email has already been taken"), QStringLiteral("email"));
        if (p.contains(QLatin1String("name")))
            c->name = p.value(QLatin1String("name")).toString();
        if (p.contains(QLatin1String("email")))
            c->email = email;
        if (p.contains(QLatin1String("phone_number")))
            c->phoneNumber = phone;
        if (p.contains(QLatin1String("identifier")))
            c->identifier = p.value(QLatin1String("identifier")).toString();
        if (p.contains(QLatin1String("blocked")))
            c->blocked = p.value(QLatin1String("blocked")).toBool();
        // Custom and additional attributes are merged into what the contact had.
        const QJsonObject custom = p.value(QLatin1String("custom_attributes")).toObject();
        // Keys sent overwrite existing ones and other keys are kept; no key is removed by this
        // merge.
        for (auto it = custom.begin(); it != custom.end(); ++it)
            c->customAttributes.insert(it.key(), it.value());
        const QJsonObject additional = p.value(QLatin1String("additional_attributes")).toObject();
        for (auto it = additional.begin(); it != additional.end(); ++it)
            c->additionalAttributes.insert(it.key(), it.value());
        // Announced to every token of the account, not only inbox recipients.
        contactEvent(*c, QStringLiteral("contact.updated"));
        return SimResponse::json(QJsonObject{{QStringLiteral("payload"), s.contactJson(*c)}});
    };
    account(QStringLiteral("PUT"), QStringLiteral("/contacts/(\\d+)"), update);
    account(QStringLiteral("PATCH"), QStringLiteral("/contacts/(\\d+)"), update);

    // Deletes a contact with its conversations and notes, admin only. A contact marked online is
    // refused with 422 and nothing is removed.
    account(
        QStringLiteral("DELETE"), QStringLiteral("/contacts/(\\d+)"),
        [this](Ctx &ctx, const SimRequest &, const QRegularExpressionMatch &m) {
            SimContact *c = s.contact(ctx.accountId, m.captured(2).toLongLong());
            if (!c)
                return SimResponse::error(404, kNotFound);
            if (c->online) {
                // The name is lower-cased and then gets an upper-case first letter, so "aNNA"
                // becomes "Anna".
                QString name = c->name.toLower();
                if (!name.isEmpty())
                    name[0] = name[0].toUpper();
                return SimResponse::json(
                    QJsonObject{
                        {QStringLiteral("message"),
                         QStringLiteral("%1 is Online, please try again after they go offline").arg(name)}},
                    422);
            }
            // A copy is taken before removal because c points into the list that removeIf changes;
            // the event is built from the copy.
            const SimContact gone = *c;
            const qint64 id = c->id;
            s.contacts.removeIf(
                [&](const SimContact &x) { return x.accountId == ctx.accountId && x.id == id; });
            // Conversations and notes tied to the contact in this account are removed with it.
            s.conversations.removeIf(
                [&](const SimConversation &x) { return x.accountId == ctx.accountId && x.contactId == id; });
            s.notes.removeIf(
                [&](const SimNote &x) { return x.accountId == ctx.accountId && x.contactId == id; });
            contactEvent(gone, QStringLiteral("contact.deleted"));
            return SimResponse::empty(200);
        },
        true);

    account(G, QStringLiteral("/contacts/(\\d+)/labels"),
            [this](Ctx &ctx, const SimRequest &, const QRegularExpressionMatch &m) {
                SimContact *c = s.contact(ctx.accountId, m.captured(2).toLongLong());
                if (!c)
                    return SimResponse::error(404, kNotFound);
                return SimResponse::json(
                    QJsonObject{{QStringLiteral("payload"), QJsonArray::fromStringList(c->labels)}});
            });

    // Replaces the contact's labels with the sent list, duplicates removed. Unlike conversation
    // labels, it writes no activity and sends no event.
    account(P, QStringLiteral("/contacts/(\\d+)/labels"),
            [this](Ctx &ctx, const SimRequest &r, const QRegularExpressionMatch &m) {
                SimContact *c = s.contact(ctx.accountId, m.captured(2).toLongLong());
                if (!c)
                    return SimResponse::error(404, kNotFound);
                c->labels = stringList(params(r).value(QLatin1String("labels")));
                c->labels.removeDuplicates();
                return SimResponse::json(
                    QJsonObject{{QStringLiteral("payload"), QJsonArray::fromStringList(c->labels)}});
            });

    // Lists a contact's notes newest first; notes created at the same time put the higher id
    // first.
    account(G, QStringLiteral("/contacts/(\\d+)/notes"),
            [this](Ctx &ctx, const SimRequest &, const QRegularExpressionMatch &m) {
                SimContact *c = s.contact(ctx.accountId, m.captured(2).toLongLong());
                if (!c)
                    return SimResponse::error(404, kNotFound);
                QList<const SimNote *> list;
                for (const SimNote &n : s.notes)
                    if (n.accountId == ctx.accountId && n.contactId == c->id)
                        list.append(&n);
                std::stable_sort(list.begin(), list.end(), [](auto a, auto b) {
                    return a->createdAt > b->createdAt || (a->createdAt == b->createdAt && a->id > b->id);
                });
                QJsonArray out;
                for (const SimNote *n : list)
                    out.append(s.noteJson(*n));
                return SimResponse::json(out);
            });

    // Adds a note by the caller to the contact. Content that is empty after trimming is refused,
    // but the stored content keeps its whitespace.
    account(P, QStringLiteral("/contacts/(\\d+)/notes"),
            [this](Ctx &ctx, const SimRequest &r, const QRegularExpressionMatch &m) {
                SimContact *c = s.contact(ctx.accountId, m.captured(2).toLongLong());
                if (!c)
                    return SimResponse::error(404, kNotFound);
                const QString content = params(r, "note").value(QLatin1String("content")).toString();
                if (content.trimmed().isEmpty())
                    return validation(QStringLiteral("Content can't be blank"), QStringLiteral("content"));
                SimNote n;
                // A fresh id comes from the state's "notes" counter before the note is stored.
                n.id = s.nextId("notes");
                n.accountId = ctx.accountId;
                n.contactId = c->id;
                n.userId = ctx.user->id;
                n.content = content;
                n.createdAt = s.now();
                s.notes.append(n);
                return SimResponse::json(s.noteJson(n));
            });

    // Deletes one note, matched by account, contact and note id together; a note under another
    // contact of the account is not found.
    account(QStringLiteral("DELETE"), QStringLiteral("/contacts/(\\d+)/notes/(\\d+)"),
            [this](Ctx &ctx, const SimRequest &, const QRegularExpressionMatch &m) {
                const qint64 contactId = m.captured(2).toLongLong(), noteId = m.captured(3).toLongLong();
                const qsizetype removed = s.notes.removeIf([&](const SimNote &n) {
                    return n.accountId == ctx.accountId && n.contactId == contactId && n.id == noteId;
                });
                return removed ? SimResponse::empty(200) : SimResponse::error(404, kNotFound);
            });

    // Lists the account's custom attribute definitions. attribute_model may be the model name or
    // the numeric form "0" or "1"; any other value is compared as is, and an empty one lists all
    // models.
    account(G, QStringLiteral("/custom_attribute_definitions"),
            [this](Ctx &ctx, const SimRequest &r, const QRegularExpressionMatch &) {
                QString model = r.queryValue(QStringLiteral("attribute_model"));
                if (model == QLatin1String("0"))
                    model = QStringLiteral("conversation_attribute");
                else if (model == QLatin1String("1"))
                    model = QStringLiteral("contact_attribute");
                QJsonArray out;
                for (const SimAttributeDef &d : s.attributeDefs)
                    if (d.accountId == ctx.accountId && (model.isEmpty() || d.model == model))
                        out.append(s.attributeDefJson(d));
                return SimResponse::json(out);
            });

    account(
        QStringLiteral("DELETE"), QStringLiteral("/custom_attribute_definitions/(\\d+)"),
        [this](Ctx &ctx, const SimRequest &, const QRegularExpressionMatch &m) {
            const qint64 id = m.captured(2).toLongLong();
            const qsizetype removed = s.attributeDefs.removeIf(
                [&](const SimAttributeDef &d) { return d.accountId == ctx.accountId && d.id == id; });
            // Deleting a definition answers 204 with an empty body, unlike the other deletes here
            // which answer 200.
            return removed ? SimResponse::empty(204) : SimResponse::error(404, kNotFound);
        },
        true);
}

// Admin routes for agents, teams, inbox members, canned responses, macros and labels. Most
// changing actions are admin-only, and list actions are open to any member.
void Routes::adminRoutes() {
    const QString G = QStringLiteral("GET"), P = QStringLiteral("POST"), D = QStringLiteral("DELETE"),
                  PA = QStringLiteral("PATCH");

    // Renders the account memberships whose user is in userIds, ordered by user name
    // case-insensitively. The comparator returns false when either user is missing, so such
    // entries keep their relative order. Ids in userIds that have no membership are left out.
    auto agentsOf = [this](qint64 accountId, const QList<qint64> &userIds) {
        QList<const SimMembership *> list;
        for (const SimMembership &m : s.memberships)
            if (m.accountId == accountId && userIds.contains(m.userId))
                list.append(&m);
        std::stable_sort(list.begin(), list.end(), [this](auto a, auto b) {
            const SimUser *x = s.user(a->userId), *y = s.user(b->userId);
            return x && y && x->name.compare(y->name, Qt::CaseInsensitive) < 0;
        });
        QJsonArray out;
        for (const SimMembership *m : list)
            out.append(s.agentJson(*m));
        return out;
    };
    // Every user id that has a membership in the account, in storage order.
    auto allAgentIds = [this](qint64 accountId) {
        QList<qint64> out;
        for (const SimMembership &m : s.memberships)
            if (m.accountId == accountId)
                out.append(m.userId);
        return out;
    };

    account(G, QStringLiteral("/agents"),
            [=, this](Ctx &ctx, const SimRequest &, const QRegularExpressionMatch &) {
                return SimResponse::json(agentsOf(ctx.accountId, allAgentIds(ctx.accountId)));
            });

    // Invites an agent into the account. The e-mail is trimmed and lower-cased, and the role
    // defaults to "agent". A user with the same e-mail is reused; otherwise a new unconfirmed user
    // is created. Either way a new offline membership is added. A user already in this account is
    // refused as taken.
    account(
        P, QStringLiteral("/agents"),
        [this](Ctx &ctx, const SimRequest &r, const QRegularExpressionMatch &) {
            const QJsonObject p = params(r, "agent");
            const QString name = p.value(QLatin1String("name")).toString().trimmed();
            const QString email = p.value(QLatin1String("email")).toString().trimmed().toLower();
            QString role = p.value(QLatin1String("role")).toString();
            if (role.isEmpty())
                role = QStringLiteral("agent");
            if (name.isEmpty())
                return validation(QStringLiteral("Name can't be blank"), QStringLiteral("name"));
            // Stricter than the contact check: the domain part must contain a dot.
            static const QRegularExpression emailRe(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
            if (!emailRe.match(email).hasMatch())
                return validation(QStringLiteral("Email is invalid"), QStringLiteral("email"));
            if (role != QLatin1String("agent") && role != QLatin1String("administrator"))
                return validation(QStringLiteral("Role is not included in the list"), QStringLiteral("role"));
            SimUser *existing = nullptr;
            // Matching is exact against the stored e-mail; with several matches the last one wins.
            for (SimUser &u : s.users)
                if (u.email == email)
                    existing = &u;
            if (existing && s.membership(ctx.accountId, existing->id))
                return validation(QStringLiteral("Email has already been taken"), QStringLiteral("email"));
            if (!existing) {
                SimUser u;
                u.id = s.nextId("users");
                u.name = name;
                u.availableName = name;
                u.email = email;
                u.confirmed = false; // invited, not yet confirmed
                u.accessToken = QStringLiteral("tok-%1-pendente").arg(u.id);
                u.pubsubToken = QStringLiteral("pubsub-%1").arg(u.id);
                s.users.append(u);
                // Taken from the list after appending so existing refers to the stored user, not
                // the local copy.
                existing = &s.users.last();
            }
            SimMembership m;
            m.accountId = ctx.accountId;
            m.userId = existing->id;
            m.role = role;
            m.availability = QStringLiteral("offline");
            s.memberships.append(m);
            // The answer renders the membership just appended.
            return SimResponse::json(s.agentJson(s.memberships.last()));
        },
        true);

    // Removes an agent from the account: the membership, its team and inbox memberships within the
    // account, and its assignments. No activity or event is sent.
    account(
        D, QStringLiteral("/agents/(\\d+)"),
        [this](Ctx &ctx, const SimRequest &, const QRegularExpressionMatch &m) {
            const qint64 id = m.captured(2).toLongLong();
            if (!s.membership(ctx.accountId, id))
                return SimResponse::error(404, kNotFound);
            s.memberships.removeIf(
                [&](const SimMembership &x) { return x.accountId == ctx.accountId && x.userId == id; });
            for (SimTeam &t : s.teams)
                if (t.accountId == ctx.accountId)
                    t.members.removeAll(id);
            for (SimInbox &i : s.inboxes)
                if (i.accountId == ctx.accountId)
                    i.members.removeAll(id);
            for (SimConversation &c : s.conversations)
                if (c.accountId == ctx.accountId && c.assigneeId == id)
                    c.assigneeId = 0;
            return SimResponse::empty(200);
        },
        true);

    // Lists the account's teams; the caller's user id is passed to the team renderer along with
    // each team.
    account(G, QStringLiteral("/teams"),
            [this](Ctx &ctx, const SimRequest &, const QRegularExpressionMatch &) {
                QJsonArray out;
                for (const SimTeam &t : s.teams)
                    if (t.accountId == ctx.accountId)
                        out.append(s.teamJson(t, ctx.user->id));
                return SimResponse::json(out);
            });

    // Creates a team, admin only. The name is trimmed and lower-cased before the blank and
    // uniqueness checks, so "Sales" and " sales" count as the same name.
    account(
        P, QStringLiteral("/teams"),
        [this](Ctx &ctx, const SimRequest &r, const QRegularExpressionMatch &) {
            const QJsonObject p = params(r, "team");
            const QString name = p.value(QLatin1String("name")).toString().trimmed().toLower();
            if (name.isEmpty())
                return validation(QStringLiteral("Name can't be blank"), QStringLiteral("name"));
            for (const SimTeam &t : s.teams)
                if (t.accountId == ctx.accountId && t.name == name)
                    return validation(QStringLiteral("Name has already been taken"), QStringLiteral("name"));
            SimTeam t;
            t.id = s.nextId("teams");
            t.accountId = ctx.accountId;
            t.name = name;
            t.description = p.value(QLatin1String("description")).toString();
            // allow_auto_assign defaults to true when absent or not a boolean.
            t.allowAutoAssign = p.value(QLatin1String("allow_auto_assign")).toBool(true);
            t.createdAt = s.now();
            s.teams.append(t);
            return SimResponse::json(s.teamJson(t, ctx.user->id));
        },
        true);

    // Deletes a team and clears it from the account's conversations without activities or events;
    // the conversations keep their assignees.
    account(
        D, QStringLiteral("/teams/(\\d+)"),
        [this](Ctx &ctx, const SimRequest &, const QRegularExpressionMatch &m) {
            const qint64 id = m.captured(2).toLongLong();
            if (!s.team(ctx.accountId, id))
                return SimResponse::error(404, kNotFound);
            s.teams.removeIf([&](const SimTeam &t) { return t.accountId == ctx.accountId && t.id == id; });
            for (SimConversation &c : s.conversations)
                if (c.accountId == ctx.accountId && c.teamId == id)
                    c.teamId = 0;
            return SimResponse::empty(200);
        },
        true);

    // Lists a team's members as agents sorted by name; a member without a membership in the
    // account is left out.
    account(G, QStringLiteral("/teams/(\\d+)/team_members"),
            [=, this](Ctx &ctx, const SimRequest &, const QRegularExpressionMatch &m) {
                SimTeam *t = s.team(ctx.accountId, m.captured(2).toLongLong());
                if (!t)
                    return SimResponse::error(404, kNotFound);
                return SimResponse::json(agentsOf(ctx.accountId, t->members));
            });

    // Add (POST), replace (PATCH) and remove (DELETE) members; add and replace answer bare arrays.
    auto teamMembers = [=, this](int mode) {
        // Builds the handler for one mode: 0 adds, 1 replaces, 2 removes. Only user_ids with a
        // membership in the account are used, and unknown ids are dropped silently. Adding answers
        // just the newly added agents, replacing answers the whole new member list, and removing
        // answers an empty 200.
        return [=, this](Ctx &ctx, const SimRequest &r, const QRegularExpressionMatch &m) {
            SimTeam *t = s.team(ctx.accountId, m.captured(2).toLongLong());
            if (!t)
                return SimResponse::error(404, kNotFound);
            QList<qint64> userIds;
            for (qint64 id : ids(params(r).value(QLatin1String("user_ids"))))
                if (s.membership(ctx.accountId, id))
                    userIds.append(id);
            if (mode == 0) {
                QList<qint64> added;
                for (qint64 id : userIds)
                    if (!t->members.contains(id)) {
                        t->members.append(id);
                        added.append(id);
                    }
                return SimResponse::json(agentsOf(ctx.accountId, added));
            }
            if (mode == 1) {
                // Replacing stores the filtered ids in the order sent.
                t->members = userIds;
                return SimResponse::json(agentsOf(ctx.accountId, t->members));
            }
            for (qint64 id : userIds)
                t->members.removeAll(id);
            return SimResponse::empty(200);
        };
    };
    account(P, QStringLiteral("/teams/(\\d+)/team_members"), teamMembers(0), true);
    account(PA, QStringLiteral("/teams/(\\d+)/team_members"), teamMembers(1), true);
    account(D, QStringLiteral("/teams/(\\d+)/team_members"), teamMembers(2), true);

    // Administrators see every inbox of the account; other members only inboxes that list them.
    account(G, QStringLiteral("/inboxes"),
            [this](Ctx &ctx, const SimRequest &, const QRegularExpressionMatch &) {
                QJsonArray out;
                for (const SimInbox &i : s.inboxes)
                    if (i.accountId == ctx.accountId && (ctx.admin() || i.members.contains(ctx.user->id)))
                        out.append(s.inboxJson(i));
                return SimResponse::json(QJsonObject{{QStringLiteral("payload"), out}});
            });

    account(G, QStringLiteral("/inbox_members/(\\d+)"),
            [=, this](Ctx &ctx, const SimRequest &, const QRegularExpressionMatch &m) {
                SimInbox *i = s.inbox(ctx.accountId, m.captured(2).toLongLong());
                if (!i)
                    return SimResponse::error(404, kNotFound);
                return SimResponse::json(
                    QJsonObject{{QStringLiteral("payload"), agentsOf(ctx.accountId, i->members)}});
            });

    // Same add, replace and remove modes as for teams, but the inbox id comes from the body rather
    // than the path. Adding and replacing both answer the inbox's full member list under
    // "payload".
    auto inboxMembers = [=, this](int mode) {
        return [=, this](Ctx &ctx, const SimRequest &r, const QRegularExpressionMatch &) {
            const QJsonObject p = params(r);
            SimInbox *i = s.inbox(ctx.accountId, toId(p.value(QLatin1String("inbox_id"))));
            if (!i)
                return SimResponse::error(404, kNotFound);
            QList<qint64> userIds;
            for (qint64 id : ids(p.value(QLatin1String("user_ids"))))
                if (s.membership(ctx.accountId, id))
                    userIds.append(id);
            if (mode == 0) {
                for (qint64 id : userIds)
                    if (!i->members.contains(id))
                        i->members.append(id);
            } else if (mode == 1) {
                i->members = userIds;
            } else {
                for (qint64 id : userIds)
                    i->members.removeAll(id);
                return SimResponse::empty(200);
            }
            return SimResponse::json(
                QJsonObject{{QStringLiteral("payload"), agentsOf(ctx.accountId, i->members)}});
        };
    };
    account(P, QStringLiteral("/inbox_members"), inboxMembers(0), true);
    account(PA, QStringLiteral("/inbox_members"), inboxMembers(1), true);
    account(D, QStringLiteral("/inbox_members"), inboxMembers(2), true);

    // Lists the account's canned responses. A search term keeps those whose short code or content
    // contains it, case-insensitively.
    account(G, QStringLiteral("/canned_responses"),
            [this](Ctx &ctx, const SimRequest &r, const QRegularExpressionMatch &) {
                const QString search = r.queryValue(QStringLiteral("search"));
                QJsonArray out;
                for (const SimCannedResponse &c : s.cannedResponses)
                    if (c.accountId == ctx.accountId &&
                        (search.isEmpty() || c.shortCode.contains(search, Qt::CaseInsensitive) ||
                         c.content.contains(search, Qt::CaseInsensitive)))
                        out.append(s.cannedJson(c));
                return SimResponse::json(out);
            });

    // Creates a canned response. Short code and content must be non-empty, and the short code must
    // be unique within the account (case-sensitive).
    account(P, QStringLiteral("/canned_responses"),
            [this](Ctx &ctx, const SimRequest &r, const QRegularExpressionMatch &) {
                const QJsonObject p = params(r, "canned_response");
                SimCannedResponse c;
                c.shortCode = p.value(QLatin1String("short_code")).toString();
                c.content = p.value(QLatin1String("content")).toString();
                if (c.shortCode.isEmpty())
                    return validation(QStringLiteral("Short code can't be blank"),
                                      QStringLiteral("short_code"));
                if (c.content.isEmpty())
                    return validation(QStringLiteral("Content can't be blank"), QStringLiteral("content"));
                for (const SimCannedResponse &x : s.cannedResponses)
                    if (x.accountId == ctx.accountId && x.shortCode == c.shortCode)
                        return validation(QStringLiteral("Short code has already been taken"),
                                          QStringLiteral("short_code"));
                c.id = s.nextId("canned_responses");
                c.accountId = ctx.accountId;
                c.createdAt = s.now();
                s.cannedResponses.append(c);
                return SimResponse::json(s.cannedJson(c));
            });

    // Only the members sent change; a short code taken by another response is refused as on create.
    account(
        PA, QStringLiteral("/canned_responses/(\\d+)"),
        [this](Ctx &ctx, const SimRequest &r, const QRegularExpressionMatch &m) {
            // The edit is built on a copy and written back only after every check passes, so a
            // refused request leaves the stored response unchanged.
            const qint64 id = m.captured(2).toLongLong();
            const QJsonObject p = params(r, "canned_response");
            auto it = std::find_if(
                s.cannedResponses.begin(), s.cannedResponses.end(),
                [&](const SimCannedResponse &c) { return c.accountId == ctx.accountId && c.id == id; });
            if (it == s.cannedResponses.end())
                return SimResponse::error(404, kNotFound);
            SimCannedResponse c = *it;
            if (p.contains(QLatin1String("short_code")))
                c.shortCode = p.value(QLatin1String("short_code")).toString();
            if (p.contains(QLatin1String("content")))
                c.content = p.value(QLatin1String("content")).toString();
            if (c.shortCode.isEmpty())
                return validation(QStringLiteral("Short code can't be blank"), QStringLiteral("short_code"));
            if (c.content.isEmpty())
                return validation(QStringLiteral("Content can't be blank"), QStringLiteral("content"));
            // The response being edited is skipped, so keeping its own short code passes.
            for (const SimCannedResponse &x : s.cannedResponses)
                if (x.accountId == ctx.accountId && x.id != id && x.shortCode == c.shortCode)
                    return validation(QStringLiteral("Short code has already been taken"),
                                      QStringLiteral("short_code"));
            *it = c;
            return SimResponse::json(s.cannedJson(c));
        },
        true);

    // Deletes a canned response of the account, admin only; 404 when nothing matched.
    account(
        D, QStringLiteral("/canned_responses/(\\d+)"),
        [this](Ctx &ctx, const SimRequest &, const QRegularExpressionMatch &m) {
            const qint64 id = m.captured(2).toLongLong();
            const qsizetype removed = s.cannedResponses.removeIf(
                [&](const SimCannedResponse &c) { return c.accountId == ctx.accountId && c.id == id; });
            return removed ? SimResponse::empty(200) : SimResponse::error(404, kNotFound);
        },
        true);

    // Lists the account's macros that are global or created by the caller.
    account(G, QStringLiteral("/macros"),
            [this](Ctx &ctx, const SimRequest &, const QRegularExpressionMatch &) {
                QJsonArray out;
                for (const SimMacro &m : s.macros)
                    if (m.accountId == ctx.accountId &&
                        (m.visibility == QLatin1String("global") || m.createdBy == ctx.user->id))
                        out.append(s.macroJson(m));
                return SimResponse::json(QJsonObject{{QStringLiteral("payload"), out}});
            });

    account(G, QStringLiteral("/labels"),
            [this](Ctx &ctx, const SimRequest &, const QRegularExpressionMatch &) {
                QJsonArray out;
                for (const SimLabel &l : s.labels)
                    if (l.accountId == ctx.accountId)
                        out.append(s.labelJson(l));
                return SimResponse::json(QJsonObject{{QStringLiteral("payload"), out}});
            });

    // Creates a label. The title is lower-cased, must not be blank, may hold only Unicode word
    // characters and hyphens, and must be unique in the account. Color and sidebar display get
    // defaults when absent or of the wrong type.
    account(
        P, QStringLiteral("/labels"),
        [this](Ctx &ctx, const SimRequest &r, const QRegularExpressionMatch &) {
            const QJsonObject p = params(r, "label");
            const QString title = p.value(QLatin1String("title")).toString().toLower();
            static const QRegularExpression valid(QStringLiteral("^[\\w-]+$"),
                                                  QRegularExpression::UseUnicodePropertiesOption);
            if (title.isEmpty())
                return validation(QStringLiteral("Title can't be blank"), QStringLiteral("title"));
            if (!valid.match(title).hasMatch())
                return validation(QStringLiteral("Title is invalid"), QStringLiteral("title"));
            for (const SimLabel &l : s.labels)
                if (l.accountId == ctx.accountId && l.title == title)
                    return validation(QStringLiteral("Title has already been taken"),
                                      QStringLiteral("title"));
            SimLabel l;
            l.id = s.nextId("labels");
            l.accountId = ctx.accountId;
            l.title = title;
            l.description = p.value(QLatin1String("description")).toString();
            // toString with a default returns it when color is absent or not a string.
            l.color = p.value(QLatin1String("color")).toString(QStringLiteral("#1f93ff"));
            l.showOnSidebar = p.value(QLatin1String("show_on_sidebar")).toBool(true);
            s.labels.append(l);
            return SimResponse::json(s.labelJson(l));
        },
        true);

    // Edits a label's title or color on a copy. The merged title is checked like on create, and it
    // is written back only when it passes, skipping the label itself in the uniqueness check.
    account(
        PA, QStringLiteral("/labels/(\\d+)"),
        [this](Ctx &ctx, const SimRequest &r, const QRegularExpressionMatch &m) {
            const qint64 id = m.captured(2).toLongLong();
            const QJsonObject p = params(r, "label");
            auto it = std::find_if(s.labels.begin(), s.labels.end(), [&](const SimLabel &l) {
                return l.accountId == ctx.accountId && l.id == id;
            });
            if (it == s.labels.end())
                return SimResponse::error(404, kNotFound);
            SimLabel l = *it;
            if (p.contains(QLatin1String("title")))
                l.title = p.value(QLatin1String("title")).toString().toLower();
            if (p.contains(QLatin1String("color")))
                l.color = p.value(QLatin1String("color")).toString();
            static const QRegularExpression valid(QStringLiteral("^[\\w-]+$"),
                                                  QRegularExpression::UseUnicodePropertiesOption);
            if (l.title.isEmpty())
                return validation(QStringLiteral("Title can't be blank"), QStringLiteral("title"));
            if (!valid.match(l.title).hasMatch())
                return validation(QStringLiteral("Title is invalid"), QStringLiteral("title"));
            for (const SimLabel &x : s.labels)
                if (x.accountId == ctx.accountId && x.id != id && x.title == l.title)
                    return validation(QStringLiteral("Title has already been taken"),
                                      QStringLiteral("title"));
            *it = l;
            return SimResponse::json(s.labelJson(l));
        },
        true);

    // Deletes a label definition of the account; conversations and contacts that carry its title
    // keep it.
    account(
        D, QStringLiteral("/labels/(\\d+)"),
        [this](Ctx &ctx, const SimRequest &, const QRegularExpressionMatch &m) {
            const qint64 id = m.captured(2).toLongLong();
            const qsizetype removed = s.labels.removeIf(
                [&](const SimLabel &l) { return l.accountId == ctx.accountId && l.id == id; });
            return removed ? SimResponse::empty(200) : SimResponse::error(404, kNotFound);
        },
        true);
}

} // namespace

// Builds the Routes object, registers every route, and returns it type-erased. The registered
// handlers capture the object's address, so the caller must hold the returned pointer for as long
// as the simulator can dispatch requests.
std::shared_ptr<void> installSimRoutes(ChatwootSim &sim, SimState &state) {
    auto routes = std::make_shared<Routes>(sim, state);
    routes->install();
    return routes;
}
