/*
 * Backs the contact detail screen. Once a session and a positive contact id are both set, loadTask
 * fetches the contact, the custom field definitions, all labels and the contact's labels side by
 * side, and it fills the form, the custom fields and the label lists only if all four arrived.
 * Save, block, delete, channel listing and conversation start each run under their own
 * RequestRunner key, whose busy state blocks a second run. Results reach the view through the
 * toast, finished, channelsListed and conversationStarted signals, and m_loadRound discards
 * answers from a load that a newer one replaced.
 */
#include "ContactScreen.h"

#include "models/ConversationListModel.h"
#include "models/OrderedJson.h"
#include "models/RemoteUrl.h"
#include "services/ChatwootApi.h"

#include <QCoreApplication>
#include <QJsonArray>

namespace {
const QString kName = QStringLiteral("name");
const QString kPhone = QStringLiteral("phone");
const QString kEmail = QStringLiteral("email");

const QString kLoadContact = QStringLiteral("contact");
const QString kLoadFields = QStringLiteral("fields");
const QString kLoadLabels = QStringLiteral("labels");
const QString kLoadContactLabels = QStringLiteral("contactLabels");
const QString kSave = QStringLiteral("save");
const QString kBlock = QStringLiteral("block");
const QString kRemove = QStringLiteral("remove");
const QString kChannels = QStringLiteral("channels");
const QString kCreate = QStringLiteral("create");

// A local tr, so the free functions here translate under the "ContactScreen" context.
QString tr(const char *text) {
    return QCoreApplication::translate("ContactScreen", text);
}

// None of the three fields is marked required or given a length limit here.
QList<FormModel::Field> fields() {
    FormModel::Field name;
    name.key = kName;
    name.label = tr("Nome");
    FormModel::Field phone;
    phone.key = kPhone;
    phone.label = tr("Telefone");
    FormModel::Field email;
    email.key = kEmail;
    email.type = FormModel::Type::Email;
    email.label = tr("Email");
    return {name, phone, email};
}

// A missing or null text member reads as "".
QString textOf(const QJsonObject &record, QLatin1String key) {
    const QJsonValue v = record.value(key);
    return v.isString() ? v.toString() : QString();
}
} // namespace

ContactScreen::ContactScreen(QObject *parent)
    : QObject(parent)
    , m_requests(new RequestRunner(this))
    , m_form(new FormModel(fields(), this))
    , m_customFields(new CustomFields(this)) {
    // A busy change under any key, the load keys included, re-emits stateChanged, so every busy
    // property is read again.
    connect(m_requests, &RequestRunner::busyChanged, this, &ContactScreen::stateChanged);
    // Editing the name changes displayName and initial, so the header is refreshed.
    connect(m_form, &FormModel::valuesChanged, this, &ContactScreen::headerChanged);
}

void ContactScreen::setSession(AccountSession *session) {
    if (m_session == session)
        return;
    m_session = session;
    Q_EMIT sessionChanged();
    // Both setters call load, which waits for a session and a positive id, so the order in which
    // they are set does not matter.
    load();
}

void ContactScreen::setContactId(qint64 id) {
    if (m_contactId == id)
        return;
    m_contactId = id;
    Q_EMIT contactIdChanged();
    load();
}

std::shared_ptr<ChatwootApi> ContactScreen::api() const {
    return m_session ? m_session->api() : nullptr;
}

bool ContactScreen::saving() const {
    return m_requests->isBusy(kSave);
}
bool ContactScreen::deleting() const {
    return m_requests->isBusy(kRemove);
}
bool ContactScreen::creating() const {
    return m_requests->isBusy(kCreate);
}
bool ContactScreen::listingChannels() const {
    return m_requests->isBusy(kChannels);
}
bool ContactScreen::blocking() const {
    return m_requests->isBusy(kBlock);
}

QString ContactScreen::displayName() const {
    const QString name = m_form->value(kName);
    // The placeholder is only for display; the form value stays empty.
    return name.isEmpty() ? tr("Sem nome") : name;
}

QString ContactScreen::initial() const {
    return ConversationListModel::initialOf(m_form->value(kName));
}

QString ContactScreen::initialOf(const QString &name) const {
    return ConversationListModel::initialOf(name);
}

// Offered labels are every known label the contact lacks, in the order of the full list.
QStringList ContactScreen::labelCandidates() const {
    QStringList out;
    for (const QString &title : m_allLabels)
        if (!m_labels.contains(title))
            out.append(title);
    return out;
}

void ContactScreen::load() {
    if (!m_session || m_contactId <= 0)
        return;
    loadTask();
}

QCoro::Task<> ContactScreen::loadTask() {
    const std::shared_ptr<ChatwootApi> client = api();
    if (!client || m_contactId <= 0)
        co_return;
    // The screen may be destroyed while this coroutine waits; the QPointer tells whether it still
    // exists after each await.
    QPointer<ContactScreen> self(this);
    // Each load takes a new round; an older load that resumes after this one started sees a
    // different m_loadRound and drops its results.
    const quint64 round = ++m_loadRound;
    const qint64 id = m_contactId;
    m_loading = true;
    // m_ready stays false until this load succeeds, which blocks saving and blocking meanwhile.
    m_ready = false;
    m_loadError.clear();
    Q_EMIT stateChanged();

    std::optional<QJsonObject> contact;
    std::optional<QList<CustomFieldDef>> definitions;
    std::optional<QStringList> allLabels;
    std::optional<QStringList> contactLabels;
    QString failure;
    // Only the first failure text is kept, so the error shown is the earliest of the four to
    // arrive.
    auto failed = [&failure](const QString &text) {
        if (failure.isEmpty())
            failure = text;
    };
    // Side by side: the screen shows after one round trip.
    auto contactRequest = m_requests->run(
        kLoadContact, Operation::LoadContact, client->contact(id),
        [&](QJsonObject c) { contact = std::move(c); }, failed);
    auto fieldsRequest = m_requests->run(
        kLoadFields, Operation::LoadContact, client->customFields(),
        [&](QList<CustomFieldDef> d) { definitions = std::move(d); }, failed);
    auto labelsRequest = m_requests->run(
        kLoadLabels, Operation::LoadContact, client->labels(),
        [&](QStringList l) { allLabels = std::move(l); }, failed);
    auto contactLabelsRequest = m_requests->run(
        kLoadContactLabels, Operation::LoadContact, client->contactLabels(id),
        [&](QStringList l) { contactLabels = std::move(l); }, failed);
    // All four are awaited before any local is read, which keeps the locals captured by reference
    // in the callbacks alive while those callbacks can still run.
    co_await std::move(contactRequest);
    co_await std::move(fieldsRequest);
    co_await std::move(labelsRequest);
    co_await std::move(contactLabelsRequest);
    // Gone, or a newer load took over (its answers are the ones that count).
    if (!self || round != m_loadRound)
        co_return;

    m_loading = false;
    // If any of the four is missing, the whole load fails.
    if (!contact || !definitions || !allLabels || !contactLabels) {
        // Nothing half-loaded is shown: a save from it would blank what the server holds.
        m_loadError = failure.isEmpty() ? tr("Erro ao carregar contato.") : failure;
        Q_EMIT stateChanged();
        co_return;
    }
    // The form is refilled from the contact; phone comes from "phone_number", and non-string
    // members become empty.
    m_form->begin({}, {},
                  {{kName, textOf(*contact, QLatin1String("name"))},
                   {kPhone, textOf(*contact, QLatin1String("phone_number"))},
                   {kEmail, textOf(*contact, QLatin1String("email"))}});
    // The thumbnail goes through safeRemoteUrl against the server's base URL and is kept fully
    // encoded; conversationRecord reuses it.
    m_thumbnail = safeRemoteUrl(textOf(*contact, QLatin1String("thumbnail")), m_session->server().baseUrl())
                      .toString(QUrl::FullyEncoded);
    QList<CustomFieldDef> ofContacts;
    // Only definitions whose isContact() holds are offered on this screen.
    for (const CustomFieldDef &d : std::as_const(*definitions))
        if (d.isContact())
            ofContacts.append(d);
    // The attributes go back as loaded, with only what the agent edited changed: keys no
    // definition names (a bot's, say) stay, and a definition left alone is not written as null.
    m_customFields->setUp(ofContacts, contact->value(QLatin1String("custom_attributes")).toObject());
    m_allLabels = *allLabels;
    m_labels.clear();
    // Duplicates in the contact's labels collapse to one, keeping the first position.
    for (const QString &title : std::as_const(*contactLabels))
        if (!m_labels.contains(title))
            m_labels.append(title);
    // Only a JSON true counts as blocked; a missing member or a string is unblocked.
    const bool blocked = contact->value(QLatin1String("blocked")) == QJsonValue(true);
    if (blocked != m_blocked) {
        m_blocked = blocked;
        Q_EMIT blockedChanged();
    }
    // The signals go out only after every field is set, so a view reacting to any of them reads
    // complete data.
    m_ready = true;
    Q_EMIT loadedChanged();
    Q_EMIT labelsChanged();
    Q_EMIT headerChanged();
    Q_EMIT stateChanged();
}

void ContactScreen::save() {
    saveTask();
}

QCoro::Task<> ContactScreen::saveTask() {
    const std::shared_ptr<ChatwootApi> client = api();
    // Requires a successful load, so a save never sends the blanks of an unloaded form.
    if (!client || !m_ready || saving())
        co_return;
    QPointer<ContactScreen> self(this);
    const qint64 id = m_contactId;
    const OrderedJson body = OrderedJson::object({
        {QStringLiteral("name"), m_form->trimmed(kName)},
        {QStringLiteral("phone_number"), m_form->trimmed(kPhone)},
        {QStringLiteral("email"), m_form->trimmed(kEmail)},
        {QStringLiteral("custom_attributes"), QJsonValue(m_customFields->attributes())},
    });
    // Labels are copied now, so label edits made while the contact request is in flight do not
    // enter this save.
    const QStringList labels = m_labels;
    bool contactSaved = false;
    // contactSaved is set only by the success callback; when it is still false afterwards, the
    // failure text is left in m_requests->error(kSave).
    auto contactRequest = m_requests->run(kSave, Operation::SaveContact, client->updateContact(id, body),
                                          [&contactSaved] { contactSaved = true; });
    co_await std::move(contactRequest);
    if (!self)
        co_return;
    if (!contactSaved) {
        if (const QString error = m_requests->error(kSave); !error.isEmpty())
            Q_EMIT toast(error, ToastKind::Failure);
        co_return;
    }
    // Labels are written only after the contact itself is saved. A labels failure leaves the
    // contact change already stored, and both requests share kSave with no wait between them, so
    // saving() stays true across the two.
    bool labelsSaved = false;
    auto labelsRequest = m_requests->run(kSave, Operation::SaveContact, client->setContactLabels(id, labels),
                                         [&labelsSaved] { labelsSaved = true; });
    co_await std::move(labelsRequest);
    if (!self)
        co_return;
    if (!labelsSaved) {
        if (const QString error = m_requests->error(kSave); !error.isEmpty())
            Q_EMIT toast(error, ToastKind::Failure);
        co_return;
    }
    // The empty first argument tells the view this was not a deletion, unlike remove's "deleted".
    Q_EMIT finished(QString(), tr("✓ Contato atualizado"));
}

void ContactScreen::toggleBlock() {
    toggleBlockTask();
}

QCoro::Task<> ContactScreen::toggleBlockTask() {
    const std::shared_ptr<ChatwootApi> client = api();
    // One change at a time: a second one would race the first's answer.
    if (!client || !m_ready || blocking())
        co_return;
    // The flag flips before the request is sent; the failure callback flips it back and tells why.
    const bool wanted = !m_blocked;
    m_blocked = wanted;
    Q_EMIT blockedChanged();
    auto request = m_requests->run(
        kBlock, wanted ? Operation::BlockContact : Operation::UnblockContact,
        client->updateContact(m_contactId, OrderedJson::object({{QStringLiteral("blocked"), wanted}})),
        [this, wanted] {
            // Blocking is toasted with the Failure kind and unblocking with Success.
            Q_EMIT toast(wanted ? tr("🚫 Contato bloqueado") : tr("✓ Contato desbloqueado"),
                         wanted ? ToastKind::Failure : ToastKind::Success);
        },
        [this, wanted](const QString &error) {
            m_blocked = !wanted;
            Q_EMIT blockedChanged();
            Q_EMIT toast(error, ToastKind::Failure);
        });
    co_await std::move(request);
}

void ContactScreen::remove() {
    removeTask();
}

QCoro::Task<> ContactScreen::removeTask() {
    const std::shared_ptr<ChatwootApi> client = api();
    // A second delete while one is pending is ignored.
    if (!client || deleting())
        co_return;
    auto request = m_requests->run(
        kRemove, Operation::DeleteContact, client->deleteContact(m_contactId),
        [this] { Q_EMIT finished(QStringLiteral("deleted"), tr("Contato excluído")); },
        [this](const QString &error) { Q_EMIT toast(error, ToastKind::Failure); });
    co_await std::move(request);
}

void ContactScreen::addLabel(const QString &title) {
    // Empty or already-present titles are ignored; changes stay local until save sends them.
    if (title.isEmpty() || m_labels.contains(title))
        return;
    m_labels.append(title);
    Q_EMIT labelsChanged();
}

void ContactScreen::removeLabel(const QString &title) {
    // removeAll returns how many were removed; 0 means there is nothing to announce.
    if (m_labels.removeAll(title) > 0)
        Q_EMIT labelsChanged();
}

void ContactScreen::listChannels() {
    listChannelsTask();
}

QCoro::Task<> ContactScreen::listChannelsTask() {
    const std::shared_ptr<ChatwootApi> client = api();
    if (!client || listingChannels())
        co_return;
    auto request = m_requests->run(
        kChannels, Operation::ListChannels, client->inboxes(),
        [this](const QJsonArray &inboxes) {
            QVariantList out;
            // Each inbox becomes a map for QML with the id as a double. An entry that is not an
            // object becomes id 0 with blank texts.
            for (const QJsonValue &v : inboxes) {
                const QJsonObject inbox = v.toObject();
                out.append(QVariantMap{
                    {QStringLiteral("id"), inbox.value(QLatin1String("id")).toDouble()},
                    {QStringLiteral("name"), textOf(inbox, QLatin1String("name"))},
                    {QStringLiteral("channelType"), textOf(inbox, QLatin1String("channel_type"))}});
            }
            Q_EMIT channelsListed(out);
        },
        [this](const QString &error) { Q_EMIT toast(error, ToastKind::Failure); });
    co_await std::move(request);
}

void ContactScreen::startConversation(double inboxId) {
    // The QML number is truncated to qint64; the task refuses 0 or less.
    startConversationTask(qint64(inboxId));
}

QCoro::Task<> ContactScreen::startConversationTask(qint64 inboxId) {
    const std::shared_ptr<ChatwootApi> client = api();
    if (!client || inboxId <= 0 || creating())
        co_return;
    // No source id: the server derives it from the contact in the form each channel wants (the
    // phone's digits for WhatsApp), where the phone as stored ("+55…") would be refused.
    auto request = m_requests->run(
        kCreate, Operation::StartConversation, client->createConversation(m_contactId, inboxId, QString()),
        [this](qint64 conversationId) {
            // A success without a positive id is reported as a bad-answer failure through
            // failureText, so no empty conversation is opened.
            if (conversationId > 0)
                Q_EMIT conversationStarted(conversationRecord(conversationId));
            else
                Q_EMIT toast(
                    failureText(Operation::StartConversation,
                                std::make_exception_ptr(RequestError(RequestError::Kind::BadAnswer,
                                                                     QStringLiteral("no conversation id")))),
                    ToastKind::Failure);
        },
        [this](const QString &error) { Q_EMIT toast(error, ToastKind::Failure); });
    co_await std::move(request);
}

// Builds a minimal conversation record for the view: status "open" and a meta.sender holding the
// contact's id, the current form name and the loaded thumbnail, with ids as doubles for QML.
QVariantMap ContactScreen::conversationRecord(qint64 conversationId) const {
    const QVariantMap sender{{QStringLiteral("id"), double(m_contactId)},
                             {QStringLiteral("name"), m_form->value(kName)},
                             {QStringLiteral("thumbnail"), m_thumbnail}};
    return {{QStringLiteral("id"), double(conversationId)},
            {QStringLiteral("status"), QStringLiteral("open")},
            {QStringLiteral("meta"), QVariantMap{{QStringLiteral("sender"), sender}}}};
}
