#pragma once
#include <QtGlobal>
#include <optional>

// The conversation a conversation view is showing, for the whole process: the workspace raises
// no alert for messages the agent is already looking at. A view sets it when it opens and
// clears it when it closes, but only while it still holds its own id (a newer view may have
// taken over in the meantime).
class OpenConversation {
public:
    OpenConversation() = delete;

    static std::optional<qint64> id();
    static void set(qint64 conversationId);
    static void clear(qint64 conversationId);
    static void reset();
};
