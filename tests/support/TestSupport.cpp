#include "TestSupport.h"
#include "ChatwootSim.h"
#include "SeedData.h"
#include "services/Storage.h"

#include <algorithm>

#include <QFile>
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
