#pragma once
#include <memory>

class ChatwootSim;
class SimState;

// Registers every REST route of the simulated Chatwoot server on `sim`, answered from `state`.
// The routes refer to the returned object; keep it as long as `sim` answers requests.
std::shared_ptr<void> installSimRoutes(ChatwootSim &sim, SimState &state);
