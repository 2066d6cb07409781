/*
 * Runs the qavui Quick Test suite: a TestSupport::IsolatedStores is created before
 * AppStartup::prepareRuntime and destroyed in cleanupTestCase.
 */
#include "TestSupport.h"
#include "core/AppStartup.h"

#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(QavVozuPlugin)
Q_IMPORT_QML_PLUGIN(QavStylePlugin)

class Setup : public QObject {
    Q_OBJECT
    std::unique_ptr<TestSupport::IsolatedStores> m_stores;

public Q_SLOTS:
    void applicationAvailable() {
        m_stores = std::make_unique<TestSupport::IsolatedStores>();
        AppStartup::prepareRuntime();
    }
    // Resetting the pointer destroys the stores once the suite's tests have ended.
    void cleanupTestCase() { m_stores.reset(); }
};

QUICK_TEST_MAIN_WITH_SETUP(qavui, Setup)
#include "tst_ui.moc"
