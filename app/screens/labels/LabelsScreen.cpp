/*
 * Lists the account's labels through ListScreen with their colour and per-label counts, and
 * provides the create/edit form and removal. After each load, loaded queues every titled label and
 * startCounts keeps at most four count tasks running; each task asks the conversation and contact
 * counts together, stores them in m_counts by title, refreshes that row, then frees its slot and
 * starts the next queued label. A save normalises the title with titleOf and upper-cases the
 * colour, and the form's record id picks create (0) or update. Removal first emits
 * confirmRequested; remove sends the delete.
 */
#include "LabelsScreen.h"

#include "services/ChatwootApi.h"

#include <QCoreApplication>
#include <QPointer>
#include <QRegularExpression>

namespace {
// Used both for a record without a string colour and to prefill the new-label form.
const QString kDefaultColor = QStringLiteral("#6C5CE7");

QString title(const QJsonObject &r) {
    return r.value(QLatin1String("title")).toString();
}
QString colorText(const QJsonObject &r) {
    const QJsonValue v = r.value(QLatin1String("color"));
    // A missing, null or non-string colour falls back to the default, so the edit form always
    // starts with a valid "#RRGGBB".
    return v.isString() ? v.toString() : kDefaultColor;
}

// Both fields are required; each check returns an empty string when the text is valid and the
// message to show otherwise.
QList<FormModel::Field> fields() {
    FormModel::Field name;
    name.key = QStringLiteral("title");
    name.label = QCoreApplication::translate("LabelsScreen", "Nome do marcador");
    name.hint = QCoreApplication::translate("LabelsScreen", "ex: cliente_vip");
    name.required = true;
    name.maxLength = 255;
    name.check = [](const QString &text) {
        // What the server takes once the title is normalised: letters, digits, "-" and "_".
        static const QRegularExpression valid(QStringLiteral("^[\\w-]+$"),
                                              QRegularExpression::UseUnicodePropertiesOption);
        // The check runs on the normalised title: "Cliente VIP" passes as "cliente_vip", while
        // "a.b" fails on the dot.
        return valid.match(LabelsScreen::titleOf(text)).hasMatch()
                   ? QString()
                   : QCoreApplication::translate("LabelsScreen", "Use apenas letras, números, - e _.");
    };
    FormModel::Field color;
    color.key = QStringLiteral("color");
    color.type = FormModel::Type::Color;
    color.label = QCoreApplication::translate("LabelsScreen", "Cor");
    color.required = true;
    color.check = [](const QString &text) {
        // The form takes only six hex digits, though colorOf also reads eight.
        static const QRegularExpression hex(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
        return hex.match(text).hasMatch()
                   ? QString()
                   : QCoreApplication::translate("LabelsScreen", "Use uma cor no formato #RRGGBB.");
    };
    return {name, color};
}
} // namespace

LabelsScreen::LabelsScreen(QObject *parent)
    : ListScreen(
          {
              {"name", [](const QJsonObject &r) { return title(r); }},
              {"color", [](const QJsonObject &r) { return colorOf(colorText(r)); }},
              {"countsKnown", [this](const QJsonObject &r) { return m_counts.contains(title(r)); }},
              {"conversations", [this](const QJsonObject &r) { return m_counts.value(title(r)).first; }},
              {"contacts", [this](const QJsonObject &r) { return m_counts.value(title(r)).second; }},
          },
          {"name"}, fields(), Operation::ListLabels,
          [](std::shared_ptr<ChatwootApi> api) { return api->labelsFull(); }, parent) {}

QString LabelsScreen::titleOf(const QString &typed) {
    // "  Cliente VIP " becomes "cliente_vip"; only spaces are replaced, so any other whitespace
    // inside stays and then fails the form's check.
    return typed.trimmed().toLower().replace(QLatin1Char(' '), QLatin1Char('_'));
}

QColor LabelsScreen::colorOf(const QString &text) {
    static const QRegularExpression hex(QStringLiteral("^#([0-9A-Fa-f]{6}|[0-9A-Fa-f]{8})$"));
    // Anything else gives an invalid colour, including named colours and "#RGB", which
    // QColor::fromString would otherwise accept.
    if (!hex.match(text).hasMatch())
        return {};
    QColor c = QColor::fromString(text);
    return c;
}

void LabelsScreen::loaded() {
    // Labels still waiting from the previous load are dropped; counts already running still finish
    // and give back their slot.
    m_countQueue.clear();
    for (const QJsonObject &r : model()->records())
        if (!title(r).isEmpty())
            m_countQueue.append({RecordListModel::idOf(r), title(r)});
    startCounts();
}

void LabelsScreen::startCounts() {
    // A few labels at a time: hundreds of labels would otherwise send three times as many
    // requests at once, against the server's rate limit, and hold the list's first frame.
    constexpr int kAtOnce = 4;
    // m_countsRunning counts tasks started and not yet ended; each task lowers it when it ends.
    while (m_countsRunning < kAtOnce && !m_countQueue.isEmpty()) {
        const QPair<qint64, QString> next = m_countQueue.takeFirst();
        ++m_countsRunning;
        countTask(next.first, next.second);
    }
}

QCoro::Task<> LabelsScreen::countTask(qint64 id, QString label) {
    const std::shared_ptr<ChatwootApi> client = api();
    // Without a client the slot is given back at once and nothing is asked.
    if (!client) {
        --m_countsRunning;
        co_return;
    }
    // The screen may be destroyed while the request runs; self turns null then, and no member is
    // touched after the await.
    QPointer<LabelsScreen> self(this);
    auto both = [](std::shared_ptr<ChatwootApi> api, QString label) -> QCoro::Task<QPair<qint64, qint64>> {
        // Both asked at once; the pair is known when both have answered.
        auto conversations = api->countConversationsByLabel(label);
        auto contacts = api->countContactsByLabel(label);
        const qint64 n = co_await std::move(conversations);
        // The pair is made only after both answers are in, whichever answers first.
        const qint64 m = co_await std::move(contacts);
        co_return qMakePair(n, m);
    };
    // A failed count leaves the label without counts, silently.
    auto request = requests()->run(QStringLiteral("count:") + label, Operation::ListLabels,
                                   both(client, label), [this, id, label](QPair<qint64, qint64> counts) {
                                       // Keyed by title, so counts of a label survive reloads;
                                       // refreshing the row re-reads its roles, which turns
                                       // countsKnown true.
                                       m_counts.insert(label, counts);
                                       model()->refresh(id);
                                   });
    co_await std::move(request);
    if (!self)
        co_return;
    // The slot is freed only once the request has ended, answered or failed, and the next queued
    // label then starts.
    --m_countsRunning;
    startCounts();
}

void LabelsScreen::create() {
    // A new form carries no record id, so saveTask creates; the colour starts at the default.
    form()->begin(tr("Novo marcador"), tr("Criar"), {{QStringLiteral("color"), kDefaultColor}});
    Q_EMIT formRequested();
}

void LabelsScreen::edit(qint64 id) {
    const int row = model()->rowOfId(id);
    if (row < 0)
        return;
    const QJsonObject r = model()->record(row);
    // The colour is prefilled in upper case, as saveTask sends it, and the record id makes the
    // save an update.
    form()->begin(tr("Editar marcador"), tr("Salvar"),
                  {{QStringLiteral("title"), title(r)}, {QStringLiteral("color"), colorText(r).toUpper()}},
                  id);
    Q_EMIT formRequested();
}

void LabelsScreen::save() {
    saveTask();
}

QCoro::Task<> LabelsScreen::saveTask() {
    // A form already sending is not sent again; validate runs both fields' checks.
    if (form()->busy() || !form()->validate())
        co_return;
    const std::shared_ptr<ChatwootApi> client = api();
    if (!client)
        co_return;
    // The title is not trimmed here because titleOf trims it.
    const QString name = titleOf(form()->value(QStringLiteral("title")));
    const QString color = form()->trimmed(QStringLiteral("color")).toUpper();
    const qint64 id = form()->recordId();
    // A record id of 0 means the form was begun by create.
    if (id == 0) {
        auto request =
            runSave(Operation::CreateLabel, client->createLabel(name, color), tr("Marcador criado"));
        co_await std::move(request);
    } else {
        auto request =
            runSave(Operation::UpdateLabel, client->updateLabel(id, name, color), tr("Marcador salvo"));
        co_await std::move(request);
    }
}

void LabelsScreen::askRemove(qint64 id) {
    const int row = model()->rowOfId(id);
    if (row < 0)
        return;
    // The id travels with the question so the answer can name the label to delete.
    Q_EMIT confirmRequested(
        tr("Excluir marcador"),
        tr("Excluir \"%1\"? Será removido de todas as conversas.").arg(title(model()->record(row))),
        tr("Excluir"), id);
}

void LabelsScreen::remove(qint64 id) {
    removeTask(id);
}

QCoro::Task<> LabelsScreen::removeTask(qint64 id) {
    const std::shared_ptr<ChatwootApi> client = api();
    if (!client)
        co_return;
    // The request is sent only after the confirmation, through remove.
    auto request = runRemove(Operation::DeleteLabel, client->deleteLabel(id), tr("Excluído"));
    co_await std::move(request);
}
