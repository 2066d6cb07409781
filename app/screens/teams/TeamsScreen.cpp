/*
 * Configures the shared list screen for teams. It supplies the name and description columns, a
 * create form with those two fields, and teams() as the loader, and attaches a members editor
 * wired to the team-member calls. A row's edit opens that editor instead of the form. save
 * validates the form and creates a team. askRemove asks for confirmation before remove deletes
 * one, each reporting through the list screen's runSave and runRemove.
 */
#include "TeamsScreen.h"

#include "services/ChatwootApi.h"

#include <QCoreApplication>

namespace {
QString name(const QJsonObject &r) {
    return r.value(QLatin1String("name")).toString();
}
QString description(const QJsonObject &r) {
    return r.value(QLatin1String("description")).toString();
}

// Only the name is required; both fields are limited to 255 characters.
QList<FormModel::Field> fields() {
    FormModel::Field teamName;
    teamName.key = QStringLiteral("name");
    teamName.label = QCoreApplication::translate("TeamsScreen", "Nome da fila");
    teamName.required = true;
    teamName.maxLength = 255;
    FormModel::Field text;
    text.key = QStringLiteral("description");
    text.label = QCoreApplication::translate("TeamsScreen", "Descrição (opcional)");
    text.maxLength = 255;
    return {teamName, text};
}

// Awaits the creation and drops the returned team object, turning the request into a plain
// QCoro::Task<>.
QCoro::Task<> created(QCoro::Task<QJsonObject> request) {
    co_await std::move(request);
}
} // namespace

TeamsScreen::TeamsScreen(QObject *parent)
    : ListScreen(
          {
              {"name", [](const QJsonObject &r) { return name(r); }},
              {"description", [](const QJsonObject &r) { return description(r); }},
          },
          {"name", "description"}, fields(), Operation::LoadTeams,
          [](std::shared_ptr<ChatwootApi> api) { return api->teams(); }, parent) {
    // The Kind's fields in order: load operation, save operation, members loader, members saver,
    // and the text shown after a successful save.
    addMembers({Operation::LoadTeamMembers, Operation::SaveTeamMembers,
                [](std::shared_ptr<ChatwootApi> api, qint64 id) { return api->teamMembers(id); },
                [](std::shared_ptr<ChatwootApi> api, qint64 id, QList<qint64> ids) {
                    return api->setTeamMembers(id, std::move(ids));
                },
                tr("Agentes atualizados")});
}

void TeamsScreen::create() {
    // The form is prepared before formRequested, so the sheet shows it blank with the create
    // button.
    form()->begin(tr("Nova fila"), tr("Criar"), {});
    Q_EMIT formRequested();
}

void TeamsScreen::edit(qint64 id) {
    const int row = model()->rowOfId(id);
    // An id no longer in the model, for example after a reload removed it, does nothing.
    if (row < 0)
        return;
    // The title quotes the team's current name: a team named "Suporte" gives Agentes da fila
    // "Suporte".
    members()->open(id, tr("Agentes da fila \"%1\"").arg(name(model()->record(row))));
}

void TeamsScreen::save() {
    saveTask();
}

QCoro::Task<> TeamsScreen::saveTask() {
    // A creation already running or an invalid form returns without a request, so a double tap
    // cannot create two teams.
    if (form()->busy() || !form()->validate())
        co_return;
    const std::shared_ptr<ChatwootApi> client = api();
    if (!client)
        co_return;
    auto request = runSave(Operation::CreateTeam,
                           created(client->createTeam(form()->trimmed(QStringLiteral("name")),
                                                      form()->trimmed(QStringLiteral("description")))),
                           tr("Fila criada"));
    co_await std::move(request);
}

void TeamsScreen::askRemove(qint64 id) {
    // Same guard as edit: an unknown id asks nothing.
    const int row = model()->rowOfId(id);
    if (row < 0)
        return;
    Q_EMIT confirmRequested(
        tr("Excluir fila"),
        tr("Excluir a fila \"%1\"? Esta ação é irreversível.").arg(name(model()->record(row))), tr("Excluir"),
        id);
}

void TeamsScreen::remove(qint64 id) {
    removeTask(id);
}

QCoro::Task<> TeamsScreen::removeTask(qint64 id) {
    const std::shared_ptr<ChatwootApi> client = api();
    if (!client)
        co_return;
    // Success and failure reporting are left to runRemove along with the text shown on success.
    auto request = runRemove(Operation::DeleteTeam, client->deleteTeam(id), tr("Fila excluída"));
    co_await std::move(request);
}
