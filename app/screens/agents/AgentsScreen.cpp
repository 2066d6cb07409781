/*
 * Configures the shared ListScreen for agents. The constructor hands it the per-row values read
 * from each agent record, the searched columns, the invite form and the request that loads the
 * list. create opens the form with the role preset, saveTask sends the invitation through runSave,
 * and askRemove asks for a confirmation before remove deletes by id through runRemove.
 */
#include "AgentsScreen.h"

#include "models/ConversationListModel.h"
#include "services/ChatwootApi.h"

#include <QCoreApplication>

namespace {
// QJsonValue::toString gives "" for a missing or non-string member.
QString name(const QJsonObject &r) {
    return r.value(QLatin1String("name")).toString();
}
QString email(const QJsonObject &r) {
    return r.value(QLatin1String("email")).toString();
}

// The invite form: name and e-mail are required and capped at 255 characters, and role is a
// required choice that sends "agent" or "administrator" under translated labels.
QList<FormModel::Field> fields() {
    FormModel::Field name;
    name.key = QStringLiteral("name");
    name.label = QCoreApplication::translate("AgentsScreen", "Nome");
    name.required = true;
    name.maxLength = 255;
    FormModel::Field email;
    email.key = QStringLiteral("email");
    email.type = FormModel::Type::Email;
    email.label = QCoreApplication::translate("AgentsScreen", "E-mail");
    email.required = true;
    email.maxLength = 255;
    FormModel::Field role;
    role.key = QStringLiteral("role");
    role.type = FormModel::Type::Choice;
    role.label = QCoreApplication::translate("AgentsScreen", "Papel");
    role.required = true;
    role.choices = {
        {QCoreApplication::translate("AgentsScreen", "Agente"), QStringLiteral("agent")},
        {QCoreApplication::translate("AgentsScreen", "Administrador"), QStringLiteral("administrator")}};
    return {name, email, role};
}
} // namespace

AgentsScreen::AgentsScreen(QObject *parent)
    : ListScreen(
          {
              {"name", [](const QJsonObject &r) { return name(r); }},
              {"email", [](const QJsonObject &r) { return email(r); }},
              {"initial", [](const QJsonObject &r) { return ConversationListModel::initialOf(name(r)); }},
              {"online", [](const QJsonObject &r) { return isOnline(r); }},
              {"pending", [](const QJsonObject &r) { return isPending(r); }},
              {"detail", [](const QJsonObject &r) { return detailOf(r); }},
          },
          {"name", "email"}, fields(), Operation::LoadAgents,
          [](std::shared_ptr<ChatwootApi> api) { return api->agents(); }, parent) {}

bool AgentsScreen::isOnline(const QJsonObject &agent) {
    // Only the exact string "online" matches; a missing member or any other value is offline.
    return agent.value(QLatin1String("availability_status")) == QLatin1String("online");
}

bool AgentsScreen::isPending(const QJsonObject &agent) {
    const QJsonValue confirmed = agent.value(QLatin1String("confirmed"));
    // A missing or non-bool "confirmed" is not pending.
    return confirmed.isBool() && !confirmed.toBool();
}

QString AgentsScreen::detailOf(const QJsonObject &agent) {
    // Example: role "agent" with availability "busy" gives "agent · offline".
    return agent.value(QLatin1String("role")).toString() + QStringLiteral(" · ") +
           (isOnline(agent) ? QStringLiteral("online") : QStringLiteral("offline"));
}

void AgentsScreen::create() {
    // The role starts as "agent", so the required choice is already filled.
    form()->begin(tr("Adicionar agente"), tr("Convidar"),
                  {{QStringLiteral("role"), QStringLiteral("agent")}});
    Q_EMIT formRequested();
}

void AgentsScreen::save() {
    saveTask();
}

QCoro::Task<> AgentsScreen::saveTask() {
    // A form that is still sending or fails validation sends nothing.
    if (form()->busy() || !form()->validate())
        co_return;
    const std::shared_ptr<ChatwootApi> client = api();
    // Without a session API there is nothing to send to.
    if (!client)
        co_return;
    // The address is trimmed once and used both in the request and in the success text.
    const QString address = form()->trimmed(QStringLiteral("email"));
    auto request = runSave(Operation::InviteAgent,
                           client->createAgent(form()->trimmed(QStringLiteral("name")), address,
                                               form()->value(QStringLiteral("role"))),
                           tr("Convite enviado para ") + address);
    co_await std::move(request);
}

void AgentsScreen::askRemove(qint64 id) {
    // An id that is no longer in the model asks nothing.
    const int row = model()->rowOfId(id);
    if (row < 0)
        return;
    Q_EMIT confirmRequested(tr("Remover agente"),
                            tr("Remover \"%1\" desta conta?").arg(name(model()->record(row))), tr("Remover"),
                            id);
}

void AgentsScreen::remove(qint64 id) {
    removeTask(id);
}

QCoro::Task<> AgentsScreen::removeTask(qint64 id) {
    const std::shared_ptr<ChatwootApi> client = api();
    // Nothing is removed when there is no API.
    if (!client)
        co_return;
    auto request = runRemove(Operation::DeleteAgent, client->deleteAgent(id), tr("Agente removido"));
    co_await std::move(request);
}
