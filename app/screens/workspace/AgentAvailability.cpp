/*
 * Holds the availability value shown for the agent. loadTask fetches it through the bound
 * session's API. chooseTask shows a choice at once, sends it, and restores the value shown before
 * it when the request fails. Both go through one RequestRunner under the same key. Static helpers
 * map a value to its label, its theme colour and the sheet's three rows.
 */
#include "AgentAvailability.h"
#include "core/QavTheme.h"
#include "core/RequestRunner.h"
#include "services/AccountSession.h"
#include "services/ChatwootApi.h"

#include <QVariantMap>

namespace {
// Loads and choices share one key: a choice overtakes a load on its way, and only the newest
// choice may bring the old value back.
const QString kKey = QStringLiteral("availability");
} // namespace

AgentAvailability::AgentAvailability(QObject *parent)
    : QObject(parent)
    , m_requests(new RequestRunner(this)) {}

void AgentAvailability::bind(AccountSession *session) {
    // Pending answers are dropped before the session changes, so none of them lands on the new
    // account.
    m_requests->dropPending();
    m_session = session;
}

QCoro::Task<> AgentAvailability::loadTask() {
    // Without a session nothing loads and the value shown stays as it was, "online" at first.
    if (!m_session)
        co_return;
    const std::shared_ptr<ChatwootApi> api = m_session->api();
    auto request = m_requests->run(kKey, Operation::LoadAvailability, api->myAvailability(),
                                   [this](QString value) { show(value); });
    co_await std::move(request);
}

void AgentAvailability::choose(const QString &value) {
    chooseTask(value);
}

QCoro::Task<> AgentAvailability::chooseTask(QString value) {
    // Captured before showing the choice: with "online" shown, choosing "busy" and failing shows
    // "online" again.
    const QString previous = m_value;
    show(value);
    // Even with no session the choice stays shown; only the request is skipped.
    if (!m_session)
        co_return;
    const std::shared_ptr<ChatwootApi> api = m_session->api();
    auto request = m_requests->run(
        kKey, Operation::SetAvailability, api->setAvailability(value), [] {},
        [this, previous](const QString &) { show(previous); });
    co_await std::move(request);
}

void AgentAvailability::show(const QString &value) {
    // An equal value emits nothing, so repeated loads do not re-notify QML.
    if (m_value == value)
        return;
    m_value = value;
    Q_EMIT valueChanged();
}

QString AgentAvailability::labelOf(const QString &value) {
    if (value == QLatin1String("online"))
        return tr("Disponível");
    if (value == QLatin1String("busy"))
        return tr("Ocupado");
    if (value == QLatin1String("offline"))
        return tr("Invisível");
    // Any other value gets an empty label.
    return {};
}

QColor AgentAvailability::colorOf(const QString &value) {
    const QavTheme *theme = QavTheme::instance();
    if (value == QLatin1String("online"))
        return theme->success;
    if (value == QLatin1String("busy"))
        return theme->warning;
    // "offline" and any unknown value share the grey dot.
    return theme->grey;
}

QVariantList AgentAvailability::options() {
    QVariantList out;
    // The rows keep this order: online, busy, offline.
    for (const QString &value : {QStringLiteral("online"), QStringLiteral("busy"), QStringLiteral("offline")})
        out.append(QVariantMap{{QStringLiteral("value"), value},
                               {QStringLiteral("label"), labelOf(value)},
                               {QStringLiteral("color"), colorOf(value)}});
    return out;
}
