#include "TestSupport.h"
#include "ChatwootSim.h"
#include "SeedData.h"
#include "services/ChatwootCable.h"
#include "services/Storage.h"

#include <algorithm>

#include <QFile>
#include <QQuickItem>
#include <QSignalSpy>
#include <QStandardPaths>

TestSupport::IsolatedStores::IsolatedStores(bool keychain) {
    QStandardPaths::setTestModeEnabled(true);
    preferencesFile = dir.filePath(QStringLiteral("preferences.ini"));
    Storage::setPreferencesFile(preferencesFile);
    if (keychain) {
        Storage::setSecureStore(nullptr); // the platform keychain, under the test service name
    } else {
        secure = std::make_shared<MemorySecureStore>();
        Storage::setSecureStore(secure);
    }
}

TestSupport::IsolatedStores::~IsolatedStores() {
    Storage::setSecureStore(nullptr);
    Storage::setPreferencesFile(QString());
}

void TestSupport::IsolatedStores::resetPreferences() {
    QFile::remove(preferencesFile);
}

std::unique_ptr<ChatwootSim> TestSupport::startSeededSim() {
    auto sim = std::make_unique<ChatwootSim>();
    SeedData::seed(sim->state());
    if (!sim->start())
        return nullptr;
    return sim;
}

double TestSupport::median(QList<double> samples) {
    std::sort(samples.begin(), samples.end());
    return samples.isEmpty() ? 0 : samples[samples.size() / 2];
}

std::unique_ptr<ChatwootCable> TestSupport::connectedCable(ChatwootSim &sim) {
    auto cable = std::make_unique<ChatwootCable>(sim.cableUrl().toString(), SeedData::agentPubsubToken(),
                                                 SeedData::kAdminAccountId, SeedData::kAgentId);
    QSignalSpy connected(cable.get(), &ChatwootCable::connectedChanged);
    cable->connect();
    if (!connected.wait(5000))
        return nullptr;
    return cable;
}

VozuMessage TestSupport::message(qint64 id, const QString &content, int type) {
    VozuMessage m;
    m.id = id;
    m.content = content;
    m.messageType = type;
    m.createdAt = 1765800000;
    return m;
}

QList<QQuickItem *> TestSupport::visibleItems(QQuickItem *root, const QString &name) {
    QList<QQuickItem *> out;
    if (!root || !root->isVisible())
        return out;
    if (root->objectName() == name)
        out.append(root);
    const QList<QQuickItem *> children = root->childItems();
    for (QQuickItem *child : children)
        out += visibleItems(child, name);
    return out;
}

ConversationScreen::Params TestSupport::conversationParams(ChatwootSim &sim, std::shared_ptr<ChatwootApi> api,
                                                           qint64 conv) {
    ConversationScreen::Params p;
    p.api = std::move(api);
    p.server.url = sim.baseUrl().toString();
    p.server.token = SeedData::agentToken();
    p.server.agentId = SeedData::kAgentId;
    p.accountId = SeedData::kAdminAccountId;
    p.conversationId = conv;
    p.contactName = QStringLiteral("Contato");
    return p;
}
