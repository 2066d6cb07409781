#include "TestSupport.h"
#include "services/Storage.h"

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
