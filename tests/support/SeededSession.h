#pragma once
#include "ChatwootSim.h"
#include "TestSupport.h"
#include "services/AccountSession.h"

#include <QObject>
#include <memory>

namespace TestSupport {
// The ground of the tests of a screen's logic: stores of their own, the seeded simulator and a
// session of the seed's agent, made afresh for each test function and dropped after it (the
// session first, so nothing it runs outlives the simulator).
class SeededSessionTest : public QObject {
    Q_OBJECT
protected:
    std::unique_ptr<IsolatedStores> m_stores;
    std::unique_ptr<ChatwootSim> m_sim;
    std::unique_ptr<AccountSession> m_session;

    // False when the simulator cannot listen.
    bool startSeeded() {
        m_stores = std::make_unique<IsolatedStores>();
        m_sim = startSeededSim();
        if (!m_sim)
            return false;
        m_session = session(*m_sim);
        return true;
    }
    void stopSeeded() {
        m_session.reset();
        m_sim.reset();
        m_stores.reset();
    }
};
} // namespace TestSupport
