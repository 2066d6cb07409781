#include "OpenConversation.h"

namespace {
// Only ever touched on the UI thread.
std::optional<qint64> g_open;
} // namespace

std::optional<qint64> OpenConversation::id() {
    return g_open;
}

void OpenConversation::set(qint64 conversationId) {
    g_open = conversationId;
}

void OpenConversation::clear(qint64 conversationId) {
    if (g_open == conversationId)
        g_open.reset();
}

void OpenConversation::reset() {
    g_open.reset();
}
