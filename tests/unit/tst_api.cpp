// ChatwootApi against the simulator: every request as the server received it, every failure
// text, the result shapes, and the simulator's answers to the client's writes.
#include "ChatwootSim.h"
#include "SeedData.h"
#include "TestSupport.h"
#include "models/JsonRead.h"
#include "services/ChatwootApi.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>

namespace {

using Call = std::function<QCoro::Task<>(ChatwootApi &)>;

// What became of one operation: its failure kind and text, if it failed.
struct Outcome {
    // Set only when the awaited task returned without throwing; on any failure it stays false and
    // the other fields describe what went wrong.
    bool ok = false;
    // Copied from RequestError::unreachable(); the tests expect it for dropped connections,
    // answers that come too late, and a TLS handshake that cannot succeed.
    bool network = false;
    // True when the error's kind is BadAnswer, the kind the tests expect for a 200 whose body is
    // not JSON or not of the shape the operation reads.
    bool format = false;
    // Follows only from the message being non-empty, whatever the kind, so it can be true together
    // with network, format or refused.
    bool api = false;
    // True for a RequestError of kind Refused; statusAndAssignmentsAcceptOnlySuccess pairs it with
    // status to check that a non-2xx answer was turned down with the right code.
    bool refused = false;
    // Stays 0 on success and for exceptions that are not RequestError; otherwise the error's
    // status, for example 302 when a redirect was not followed.
    int status = 0;
    // Holds the RequestError's message, or what() of any other std::exception; empty on success.
    QString message;
};

// Awaits the task and records how it ended in *out, then marks it finished and stops the loop
// run() may be spinning. Both catch clauses fall through to the same two closing steps, so success
// and either caught exception type all release the loop.
QCoro::Task<> capture(QCoro::Task<> task, Outcome *out, QEventLoop *loop, bool *done) {
    try {
        // The task is moved in, so the caller's task is used up here and cannot be awaited a
        // second time.
        co_await std::move(task);
        // Reached only if the await did not throw, so ok and the failure fields are never both
        // set.
        out->ok = true;
    } catch (const RequestError &e) {
        // "api": the failure carries the client's own sentence for the agent.
        out->api = !e.message().isEmpty();
        // Kept even when empty, so a RequestError with no sentence leaves api false and message
        // empty.
        out->message = e.message();
        out->network = e.unreachable();
        // BadAnswer and Refused are checked separately, so a RequestError of some other kind
        // leaves both false.
        out->format = e.kind() == RequestError::Kind::BadAnswer;
        out->refused = e.kind() == RequestError::Kind::Refused;
        // The HTTP status the error carries; a failure that never got a status leaves whatever
        // value the error reports.
        out->status = e.status();
    } catch (const std::exception &e) {
        // Only the text survives; api, network, format and refused stay false, so tests can tell
        // such a failure from a RequestError that carries a sentence.
        out->message = QString::fromUtf8(e.what());
    }
    *done = true;
    loop->quit();
}

// Drives one task to its end by spinning a local event loop until capture reports done. If the
// task completed before capture first suspended, done is already true and exec() is skipped;
// entering the loop then would wait for a quit() that has already happened.
Outcome run(QCoro::Task<> task) {
    QEventLoop loop;
    Outcome out;
    bool done = false;
    // The runner must live until run returns, because capture writes through pointers to out, loop
    // and done in this frame; the check below covers a capture that has already reached its end by
    // the time the call returns.
    auto runner = capture(std::move(task), &out, &loop, &done);
    if (!done)
        loop.exec();
    // Returned by value; the loop and flag die with this frame once the runner has finished.
    return out;
}

// Runs a task with a result, keeping the result.
template <typename T> QCoro::Task<> keep(QCoro::Task<T> task, T *into) {
    *into = co_await std::move(task);
}
// Wraps the task in keep, so *into is written only on success and keeps whatever the caller put
// there when the task fails. Tests seed it with values such as -1 or a non-empty object, so that
// an empty or zero result afterwards proves the client wrote it.
template <typename T> Outcome run(QCoro::Task<T> task, T *into) {
    return run(keep(std::move(task), into));
}
// Discards a task's result so value-returning operations fit Call, which must yield QCoro::Task<>.
template <typename T> QCoro::Task<> drop(QCoro::Task<T> task) {
    co_await std::move(task);
}

// Builds a QString from a UTF-8 literal; used for text with accented letters.
QString s(const char *utf8) {
    return QString::fromUtf8(utf8);
}

// One row of requestAsReceived: the call to make and the method, path, raw query and body the
// simulator must have recorded for it.
struct RequestCase {
    // Also used as the QTest row name.
    const char *name;
    // Each call returns a QCoro::Task<>; calls that yield a value are wrapped in drop so they fit.
    Call call;
    // Compared with the recorded method as Latin-1 text.
    const char *method;
    const char *path;  // after /api/v1/accounts/1 unless it begins with /api/v1/profile
    // Empty string means the request must carry no query; the comparison is byte for byte, so
    // parameter order and percent-encoding both count.
    const char *query; // raw query as received
    // Compared as UTF-8 text, so accented letters must arrive unescaped in the JSON and members in
    // this exact order.
    const char *body;  // exact JSON text; nullptr: no body
};

// Built once on first use and returned by reference, so the _data function and the test index the
// same list; only the row number travels through QTest's data table.
const QList<RequestCase> &requestCases() {
    // Besides the plain cases, some rows pin details a caller adds nothing for: snooze sends
    // 1767225601900 ms as 1767225601 seconds (the 900 ms fraction is cut, not rounded up);
    // unassign sends an explicit null assignee; createLabel without a colour gets a default colour
    // and show_on_sidebar; createTeam adds allow_auto_assign; markRead sends "{}" while reads send
    // no body at all.
    static const QList<RequestCase> cases = {
        {"setAvailability", [](ChatwootApi &a) { return a.setAvailability(QStringLiteral("busy")); }, "POST",
         "/api/v1/profile/availability", "", R"({"profile":{"availability":"busy","account_id":1}})"},
        {"myAvailability", [](ChatwootApi &a) { return drop(a.myAvailability()); }, "GET", "/api/v1/profile",
         "", nullptr},
        {"conversations me/open",
         [](ChatwootApi &a) { return drop(a.conversations(QStringLiteral("me"), QStringLiteral("open"))); },
         "GET", "/conversations", "assignee_type=me&status=open&page=1", nullptr},
        {"conversations empty label adds nothing",
         [](ChatwootApi &a) {
             // A null label must leave labels[] out of the query entirely, not send it empty.
             return drop(a.conversations(QStringLiteral("all"), QStringLiteral("pending"), QString()));
         },
         "GET", "/conversations", "assignee_type=all&status=pending&page=1", nullptr},
        {"conversations label with blank and accent, team",
         [](ChatwootApi &a) {
             // The blank is encoded as %20 rather than +, the accented letters as UTF-8
             // percent-escapes, and team_id goes between labels[] and page.
             return drop(a.conversations(QStringLiteral("unassigned"), QStringLiteral("open"),
                                         s("reclamação grave"), 3));
         },
         "GET", "/conversations",
         "assignee_type=unassigned&status=open&labels[]=reclama%C3%A7%C3%A3o%20grave&team_id=3&page=1",
         nullptr},
        {"conversations label with @ and +",
         [](ChatwootApi &a) {
             // The plus becomes %2B and the at sign %40, so a server that reads + as a blank still
             // gets the label as typed.
             return drop(
                 a.conversations(QStringLiteral("all"), QStringLiteral("open"), QStringLiteral("a+b@c")));
         },
         "GET", "/conversations", "assignee_type=all&status=open&labels[]=a%2Bb%40c&page=1", nullptr},
        {"conversation", [](ChatwootApi &a) { return drop(a.conversation(4)); }, "GET", "/conversations/4",
         "", nullptr},
        {"messages", [](ChatwootApi &a) { return drop(a.messages(4)); }, "GET", "/conversations/4/messages",
         "", nullptr},
        {"messages before", [](ChatwootApi &a) { return drop(a.messages(4, 120)); }, "GET",
         "/conversations/4/messages", "before=120", nullptr},
        {"sendText", [](ChatwootApi &a) { return a.sendText(4, s("Olá *mundo*"), true); }, "POST",
         "/conversations/4/messages", "",
         R"({"content":"Olá *mundo*","message_type":"outgoing","private":true})"},
        {"markRead", [](ChatwootApi &a) { return a.markRead(4); }, "POST",
         "/conversations/4/update_last_seen", "", "{}"},
        {"toggleStatus", [](ChatwootApi &a) { return a.toggleStatus(4, QStringLiteral("resolved")); }, "POST",
         "/conversations/4/toggle_status", "", R"({"status":"resolved"})"},
        {"snooze drops the fraction",
         [](ChatwootApi &a) { return a.snooze(4, QDateTime::fromMSecsSinceEpoch(1767225601900LL)); }, "POST",
         "/conversations/4/toggle_status", "", R"({"status":"snoozed","snoozed_until":1767225601})"},
        {"assign", [](ChatwootApi &a) { return a.assign(4, 2); }, "POST", "/conversations/4/assignments", "",
         R"({"assignee_id":2})"},
        {"unassign", [](ChatwootApi &a) { return a.unassign(4); }, "POST", "/conversations/4/assignments", "",
         R"({"assignee_id":null})"},
        {"assignTeam", [](ChatwootApi &a) { return a.assignTeam(4, 2); }, "POST",
         "/conversations/4/assignments", "", R"({"team_id":2})"},
        {"conversationLabels", [](ChatwootApi &a) { return drop(a.conversationLabels(4)); }, "GET",
         "/conversations/4/labels", "", nullptr},
        {"setConversationLabels",
         [](ChatwootApi &a) {
             return a.setConversationLabels(4, {QStringLiteral("vip"), s("reclamação")});
         },
         "POST", "/conversations/4/labels", "", R"({"labels":["vip","reclamação"]})"},
        {"updateConversationAttributes",
         [](ChatwootApi &a) {
             // The caller's attributes object goes into the body whole, under a custom_attributes
             // member.
             return a.updateConversationAttributes(
                 4, QJsonObject{{QStringLiteral("pedido"), QStringLiteral("10428")}});
         },
         "POST", "/conversations/4/custom_attributes", "", R"({"custom_attributes":{"pedido":"10428"}})"},
        {"executeMacro", [](ChatwootApi &a) { return a.executeMacro(2, 5); }, "POST", "/macros/2/execute", "",
         R"({"conversation_ids":[5]})"},
        {"createConversation with source",
         [](ChatwootApi &a) { return drop(a.createConversation(7, 2, QStringLiteral("src-x"))); }, "POST",
         "/conversations", "", R"({"inbox_id":2,"contact_id":7,"source_id":"src-x"})"},
        {"createConversation without source",
         [](ChatwootApi &a) { return drop(a.createConversation(7, 2, QString())); }, "POST", "/conversations",
         "", R"({"inbox_id":2,"contact_id":7})"},
        {"conversationsByAgent", [](ChatwootApi &a) { return drop(a.conversationsByAgent(2)); }, "POST",
         "/conversations/filter", "",
         R"({"payload":[{"attribute_key":"assignee_id","filter_operator":"equal_to","values":[2],"query_operator":null}]})"},
        {"teams", [](ChatwootApi &a) { return drop(a.teams()); }, "GET", "/teams", "", nullptr},
        {"inboxes", [](ChatwootApi &a) { return drop(a.inboxes()); }, "GET", "/inboxes", "", nullptr},
        {"contact", [](ChatwootApi &a) { return drop(a.contact(3)); }, "GET", "/contacts/3", "", nullptr},
        {"updateContact keeps member order",
         [](ChatwootApi &a) {
             // OrderedJson keeps members in the order given (name, phone_number, email,
             // custom_attributes); a plain QJsonObject would serialise its keys sorted, and the
             // expected body would then differ.
             return a.updateContact(
                 3, OrderedJson::object(
                        {{QStringLiteral("name"), s("José Lima")},
                         {QStringLiteral("phone_number"), QStringLiteral("+5511999990000")},
                         {QStringLiteral("email"), QStringLiteral("jose@exemplo.com.br")},
                         {QStringLiteral("custom_attributes"),
                          OrderedJson(QJsonObject{{QStringLiteral("cpf"), QStringLiteral("1")}})}}));
         },
         "PUT", "/contacts/3", "",
         R"({"name":"José Lima","phone_number":"+5511999990000","email":"jose@exemplo.com.br","custom_attributes":{"cpf":"1"}})"},
        {"updateContact blocked",
         [](ChatwootApi &a) {
             // Only the members passed are sent, so blocking a contact sends just the blocked
             // flag.
             return a.updateContact(3, OrderedJson::object({{QStringLiteral("blocked"), true}}));
         },
         "PUT", "/contacts/3", "", R"({"blocked":true})"},
        {"deleteContact", [](ChatwootApi &a) { return a.deleteContact(3); }, "DELETE", "/contacts/3", "",
         nullptr},
        {"searchContacts escapes @, + and blanks",
         [](ChatwootApi &a) { return drop(a.searchContacts(s("ana+1@exemplo.com São"))); }, "GET",
         "/contacts/search", "q=ana%2B1%40exemplo.com%20S%C3%A3o&page=1", nullptr},
        {"listContacts", [](ChatwootApi &a) { return drop(a.listContacts()); }, "GET", "/contacts",
         "page=1&sort=-last_activity_at", nullptr},
        {"filterContactsByLabel",
         [](ChatwootApi &a) { return drop(a.filterContactsByLabel(QStringLiteral("vip"))); }, "POST",
         "/contacts/filter", "",
         R"({"payload":[{"attribute_key":"labels","filter_operator":"equal_to","values":["vip"],"query_operator":null}]})"},
        {"countContactsByLabel",
         [](ChatwootApi &a) { return drop(a.countContactsByLabel(QStringLiteral("vip"))); }, "POST",
         "/contacts/filter", "",
         R"({"payload":[{"attribute_key":"labels","filter_operator":"equal_to","values":["vip"],"query_operator":null}]})"},
        {"contactLabels", [](ChatwootApi &a) { return drop(a.contactLabels(3)); }, "GET",
         "/contacts/3/labels", "", nullptr},
        {"setContactLabels", [](ChatwootApi &a) { return a.setContactLabels(3, {QStringLiteral("vip")}); },
         "POST", "/contacts/3/labels", "", R"({"labels":["vip"]})"},
        {"customFields", [](ChatwootApi &a) { return drop(a.customFields()); }, "GET",
         "/custom_attribute_definitions", "", nullptr},
        {"contactNotes", [](ChatwootApi &a) { return drop(a.contactNotes(3)); }, "GET", "/contacts/3/notes",
         "", nullptr},
        {"addContactNote", [](ChatwootApi &a) { return drop(a.addContactNote(3, s("Ligar às 18h"))); },
         "POST", "/contacts/3/notes", "", R"({"content":"Ligar às 18h"})"},
        {"deleteContactNote", [](ChatwootApi &a) { return a.deleteContactNote(3, 9); }, "DELETE",
         "/contacts/3/notes/9", "", nullptr},
        {"agents", [](ChatwootApi &a) { return drop(a.agents()); }, "GET", "/agents", "", nullptr},
        {"createAgent",
         [](ChatwootApi &a) {
             // The role is sent as given, after name and email.
             return a.createAgent(s("Íris Prado"), QStringLiteral("iris@qav.com.br"),
                                  QStringLiteral("agent"));
         },
         "POST", "/agents", "", R"({"name":"Íris Prado","email":"iris@qav.com.br","role":"agent"})"},
        {"deleteAgent", [](ChatwootApi &a) { return a.deleteAgent(4); }, "DELETE", "/agents/4", "", nullptr},
        {"createTeam",
         [](ChatwootApi &a) {
             // The body gains allow_auto_assign set to true, which the caller does not pass.
             return drop(a.createTeam(QStringLiteral("retenção"), QStringLiteral("Clientes em risco")));
         },
         "POST", "/teams", "",
         R"({"name":"retenção","description":"Clientes em risco","allow_auto_assign":true})"},
        {"deleteTeam", [](ChatwootApi &a) { return a.deleteTeam(3); }, "DELETE", "/teams/3", "", nullptr},
        {"teamMembers", [](ChatwootApi &a) { return drop(a.teamMembers(1)); }, "GET", "/teams/1/team_members",
         "", nullptr},
        {"setTeamMembers empty", [](ChatwootApi &a) { return a.setTeamMembers(1, {}); }, "PATCH",
         "/teams/1/team_members", "", R"({"user_ids":[]})"},
        {"inboxMembers", [](ChatwootApi &a) { return drop(a.inboxMembers(3)); }, "GET", "/inbox_members/3",
         "", nullptr},
        {"setInboxMembers",
         [](ChatwootApi &a) {
             // Unlike setTeamMembers, the inbox id goes in the body and the path carries no id.
             return a.setInboxMembers(3, {1, 2});
         },
         "PATCH", "/inbox_members", "", R"({"inbox_id":3,"user_ids":[1,2]})"},
        {"cannedResponses", [](ChatwootApi &a) { return drop(a.cannedResponses()); }, "GET",
         "/canned_responses", "", nullptr},
        {"createCannedResponse",
         [](ChatwootApi &a) {
             // Sent as short_code and content, in that order.
             return a.createCannedResponse(QStringLiteral("pix"), QStringLiteral("Chave: 123"));
         },
         "POST", "/canned_responses", "", R"({"short_code":"pix","content":"Chave: 123"})"},
        {"updateCannedResponse",
         [](ChatwootApi &a) { return a.updateCannedResponse(2, QStringLiteral("pix"), s("Chave: 456")); },
         "PATCH", "/canned_responses/2", "", R"({"short_code":"pix","content":"Chave: 456"})"},
        {"deleteCannedResponse", [](ChatwootApi &a) { return a.deleteCannedResponse(2); }, "DELETE",
         "/canned_responses/2", "", nullptr},
        {"macros", [](ChatwootApi &a) { return drop(a.macros()); }, "GET", "/macros", "", nullptr},
        {"labels", [](ChatwootApi &a) { return drop(a.labels()); }, "GET", "/labels", "", nullptr},
        {"createLabel", [](ChatwootApi &a) { return a.createLabel(QStringLiteral("pos_venda")); }, "POST",
         "/labels", "", R"({"title":"pos_venda","color":"#6C5CE7","description":"","show_on_sidebar":true})"},
        {"createLabel with a colour",
         [](ChatwootApi &a) { return a.createLabel(QStringLiteral("vip"), QStringLiteral("#00B894")); },
         "POST", "/labels", "",
         R"({"title":"vip","color":"#00B894","description":"","show_on_sidebar":true})"},
        {"updateLabel",
         [](ChatwootApi &a) { return a.updateLabel(2, QStringLiteral("vip"), QStringLiteral("#1F93FF")); },
         "PATCH", "/labels/2", "", R"({"title":"vip","color":"#1F93FF"})"},
        {"deleteLabel", [](ChatwootApi &a) { return a.deleteLabel(2); }, "DELETE", "/labels/2", "", nullptr},
    };
    // The same static list on every call, so indices stay stable between the data function and the
    // test.
    return cases;
}

// One row of failureText: the call, the endpoint the simulator is scripted to fail, that status,
// and the exact sentence the error must carry.
struct FailureCase {
    const char *name;
    Call call;
    // The method the failure is scripted for; requests with other methods to the same path are
    // answered normally.
    const char *method;
    const char *path; // regular expression after /api/v1/accounts/1
    // The status scripted for this row; 204 on deleteContactNote is here too, so that row expects
    // even that status to end in the failure sentence.
    int status;
    // Compared in full; some endpoints append the status in parentheses and others use a fixed
    // sentence, and each row pins which form its endpoint uses.
    const char *text;
};

// The failure sentence for each endpoint. Writes mostly end in "(status)."; many reads use a fixed
// sentence without it. countConversationsByLabel shares the conversation list's sentence,
// labelsFull and labels share one, and deleteCannedResponse has rows for both 404 and 500.
const QList<FailureCase> &failureCases() {
    static const QList<FailureCase> cases = {
        {"setAvailability 422", [](ChatwootApi &a) { return a.setAvailability(QStringLiteral("busy")); },
         "POST", "/api/v1/profile/availability", 422, "Falha ao mudar status (422)."},
        {"conversations",
         [](ChatwootApi &a) { return drop(a.conversations(QStringLiteral("me"), QStringLiteral("open"))); },
         "GET", "/conversations", 500, "Erro ao listar conversas (500)."},
        {"conversation", [](ChatwootApi &a) { return drop(a.conversation(4)); }, "GET", "/conversations/4",
         404, "Erro ao carregar conversa."},
        {"messages", [](ChatwootApi &a) { return drop(a.messages(4)); }, "GET", "/conversations/4/messages",
         502, "Erro ao carregar mensagens (502)."},
        {"sendText", [](ChatwootApi &a) { return a.sendText(4, QStringLiteral("x"), false); }, "POST",
         "/conversations/4/messages", 422, "Falha ao enviar (422)."},
        {"snooze", [](ChatwootApi &a) { return a.snooze(4, QDateTime::currentDateTime()); }, "POST",
         "/conversations/4/toggle_status", 500, "Falha ao adiar (500)."},
        {"assignTeam", [](ChatwootApi &a) { return a.assignTeam(4, 1); }, "POST",
         "/conversations/4/assignments", 401, "Falha ao transferir p/ fila (401)."},
        {"conversationLabels", [](ChatwootApi &a) { return drop(a.conversationLabels(4)); }, "GET",
         "/conversations/4/labels", 500, "Erro ao carregar marcadores."},
        {"setConversationLabels", [](ChatwootApi &a) { return a.setConversationLabels(4, {}); }, "POST",
         "/conversations/4/labels", 500, "Falha ao salvar marcadores (500)."},
        {"updateConversationAttributes", [](ChatwootApi &a) { return a.updateConversationAttributes(4, {}); },
         "POST", "/conversations/4/custom_attributes", 422, "Falha ao salvar campos da conversa (422)."},
        {"executeMacro", [](ChatwootApi &a) { return a.executeMacro(1, 4); }, "POST", "/macros/1/execute",
         500, "Falha ao executar macro (500)."},
        {"createConversation", [](ChatwootApi &a) { return drop(a.createConversation(1, 1, QString())); },
         "POST", "/conversations", 422, "Falha ao criar conversa (422)."},
        {"conversationsByAgent", [](ChatwootApi &a) { return drop(a.conversationsByAgent(1)); }, "POST",
         "/conversations/filter", 500, "Erro ao listar conversas do agente."},
        {"teams", [](ChatwootApi &a) { return drop(a.teams()); }, "GET", "/teams", 500,
         "Erro ao listar filas."},
        {"inboxes", [](ChatwootApi &a) { return drop(a.inboxes()); }, "GET", "/inboxes", 500,
         "Erro ao listar inboxes."},
        {"contact", [](ChatwootApi &a) { return drop(a.contact(3)); }, "GET", "/contacts/3", 404,
         "Erro ao carregar contato."},
        {"updateContact", [](ChatwootApi &a) { return a.updateContact(3, OrderedJson::object({})); }, "PUT",
         "/contacts/3", 422, "Falha ao salvar contato (422)."},
        {"deleteContact", [](ChatwootApi &a) { return a.deleteContact(3); }, "DELETE", "/contacts/3", 422,
         "Falha ao excluir contato (422)."},
        {"searchContacts", [](ChatwootApi &a) { return drop(a.searchContacts(QStringLiteral("x"))); }, "GET",
         "/contacts/search", 422, "Erro ao buscar contatos."},
        {"listContacts", [](ChatwootApi &a) { return drop(a.listContacts()); }, "GET", "/contacts", 500,
         "Erro ao listar contatos."},
        {"filterContactsByLabel",
         [](ChatwootApi &a) { return drop(a.filterContactsByLabel(QStringLiteral("x"))); }, "POST",
         "/contacts/filter", 422, "Erro ao filtrar contatos."},
        {"contactLabels", [](ChatwootApi &a) { return drop(a.contactLabels(3)); }, "GET",
         "/contacts/3/labels", 500, "Erro ao carregar marcadores do contato."},
        {"setContactLabels", [](ChatwootApi &a) { return a.setContactLabels(3, {}); }, "POST",
         "/contacts/3/labels", 500, "Falha ao salvar marcadores (500)."},
        {"countConversationsByLabel",
         [](ChatwootApi &a) { return drop(a.countConversationsByLabel(QStringLiteral("vip"))); }, "GET",
         "/conversations", 503, "Erro ao listar conversas (503)."},
        {"customFields", [](ChatwootApi &a) { return drop(a.customFields()); }, "GET",
         "/custom_attribute_definitions", 500, "Erro ao carregar campos."},
        {"contactNotes", [](ChatwootApi &a) { return drop(a.contactNotes(3)); }, "GET", "/contacts/3/notes",
         500, "Erro ao carregar notas."},
        {"addContactNote", [](ChatwootApi &a) { return drop(a.addContactNote(3, QStringLiteral("x"))); },
         "POST", "/contacts/3/notes", 422, "Falha ao salvar nota (422)."},
        {"deleteContactNote", [](ChatwootApi &a) { return a.deleteContactNote(3, 1); }, "DELETE",
         "/contacts/3/notes/1", 204, "Falha ao excluir nota (204)."},
        {"agents", [](ChatwootApi &a) { return drop(a.agents()); }, "GET", "/agents", 401,
         "Erro ao listar agentes."},
        {"createAgent 402",
         [](ChatwootApi &a) {
             // The 402 row has its own sentence check; createAgentUsesTheServersMessage covers the
             // 422 cases where the body may replace it.
             return a.createAgent(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("agent"));
         },
         "POST", "/agents", 402, "Falha ao adicionar agente (402)."},
        {"deleteAgent", [](ChatwootApi &a) { return a.deleteAgent(2); }, "DELETE", "/agents/2", 404,
         "Falha ao remover agente (404)."},
        {"createTeam", [](ChatwootApi &a) { return drop(a.createTeam(QStringLiteral("a"), QString())); },
         "POST", "/teams", 422, "Falha ao criar fila (422)."},
        {"deleteTeam", [](ChatwootApi &a) { return a.deleteTeam(1); }, "DELETE", "/teams/1", 401,
         "Falha ao excluir fila (401)."},
        {"teamMembers", [](ChatwootApi &a) { return drop(a.teamMembers(1)); }, "GET", "/teams/1/team_members",
         404, "Erro ao listar agentes da fila."},
        {"setTeamMembers", [](ChatwootApi &a) { return a.setTeamMembers(1, {1}); }, "PATCH",
         "/teams/1/team_members", 401, "Falha ao salvar agentes (401)."},
        {"inboxMembers", [](ChatwootApi &a) { return drop(a.inboxMembers(1)); }, "GET", "/inbox_members/1",
         404, "Erro ao carregar membros da inbox."},
        {"setInboxMembers", [](ChatwootApi &a) { return a.setInboxMembers(1, {1}); }, "PATCH",
         "/inbox_members", 401, "Falha ao salvar membros (401)."},
        {"cannedResponses", [](ChatwootApi &a) { return drop(a.cannedResponses()); }, "GET",
         "/canned_responses", 500, "Erro ao carregar respostas."},
        {"createCannedResponse",
         [](ChatwootApi &a) { return a.createCannedResponse(QStringLiteral("a"), QStringLiteral("b")); },
         "POST", "/canned_responses", 422, "Falha ao criar resposta (422)."},
        {"updateCannedResponse",
         [](ChatwootApi &a) { return a.updateCannedResponse(1, QStringLiteral("a"), QStringLiteral("b")); },
         "PATCH", "/canned_responses/1", 422, "Falha ao salvar resposta (422)."},
        // A removal the server did not make must not read as done.
        {"deleteCannedResponse 404", [](ChatwootApi &a) { return a.deleteCannedResponse(1); }, "DELETE",
         "/canned_responses/1", 404, "Falha ao excluir resposta (404)."},
        {"deleteCannedResponse 500", [](ChatwootApi &a) { return a.deleteCannedResponse(1); }, "DELETE",
         "/canned_responses/1", 500, "Falha ao excluir resposta (500)."},
        {"macros", [](ChatwootApi &a) { return drop(a.macros()); }, "GET", "/macros", 500,
         "Erro ao carregar macros."},
        {"labelsFull", [](ChatwootApi &a) { return drop(a.labelsFull()); }, "GET", "/labels", 500,
         "Erro ao listar marcadores."},
        {"labels", [](ChatwootApi &a) { return drop(a.labels()); }, "GET", "/labels", 500,
         "Erro ao listar marcadores."},
        {"createLabel", [](ChatwootApi &a) { return a.createLabel(QStringLiteral("x")); }, "POST", "/labels",
         422, "Falha ao criar marcador (422)."},
        {"updateLabel",
         [](ChatwootApi &a) { return a.updateLabel(1, QStringLiteral("x"), QStringLiteral("#000000")); },
         "PATCH", "/labels/1", 422, "Falha ao salvar marcador (422)."},
        {"deleteLabel 401", [](ChatwootApi &a) { return a.deleteLabel(1); }, "DELETE", "/labels/1", 401,
         "Falha ao excluir marcador (401)."},
    };
    // Returned by reference, like requestCases, so rows keep their indices.
    return cases;
}

} // namespace

// Each test gets a freshly seeded simulator and a client bound to it from init(); cleanup()
// releases both, the client first. Tests that need shorter waits swap the client through
// useTimeoutScale, and a few build their own clients with other tokens or accounts.
class TestApi : public QObject {
    Q_OBJECT
    std::unique_ptr<ChatwootSim> m_sim;
    // Reset in anAnswerOutlivesItsClient while a request is still out, and replaced by
    // useTimeoutScale.
    std::unique_ptr<ChatwootApi> m_api;

    // The simulator's address as text, passed both to the client constructors and to the static
    // validate.
    QString base() const { return m_sim->baseUrl().toString(); }
    // Paths starting with /api/ are kept as they are; any other gets the account-1 prefix, so
    // "/labels" becomes "/api/v1/accounts/1/labels" while "/api/v1/profile" stays unchanged.
    static QString accountPath(const char *path) {
        const QString p = QString::fromUtf8(path);
        // The prefix names account 1 literally; the clients built in this class are bound to
        // SeedData::kAdminAccountId or to 1.
        return p.startsWith(QLatin1String("/api/")) ? p : QStringLiteral("/api/v1/accounts/1") + p;
    }
    // Scripts one fixed path to answer with the given status and body. The path is escaped so
    // characters such as '.' or '[' are matched literally and not read as pattern syntax.
    void answer(const QString &method, const QString &path, int status, const QByteArray &body) {
        m_sim->script(method, QRegularExpression::escape(accountPath(path.toUtf8().constData())),
                      SimFault::status(status, body));
    }

    // The client of the tests, its every wait multiplied by `scale`.
    void useTimeoutScale(double scale) {
        // Builds a new client with its own network manager and the extra scale argument; the
        // assignment destroys the client made in init. Each call site says what the scale turns
        // its time-outs and waits into.
        m_api = std::make_unique<ChatwootApi>(std::make_shared<QNetworkAccessManager>(), base(),
                                              SeedData::agentToken(), SeedData::kAdminAccountId, scale);
    }

private Q_SLOTS:
    // A seeded simulator on every run means writes made by one test never leak into the next.
    void init() {
        m_sim = TestSupport::startSeededSim();
        // If the simulator did not start, QVERIFY returns from init() with a failure and QtTest
        // skips the test function.
        QVERIFY(m_sim);
        // The default client, built without a scale or a network manager.
        m_api = std::make_unique<ChatwootApi>(base(), SeedData::agentToken(), SeedData::kAdminAccountId);
    }
    void cleanup() {
        // The client is released before the simulator it talks to.
        m_api.reset();
        m_sim.reset();
    }

    // The simulator, like the server, replaces an inbox's members on PATCH (the client's request is in
    // requestAsReceived).
    void simulatorReplacesInboxMembers() {
        // At least two members are needed, so that keeping one shows the others were removed
        // rather than nothing changing.
        const QJsonArray before = TestSupport::await(m_api->inboxMembers(3));
        QVERIFY(before.size() >= 2);
        const qint64 keep = before.first().toObject().value(QLatin1String("id")).toInteger();
        QList<qint64> only;
        only.append(keep);
        // Sends a list holding only the first member's id.
        TestSupport::await(m_api->setInboxMembers(3, only));
        const QJsonArray after = TestSupport::await(m_api->inboxMembers(3));
        // A single member left shows that the list replaced the old one rather than being added to
        // it.
        QCOMPARE(after.size(), 1);
        QCOMPARE(after.first().toObject().value(QLatin1String("id")).toInteger(), keep);
    }

    // One row per entry of requestCases, named after the case and carrying only its index.
    void requestAsReceived_data() {
        QTest::addColumn<int>("row");
        for (int i = 0; i < requestCases().size(); ++i)
            QTest::newRow(requestCases().at(i).name) << i;
    }
    // Compares the last request the simulator recorded with the row's expected method, path,
    // query, body and headers.
    void requestAsReceived() {
        QFETCH(int, row);
        const RequestCase &c = requestCases().at(row);
        // The outcome is ignored: only the request as the simulator recorded it matters, so a call
        // that fails on the seeded data still has its request pinned.
        run(c.call(*m_api));
        const QList<SimRequest> seen = m_sim->requests();
        QVERIFY(!seen.isEmpty());
        // The last recorded request is taken as the one this call sent; each call in the table
        // sends one request.
        const SimRequest &r = seen.last();
        QCOMPARE(r.method, QString::fromLatin1(c.method));
        QCOMPARE(r.path, accountPath(c.path));
        // The raw query, not a decoded one, so escaping and parameter order are checked too.
        QCOMPARE(r.rawQuery, QString::fromUtf8(c.query));
        // A null body in the table means the request must have had no body at all, which is
        // different from markRead's "{}".
        if (c.body)
            QCOMPARE(QString::fromUtf8(r.body), QString::fromUtf8(c.body));
        else
            QVERIFY(r.body.isEmpty());
        QCOMPARE(r.header("api_access_token"), SeedData::agentToken().toUtf8());
        // Every account request, including GETs and DELETEs without a body, carries this content
        // type; validateReadsTheProfile expects the opposite for the profile check.
        QCOMPARE(r.header("content-type"), QByteArray("application/json"));
    }

    // Typed text reaches the server unchanged, whatever in it means something in a query.
    void queryValuesArriveAsTyped_data() {
        // Each row holds characters that mean something inside a query: separators, fragment
        // marks, plus signs, percent escapes, brackets, slash and question mark.
        QTest::addColumn<QString>("text");
        QTest::newRow("ampersand and equals") << QStringLiteral("a&b=c");
        QTest::newRow("hash") << QStringLiteral("pedido #42");
        QTest::newRow("plus and blanks") << QStringLiteral("+55 11 9988");
        QTest::newRow("accents") << s("ação São João");
        // Percent sequences typed by the agent must arrive as literal text, so the client has to
        // escape the '%' itself rather than pass them through.
        QTest::newRow("percent escapes are text") << QStringLiteral("100% %41 %2B");
        QTest::newRow("brackets and slash") << QStringLiteral("[a]/b?c");
    }
    // The simulator decodes the query, and the decoded value must equal the typed text for both a
    // single parameter (q) and the repeated labels[] one, where exactly one value may arrive.
    void queryValuesArriveAsTyped() {
        QFETCH(QString, text);
        // The outcome is not checked; only the query the simulator recorded matters.
        run(drop(m_api->searchContacts(text)));
        QCOMPARE(m_sim->requests().last().queryValue(QStringLiteral("q")), text);
        run(drop(m_api->conversations(QStringLiteral("all"), QStringLiteral("open"), text)));
        // A list of exactly one element also shows that no separator in the text split the label
        // into several values.
        QCOMPARE(m_sim->requests().last().queryValues(QStringLiteral("labels[]")), QStringList{text});
    }

    void failureText_data() {
        // One row per failureCases entry, carrying only its index.
        QTest::addColumn<int>("row");
        for (int i = 0; i < failureCases().size(); ++i)
            QTest::newRow(failureCases().at(i).name) << i;
    }
    // Every row gets the same JSON error body, so the sentence compared below has to come from the
    // client's own text for that endpoint, not from the answer.
    void failureText() {
        QFETCH(int, row);
        const FailureCase &c = failureCases().at(row);
        // Only this method on this exact path fails; the path is escaped so it matches literally.
        m_sim->script(QString::fromLatin1(c.method), QRegularExpression::escape(accountPath(c.path)),
                      SimFault::status(c.status, R"({"error":"Resource could not be found"})"));
        // run() collects the failure instead of letting the exception end the test.
        const Outcome out = run(c.call(*m_api));
        QVERIFY2(out.api, "a failure with the endpoint's sentence was expected");
        QCOMPARE(out.message, QString::fromUtf8(c.text));
    }

    void operationsThatAcceptAnyStatusDoNotFail_data() {
        // The call, method and path of an operation that must treat any HTTP status as done.
        QTest::addColumn<Call>("call");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        // markRead is the only row; its body is "{}" as pinned in requestCases.
        QTest::newRow("markRead") << Call([](ChatwootApi &a) { return a.markRead(4); }) << "POST"
                                  << "/conversations/4/update_last_seen";
    }
    // Two phases on the same endpoint: first a 500 must count as done, then a dropped connection
    // on the same path must still fail as a network failure.
    void operationsThatAcceptAnyStatusDoNotFail() {
        QFETCH(Call, call);
        QFETCH(QString, method);
        QFETCH(QString, path);
        // The body "oops" is not JSON, so neither the status nor the body may make this call fail.
        m_sim->script(method, QRegularExpression::escape(accountPath(path.toUtf8().constData())),
                      SimFault::status(500, "oops"));
        QVERIFY(run(call(*m_api)).ok);
        // ...but a connection that never answers still fails.
        m_sim->script(method, QRegularExpression::escape(accountPath(path.toUtf8().constData())),
                      SimFault::drop());
        QVERIFY(run(call(*m_api)).network);
    }

    // A status change, an assignment or a team's members the server did not save must not read as
    // done.
    void statusAndAssignmentsAcceptOnlySuccess_data() {
        QTest::addColumn<Call>("call");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        // One call per operation, each reused across rows with different statuses.
        const Call toggle = [](ChatwootApi &a) { return a.toggleStatus(4, QStringLiteral("open")); };
        const Call assign = [](ChatwootApi &a) { return a.assign(4, 1); };
        const Call unassign = [](ChatwootApi &a) { return a.unassign(4); };
        const Call team = [](ChatwootApi &a) { return a.assignTeam(4, 1); };
        const Call members = [](ChatwootApi &a) { return a.setTeamMembers(1, {1}); };
        const QString post = QStringLiteral("POST");
        const QString patch = QStringLiteral("PATCH");
        const QString status = QStringLiteral("/conversations/4/toggle_status");
        const QString assignments = QStringLiteral("/conversations/4/assignments");
        QTest::newRow("toggleStatus 500") << toggle << post << status << 500;
        QTest::newRow("toggleStatus 401") << toggle << post << status << 401;
        QTest::newRow("assign 404") << assign << post << assignments << 404;
        // A redirect is also a refusal here, not a success and not something to follow.
        QTest::newRow("assign 302") << assign << post << assignments << 302;
        QTest::newRow("unassign 500") << unassign << post << assignments << 500;
        QTest::newRow("assignTeam 404") << team << post << assignments << 404;
        QTest::newRow("toggleStatus 204") << toggle << post << status << 204;
        QTest::newRow("assignTeam 201") << team << post << assignments << 201;
        const QString teamMembers = QStringLiteral("/teams/1/team_members");
        QTest::newRow("setTeamMembers 500") << members << patch << teamMembers << 500;
        QTest::newRow("setTeamMembers 403") << members << patch << teamMembers << 403;
        QTest::newRow("setTeamMembers 200") << members << patch << teamMembers << 200;
    }
    // Any 2xx counts as done; anything else must fail as Refused carrying the exact status, so the
    // caller can tell which status the server gave.
    void statusAndAssignmentsAcceptOnlySuccess() {
        QFETCH(Call, call);
        QFETCH(QString, method);
        QFETCH(QString, path);
        QFETCH(int, status);
        m_sim->script(method, QRegularExpression::escape(accountPath(path.toUtf8().constData())),
                      SimFault::status(status, status == 204 ? "" : "{}"));
        const Outcome out = run(call(*m_api));
        // Integer division picks the class: 201 / 100 is 2 and passes, while 302 / 100 is 3 and
        // must fail.
        if (status / 100 == 2) {
            QVERIFY(out.ok);
            return;
        }
        QVERIFY(out.refused);
        // The status travels unchanged from the answer to the error.
        QCOMPARE(out.status, status);
    }

    void lenientReadsAnswerDefaults() {
        // A count the server refused is a failure, not 0; one without its number reads 0.
        qint64 count = -1;
        // A 500 on the filter endpoint must fail as a refusal, not resolve as a zero count.
        answer(QStringLiteral("POST"), QStringLiteral("/contacts/filter"), 500, "{}");
        QVERIFY(run(m_api->countContactsByLabel(QStringLiteral("vip")), &count).refused);
        // The same endpoint answering 200 with no count in the body.
        answer(QStringLiteral("POST"), QStringLiteral("/contacts/filter"), 200, "{}");
        QVERIFY(run(m_api->countContactsByLabel(QStringLiteral("vip")), &count).ok);
        // count was -1 before this call, so 0 shows the client wrote a default rather than leaving
        // it alone.
        QCOMPARE(count, 0);
        QString availability;
        // The last argument limits the script to one answer, so only the next profile request gets
        // the 500.
        m_sim->script(QStringLiteral("GET"), QStringLiteral("/api/v1/profile"), SimFault::status(500, "{}"),
                      1);
        // A failed availability read still resolves as ok and yields "online", the same value an
        // account without a stored status reads in myAvailabilityReadsTheBoundAccount.
        QVERIFY(run(m_api->myAvailability(), &availability).ok);
        QCOMPARE(availability, QStringLiteral("online"));
    }

    // Only a string message member replaces the endpoint's sentence; a null message, an error
    // member, a non-JSON body and an array all fall back to the sentence with the 422 in it.
    void createAgentUsesTheServersMessage_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("text");
        QTest::newRow("message")
            << QByteArray(R"({"message":"Email has already been taken","attributes":["email"]})")
            << "Email has already been taken";
        QTest::newRow("null message")
            << QByteArray(R"({"message":null})") << "Falha ao adicionar agente (422).";
        QTest::newRow("error member only")
            << QByteArray(R"({"error":"x"})") << "Falha ao adicionar agente (422).";
        QTest::newRow("not JSON") << QByteArray("<html>Unprocessable</html>")
                                  << "Falha ao adicionar agente (422).";
        QTest::newRow("array") << QByteArray(R"(["message"])") << "Falha ao adicionar agente (422).";
    }
    // Every row answers 422 on /agents; only the body changes what the agent is told.
    void createAgentUsesTheServersMessage() {
        QFETCH(QByteArray, body);
        QFETCH(QString, text);
        answer(QStringLiteral("POST"), QStringLiteral("/agents"), 422, body);
        const Outcome out =
            run(m_api->createAgent(QStringLiteral("a"), QStringLiteral("a@b.c"), QStringLiteral("agent")));
        // Whichever text wins, it is a sentence for the agent, so api must be set.
        QVERIFY(out.api);
        QCOMPARE(out.message, text);
    }

    // First an e-mail already held by a seeded agent must be refused with the simulator's
    // sentence; then a new e-mail must succeed and show up in the agent list.
    void simulatorRefusesADuplicateAgent() {
        // A duplicate e-mail: the simulator answers like Rails' RecordInvalid.
        const Outcome dup = run(m_api->createAgent(
            QStringLiteral("Ana"), QStringLiteral("ana.souza@qav.com.br"), QStringLiteral("agent")));
        QVERIFY(dup.api);
        QCOMPARE(dup.message, QStringLiteral("Email has already been taken"));
        // A fresh e-mail passes, which shows the refusal above depended on the duplicate and not
        // on the request itself.
        QVERIFY(run(m_api->createAgent(s("Íris Prado"), QStringLiteral("iris@qav.com.br"),
                                       QStringLiteral("agent")))
                    .ok);
        QJsonArray agents;
        QVERIFY(run(m_api->agents(), &agents).ok);
        // Looks up the new agent by e-mail, since the tests do not know the id the simulator gave
        // it.
        const auto it = std::find_if(agents.begin(), agents.end(), [](const QJsonValue &v) {
            return v[QLatin1String("email")] == QLatin1String("iris@qav.com.br");
        });
        QVERIFY(it != agents.end());
        // A newly added agent is listed as not yet confirmed.
        QCOMPARE((*it)[QLatin1String("confirmed")].toBool(), false);
    }

    void networkFailuresReachTheCallerUnconverted_data() {
        // A connection closed without an answer, and an answer delayed 3000 ms, far past the
        // scaled time-out below.
        QTest::addColumn<SimFault>("fault");
        QTest::newRow("dropped") << SimFault::drop();
        QTest::newRow("time-out") << SimFault::delay(3000);
    }
    // A read, a write and a count must all report the failure as a network one; none may turn it
    // into an endpoint sentence, a refusal or a lenient default.
    void networkFailuresReachTheCallerUnconverted() {
        QFETCH(SimFault, fault);
        useTimeoutScale(0.01); // 20-25 s become 200-250 ms
        // The wildcard patterns make every GET and POST hit the fault, whatever the path.
        m_sim->script(QStringLiteral("GET"), QStringLiteral(".*"), fault);
        m_sim->script(QStringLiteral("POST"), QStringLiteral(".*"), fault);
        const Outcome read = run(drop(m_api->conversations(QStringLiteral("me"), QStringLiteral("open"))));
        QVERIFY(read.network);
        // The read gets no sentence of its own: the network failure passes through without
        // conversion.
        QVERIFY(!read.api);
        QVERIFY(run(m_api->sendText(4, QStringLiteral("x"), false)).network);
        qint64 count = 0;
        // The count's lenient zero applies to a body without a number, not to an exchange that
        // never completed.
        QVERIFY(run(m_api->countContactsByLabel(QStringLiteral("vip")), &count).network);
    }

    // An answer on its way still arrives when the client and its network manager are let go
    // (a closed account whose screens still wait on a count): the exchange keeps the manager.
    void anAnswerOutlivesItsClient() {
        // The 200 ms delay keeps the answer in flight long enough for the client to be destroyed
        // before it arrives.
        m_sim->script(QStringLiteral("POST"), QStringLiteral(".*/contacts/filter"), SimFault::delay(200));
        QEventLoop loop;
        Outcome out;
        bool done = false;
        qint64 count = -1;
        // capture is called directly rather than through run(), which would block until the answer
        // came; the client has to be released while the request is still out.
        auto waiting =
            capture(keep(m_api->countContactsByLabel(QStringLiteral("vip")), &count), &out, &loop, &done);
        // The client goes away with the request pending; the task created above is all that still
        // refers to the exchange.
        m_api.reset();
        // QTRY_VERIFY processes events until done turns true or its time limit passes, which lets
        // the delayed answer be delivered.
        QTRY_VERIFY(done);
        QVERIFY2(out.ok, qPrintable(out.message));
        // count started at -1, so a non-negative value shows the answer was read and written
        // through after the client was gone.
        QVERIFY(count >= 0);
    }

    // The time-out runs over the whole exchange: an answer that keeps trickling in, a byte at a
    // time well within any idle limit, still ends when the time is up.
    void aTrickledAnswerTimesOut() {
        useTimeoutScale(0.01); // the 20 s become 200 ms
        const QString path = accountPath("/agents");
        // The route supplies a normal JSON agent list; the trickle fault scripted next delivers
        // that body slowly.
        m_sim->route(QStringLiteral("GET"), QRegularExpression::escape(path),
                     [](const SimRequest &, const QRegularExpressionMatch &) {
                         return SimResponse::json(QJsonArray{
                             QJsonObject{{QStringLiteral("id"), 1},
                                         {QStringLiteral("name"), QStringLiteral("Ana Souza")},
                                         {QStringLiteral("email"), QStringLiteral("ana.souza@qav.com.br")}}});
                     });
        // About 70 bytes, one every 25 ms: close to two seconds for the whole body.
        m_sim->script(QStringLiteral("GET"), QRegularExpression::escape(path), SimFault::trickle(25));
        // Counts the answers the simulator finished, so the test can wait for the trickling one to
        // end on the simulator's side.
        QSignalSpy answered(m_sim.get(), &ChatwootSim::requestAnswered);
        const Outcome out = run(drop(m_api->agents()));
        // The whole-exchange time-out ends the read as a network failure even though bytes keep
        // arriving.
        QVERIFY(out.network);
        // The client hung up before the last byte.
        QTRY_COMPARE(answered.size(), 1);
    }

    // Redirects are not followed: the token would go with the request to wherever they point.
    void redirectsAreNotFollowed_data() {
        // Two rows, one read and one write, so both kinds of request are checked for not following
        // a Location header.
        QTest::addColumn<Call>("call");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        QTest::newRow("read") << Call([](ChatwootApi &a) {
            return drop(a.conversations(QStringLiteral("me"), QStringLiteral("open")));
        }) << "GET"
                              << "/conversations";
        QTest::newRow("write") << Call([](ChatwootApi &a) {
            return a.sendText(4, QStringLiteral("oi"), false);
        }) << "POST"
                               << "/conversations/4/messages";
    }
    // A second seeded simulator is the redirect target; if any request reaches it, the token has
    // left for an address the client was never given.
    void redirectsAreNotFollowed() {
        QFETCH(Call, call);
        QFETCH(QString, method);
        QFETCH(QString, path);
        // Started only for this test and destroyed when it returns.
        const std::unique_ptr<ChatwootSim> elsewhere = TestSupport::startSeededSim();
        QVERIFY(elsewhere);
        QUrl target = elsewhere->baseUrl();
        // The target has the same account path, so a followed redirect would hit a real route
        // there.
        target.setPath(accountPath(path.toUtf8().constData()));
        // A 302 with no body and a Location pointing at the second simulator.
        SimResponse moved = SimResponse::empty(302);
        moved.headers.append({QByteArrayLiteral("Location"), target.toEncoded()});
        // The same path on the first simulator answers once with that redirect.
        m_sim->script(method, QRegularExpression::escape(accountPath(path.toUtf8().constData())),
                      SimFault::answer(moved));
        const Outcome out = run(call(*m_api));
        QVERIFY(!out.ok);
        // The 302 itself is what the caller sees, as in statusAndAssignmentsAcceptOnlySuccess.
        QCOMPARE(out.status, 302);
        // A followed redirect would have reached the other server before the answer came back.
        QStringList carried;
        // Each stray request is summarised with its method, path and token, so a failure message
        // shows what leaked.
        for (const SimRequest &r : elsewhere->requests())
            carried.append(r.method + QLatin1Char(' ') + r.path + QStringLiteral(" token=") +
                           QString::fromLatin1(r.header("api_access_token")));
        QVERIFY2(carried.isEmpty(), qPrintable(carried.join(QLatin1String(", "))));
    }

    // A 429 is waited out once (Retry-After, scaled like the time-outs) and the request goes
    // again; a second 429 is a refusal like any other status.
    void rateLimitIsWaitedOutOnce_data() {
        // 1 means the second attempt is answered normally; 2 means it is also a 429.
        QTest::addColumn<int>("limited"); // how many answers in a row are 429
        QTest::addColumn<QByteArray>("retryAfter");
        // The least time between the two attempts, scaled, less the 5 % a coarse timer may fire early.
        QTest::addColumn<int>("minimumMs");
        QTest::addColumn<bool>("ok");
        // Retry-After 2 s scaled by 0.1 is 200 ms; less 5 % gives 190.
        QTest::newRow("once, seconds") << 1 << QByteArray("2") << 190 << true;
        // 86400 s is held at the 30 s cap, 3000 ms scaled; less 5 % gives 2850.
        QTest::newRow("once, past the cap") << 1 << QByteArray("86400") << 2850 << true;
        // Made when the row runs (see below): ten seconds ahead, at least nine left at the second.
        QTest::newRow("once, an HTTP date") << 1 << QByteArray("in ten seconds") << 850 << true;
        // 95 ms is the same minimum as the Retry-After of 1 in the last row, so a value that
        // cannot be read is waited out as if it said one second.
        QTest::newRow("once, unreadable") << 1 << QByteArray("soon") << 95 << true;
        // The second 429 is not waited out: two requests in all, and the failure sentence with the
        // 429 in it.
        QTest::newRow("twice") << 2 << QByteArray("1") << 95 << false;
    }
    // Scripts the 429s, times the arrival of each POST at the simulator, and checks how many were
    // sent, that they matched, and how far apart they came.
    void rateLimitIsWaitedOutOnce() {
        QFETCH(int, limited);
        QFETCH(QByteArray, retryAfter);
        QFETCH(int, minimumMs);
        QFETCH(bool, ok);
        // The HTTP date is built only when the row runs, so that it lies ahead of the clock at the
        // moment of the request.
        if (retryAfter == "in ten seconds")
            retryAfter = QLocale::c()
                             .toString(QDateTime::currentDateTimeUtc().addSecs(10),
                                       QStringLiteral("ddd, dd MMM yyyy hh:mm:ss"))
                             .toLatin1() +
                         " GMT";
        // The waits become a tenth (the cap's 30 s 3 s); the 20 s time-out 2 s, room for a loaded machine.
        useTimeoutScale(0.1);
        const QString path = accountPath("/conversations/4/messages");
        // The first limited answers to this POST are 429s with the row's Retry-After; later ones
        // are answered normally.
        m_sim->script(QStringLiteral("POST"), QRegularExpression::escape(path),
                      SimFault::tooManyRequests(retryAfter), limited);
        // Earlier requests are cleared so the counts below cover only this exchange.
        m_sim->clearRequests();
        QElapsedTimer clock;
        clock.start();
        QList<qint64> arrivals;
        // Arrivals on other paths are recorded as -1, which would show up both in the count check
        // and in the gap check.
        connect(m_sim.get(), &ChatwootSim::requestReceived, this,
                [&](const SimRequest &r) { arrivals.append(r.path == path ? clock.elapsed() : -1); });
        const Outcome out = run(m_api->sendText(4, QStringLiteral("oi"), false));
        // Disconnecting here removes the lambda before the locals it refers to go out of scope.
        m_sim->disconnect(this);
        QCOMPARE(out.ok, ok);
        // A second 429 must surface like any other refused write, with its status in the sentence.
        if (!ok) {
            QVERIFY(out.api);
            QCOMPARE(out.message, QStringLiteral("Falha ao enviar (429)."));
        }
        // Never more than one repetition, each the same request, after the wait asked for.
        const QList<SimRequest> sent =
            m_sim->requestsTo(QStringLiteral("POST"), QRegularExpression::escape(path));
        // Two in both cases: a 429 then a success, or two 429s and no third try.
        QCOMPARE(sent.size(), 2);
        // The repeated request carries the same body as the first.
        QCOMPARE(sent.at(1).body, sent.at(0).body);
        QCOMPARE(arrivals.size(), 2);
        // The gap between the two arrivals must be at least the row's minimum; the message prints
        // the actual gap.
        QVERIFY2(arrivals.at(1) - arrivals.at(0) >= minimumMs,
                 qPrintable(QStringLiteral("repeated after %1 ms").arg(arrivals.at(1) - arrivals.at(0))));
    }

    // The repeated upload carries the whole file again, not an emptied stream.
    void rateLimitedUploadSendsTheFileAgain() {
        // The one-second wait becomes 100 ms; the upload's 60 s time-out 6 s, room for the second
        // attempt on a loaded machine under the sanitizers.
        useTimeoutScale(0.1);
        // The temporary directory and the file in it are removed when the test ends.
        QTemporaryDir dir;
        QFile f(dir.filePath(QStringLiteral("nota.pdf")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // 70000 bytes, large enough that the upload is not sent as one small buffer.
        const QByteArray bytes(70000, 'x');
        f.write(bytes);
        f.close();
        const QString path = accountPath("/conversations/4/messages");
        // One 429 with a one-second Retry-After, then the normal answer.
        m_sim->script(QStringLiteral("POST"), QRegularExpression::escape(path),
                      SimFault::tooManyRequests("1"), 1);
        // Cleared so that the two requests counted below are this upload's.
        m_sim->clearRequests();
        // The second attempt must succeed, which needs the scaled wait to pass within the scaled
        // time-out.
        QVERIFY(run(m_api->sendAttachment(4, f.fileName(), false)).ok);
        const QList<SimRequest> sent =
            m_sim->requestsTo(QStringLiteral("POST"), QRegularExpression::escape(path));
        QCOMPARE(sent.size(), 2);
        // The second attempt carries every byte of the file.
        QVERIFY(sent.at(1).body.contains(bytes));
        // Equal sizes show the second form was built again in full, not sent from a stream the
        // first attempt had already read to its end.
        QCOMPARE(sent.at(1).body.size(), sent.at(0).body.size());
    }

    // Each row answers 200 with a body the operation cannot read as the shape it expects.
    void unexpectedShapesFailWithAnotherKind_data() {
        QTest::addColumn<Call>("call");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        // A body cut off partway through is not valid JSON at all.
        QTest::newRow("malformed page") << Call([](ChatwootApi &a) {
            return drop(a.conversations(QStringLiteral("me"), QStringLiteral("open")));
        }) << "GET"
                                        << "/conversations" << QByteArray("{\"data\": [ nope");
        // Read by the page's own reader, which knows nothing of the network.
        QTest::newRow("page payload not a list") << Call([](ChatwootApi &a) {
            return drop(a.conversations(QStringLiteral("me"), QStringLiteral("open")));
        }) << "GET"
                                                 << "/conversations"
                                                 << QByteArray(R"({"data":{"payload":{"id":1}}})");
        // agents expects a bare array; an object with a payload member is the wrong shape for it.
        QTest::newRow("agents not an array") << Call([](ChatwootApi &a) { return drop(a.agents()); }) << "GET"
                                             << "/agents" << QByteArray(R"({"payload":[]})");
        // inboxes expects payload to be a list; an object in its place is refused.
        QTest::newRow("payload not a list") << Call([](ChatwootApi &a) { return drop(a.inboxes()); }) << "GET"
                                            << "/inboxes" << QByteArray(R"({"payload":{"id":1}})");
        // A note's created_at must be a number; text in its place is a format failure rather than
        // a note without a date.
        QTest::newRow("note created_at not a number")
            << Call([](ChatwootApi &a) { return drop(a.contactNotes(3)); }) << "GET"
            << "/contacts/3/notes" << QByteArray(R"([{"id":1,"created_at":"ontem"}])");
        // Like agents, the field definitions are read from a bare array.
        QTest::newRow("custom fields not an array")
            << Call([](ChatwootApi &a) { return drop(a.customFields()); }) << "GET"
            << "/custom_attribute_definitions" << QByteArray(R"({"payload":[]})");
    }
    // Every row gets a 200, so only the body's shape can make the call fail, and it must fail as
    // BadAnswer.
    void unexpectedShapesFailWithAnotherKind() {
        QFETCH(Call, call);
        QFETCH(QString, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        answer(method, path, 200, body);
        const Outcome out = run(call(*m_api));
        QVERIFY(out.format);
    }

    // Created on the server: an odd body must not make the agent think it failed and retry.
    void writesWithAnOddBodyStillSucceed_data() {
        // Statuses 200 and 201 with bodies that are empty, not JSON, a list, or a bare number.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("empty 201") << 201 << QByteArray();
        QTest::newRow("not JSON") << 200 << QByteArray("<html>ok</html>");
        QTest::newRow("a list") << 201 << QByteArray("[1,2]");
        QTest::newRow("a number") << 200 << QByteArray("42");
    }
    // The server has done the write; the client must report success and hand back an empty result
    // rather than fail on the body.
    void writesWithAnOddBodyStillSucceed() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        // Seeded with a member, so the emptiness checked below shows the client wrote an empty
        // note.
        QJsonObject note{{QStringLiteral("x"), 1}};
        answer(QStringLiteral("POST"), QStringLiteral("/contacts/3/notes"), status, body);
        // The odd body must not turn a created note into a failure the agent might retry.
        QVERIFY(run(m_api->addContactNote(3, QStringLiteral("a")), &note).ok);
        QVERIFY(note.isEmpty());
        // Seeded with -1, so the 0 checked below shows the client wrote it.
        qint64 id = -1;
        answer(QStringLiteral("POST"), QStringLiteral("/conversations"), status, body);
        QVERIFY(run(m_api->createConversation(1, 1, QString()), &id).ok);
        // 0 is the id the client gives when the body holds none.
        QCOMPARE(id, 0);
    }

    // Pins how each reader unwraps its answer: which member it reads, what it gives when that
    // member is missing, and how it filters or orders what it finds.
    void resultShapes() {
        // Seeded non-empty, so each emptiness check below proves the result was written.
        QJsonArray list{1};
        // messages reads a payload list; a body with only meta gives an empty list, not a failure.
        answer(QStringLiteral("GET"), QStringLiteral("/conversations/4/messages"), 200, R"({"meta":{}})");
        QVERIFY(run(m_api->messages(4), &list).ok);
        QVERIFY(list.isEmpty());

        QJsonObject contact{{QStringLiteral("x"), 1}};
        // contact unwraps a payload object; with none present the result is an empty object.
        answer(QStringLiteral("GET"), QStringLiteral("/contacts/3"), 200, R"({"meta":{}})");
        QVERIFY(run(m_api->contact(3), &contact).ok);
        QVERIFY(contact.isEmpty());

        // inboxMembers reads a bare array; an object in its place gives an empty list.
        answer(QStringLiteral("GET"), QStringLiteral("/inbox_members/1"), 200, R"({})");
        QVERIFY(run(m_api->inboxMembers(1), &list).ok);
        QVERIFY(list.isEmpty());
        // Two members in a bare array come back as two entries.
        answer(QStringLiteral("GET"), QStringLiteral("/inbox_members/2"), 200, R"([{"id":7},{"id":9}])");
        QVERIFY(run(m_api->inboxMembers(2), &list).ok);
        QCOMPARE(list.size(), 2);

        // teams reads its list from payload.
        answer(QStringLiteral("GET"), QStringLiteral("/teams"), 200, R"({"payload":[{"id":5}]})");
        QVERIFY(run(m_api->teams(), &list).ok);
        QCOMPARE(list.size(), 1);

        QJsonObject note{{QStringLiteral("x"), 1}};
        // addContactNote reads a payload object; an array body gives an empty note, not a failure.
        answer(QStringLiteral("POST"), QStringLiteral("/contacts/3/notes"), 200, R"([{"id":1}])");
        QVERIFY(run(m_api->addContactNote(3, QStringLiteral("a")), &note).ok);
        QVERIFY(note.isEmpty());
        // A different contact id gives a different path, so this scripted answer does not clash
        // with the one above.
        answer(QStringLiteral("POST"), QStringLiteral("/contacts/4/notes"), 201, R"({"payload":{"id":8}})");
        QVERIFY(run(m_api->addContactNote(4, QStringLiteral("a")), &note).ok);
        // The note is the object inside payload.
        QCOMPARE(note.value(QLatin1String("id")).toInt(), 8);

        qint64 id = 0;
        // createConversation returns the id inside payload; 77 here.
        answer(QStringLiteral("POST"), QStringLiteral("/conversations"), 200, R"({"payload":{"id":77}})");
        QVERIFY(run(m_api->createConversation(1, 1, QString()), &id).ok);
        QCOMPARE(id, 77);

        QStringList titles;
        // labels keeps only non-empty titles, in order: the entry without a title and the one with
        // an empty title are skipped.
        answer(QStringLiteral("GET"), QStringLiteral("/labels"), 200,
               R"({"payload":[{"title":"vip"},{"id":3},{"title":""},{"title":"novo"}]})");
        QVERIFY(run(m_api->labels(), &titles).ok);
        QCOMPARE(titles, (QStringList{QStringLiteral("vip"), QStringLiteral("novo")}));

        QJsonArray notes;
        // Notes come back newest first by created_at: 300, 200, 100; notes without a number
        // (missing or null) follow, in the order received.
        answer(
            QStringLiteral("GET"), QStringLiteral("/contacts/5/notes"), 200,
            R"([{"id":1,"created_at":100},{"id":2},{"id":3,"created_at":300},{"id":4,"created_at":null},{"id":5,"created_at":200}])");
        QVERIFY(run(m_api->contactNotes(5), &notes).ok);
        QList<int> order;
        for (const QJsonValue &n : notes)
            order.append(n[QLatin1String("id")].toInt());
        // Ids 3, 5, 1 by date, then 2 and 4 as they came.
        QCOMPARE(order, (QList<int>{3, 5, 1, 2, 4}));

        QList<CustomFieldDef> defs;
        // The first definition has only its key; the second is a contact field whose list values
        // are of mixed JSON types.
        answer(
            QStringLiteral("GET"), QStringLiteral("/custom_attribute_definitions"), 200,
            R"([{"attribute_key":"cpf"},{"attribute_key":"k","attribute_display_name":"Plano","attribute_display_type":"list","attribute_model":"contact_attribute","attribute_values":["A",2,true]}])");
        QVERIFY(run(m_api->customFields(), &defs).ok);
        QCOMPARE(defs.size(), 2);
        // With no display name, the key itself is used.
        QCOMPARE(defs[0].displayName, QStringLiteral("cpf"));
        // With no display type, the field reads as text.
        QCOMPARE(defs[0].displayType, QStringLiteral("text"));
        // Each list value becomes its text, so the number 2 reads "2" and true reads "true".
        QCOMPARE(defs[1].values,
                 (QStringList{QStringLiteral("A"), QStringLiteral("2"), QStringLiteral("true")}));
        // The attribute_model decides which kind of field it is; here it is a contact field and
        // not a conversation one.
        QVERIFY(defs[1].isContact());
        QVERIFY(!defs[1].isConversation());
    }

    void validate_data() {
        QTest::addColumn<SimFault>("fault");
        QTest::addColumn<QString>("text");
        // 1.0 leaves the time-outs at full length for every other row.
        QTest::addColumn<double>("scale"); // only the time-out's row shortens the time-out
        // 401 and 403 share one sentence, whatever the body says.
        QTest::newRow("401") << SimFault::status(401, R"({"error":"Invalid Access Token"})")
                             << s("Token inválido ou sem permissão.") << 1.0;
        QTest::newRow("403") << SimFault::status(403, "{}") << s("Token inválido ou sem permissão.") << 1.0;
        // Other statuses get a generic server sentence that includes the status.
        QTest::newRow("500") << SimFault::status(500, "{}") << QStringLiteral("Erro do servidor (500).")
                             << 1.0;
        // At 0.01 the time-out becomes a fraction of the 3000 ms delay, so the answer comes too
        // late.
        QTest::newRow("no answer in time")
            << SimFault::delay(3000) << s("Falha de conexão com o servidor.") << 0.01;
        QTest::newRow("dropped") << SimFault::drop() << s("Falha de conexão com o servidor.") << 1.0;
        // An empty expected text marks the row where validate must fail as BadAnswer rather than
        // with a sentence.
        QTest::newRow("not JSON") << SimFault::malformed() << QString() << 1.0;
    }
    // Scripts the profile endpoint, which has no account prefix, and checks how validate reports
    // each fault.
    void validate() {
        QFETCH(SimFault, fault);
        QFETCH(QString, text);
        QFETCH(double, scale);
        m_sim->script(QStringLiteral("GET"), QStringLiteral("/api/v1/profile"), fault);
        ProfileResult p;
        // validate is static and takes the address and token itself; the null third argument and
        // the row's scale are passed through.
        const Outcome out = run(ChatwootApi::validate(base(), SeedData::agentToken(), nullptr, scale), &p);
        // An empty expected text selects the format check.
        if (text.isEmpty()) {
            QVERIFY(out.format); // the add-server screen reports it as an unexpected error
        } else {
            QVERIFY(out.api);
            QCOMPARE(out.message, text);
        }
    }

    // A successful validate against the seeded simulator, then a scripted profile with gaps to pin
    // the fallbacks.
    void validateReadsTheProfile() {
        ProfileResult p;
        // Typed with a trailing slash: the slash goes, the address is kept.
        QVERIFY(run(ChatwootApi::validate(QStringLiteral("  ") + base() + QStringLiteral("/ "),
                                          SeedData::agentToken()),
                    &p)
                    .ok);
        const SimRequest r = m_sim->requests().last();
        // validate asks for the profile path only, with no account prefix.
        QCOMPARE(r.path, QStringLiteral("/api/v1/profile"));
        QCOMPARE(r.header("api_access_token"), SeedData::agentToken().toUtf8());
        // Unlike the account requests in requestAsReceived, validate's request carries no content
        // type.
        QVERIFY(r.header("content-type").isEmpty());
        QCOMPARE(p.agentId, SeedData::kAgentId);
        QCOMPARE(p.name, QStringLiteral("Ana Souza"));
        QCOMPARE(p.pubsubToken, SeedData::agentPubsubToken());
        // Both accounts of the seeded agent are read; the second one's role is agent.
        QCOMPARE(p.accounts.size(), 2);
        QCOMPARE(p.accounts[1].role, QStringLiteral("agent"));

        // For this one request the profile has a null name, an available_name, and no accounts or
        // e-mail.
        m_sim->script(QStringLiteral("GET"), QStringLiteral("/api/v1/profile"),
                      SimFault::status(200, R"({"id":3,"name":null,"available_name":"Duda"})"), 1);
        QVERIFY(run(ChatwootApi::validate(base(), QStringLiteral("t")), &p).ok);
        // A null name falls back to available_name.
        QCOMPARE(p.name, QStringLiteral("Duda"));
        // Missing accounts and e-mail give empty values, not a failure.
        QVERIFY(p.accounts.isEmpty());
        QVERIFY(p.email.isEmpty());
    }

    void normalize_data() {
        // What the user typed, and the address validate and the client will use.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        // With no scheme, https is added; blanks around the text and one trailing slash are
        // removed.
        QTest::newRow("no scheme, trailing slash") << " chat.qav.com.br/ "
                                                   << "https://chat.qav.com.br";
        // An explicit http scheme and a port are kept as typed.
        QTest::newRow("http kept") << "http://10.0.0.2:3000"
                                   << "http://10.0.0.2:3000";
        // Only one trailing slash goes: "//" becomes "/".
        QTest::newRow("only one slash removed") << "https://a.b//"
                                                << "https://a.b/";
    }
    void normalize() {
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        QCOMPARE(ChatwootApi::normalize(typed), expected);
    }

    // The same failed handshake goes through validate and through an ordinary client, and both
    // must report it as a connection failure.
    void tlsFailureIsAConnectionFailure() {
        // The simulator speaks plain HTTP: a TLS handshake with it cannot succeed, and nothing
        // in the client lets a failed handshake through.
        const QString https = QStringLiteral("https://127.0.0.1:%1").arg(m_sim->port());
        ProfileResult p;
        const Outcome v = run(ChatwootApi::validate(https, SeedData::agentToken()), &p);
        // validate turns the failure into its connection sentence, the same one as a dropped
        // connection in validate_data.
        QVERIFY(v.api);
        QCOMPARE(v.message, s("Falha de conexão com o servidor."));
        // A client bound to account 1, built straight on the https address.
        ChatwootApi secure(https, SeedData::agentToken(), 1);
        // The ordinary client reports it as a network failure, as
        // networkFailuresReachTheCallerUnconverted does for drops.
        QVERIFY(run(drop(secure.teams())).network);
    }

    // The availability read belongs to the account the client is bound to: a change made through
    // account 1 is not seen through account 99.
    void myAvailabilityReadsTheBoundAccount() {
        QString a;
        // Through the default client, bound to the seeded admin account.
        QVERIFY(run(m_api->setAvailability(QStringLiteral("busy"))).ok);
        QVERIFY(run(m_api->myAvailability(), &a).ok);
        QCOMPARE(a, QStringLiteral("busy"));
        // A client for an account id the seeded agent has no membership in.
        ChatwootApi other(base(), SeedData::agentToken(), 99);
        // Reading there still succeeds and gives "online" rather than the "busy" just set.
        QVERIFY(run(other.myAvailability(), &a).ok);
        QCOMPARE(a, QStringLiteral("online"));
        // An account the agent does not belong to: the real server's 404.
        const Outcome out = run(other.setAvailability(QStringLiteral("busy")));
        QVERIFY(out.api);
        // The 404 shows up in the endpoint's own sentence.
        QCOMPARE(out.message, QStringLiteral("Falha ao mudar status (404)."));
    }

    void contentTypes_data() {
        // A file path, and the content type the client chooses for it.
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("type");
        // Extensions are matched regardless of case, and the whole directory part is ignored.
        QTest::newRow("OGG capitals") << "/tmp/NOTA.OGG"
                                      << "audio/ogg; codecs=opus";
        QTest::newRow("opus") << "a.opus"
                              << "audio/ogg; codecs=opus";
        QTest::newRow("m4a") << "a.m4a"
                             << "audio/mp4";
        QTest::newRow("aac") << "a.AaC"
                             << "audio/mp4";
        QTest::newRow("mp3") << "a.mp3"
                             << "audio/mpeg";
        QTest::newRow("wav") << "a.wav"
                             << "audio/wav";
        // The dot in the directory name does not count; only the file name's extension decides.
        QTest::newRow("jpeg") << "x.y/foto.JPEG"
                              << "image/jpeg";
        QTest::newRow("jpg") << "foto.jpg"
                             << "image/jpeg";
        QTest::newRow("png") << "a.png"
                             << "image/png";
        QTest::newRow("gif") << "a.gif"
                             << "image/gif";
        QTest::newRow("webp") << "a.webp"
                              << "image/webp";
        QTest::newRow("mp4") << "a.mp4"
                             << "video/mp4";
        QTest::newRow("pdf") << "a.Pdf"
                             << "application/pdf";
        // More than one extension maps to the Ogg/Opus type.
        QTest::newRow("another Ogg audio extension") << "a.oga"
                                                     << "audio/ogg; codecs=opus";
        QTest::newRow("a kind of MP4 audio") << "livro.m4b"
                                             << "audio/mp4";
        // Extensions without a mapping give an empty string, not a generic type.
        QTest::newRow("unknown") << "a.docx"
                                 << "";
        QTest::newRow("text") << "a.txt"
                              << "";
        // With no extension at all the result is also empty.
        QTest::newRow("no extension") << "/tmp/LEIAME"
                                      << "";
    }
    void contentTypes() {
        QFETCH(QString, path);
        QFETCH(QString, type);
        // contentTypeFor is static and looks only at the path; the file need not exist.
        QCOMPARE(ChatwootApi::contentTypeFor(path), type);
    }

    void sendAttachmentStreamsAMultipartForm_data() {
        // The file name to upload, the part type expected in the form, and the file_type the
        // simulator then reports.
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("partType");
        QTest::addColumn<QString>("fileType");
        // An upper-case OGG is sent as audio/ogg with the Opus codec and comes back as an audio
        // attachment.
        QTest::newRow("voice note") << "voz.OGG" << QByteArray("audio/ogg; codecs=opus") << "audio";
        // Where contentTypeFor gives an empty string, the part is sent as application/octet-stream
        // and the simulator stores it as a plain file.
        QTest::newRow("no extension") << "LEIAME" << QByteArray("application/octet-stream") << "file";
    }
    // Uploads a small file as a private message, checks the multipart form the simulator received,
    // then downloads the attachment and compares its bytes.
    void sendAttachmentStreamsAMultipartForm() {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, partType);
        QFETCH(QString, fileType);
        QTemporaryDir dir;
        QFile f(dir.filePath(fileName));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The explicit length keeps the embedded NUL byte and what follows it, which a C-string
        // constructor would cut off.
        const QByteArray bytes("OggS\0\x02 bytes of a file", 21);
        f.write(bytes);
        f.close();

        // The last argument is true, so the message must arrive as private.
        QVERIFY(run(m_api->sendAttachment(4, f.fileName(), true)).ok);
        const SimRequest r = m_sim->requests().last();
        QCOMPARE(r.method, QStringLiteral("POST"));
        QCOMPARE(r.path, QStringLiteral("/api/v1/accounts/1/conversations/4/messages"));
        QCOMPARE(r.header("api_access_token"), SeedData::agentToken().toUtf8());
        // The content type names the boundary that separates the parts of the form.
        QVERIFY(r.header("content-type").startsWith("multipart/form-data; boundary="));
        // Each plain field arrives as its own part: name, blank line, value, then CRLF.
        QVERIFY(r.body.contains("name=\"message_type\"\r\n\r\noutgoing\r\n"));
        QVERIFY(r.body.contains("name=\"private\"\r\n\r\ntrue\r\n"));
        // The file goes in the attachments[] part and keeps its file name as given.
        QVERIFY(
            r.body.contains(QByteArray("name=\"attachments[]\"; filename=\"" + fileName.toUtf8() + "\"")));
        // The part's own Content-Type is the type chosen for this file.
        QVERIFY(r.body.contains(QByteArray("Content-Type: " + partType + "\r\n")));
        QVERIFY(r.body.contains(bytes));
        // With no text to send, the form has no content part at all.
        QVERIFY(!r.body.contains("name=\"content\""));

        // The simulator kept the upload and serves it back from the attachment's address.
        QJsonArray page;
        QVERIFY(run(m_api->messages(4), &page).ok);
        // The upload is the newest message, so it comes last on the page.
        const QJsonObject last = page.last().toObject();
        QCOMPARE(last[QLatin1String("private")].toBool(), true);
        const QJsonObject att = last[QLatin1String("attachments")].toArray().first().toObject();
        QCOMPARE(att[QLatin1String("file_type")].toString(), fileType);
        // A separate network manager with no token, which fetches the attachment from its data_url
        // alone.
        QNetworkAccessManager nam;
        std::unique_ptr<QNetworkReply> reply(
            nam.get(QNetworkRequest(QUrl(att[QLatin1String("data_url")].toString()))));
        QSignalSpy done(reply.get(), &QNetworkReply::finished);
        // Waits up to 5 s for the download to finish.
        QVERIFY(done.wait(5000));
        // The served bytes equal the uploaded ones, the NUL byte included.
        QCOMPARE(reply->readAll(), bytes);
    }

    // An upload whose file cannot be found must fail before anything reaches the server.
    void sendAttachmentOfAMissingFileSendsNothing() {
        // The count of requests before the call, compared with the count afterwards.
        const qsizetype before = m_sim->requests().size();
        const Outcome out = run(m_api->sendAttachment(4, QStringLiteral("/nonexistent/voz.ogg"), false));
        // It fails, and without an endpoint sentence.
        QVERIFY(!out.ok && !out.api);
        // The simulator received nothing new.
        QCOMPARE(m_sim->requests().size(), before);
    }

    void countConversationsByLabelAddsOpenAndPending() {
        // A fresh label on 3 open, 2 pending, 1 resolved and 1 snoozed conversation.
        const QStringList statuses{QStringLiteral("open"),    QStringLiteral("open"),
                                   QStringLiteral("open"),    QStringLiteral("pending"),
                                   QStringLiteral("pending"), QStringLiteral("resolved"),
                                   QStringLiteral("snoozed")};
        // Only conversations of account 1 are changed, one status each in list order, up to seven.
        int i = 0;
        for (SimConversation &c : m_sim->state().conversations)
            if (c.accountId == 1 && i < statuses.size()) {
                // The seeded state is written directly, so the counts below depend only on these
                // statuses.
                c.status = statuses[i++];
                c.labels = QStringList{s("contagem teste")};
            }
        // Both requests must be out before either is answered.
        m_sim->script(QStringLiteral("GET"), QStringLiteral("/api/v1/accounts/1/conversations"),
                      SimFault::delay(1500));
        // Counts requests as they arrive, before any of them is answered.
        QSignalSpy received(m_sim.get(), &ChatwootSim::requestReceived);
        // The task is created but not yet awaited.
        auto task = m_api->countConversationsByLabel(s("contagem teste"));
        // Both requests must arrive within 1 s, less than the 1.5 s delay, so the count sends them
        // together rather than one after the other.
        QTRY_COMPARE_WITH_TIMEOUT(received.size(), 2, 1000);
        qint64 total = 0;
        // Awaiting now lets the two delayed answers finish the count.
        QVERIFY(run(std::move(task), &total).ok);
        // 3 open plus 2 pending is 5; the resolved and snoozed ones are not counted.
        QCOMPARE(total, 5);
        QStringList queries;
        for (const SimRequest &r : m_sim->requests())
            queries.append(r.rawQuery);
        // One query per status, both with assignee_type=all, the label escaped with %20, and
        // page=1.
        QVERIFY(queries.contains(
            QStringLiteral("assignee_type=all&status=open&labels[]=contagem%20teste&page=1")));
        QVERIFY(queries.contains(
            QStringLiteral("assignee_type=all&status=pending&labels[]=contagem%20teste&page=1")));
    }

    // The simulator keeps to the server's paging, filters, macros and member lists; the requests the
    // client sends for them are pinned in requestAsReceived.
    void simulatorStateFollowsWrites() {
        // A sent message is the last of the next page; pages hold 20, oldest first, "before" exclusive.
        QVERIFY(run(m_api->sendText(1, s("Resposta _nova_"), false)).ok);
        QJsonArray page;
        QVERIFY(run(m_api->messages(1), &page).ok);
        // A full page of 20.
        QCOMPARE(page.size(), 20);
        const QJsonObject last = page.last().toObject();
        QCOMPARE(last[QLatin1String("content")].toString(), s("Resposta _nova_"));
        // message_type 1 is how an outgoing message reads back.
        QCOMPARE(last[QLatin1String("message_type")].toInt(), 1);
        // The oldest id on this page is used as the cursor for the page before it.
        const qint64 firstId = page.first()[QLatin1String("id")].toInteger();
        QJsonArray older;
        // before is exclusive: the older page ends at firstId - 1, the message just ahead of the
        // cursor.
        QVERIFY(run(m_api->messages(1, firstId), &older).ok);
        QCOMPARE(older.size(), 20);
        QCOMPARE(older.last()[QLatin1String("id")].toInteger(), firstId - 1);
        // Within a page, ids grow from first to last, oldest first.
        QVERIFY(older.first()[QLatin1String("id")].toInteger() <
                older.last()[QLatin1String("id")].toInteger());

        // Resolving moves a conversation out of the open filter and into the resolved one.
        ConversationsPage open, resolved;
        QVERIFY(run(m_api->conversations(QStringLiteral("all"), QStringLiteral("open")), &open).ok);
        QVERIFY(run(m_api->conversations(QStringLiteral("all"), QStringLiteral("resolved")), &resolved).ok);
        // Resolving conversation 1 should move it from open to resolved.
        QVERIFY(run(m_api->toggleStatus(1, QStringLiteral("resolved"))).ok);
        ConversationsPage open2, resolved2;
        QVERIFY(run(m_api->conversations(QStringLiteral("all"), QStringLiteral("open")), &open2).ok);
        QVERIFY(run(m_api->conversations(QStringLiteral("all"), QStringLiteral("resolved")), &resolved2).ok);
        // The open total falls by one and the resolved total rises by one.
        QCOMPARE(open2.all(), open.all() - 1);
        QCOMPARE(resolved2.all(), resolved.all() + 1);
        // A page holds no more than 25 conversations.
        QVERIFY(open.payload.size() <= 25);

        // Unassigned conversations have no "assignee" key at all; counts are the same in every tab.
        ConversationsPage unassigned;
        QVERIFY(
            run(m_api->conversations(QStringLiteral("unassigned"), QStringLiteral("open")), &unassigned).ok);
        // all() gives the same total here as for the open filter, whichever tab the page came
        // from.
        QCOMPARE(unassigned.all(), open2.all());
        QVERIFY(!unassigned.payload.isEmpty());
        for (const QJsonValue &c : unassigned.payload)
            QVERIFY(!c[QLatin1String("meta")].toObject().contains(QLatin1String("assignee")));

        // A macro changes the conversation it runs on.
        QVERIFY(run(m_api->executeMacro(2, 2)).ok); // "Encaminhar ao financeiro"
        QStringList labels;
        // The labels of conversation 2 after the macro ran on it.
        QVERIFY(run(m_api->conversationLabels(2), &labels).ok);
        // The macro has added this label.
        QVERIFY(labels.contains(QStringLiteral("financeiro")));

        // setTeamMembers with an empty list leaves the team without members.
        QVERIFY(run(m_api->setTeamMembers(1, {})).ok);
        // Seeded with one element, so the emptiness below shows the client wrote the result.
        QJsonArray members{1};
        QVERIFY(run(m_api->teamMembers(1), &members).ok);
        QVERIFY(members.isEmpty());
    }

    // A valid token with too little permission and a token the server does not know are both
    // refused, each reported with its endpoint's sentence.
    void agentRoleIsDeniedAdministration() {
        // The second seeded agent, on account 1.
        ChatwootApi agent(base(), SeedData::secondAgentToken(), 1);
        const Outcome out = run(agent.createLabel(QStringLiteral("novo")));
        QVERIFY(out.api);
        // The write sentence carries the 401.
        QCOMPARE(out.message, QStringLiteral("Falha ao criar marcador (401)."));
        // A token the simulator does not accept at all.
        ChatwootApi stranger(base(), QStringLiteral("wrong"), 1);
        // teams has a fixed sentence without the status, as in failureCases.
        QCOMPARE(run(drop(stranger.teams())).message, QStringLiteral("Erro ao listar filas."));
    }
};

// Runs the tests with a core application and no GUI; the event loops used by run() and the QTRY
// macros need it.
QTEST_GUILESS_MAIN(TestApi)
#include "tst_api.moc"
