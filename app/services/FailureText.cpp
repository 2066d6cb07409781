/*
 * Turns a failed request into the Portuguese sentence shown to the agent. The RequestError
 * overload has three routes. Operations whose toast names the action take their own sentence.
 * Server validation reads the HTTP status. Every other operation shows a refused request's own
 * message, then a connection sentence, then its own sentence. The exception_ptr overload throws
 * the stored exception again and passes it to the first overload, so a caller can hand over
 * whatever a failed task threw. ownText holds one sentence per Operation and is the fallback on
 * every route.
 */
#include "FailureText.h"

namespace {

// Decodes the source's UTF-8 literals, whose sentences carry accented letters, into QString.
QString text(const char *utf8) {
    return QString::fromUtf8(utf8);
}

// The operation's sentence when nothing more specific applies.
QString ownText(Operation operation) {
    // Every enumerator has a case and there is no default, so an Operation added without a
    // sentence can be flagged by the compiler's switch warning; operations that share a sentence
    // fall through to one return.
    switch (operation) {
    case Operation::ValidateServer:
        return text("Erro inesperado ao validar.");
    case Operation::SaveServer:
    case Operation::StoreServer:
        return text("Não foi possível salvar o servidor neste computador.");
    case Operation::LoadServers:
    case Operation::OpenWorkspace:
        return text("Não foi possível ler os servidores salvos neste computador.");
    case Operation::RemoveServer:
        return text("Não foi possível remover o servidor deste computador.");
    case Operation::RememberAccount:
        return text("Não foi possível guardar a conta escolhida neste computador.");
    case Operation::ReadPreference:
        return text("Não foi possível ler as preferências deste computador.");
    case Operation::BulkResolve:
        return text("Falha ao fechar conversa.");
    case Operation::BulkSnooze:
        return text("Falha ao adiar conversa.");
    case Operation::BulkTransfer:
        return text("Falha ao transferir conversa.");
    case Operation::LoadAgents:
        return text("Erro ao listar agentes.");
    case Operation::RefreshProfile:
        return text("Erro ao atualizar o perfil.");
    case Operation::LoadTab:
        return text("Erro ao listar conversas.");
    case Operation::LoadTeams:
        return text("Erro ao listar filas.");
    case Operation::LoadInboxes:
        return text("Erro ao listar inboxes.");
    case Operation::LoadAvailability:
        return text("Erro ao carregar o status.");
    case Operation::SetAvailability:
        return text("Falha ao mudar status");
    case Operation::LoadConversation:
        return text("Erro ao carregar a conversa.");
    case Operation::LoadMessages:
    case Operation::LoadOlderMessages:
        return text("Erro ao carregar mensagens.");
    case Operation::MarkRead:
        return text("Falha ao marcar como lida.");
    case Operation::LoadCanned:
        return text("Erro ao carregar respostas.");
    case Operation::LoadMacros:
        return text("Erro ao carregar macros.");
    case Operation::SendText:
        return text("Falha ao enviar mensagem");
    case Operation::SendAttachment:
        return text("Falha ao enviar anexo");
    case Operation::AutoAssign:
        return text("Falha ao atribuir a conversa.");
    case Operation::Resolve:
        return text("Falha ao resolver");
    case Operation::Reopen:
        return text("Falha ao reabrir");
    case Operation::ChangeStatus:
        return text("Falha ao mudar status");
    case Operation::Snooze:
        return text("Falha ao adiar");
    case Operation::LoadTransfer:
        return text("Não foi possível carregar filas/agentes");
    case Operation::Transfer:
        return text("Falha ao transferir");
    case Operation::Assume:
        return text("Falha ao assumir conversa");
    case Operation::Release:
        return text("Falha ao soltar conversa");
    case Operation::LoadLabels:
        return text("Não foi possível carregar marcadores");
    case Operation::SaveLabels:
        return text("Falha ao salvar marcadores");
    case Operation::RunMacro:
        return text("Falha ao executar o macro");
    case Operation::LoadCustomFields:
        return text("Erro ao carregar campos.");
    case Operation::SaveConversationFields:
        return text("Falha ao salvar campos da conversa");
    case Operation::CreateCanned:
    case Operation::CreateLabel:
        return text("Falha ao criar");
    case Operation::UpdateCanned:
    case Operation::UpdateLabel:
        return text("Falha ao salvar");
    case Operation::DeleteCanned:
    case Operation::DeleteLabel:
    case Operation::DeleteTeam:
        return text("Falha ao excluir");
    case Operation::ListLabels:
        return text("Erro ao listar marcadores.");
    case Operation::CreateTeam:
        return text("Falha ao criar fila");
    case Operation::LoadTeamMembers:
        return text("Erro ao listar agentes da fila.");
    case Operation::SaveTeamMembers:
        return text("Falha ao salvar agentes");
    case Operation::LoadInboxMembers:
        return text("Erro ao carregar membros da inbox.");
    case Operation::SaveInboxMembers:
        return text("Falha ao salvar");
    case Operation::InviteAgent:
        return text("Falha ao adicionar agente.");
    case Operation::DeleteAgent:
        return text("Falha ao remover");
    case Operation::LoadContact:
        return text("Erro ao carregar contato.");
    case Operation::SaveContact:
        return text("Falha ao salvar contato.");
    case Operation::BlockContact:
        return text("Falha ao bloquear");
    case Operation::UnblockContact:
        return text("Falha ao desbloquear");
    case Operation::DeleteContact:
        return text("Falha ao excluir");
    case Operation::ListChannels:
        return text("Não foi possível listar canais");
    case Operation::StartConversation:
        return text("Não foi possível iniciar a conversa");
    case Operation::LoadNotes:
        return text("Erro ao carregar notas.");
    case Operation::AddNote:
        return text("Falha ao salvar nota.");
    case Operation::DeleteNote:
        return text("Falha ao excluir nota.");
    case Operation::ListContacts:
        return text("Erro ao listar contatos.");
    }
    // Reached only for a value outside the enumerators, such as an integer cast to Operation; the
    // caller then gets an empty string.
    return {};
}

} // namespace

// The switch handles the operations that have a fixed rule; all others break out to the shared
// tests below, where the first test that matches wins.
QString failureText(Operation operation, const RequestError &failure) {
    using Kind = RequestError::Kind;
    switch (operation) {
    // One sentence whatever went wrong.
    case Operation::SendText:
    case Operation::SendAttachment:
    case Operation::OpenWorkspace:
    // The conversation's actions: the toast names the action, not the cause.
    case Operation::Resolve:
    case Operation::Reopen:
    case Operation::ChangeStatus:
    case Operation::Snooze:
    case Operation::LoadTransfer:
    case Operation::Transfer:
    case Operation::Assume:
    case Operation::Release:
    case Operation::LoadLabels:
    case Operation::SaveLabels:
    case Operation::RunMacro:
    // A removal's toast: the list stays as it was, whatever refused it.
    case Operation::DeleteCanned:
    case Operation::DeleteLabel:
    case Operation::DeleteTeam:
    case Operation::DeleteAgent:
    case Operation::DeleteContact:
    // A contact's block and the new conversation's steps: the toast names the step.
    case Operation::BlockContact:
    case Operation::UnblockContact:
    case Operation::ListChannels:
    case Operation::StartConversation:
    // A members sheet's save: the toast names the save.
    case Operation::SaveTeamMembers:
    case Operation::SaveInboxMembers:
        // The grouped cases above ignore the failure entirely, so a time-out, a refusal or a bad
        // answer all give the same sentence; Resolve, for example, always yields "Falha ao
        // resolver".
        return ownText(operation);
    case Operation::ValidateServer:
        // Server validation never shows the server's message: a failure for which unreachable()
        // holds gets the connection sentence, any kind but a refusal gets the generic validation
        // sentence, and a refusal is judged by its HTTP status.
        if (failure.unreachable())
            return text("Falha de conexão com o servidor.");
        if (failure.kind() != Kind::Refused)
            return ownText(operation);
        // Both statuses get the same token sentence.
        if (failure.status() == 401 || failure.status() == 403)
            return text("Token inválido ou sem permissão.");
        // Any other refused status is shown by number, so status 500 gives "Erro do servidor
        // (500).".
        return text("Erro do servidor (%1).").arg(failure.status());
    default:
        break;
    }
    // For the remaining operations, a refusal that carries a message shows that message unchanged;
    // a refusal with an empty message goes on to the tests below.
    if (failure.kind() == Kind::Refused && !failure.message().isEmpty())
        return failure.message();
    // Reached by every kind except a refusal with a message; unreachable() decides whether the
    // connection is named.
    if (failure.unreachable())
        return text("Falha de conexão com o servidor.");
    // Fallback that also covers a refusal with an empty message; LoadTab refused that way, with
    // unreachable() false, ends at "Erro ao listar conversas.".
    return ownText(operation);
}

// The stored exception is thrown again so the catch clauses can match its dynamic type; they are
// tried in order, so a RequestError, including a subclass such as NetworkError, is matched before
// the general std::exception clause.
QString failureText(Operation operation, std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const RequestError &e) {
        return failureText(operation, e);
    } catch (const std::exception &e) {
        // A standard exception becomes a BadAnswer carrying what() decoded as UTF-8, then goes
        // through the same tests as any RequestError of that kind.
        return failureText(operation,
                           RequestError(RequestError::Kind::BadAnswer, QString::fromUtf8(e.what())));
    } catch (...) {
        // A thrown value of any other type has no text to carry, so its detail is the fixed word
        // unknown and the sentence is chosen as for any BadAnswer.
        return failureText(operation, RequestError(RequestError::Kind::BadAnswer, QStringLiteral("unknown")));
    }
}
