#pragma once
#include <QString>

class SimState;

// Realistic Brazilian-Portuguese data for the demo program and for tests that want a lived-in
// server: two accounts (administrator in one, agent in the other), teams, inboxes of every
// channel type, about 60 conversations with long histories, contacts, notes, labels, canned
// responses, macros and custom attribute definitions.
namespace SeedData {
inline constexpr qint64 kAdminAccountId = 1; // "QAV Atendimento": the token's agent is administrator
inline constexpr qint64 kAgentAccountId = 2; // "Loja Vozu": the token's agent has the role "agent"
inline constexpr qint64 kAgentId = 1;        // Ana Souza, the token's owner
QString agentToken();                        // Ana's personal access token
QString agentPubsubToken();
QString secondAgentToken(); // Bruno Lima, an agent of account 1 only

void seed(SimState &state);
} // namespace SeedData
