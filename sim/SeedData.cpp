/*
 * Fills a SimState with fixed demo data, which assumes the state starts empty. Small helpers each
 * append one entity; most draw their id from the state's nextId counters. seed() calls them in
 * dependency order: accounts, users and memberships first, then teams and inboxes whose ids are
 * kept for macros and conversations, then contacts before the notes and conversations that point
 * at them. Every timestamp is an offset from s.now(), so the data looks equally recent whenever it
 * is seeded. Contact and conversation fields come from modulo rules on an index, so the same data
 * comes out on every run apart from now().
 */
#include "SeedData.h"
#include "SimState.h"

#include <QJsonArray>

namespace SeedData {

// A fixed value so tests can authenticate without reading state; seed() gives this same token to
// user 1, so the two must stay in step.
QString agentToken() {
    return QStringLiteral("qav-demo-Xk29fLm4Qp7Rz1");
}

// The pubsub token seed() gives to user 1.
QString agentPubsubToken() {
    return QStringLiteral("pubsub-ana-8Jd2kLq0");
}

// The token seed() gives to user 2. seed() makes that user an agent of account 1 and also an
// offline agent of account 2.
QString secondAgentToken() {
    return QStringLiteral("qav-demo-bruno-5Tg8Wn3");
}

namespace {

// One scripted message. `type` is copied straight into SimMessage::type, and say() gives a sender
// only to Incoming and Outgoing, so any other value yields a message with no sender. A null text
// gives hasContent false, and `file` names a built-in attachment.
struct Line {
    int type;         // SimMessage::Type
    const char *text; // nullptr: attachment only
    const char *file = nullptr;
    bool isPrivate = false;
};

// Decodes the UTF-8 source literals, which hold accents and emoji.
QString u(const char *s) {
    return QString::fromUtf8(s);
}

// Uses the explicit id. nextId("users") is still called once per user with its result dropped, so
// the users counter is stepped once for each seeded user.
void addUser(SimState &s, qint64 id, const char *name, const char *shortName, const char *email,
             const QString &token, const QString &pubsub, bool confirmed = true) {
    SimUser user;
    user.id = id;
    user.name = u(name);
    user.availableName = u(shortName);
    user.email = u(email);
    user.accessToken = token;
    user.pubsubToken = pubsub;
    user.confirmed = confirmed;
    s.users.append(user);
    s.nextId("users");
}

// Appends a membership row without checking for an existing pair, so calling it twice for one
// account and user gives two rows.
void member(SimState &s, qint64 account, qint64 user, const char *role, const char *availability = "online") {
    SimMembership m;
    m.accountId = account;
    m.userId = user;
    m.role = u(role);
    m.availability = u(availability);
    s.memberships.append(m);
}

// Created 200 days (17,280,000 s) before now. The id is returned so seed() can use it in
// conversations and macros.
qint64 team(SimState &s, qint64 account, const char *name, const char *description, QList<qint64> members) {
    SimTeam t;
    t.id = s.nextId("teams");
    t.accountId = account;
    t.name = u(name);
    t.description = u(description);
    t.members = members;
    t.createdAt = s.now() - 86400 * 200;
    s.teams.append(t);
    return t.id;
}

// Every inbox gets the same website URL, and only the Channel::Whatsapp type gets a provider. The
// returned id is how seed() places conversations.
qint64 inbox(SimState &s, qint64 account, const char *name, const char *channel, QList<qint64> members,
             const char *phone = "", const char *email = "") {
    SimInbox i;
    i.id = s.nextId("inboxes");
    i.accountId = account;
    i.name = u(name);
    i.channelType = u(channel);
    i.members = members;
    i.phoneNumber = u(phone);
    i.email = u(email);
    i.websiteUrl = QStringLiteral("https://www.qav.com.br");
    if (i.channelType == QLatin1String("Channel::Whatsapp"))
        i.provider = QStringLiteral("whatsapp_cloud");
    s.inboxes.append(i);
    return i.id;
}

// Labels are stored by title, and conversations and contacts refer to them by that title string,
// not by id.
void label(SimState &s, qint64 account, const char *title, const char *description, const char *color) {
    SimLabel l;
    l.id = s.nextId("labels");
    l.accountId = account;
    l.title = u(title);
    l.description = u(description);
    l.color = u(color);
    s.labels.append(l);
}

// createdAt is 100 days before now. seed() passes `values` only for list-type definitions.
void attr(SimState &s, qint64 account, const char *name, const char *key, const char *type, const char *model,
          QStringList values = {}) {
    SimAttributeDef d;
    d.id = s.nextId("custom_attribute_definitions");
    d.accountId = account;
    d.displayName = u(name);
    d.key = u(key);
    d.displayType = u(type);
    d.model = u(model);
    d.values = values;
    d.createdAt = s.now() - 86400 * 100;
    s.attributeDefs.append(d);
}

// Thirty first names, indexed by n % 30 in contact().
const char *const kFirst[] = {"Maria",  "João",    "Francisca", "José",    "Antônia",  "Pedro",
                              "Luiza",  "Carlos",  "Beatriz",   "Rafael",  "Juliana",  "Marcos",
                              "Camila", "Lucas",   "Fernanda",  "Gabriel", "Patrícia", "Thiago",
                              "Aline",  "Rodrigo", "Letícia",   "Gustavo", "Vanessa",  "Felipe",
                              "Renata", "André",   "Larissa",   "Paulo",   "Débora",   "Vinícius"};
// Twenty surnames, indexed by (n * 7) % 20. Because 7 and 20 share no factor, n = 0..19 picks each
// surname exactly once.
const char *const kLast[] = {"Silva",  "Santos",    "Oliveira", "Souza",      "Pereira",
                             "Costa",  "Rodrigues", "Almeida",  "Nascimento", "Lima",
                             "Araújo", "Fernandes", "Carvalho", "Gomes",      "Martins",
                             "Rocha",  "Ribeiro",   "Barbosa",  "Cardoso",    "Teixeira"};
// Eight cities, indexed by n % 8.
const char *const kCities[] = {"São Paulo", "Rio de Janeiro", "Belo Horizonte", "Salvador",
                               "Recife",    "Curitiba",       "Porto Alegre",   "Fortaleza"};

// Replaces each character of `from` with the one at the same position in `to`. Both hold 21
// characters, and the pairing breaks if one list is edited without the other. It is used for
// e-mail local parts, so an accented name yields ASCII, for example ã becomes a.
QString ascii(QString s) {
    const QString from = QStringLiteral("áàâãéêíóôõúçÁÂÃÉÍÓÔÚÇ");
    const QString to = QStringLiteral("aaaaeeiooouc"
                                      "AAAEIOOUC");
    for (qsizetype i = 0; i < from.size(); ++i)
        s.replace(from.at(i), to.at(i));
    return s;
}

// Builds contact number n with every field derived from n. For n = 3: first name kFirst[3] and
// surname kLast[21 % 20 = 1]. The phone has area code 11 + 3 * 10 = 41 and number 987650000 + 411.
// It has an e-mail (3 % 3 != 1), plano Premium (a multiple of 3, odd) and no cpf (odd).
qint64 contact(SimState &s, qint64 account, int n) {
    const qint64 now = s.now();
    SimContact c;
    c.id = s.nextId("contacts");
    c.accountId = account;
    const QString first = u(kFirst[n % 30]);
    const QString last = u(kLast[(n * 7) % 20]);
    c.name = first + QLatin1Char(' ') + last;
    // Some contacts arrive with a phone only (WhatsApp), some with an e-mail only, a few with neither.
    if (n % 9 != 8)
        c.phoneNumber = QStringLiteral("+55%1%2").arg(11 + (n % 8) * 10).arg(987650000 + n * 137);
    // No e-mail when n % 3 == 1 (n = 1, 4, 7, ...). The local part is the ASCII-folded name
    // followed by n.
    if (n % 3 != 1)
        c.email = ascii(first.toLower() + QLatin1Char('.') + last.toLower()) +
                  QStringLiteral("%1@exemplo.com.br").arg(n);
    // In the seeded range 0..39, only n = 8 and n = 26 pass both tests. Those contacts have no
    // phone but do have an e-mail, since n % 3 is 2 for both.
    if (n % 9 == 8 && n % 2 == 0)
        c.identifier = QStringLiteral("crm-%1").arg(4000 + n);
    // The city comes from kCities[n % 8], and every contact gets the same country fields.
    c.additionalAttributes = QJsonObject{{QStringLiteral("city"), u(kCities[n % 8])},
                                         {QStringLiteral("country"), QStringLiteral("Brasil")},
                                         {QStringLiteral("country_code"), QStringLiteral("BR")}};
    // cpf only for even n, built from n. For n = 4 this gives 104.204.304-14.
    if (n % 2 == 0)
        c.customAttributes.insert(
            QStringLiteral("cpf"),
            QStringLiteral("%1.%2.%3-%4").arg(100 + n).arg(200 + n).arg(300 + n).arg(10 + n % 90));
    if (n % 3 == 0)
        c.customAttributes.insert(QStringLiteral("plano"),
                                  n % 2 ? QStringLiteral("Premium") : QStringLiteral("Básico"));
    // Only for multiples of 4. The month is 1 + n % 9, which stays within 1..9 and fits the single
    // digit after the literal 0. For n = 8 the month is 9.
    if (n % 4 == 0)
        c.customAttributes.insert(QStringLiteral("cliente_desde"),
                                  QStringLiteral("2023-0%1-15").arg(1 + n % 9));
    // vip for multiples of 5, and novo_cliente appended for multiples of 7. n = 0 and n = 35 get
    // both, with vip first.
    if (n % 5 == 0)
        c.labels = QStringList{QStringLiteral("vip")};
    if (n % 7 == 0)
        c.labels.append(QStringLiteral("novo_cliente"));
    // Created 300 - 5n days ago: n = 0 gives 300 days and n = 39 gives 105, so higher indexes are
    // newer.
    c.createdAt = now - 86400 * (300 - n * 5);
    // No last activity when n % 11 == 10 (n = 10, 21, 32). Otherwise it is n + 1 hours ago.
    if (n % 11 != 10)
        c.lastActivityAt = now - 3600 * (n + 1);
    // Online for multiples of 6. Only contact 29, which belongs to account 1, is blocked.
    c.online = n % 6 == 0;
    c.blocked = n == 29;
    s.contacts.append(c);
    return c.id;
}

// createdAt is `ago` seconds before now.
void note(SimState &s, qint64 account, qint64 contactId, qint64 userId, const char *text, qint64 ago) {
    SimNote n;
    n.id = s.nextId("notes");
    n.accountId = account;
    n.contactId = contactId;
    n.userId = userId;
    n.content = u(text);
    n.createdAt = s.now() - ago;
    s.notes.append(n);
}

// Appends one message to c at time `at`, keyed by c.displayId rather than c.id, so c must be the
// stored conversation returned by addConversation. Outgoing messages are sent by `agent` and
// marked delivered; incoming ones come from the conversation's contact.
void say(SimState &s, SimConversation &c, qint64 agent, const Line &line, qint64 at) {
    SimMessage m;
    m.accountId = c.accountId;
    m.conversationId = c.displayId;
    m.type = line.type;
    m.hasContent = line.text != nullptr;
    m.content = line.text ? u(line.text) : QString();
    m.isPrivate = line.isPrivate;
    m.createdAt = at;
    if (line.type == SimMessage::Incoming) {
        m.senderType = QStringLiteral("Contact");
        m.senderId = c.contactId;
    } else if (line.type == SimMessage::Outgoing) {
        m.senderType = QStringLiteral("User");
        m.senderId = agent;
        m.status = QStringLiteral("delivered");
    }
    if (line.file)
        m.attachments.append(s.builtinAttachment(u(line.file)));
    s.addMessage(m);
}

// Twenty-five lines. They mix contact and agent messages with other types, attachment-only
// entries, a private note, emoji, links and *bold*, _italic_, ~strike~ and ``` markup. seed()
// plays them three times, 75 messages, into conversations 0, 7 and 14 of account 1.
const Line kLongWhatsApp[] = {
    {0, "Boa tarde! Comprei um fone na loja de vocês e ainda não chegou 😕"},
    {2, "Conversa foi atribuída a Ana Souza por Sistema de Automação"},
    {1, "Olá! Aqui é a Ana, da *QAV*. Vou verificar o seu pedido agora mesmo. Pode me passar o número?"},
    {0, "Claro, é o pedido 10428"},
    {1, "Obrigada! Encontrei aqui: o pedido _saiu para entrega_ ontem à tarde."},
    {0, nullptr, "foto-produto.jpg"},
    {0, "Esse é o produto que comprei, só pra confirmar"},
    {1, "Isso mesmo, é esse modelo. O código de rastreio é ```BR123456789QA```"},
    {1, "Acompanhe por aqui: https://rastreio.qav.com.br/BR123456789QA"},
    {0, nullptr, "nota-de-voz.ogg"},
    {1, "Cliente enviou áudio reclamando do atraso; ofereci frete grátis na próxima compra.", nullptr, true},
    {1, "Entendo a sua frustração. Como compensação, vou liberar ~R$ 20,00~ *R$ 30,00* de desconto na "
        "próxima compra 🎉"},
    {0, "Nossa, muito obrigada!"},
    {0, "E se não chegar até sexta?"},
    {1, "Se não chegar até sexta-feira, abrimos uma reclamação com a transportadora e enviamos outro _sem "
        "custo_."},
    {2, "Ana Souza adicionou entrega, vip"},
    {0, nullptr, "comprovante.png"},
    {0, "Segue o comprovante de pagamento"},
    {1, nullptr, "boleto.pdf"},
    {1, "E aqui está a nota fiscal em PDF."},
    {0, "Perfeito 👍"},
    {1, "Posso ajudar em mais alguma coisa?"},
    {0, "Por enquanto é só. Vocês atendem no sábado?"},
    {1, "Atendemos de segunda a sábado, das *8h às 20h*. Mais informações em "
        "https://www.qav.com.br/atendimento"},
    {0, "Ótimo, obrigada pela atenção!"},
};

// Eight three-line exchanges. Conversation i of account 1 uses entry i % 8, and conversation i of
// account 2 uses entry (i + 3) % 8.
const Line kShortLines[][3] = {
    {{0, "Oi, gostaria de saber o prazo de entrega para Curitiba."},
     {1, "Olá! O prazo é de 3 a 5 dias úteis."},
     {0, "Obrigado!"}},
    {{0, "Preciso da segunda via do boleto de fevereiro."},
     {1, "Claro! Segue o link: https://boletos.qav.com.br/2via"},
     {0, "Recebi, valeu"}},
    {{0, "Meu produto veio com defeito, como faço a troca?"},
     {1, "Sinto muito! Vou abrir a troca para você agora."},
     {0, "Quanto tempo demora?"}},
    {{0, "Vocês têm loja física em Salvador?"},
     {1, "Ainda não, mas entregamos para toda a Bahia."},
     {0, "Entendi, obrigada"}},
    {{0, "Não consigo acessar minha conta no site"},
     {1, "Vamos resolver! Você tentou redefinir a senha?"},
     {0, "Tentei, mas o e-mail não chega"}},
    {{0, "Quero cancelar minha assinatura"},
     {1, "Posso saber o motivo do cancelamento?"},
     {0, "Está muito caro pra mim agora"}},
    {{0, "Bom dia, o pedido 10877 pode ser entregue no trabalho?"},
     {1, "Bom dia! Pode sim, me passe o endereço completo."},
     {0, "Av. Paulista, 1000 - 12º andar"}},
    {{0, "Vocês aceitam Pix?"}, {1, "Aceitamos *Pix*, cartão e boleto."}, {0, "Ótimo!"}},
};

} // namespace

// Everything except the accounts is appended. A second call on the same state therefore adds a
// second copy, with repeated user ids.
void seed(SimState &s) {
    const qint64 now = s.now();

    SimAccount admin;
    admin.id = kAdminAccountId;
    admin.name = QStringLiteral("QAV Atendimento");
    SimAccount agentAccount;
    agentAccount.id = kAgentAccountId;
    agentAccount.name = QStringLiteral("Loja Vozu");
    // Assigned rather than appended, so any accounts already in the state are replaced.
    s.accounts = {admin, agentAccount};

    // User ids are explicit because the memberships, team and inbox members, macros and assignees
    // below refer to 1..5 by number. User 4 is left unconfirmed.
    addUser(s, 1, "Ana Souza", "Ana", "ana.souza@qav.com.br", agentToken(), agentPubsubToken());
    addUser(s, 2, "Bruno Lima", "Bruno", "bruno.lima@qav.com.br", secondAgentToken(),
            QStringLiteral("pubsub-bruno-3Hs9"));
    addUser(s, 3, "Carla Mendes", "Carla", "carla.mendes@qav.com.br", QStringLiteral("qav-demo-carla-7Yq1"),
            QStringLiteral("pubsub-carla-1Pa4"));
    addUser(s, 4, "Diego Rocha", "Diego", "diego.rocha@qav.com.br", QStringLiteral("qav-demo-diego-2Mz6"),
            QStringLiteral("pubsub-diego-6Rt2"), false);
    addUser(s, 5, "Eduarda Nunes", "Duda", "eduarda.nunes@lojavozu.com.br",
            QStringLiteral("qav-demo-duda-9Kc3"), QStringLiteral("pubsub-duda-4Wb7"));
    // User 1 is administrator of account 1 and agent of account 2. User 5 belongs only to account
    // 2, and user 2 belongs to both.
    member(s, 1, 1, "administrator");
    member(s, 1, 2, "agent", "busy");
    member(s, 1, 3, "agent");
    member(s, 1, 4, "agent", "offline");
    member(s, 2, 1, "agent");
    member(s, 2, 5, "administrator");
    member(s, 2, 2, "agent", "offline");

    // Team ids are kept for conversation teams and for the assign_team macro parameters. The last
    // team's id is not kept.
    const qint64 suporte = team(s, 1, "suporte", "Dúvidas gerais e problemas técnicos", {1, 2, 3});
    const qint64 financeiro = team(s, 1, "financeiro", "Boletos, reembolsos e notas fiscais", {1, 3});
    const qint64 vendas = team(s, 1, "vendas", "Pré-venda e orçamentos", {2});
    const qint64 logistica = team(s, 2, "logística", "Entregas e trocas", {1, 5});
    team(s, 2, "sac", "Serviço de atendimento ao consumidor", {5});
    const QList<qint64> teams1{suporte, financeiro, vendas};

    // Nine inboxes in account 1, but only the six in inboxes1 receive conversations. Their order
    // decides placement: conversation i goes to inboxes1[i % 6], so i % 6 == 0 lands in WhatsApp
    // and i % 6 == 2 in e-mail.
    const qint64 site = inbox(s, 1, "Site QAV", "Channel::WebWidget", {1, 2, 3});
    const qint64 whatsapp = inbox(s, 1, "WhatsApp QAV", "Channel::Whatsapp", {1, 2, 3}, "+551140028922");
    const qint64 email =
        inbox(s, 1, "E-mail contato@qav.com.br", "Channel::Email", {1, 3}, "", "contato@qav.com.br");
    const qint64 api = inbox(s, 1, "Integração ERP", "Channel::Api", {1});
    const qint64 telegram = inbox(s, 1, "Telegram", "Channel::Telegram", {1, 2});
    inbox(s, 1, "Instagram @qav", "Channel::Instagram", {1, 2});
    inbox(s, 1, "Facebook QAV", "Channel::FacebookPage", {1});
    const qint64 sms = inbox(s, 1, "SMS", "Channel::Sms", {1, 3}, "+551130304040");
    inbox(s, 1, "Linha Twilio", "Channel::TwilioSms", {2}, "+551130305050");
    const QList<qint64> inboxes1{whatsapp, site, email, telegram, sms, api};
    // Account 2's two inboxes. The WhatsApp one has users 1 and 5 as members; the site one has
    // only user 5.
    const qint64 lojaWhats = inbox(s, 2, "WhatsApp Loja", "Channel::Whatsapp", {1, 5}, "+5521988887777");
    const qint64 lojaSite = inbox(s, 2, "Site Loja", "Channel::WebWidget", {5});

    label(s, 1, "urgente", "Precisa de resposta hoje", "#E11D48");
    label(s, 1, "vip", "Clientes do plano Premium", "#F59E0B");
    label(s, 1, "financeiro", "Boletos e pagamentos", "#10B981");
    label(s, 1, "reclamação", "Reclamações formais", "#EF4444");
    label(s, 1, "entrega", "Dúvidas de entrega", "#3B82F6");
    label(s, 1, "novo_cliente", "Primeiro contato", "#6C5CE7");
    label(s, 1, "segunda-via", "Pedidos de segunda via", "#14B8A6");
    label(s, 2, "troca", "Trocas e devoluções", "#6C5CE7");
    label(s, 2, "atacado", "Pedidos de atacado", "#0EA5E9");
    // Six of account 1's labels, cycled over conversations. segunda-via is left out, so no
    // conversation gets it.
    const QStringList labelCycle{QStringLiteral("urgente"),    QStringLiteral("vip"),
                                 QStringLiteral("financeiro"), QStringLiteral("reclamação"),
                                 QStringLiteral("entrega"),    QStringLiteral("novo_cliente")};

    // Conversation keys pedido, valor and reembolso are filled in below for some conversations;
    // the contact keys match fields contact() sets.
    attr(s, 1, "Número do pedido", "pedido", "text", "conversation_attribute");
    attr(s, 1, "Valor da compra", "valor", "currency", "conversation_attribute");
    attr(s, 1, "Motivo", "motivo", "list", "conversation_attribute",
         {QStringLiteral("Atraso"), QStringLiteral("Defeito"), QStringLiteral("Cobrança"),
          QStringLiteral("Outro")});
    attr(s, 1, "Reembolso aprovado", "reembolso", "checkbox", "conversation_attribute");
    attr(s, 1, "Data de entrega", "data_entrega", "date", "conversation_attribute");
    attr(s, 1, "CPF", "cpf", "text", "contact_attribute");
    attr(s, 1, "Plano", "plano", "list", "contact_attribute",
         {QStringLiteral("Básico"), QStringLiteral("Premium")});
    attr(s, 1, "Cliente desde", "cliente_desde", "date", "contact_attribute");
    attr(s, 1, "Site", "site", "link", "contact_attribute");
    attr(s, 1, "Desconto", "desconto", "percent", "contact_attribute");
    attr(s, 1, "Pontos de fidelidade", "pontos", "number", "contact_attribute");

    // Every canned response is dated 30 days before now.
    auto canned = [&](qint64 account, const char *code, const char *content) {
        SimCannedResponse c;
        c.id = s.nextId("canned_responses");
        c.accountId = account;
        c.shortCode = u(code);
        c.content = u(content);
        c.createdAt = now - 86400 * 30;
        s.cannedResponses.append(c);
    };
    canned(1, "ola", "Olá! Aqui é da QAV, em que posso ajudar?");
    canned(1, "boleto", "Você pode emitir a segunda via em https://boletos.qav.com.br/2via");
    canned(1, "prazo", "O prazo de entrega é de *3 a 5 dias úteis* após a confirmação do pagamento.");
    canned(1, "obrigado", "Obrigado pelo contato! Qualquer dúvida, estamos à disposição 😊");
    canned(2, "troca", "Para trocas, envie uma foto do produto e o número do pedido.");

    // The macro stores actions as given; `by` is a user id from the explicit ids above.
    auto macro = [&](qint64 account, const char *name, const char *visibility, qint64 by,
                     QJsonArray actions) {
        SimMacro m;
        m.id = s.nextId("macros");
        m.accountId = account;
        m.name = u(name);
        m.visibility = u(visibility);
        m.createdBy = by;
        m.actions = actions;
        s.macros.append(m);
    };
    // Builds one macro action. Its params are always a JSON array, even for a single team id or
    // text.
    auto action = [](const char *name, QJsonArray params) {
        return QJsonObject{{QStringLiteral("action_name"), QString::fromUtf8(name)},
                           {QStringLiteral("action_params"), params}};
    };
    macro(1, "Encerrar com agradecimento", "global", 1,
          QJsonArray{action("send_message",
                            QJsonArray{u("Obrigado pelo contato! Estamos encerrando este atendimento.")}),
                     action("resolve_conversation", QJsonArray())});
    macro(1, "Encaminhar ao financeiro", "global", 1,
          QJsonArray{action("assign_team", QJsonArray{financeiro}),
                     action("add_label", QJsonArray{QStringLiteral("financeiro")})});
    macro(1, "Marcar como urgente", "global", 2,
          QJsonArray{action("add_label", QJsonArray{QStringLiteral("urgente")}),
                     action("change_priority", QJsonArray{QStringLiteral("urgent")})});
    macro(1, "Minha nota de acompanhamento", "personal", 1,
          QJsonArray{action("add_private_note", QJsonArray{u("Acompanhar este caso amanhã.")})});
    macro(2, "Iniciar troca", "global", 5,
          QJsonArray{action("add_label", QJsonArray{QStringLiteral("troca")}),
                     action("assign_team", QJsonArray{logistica})});

    // Indexes keep counting into account 2 (30..39), so the modulo rules continue there. For
    // example, n = 30 reuses kFirst[0] with kLast[210 % 20 = 10].
    QList<qint64> contacts1;
    for (int n = 0; n < 30; ++n)
        contacts1.append(contact(s, 1, n));
    QList<qint64> contacts2;
    for (int n = 30; n < 40; ++n)
        contacts2.append(contact(s, 2, n));

    // Four notes. Three are on account 1's first contact, at 3 days, 20 days and 5 hours old.
    note(s, 1, contacts1[0], 1, "Cliente prefere contato por WhatsApp depois das 18h.", 86400 * 3);
    note(s, 1, contacts1[0], 2, "Já recebeu reembolso em janeiro (pedido 9981).", 86400 * 20);
    note(s, 1, contacts1[0], 1, "Pediu para não receber ligações.", 3600 * 5);
    note(s, 1, contacts1[1], 3, "Empresa parceira — tratar com prioridade.", 86400);

    // Account 1: 60 conversations over statuses, teams, assignees, labels and unread counts.
    const QStringList statuses{QStringLiteral("open"), QStringLiteral("open"),     QStringLiteral("pending"),
                               QStringLiteral("open"), QStringLiteral("resolved"), QStringLiteral("snoozed")};
    // 0 means unassigned. A cycle of 7 against 6 statuses varies the pairings. User 4 is offline
    // and unconfirmed yet still gets conversations.
    const qint64 assignees[] = {1, 0, 2, 1, 3, 0, 4};
    // Worked example for i = 0. It gets contact 0, the WhatsApp inbox, status open, assignee 1 and
    // team suporte. Labels are labelCycle[0] (urgente) and labelCycle[2] (financeiro). Priority is
    // high, and it was created 7,800 s ago.
    for (int i = 0; i < 60; ++i) {
        SimConversation c;
        c.accountId = 1;
        c.contactId = contacts1[i % contacts1.size()];
        c.inboxId = inboxes1[i % inboxes1.size()];
        c.status = statuses[i % statuses.size()];
        c.assigneeId = assignees[i % 7];
        // No team when i % 4 == 3; otherwise the team is teams1[i % 3].
        c.teamId = i % 4 == 3 ? 0 : teams1[i % 3];
        if (i % 3 == 0)
            c.labels.append(labelCycle[(i / 3) % labelCycle.size()]);
        if (i % 5 == 0)
            c.labels.append(labelCycle[(i / 5 + 2) % labelCycle.size()]);
        // Both rules can pick the same label. For i = 15, (15 / 3) % 6 and (15 / 5 + 2) % 6 are
        // both 5, giving novo_cliente twice.
        c.labels.removeDuplicates();
        c.priority = i % 8 == 0 ? QStringLiteral("high") : QString();
        // Created 3i + 2 hours and 10 minutes ago, so higher indexes are older; i = 59 is 179
        // hours and 10 minutes back.
        c.createdAt = now - 3600 * (i * 3 + 2) - 600;
        // Snoozed conversations are those with i % 6 == 5. They wake i % 48 + 1 hours from now, so
        // i = 5 wakes in 6 hours.
        if (c.status == QLatin1String("snoozed"))
            c.snoozedUntil = now + 3600 * (i % 48 + 1);
        // Only for i % 6 == 1. For i = 1: pedido "10401", valor 90.9 and reembolso true. reembolso
        // is true only when i % 12 == 1, so i = 7 gets false.
        if (i % 6 == 1)
            c.customAttributes = QJsonObject{{QStringLiteral("pedido"), QStringLiteral("%1").arg(10400 + i)},
                                             {QStringLiteral("valor"), 89.9 + i},
                                             {QStringLiteral("reembolso"), i % 12 == 1}};
        c.additionalAttributes =
            QJsonObject{{QStringLiteral("browser"),
                         QJsonObject{{QStringLiteral("browser_name"), QStringLiteral("Chrome")}}}};
        // Messages are added through the returned stored conversation, whose displayId say() uses.
        // The local c is not touched again.
        SimConversation &conv = s.addConversation(c);
        // Unassigned conversations get their outgoing messages from user 1.
        const qint64 agent = conv.assigneeId ? conv.assigneeId : 1;
        qint64 at = conv.createdAt;
        // Three rounds of 25 lines, 45 s apart, give 75 messages spanning 3,375 s after creation.
        if (i == 0 || i == 7 || i == 14) {
            // Long histories: the timeline has to page back through them.
            for (int round = 0; round < 3; ++round)
                for (const Line &line : kLongWhatsApp)
                    say(s, conv, agent, line, at += 45);
        } else {
            // Lines are 120 s apart. When i % 4 == 0, last-seen is set 150 s before the final
            // message, so the last two lines are newer than it.
            for (const Line &line : kShortLines[i % 8])
                say(s, conv, agent, line, at += 120);
        }
        // Adds a private agent note 30 s after the last line.
        if (i == 2 || i == 9)
            say(s, conv, agent, {1, "Cliente já ligou duas vezes hoje, tratar com cuidado.", nullptr, true},
                at += 30);
        // This runs for i = 2, 14, 26, 38 and 50, which all map to the e-mail inbox. i = 14 also
        // carries a long history.
        if (conv.inboxId == email && i % 12 == 2) {
            SimMessage m;
            m.accountId = 1;
            m.conversationId = conv.displayId;
            m.type = SimMessage::Incoming;
            m.senderType = QStringLiteral("Contact");
            m.senderId = conv.contactId;
            m.content = QStringLiteral(
                "Prezados, segue em anexo a solicitação de orçamento. Atenciosamente, Compras");
            m.contentAttributes = QJsonObject{
                {QStringLiteral("email"),
                 QJsonObject{
                     {QStringLiteral("subject"), QStringLiteral("Solicitação de orçamento - 50 unidades")},
                     {QStringLiteral("html_content"),
                      QJsonObject{
                          {QStringLiteral("full"),
                           u("<html><body><p>Prezados,</p><p>Gostaríamos de um <b>orçamento</b> para "
                             "<i>50 unidades</i> do modelo QAV-200.</p><ul><li>Entrega em São Paulo</li>"
                             "<li>Pagamento em 30 dias</li></ul><p>Atenciosamente,<br>Compras — Exemplo Ltda."
                             "</p><p><a href=\"https://www.exemplo.com.br\">www.exemplo.com.br</a></p>"
                             "</body></html>")},
                          {QStringLiteral("reply"),
                           QStringLiteral("Prezados, gostaríamos de um orçamento.")}}}}}};
            // Placed 60 s after the previous message, so it is the conversation's latest.
            m.createdAt = at += 60;
            s.addMessage(m);
        }
        // Unread: the agent last looked before the final incoming messages of some conversations.
        if (i % 4 == 0)
            conv.agentLastSeenAt = at - 150;
        else
            conv.agentLastSeenAt = at;
    }

    // Account 2: the agent works only the inbox they are a member of.
    for (int i = 0; i < 10; ++i) {
        // Account 2's conversations get their contacts in order, contacts2[i].
        SimConversation c;
        c.accountId = 2;
        c.contactId = contacts2[i];
        // The site inbox when i % 3 == 2; the WhatsApp one otherwise.
        c.inboxId = i % 3 == 2 ? lojaSite : lojaWhats;
        // Resolved for i = 3 and 7; all others are open.
        c.status = i % 4 == 3 ? QStringLiteral("resolved") : QStringLiteral("open");
        // Odd i goes to user 1. Even i goes to user 5 unless i is a multiple of 3, in which case
        // it is unassigned: i = 0 and i = 6 are unassigned, and i = 2 goes to user 5.
        c.assigneeId = i % 2 ? 1 : (i % 3 ? 5 : 0);
        // Only user 1's conversations (odd i) get the team logística.
        c.teamId = i % 2 ? logistica : 0;
        if (i % 3 == 0)
            c.labels.append(QStringLiteral("troca"));
        // Created 5i + 1 hours ago.
        c.createdAt = now - 3600 * (i * 5 + 1);
        SimConversation &conv = s.addConversation(c);
        qint64 at = conv.createdAt;
        // Lines are 90 s apart. When a conversation is unassigned, its outgoing messages come from
        // user 5.
        for (const Line &line : kShortLines[(i + 3) % 8])
            say(s, conv, conv.assigneeId ? conv.assigneeId : 5, line, at += 90);
        // For odd i, last-seen equals creation, so all three messages are newer. For even i, it is
        // the final message, so none are.
        conv.agentLastSeenAt = i % 2 ? conv.createdAt : at;
    }
}

} // namespace SeedData
