/*
 * Configures the shared ListScreen for canned responses. The constructor supplies the row values,
 * the searched columns, the form and the load request. create and edit open the form, edit
 * preloading it from the row's record together with its id. saveTask chooses between create and
 * update by the form's record id, and askRemove confirms before removeTask deletes.
 */
#include "CannedScreen.h"

#include "services/ChatwootApi.h"

#include <QCoreApplication>

namespace {
QString shortCode(const QJsonObject &r) {
    return r.value(QLatin1String("short_code")).toString();
}
QString content(const QJsonObject &r) {
    return r.value(QLatin1String("content")).toString();
}

// The short code shows "/" as a fixed prefix and is capped at 100 characters; the message is
// multi-line and capped at 5000. Both are required.
QList<FormModel::Field> fields() {
    FormModel::Field code;
    code.key = QStringLiteral("shortCode");
    code.label = QCoreApplication::translate("CannedScreen", "Atalho (ex: bomdia)");
    code.prefix = QStringLiteral("/");
    code.required = true;
    code.maxLength = 100;
    FormModel::Field text;
    text.key = QStringLiteral("content");
    text.type = FormModel::Type::MultiLine;
    text.label = QCoreApplication::translate("CannedScreen", "Mensagem");
    text.required = true;
    text.maxLength = 5000;
    return {code, text};
}
} // namespace

CannedScreen::CannedScreen(QObject *parent)
    : ListScreen(
          {
              {"shortCode", [](const QJsonObject &r) { return shortCode(r); }},
              {"content", [](const QJsonObject &r) { return content(r); }},
          },
          {"shortCode", "content"}, fields(), Operation::LoadCanned,
          [](std::shared_ptr<ChatwootApi> api) { return api->cannedResponses(); }, parent) {}

QString CannedScreen::shortCodeOf(const QString &typed) {
    // Every slash goes, not only a leading one, after trimming: " /bom/dia " gives "bomdia".
    return typed.trimmed().remove(QLatin1Char('/'));
}

void CannedScreen::create() {
    // No record id is passed, so saveTask later reads 0 and creates.
    form()->begin(tr("Nova resposta pronta"), tr("Criar"), {});
    Q_EMIT formRequested();
}

void CannedScreen::edit(qint64 id) {
    const int row = model()->rowOfId(id);
    if (row < 0)
        return;
    const QJsonObject r = model()->record(row);
    // The id given here comes back through recordId and makes saveTask update instead of create.
    form()->begin(tr("Editar resposta pronta"), tr("Salvar"),
                  {{QStringLiteral("shortCode"), shortCode(r)}, {QStringLiteral("content"), content(r)}}, id);
    Q_EMIT formRequested();
}

void CannedScreen::save() {
    saveTask();
}

QCoro::Task<> CannedScreen::saveTask() {
    // Emptiness is judged on what was typed, before the slashes go.
    if (form()->busy() || !form()->validate())
        co_return;
    const std::shared_ptr<ChatwootApi> client = api();
    if (!client)
        co_return;
    const QString code = shortCodeOf(form()->value(QStringLiteral("shortCode")));
    const QString text = form()->trimmed(QStringLiteral("content"));
    const qint64 id = form()->recordId();
    // 0 means the form was opened by create.
    if (id == 0) {
        auto request =
            runSave(Operation::CreateCanned, client->createCannedResponse(code, text), tr("Resposta criada"));
        co_await std::move(request);
    } else {
        auto request = runSave(Operation::UpdateCanned, client->updateCannedResponse(id, code, text),
                               tr("Resposta salva"));
        co_await std::move(request);
    }
}

void CannedScreen::askRemove(qint64 id) {
    // A row that is gone by now asks nothing.
    const int row = model()->rowOfId(id);
    if (row < 0)
        return;
    // The confirmation shows the code with its "/", as the composer writes it.
    Q_EMIT confirmRequested(tr("Excluir resposta"),
                            tr("Excluir \"/%1\"?").arg(shortCode(model()->record(row))), tr("Excluir"), id);
}

void CannedScreen::remove(qint64 id) {
    removeTask(id);
}

QCoro::Task<> CannedScreen::removeTask(qint64 id) {
    const std::shared_ptr<ChatwootApi> client = api();
    // Nothing is deleted when there is no API.
    if (!client)
        co_return;
    auto request = runRemove(Operation::DeleteCanned, client->deleteCannedResponse(id), tr("Excluída"));
    co_await std::move(request);
}
