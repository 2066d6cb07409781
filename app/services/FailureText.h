#pragma once
#include "services/RequestError.h"

#include <QString>
#include <exception>

// What a screen was doing when a request failed; each has its own sentence for the agent.
enum class Operation {
    // Servers
    ValidateServer,
    SaveServer,
    LoadServers,
    RemoveServer,
    RememberAccount,
    // Workspace
    OpenWorkspace,
    RefreshProfile,
    StoreServer,
    LoadTab,
    LoadTeams,
    LoadInboxes,
    LoadAvailability,
    SetAvailability,
    ReadPreference,
    BulkResolve,
    BulkSnooze,
    BulkTransfer,
    LoadAgents,
    // Conversation
    LoadConversation,
    LoadMessages,
    LoadOlderMessages,
    MarkRead,
    LoadCanned,
    LoadMacros,
    SendText,
    SendAttachment,
    AutoAssign,
    Resolve,
    Reopen,
    ChangeStatus,
    Snooze,
    LoadTransfer,
    Transfer,
    Assume,
    Release,
    LoadLabels,
    SaveLabels,
    RunMacro,
    LoadCustomFields,
    SaveConversationFields,
    // Administration
    CreateCanned,
    UpdateCanned,
    DeleteCanned,
    ListLabels,
    CreateLabel,
    UpdateLabel,
    DeleteLabel,
    CreateTeam,
    DeleteTeam,
    LoadTeamMembers,
    SaveTeamMembers,
    LoadInboxMembers,
    SaveInboxMembers,
    InviteAgent,
    DeleteAgent,
    // Contacts
    LoadContact,
    SaveContact,
    BlockContact,
    UnblockContact,
    DeleteContact,
    ListChannels,
    StartConversation,
    LoadNotes,
    AddNote,
    DeleteNote,
    ListContacts,
};

// The Portuguese sentence the agent sees for a failure of `operation`. Never the failure's
// English detail.
QString failureText(Operation operation, const RequestError &failure);
// Any exception: a RequestError as above, anything else as an unreadable answer.
QString failureText(Operation operation, std::exception_ptr failure);
