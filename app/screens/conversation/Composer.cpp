/*
 * Drives a conversation screen's message field: its text, kept as the session's draft for the
 * shown conversation, Up/Down recall of what was sent, and sending text and files. A send first
 * adds a placeholder to the screen, then runs the request on the screen's RequestRunner under
 * "send:<placeholder id>". On success the placeholder is marked sent when the screen is live;
 * otherwise it is removed and the page is loaded again. On failure it is marked failed, ready for
 * resend. Files stay in m_files until they succeed, and canned responses from the screen match
 * "/"-prefixed text or a dialog query.
 */
#include "Composer.h"
#include "services/ChatwootApi.h"
#include "services/PrivateFiles.h"
#include "services/Storage.h"

#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QJsonObject>
#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcComposer, "qav.screens.composer")

QString lowerField(const QJsonObject &canned, const char *name) {
    // Both fields are lowered so matching ignores case; callers lower the query.
    return canned.value(QLatin1String(name)).toString().toLower();
}

QVariantMap cannedRow(const QJsonObject &canned) {
    return QVariantMap{{QStringLiteral("shortCode"), canned.value(QLatin1String("short_code")).toString()},
                       {QStringLiteral("content"), canned.value(QLatin1String("content")).toString()}};
}

QVariantList matching(const QJsonArray &canned, const QString &query, int limit) {
    QVariantList out;
    for (const QJsonValue &v : canned) {
        // A negative limit means no limit. The check runs before each row, so a limit of 5 stops
        // after the fifth match.
        if (limit >= 0 && out.size() >= limit)
            break;
        const QJsonObject c = v.toObject();
        // An empty query matches every response; otherwise the query must be a substring of the
        // short code or the content.
        if (query.isEmpty() || lowerField(c, "short_code").contains(query) ||
            lowerField(c, "content").contains(query))
            out.append(cannedRow(c));
    }
    return out;
}
} // namespace

Composer::Composer(QObject *parent)
    : QObject(parent) {}

// ---- conversation and draft ----

void Composer::setScreen(ConversationScreen *screen) {
    if (m_screen == screen)
        return;
    // Every connection from the old screen to this composer is cut, so it no longer restores
    // drafts here.
    if (m_screen)
        m_screen->disconnect(this);
    m_screen = screen;
    // History, the recall position and auto-assignment belong to one screen, and all are reset
    // along with the note mode.
    m_history.clear();
    m_historyIndex = -1;
    m_autoAssigned = false;
    setPrivateNote(false);
    if (m_screen) {
        // The screen may be handed over before it knows its conversation.
        connect(m_screen, &ConversationScreen::paramsChanged, this, &Composer::restoreDraft);
        connect(m_screen, &ConversationScreen::cannedChanged, this, &Composer::cannedSuggestionsChanged);
    }
    // This direct call covers a screen that already knows its conversation.
    restoreDraft();
    Q_EMIT screenChanged();
    Q_EMIT historyChanged();
    Q_EMIT autoAssignedChanged();
    Q_EMIT cannedSuggestionsChanged();
}

void Composer::restoreDraft() {
    AccountSession *session = m_screen ? m_screen->session() : nullptr;
    const qint64 conversation = session && m_screen ? m_screen->conversationId() : 0;
    // The draft is reloaded only on a change of session or conversation. A repeated paramsChanged
    // leaves the typed text alone.
    if (session == m_draftSession && conversation == m_draftConversation)
        return;
    m_draftSession = session;
    m_draftConversation = conversation;
    // Conversation 0 (no screen, no session, or no conversation yet) gives an empty field.
    const QString draft = conversation != 0 ? session->drafts().value(conversation) : QString();
    if (draft != m_text) {
        m_text = draft;
        Q_EMIT textChanged();
        Q_EMIT cannedSuggestionsChanged();
        // The cursor goes to the end of the restored draft.
        Q_EMIT cursorRequested(int(m_text.size()));
    }
}

void Composer::setText(const QString &text) {
    if (text == m_text)
        return;
    m_text = text;
    // Each edit goes straight into the session's drafts. Empty text removes the entry instead of
    // storing an empty draft.
    if (m_draftSession && m_draftConversation != 0) {
        if (text.isEmpty())
            m_draftSession->drafts().remove(m_draftConversation);
        else
            m_draftSession->drafts().insert(m_draftConversation, text);
    }
    Q_EMIT textChanged();
    Q_EMIT cannedSuggestionsChanged();
}

void Composer::setTextAndCursor(const QString &text, int cursor) {
    setText(text);
    Q_EMIT cursorRequested(cursor);
}

void Composer::setPrivateNote(bool on) {
    if (on == m_privateNote)
        return;
    m_privateNote = on;
    Q_EMIT privateNoteChanged();
}

// ---- history ----

QVariantList Composer::historyList() const {
    QVariantList out;
    for (const HistoryEntry &e : m_history)
        out.append(QVariantMap{{QStringLiteral("private"), e.isPrivate}, {QStringLiteral("text"), e.text}});
    return out;
}

void Composer::pushHistory(const HistoryEntry &entry) {
    // Entries are newest first. A text equal to the newest one is not stored again, though older
    // repeats stay. Past kHistoryMax the oldest is dropped.
    if (m_history.isEmpty() || m_history.first().text != entry.text) {
        m_history.prepend(entry);
        if (m_history.size() > kHistoryMax)
            m_history.removeLast();
    }
    // Any push ends a recall in progress.
    m_historyIndex = -1;
    Q_EMIT historyChanged();
}

void Composer::setHistoryIndex(int index) {
    m_historyIndex = index;
    Q_EMIT historyChanged();
}

void Composer::applyHistory() {
    // m_historyIndex must be a valid index; handleKey only calls this after bounding it.
    const HistoryEntry &e = m_history.at(m_historyIndex);
    setTextAndCursor(e.text, int(e.text.size()));
    setPrivateNote(e.isPrivate);
}

// ---- keys ----

bool Composer::handleKey(int key, int modifiers, bool autoRepeat, int cursorPosition, int selectionStart,
                         int selectionEnd) {
    // Repeated key events go to the field untouched.
    if (autoRepeat)
        return false;
    const auto mods = Qt::KeyboardModifiers(modifiers);
    switch (key) {
    case Qt::Key_V:
        // The image goes out as a file; the field still pastes any text as usual.
        if (mods & Qt::ControlModifier)
            pasteImage();
        // Returning false lets the field paste its text as usual.
        return false;
    case Qt::Key_Up:
        // Up recalls only from an empty field or during a recall. At the oldest entry the key is
        // still consumed but nothing changes; with 3 entries, index 2 stays 2.
        if ((!m_text.isEmpty() && m_historyIndex == -1) || m_history.isEmpty())
            return false;
        if (m_historyIndex < m_history.size() - 1) {
            setHistoryIndex(m_historyIndex + 1);
            applyHistory();
        }
        return true;
    case Qt::Key_Down:
        if (m_historyIndex == -1)
            return false;
        // Down from the newest entry (index 0) leaves recall and empties the field.
        if (m_historyIndex == 0) {
            setHistoryIndex(-1);
            setTextAndCursor(QString(), 0);
        } else {
            setHistoryIndex(m_historyIndex - 1);
            applyHistory();
        }
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (mods & Qt::AltModifier) {
            const int size = int(m_text.size());
            int from = cursorPosition;
            int to = cursorPosition;
            // A selection is used only if it is well formed and inside the text, and a cursor out
            // of range inserts at the end. For example, "ab" with the cursor at 1 and no selection
            // becomes "a\nb" with the cursor at 2.
            if (selectionStart >= 0 && selectionEnd > selectionStart && selectionEnd <= size) {
                from = selectionStart;
                to = selectionEnd;
            } else if (cursorPosition < 0 || cursorPosition > size) {
                from = to = size;
            }
            QString next = m_text;
            next.replace(from, to - from, QStringLiteral("\n"));
            setTextAndCursor(next, from + 1);
        } else {
            sendText();
        }
        // Enter is always consumed, even when sendText finds nothing to send.
        return true;
    default:
        return false;
    }
}

// ---- sending ----

void Composer::sendText() {
    sendTextTask();
}

QCoro::Task<> Composer::sendTextTask() {
    // Whitespace alone sends nothing, and the field keeps it.
    const QString text = m_text.trimmed();
    if (text.isEmpty() || !m_screen)
        co_return;
    const bool isPrivate = m_privateNote;
    // Only public replies start auto-assignment, never notes. It is not awaited, so it runs beside
    // the send.
    if (!isPrivate)
        maybeAutoAssign();
    // The field is emptied before the request; the text lives on in history and in the
    // placeholder.
    pushHistory({isPrivate, text});
    setTextAndCursor(QString(), 0);
    const qint64 id = m_screen->addPlaceholder(text, isPrivate);
    co_await deliverText(id, text, isPrivate);
}

QCoro::Task<> Composer::deliverText(qint64 placeholderId, QString text, bool isPrivate) {
    // Callers check m_screen before coming here. The guarded pointers cover the composer or screen
    // being destroyed while the request is awaited.
    QPointer<Composer> self(this);
    QPointer<ConversationScreen> screen(m_screen);
    const std::shared_ptr<ChatwootApi> api = screen->api();
    if (!api) {
        screen->failPlaceholder(placeholderId);
        toast(failureText(Operation::SendText,
                          RequestError(RequestError::Kind::Network, QStringLiteral("no client"))));
        co_return;
    }
    // The screen's runner: the answer is its, and dropped once it shows another conversation.
    bool reload = false;
    auto request = screen->requests()->run(
        sendKey(placeholderId), Operation::SendText, api->sendText(screen->conversationId(), text, isPrivate),
        [screen, placeholderId, &reload] { reload = settle(screen, placeholderId); },
        [self, screen, placeholderId](const QString &failure) {
            screen->failPlaceholder(placeholderId);
            if (self)
                self->toast(failure);
        });
    co_await std::move(request);
    // The reload happens after the request ends, and only when the screen is not live and still
    // exists.
    if (reload && screen)
        co_await screen->loadTask();
}

QCoro::Task<> Composer::maybeAutoAssign() {
    // Assignment is tried at most once per screen and needs a positive agent id.
    if (m_autoAssigned || !m_screen || m_screen->agentId() <= 0)
        co_return;
    QPointer<Composer> self(this);
    QPointer<ConversationScreen> screen(m_screen);
    const bool on = co_await Storage::autoAssign();
    // Another send may have started the assignment while the preference was being read.
    if (!on || !self || !screen || self->m_autoAssigned || self->m_screen != screen)
        co_return;
    const std::shared_ptr<ChatwootApi> api = screen->api();
    const qint64 agentId = screen->agentId();
    if (!api)
        co_return;
    // The flag is set before the request, so a send made meanwhile does not assign again; a
    // failure clears it.
    m_autoAssigned = true;
    Q_EMIT autoAssignedChanged();
    auto request = screen->requests()->run(
        QStringLiteral("autoAssign"), Operation::AutoAssign, api->assign(screen->conversationId(), agentId),
        [screen, agentId] { screen->setAssigneeId(agentId); },
        [self, screen](const QString &) {
            // Tried again at the next send.
            if (self && self->m_screen == screen) {
                self->m_autoAssigned = false;
                Q_EMIT self->autoAssignedChanged();
            }
        });
    co_await std::move(request);
}

void Composer::sendFile(const QString &path, bool audio) {
    sendFileTask(path, audio);
}

QCoro::Task<> Composer::sendFileTask(QString path, bool audio) {
    if (!m_screen || path.isEmpty())
        co_return;
    const bool isPrivate = m_privateNote;
    const qint64 id =
        m_screen->addPlaceholder(audio ? tr("🎤 Enviando áudio…") : tr("📎 Enviando anexo…"), isPrivate);
    // The file is kept so resend can find its path and note mode; only success removes it.
    m_files.insert(id, {path, audio, isPrivate});
    co_await deliverFile(id, path, isPrivate);
}

QCoro::Task<> Composer::deliverFile(qint64 placeholderId, QString path, bool isPrivate) {
    QPointer<Composer> self(this);
    QPointer<ConversationScreen> screen(m_screen);
    const std::shared_ptr<ChatwootApi> api = screen->api();
    if (!api) {
        screen->failPlaceholder(placeholderId);
        toast(failureText(Operation::SendAttachment,
                          RequestError(RequestError::Kind::Network, QStringLiteral("no client"))));
        co_return;
    }
    // Uploads are counted. sendingChanged fires only on 0→1 and 1→0, so two overlapping pastes
    // emit on the first start and on the last end.
    beginUpload();
    bool reload = false;
    auto request = screen->requests()->run(
        sendKey(placeholderId), Operation::SendAttachment,
        api->sendAttachment(screen->conversationId(), path, isPrivate),
        [self, screen, placeholderId, path, &reload] {
            if (self)
                self->m_files.remove(placeholderId);
            PrivateFiles::remove(path); // a pasted image, once sent, is the server's copy
            reload = settle(screen, placeholderId);
        },
        [self, screen, placeholderId](const QString &failure) {
            screen->failPlaceholder(placeholderId);
            if (self)
                self->toast(failure);
        });
    co_await std::move(request);
    // Uploads overlap (Ctrl+V works during one): the bar is busy until the last one ends.
    if (self)
        self->endUpload();
    if (reload && screen)
        co_await screen->loadTask();
}

QString Composer::sendKey(qint64 placeholderId) {
    // For example, placeholder -3 gives "send:-3". A resend of that placeholder reuses the same
    // key.
    return QStringLiteral("send:%1").arg(placeholderId);
}

bool Composer::settle(ConversationScreen *screen, qint64 placeholderId) {
    // Live, the echo takes the placeholder's place; otherwise the page is read again.
    if (screen->live()) {
        screen->markPlaceholderSent(placeholderId);
        return false;
    }
    screen->removePlaceholder(placeholderId);
    return true;
}

void Composer::beginUpload() {
    if (++m_uploads == 1)
        Q_EMIT sendingChanged();
}

void Composer::endUpload() {
    // The count never drops below zero.
    if (m_uploads > 0 && --m_uploads == 0)
        Q_EMIT sendingChanged();
}

void Composer::sendPickedFile(const QUrl &url) {
    // Only local file URLs are sent; anything else is ignored without a toast.
    const QString path = url.isLocalFile() ? url.toLocalFile() : QString();
    if (!path.isEmpty())
        sendFile(path, false);
}

Composer::~Composer() {
    // Failed pastes die with the composer ("Reenviar" goes with it): nothing else will read them.
    for (const PendingFile &file : std::as_const(m_files))
        PrivateFiles::remove(file.path);
}

void Composer::pasteImage() {
    const QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard) {
        toast(tr("Não foi possível colar a imagem"));
        return;
    }
    const QImage image = clipboard->image();
    if (image.isNull()) {
        toast(tr("Nenhuma imagem no clipboard"));
        return;
    }
    // Each paste in a folder of its own, so two pastes never share a file, and where no other
    // user can read what the agent copied.
    QString path;
    try {
        // newPath may throw. The exception is caught and leaves the path empty, which the next
        // check treats as failure.
        path = PrivateFiles::newPath(QStringLiteral("paste_%1.png").arg(QDateTime::currentMSecsSinceEpoch()));
    } catch (const std::exception &e) {
        qCInfo(lcComposer) << "no place for a pasted image:" << e.what();
    }
    // A file written empty also counts as failure, and whatever was written is removed.
    if (path.isEmpty() || !image.save(path, "PNG") || QFileInfo(path).size() < 1) {
        qCInfo(lcComposer) << "pasted image not written";
        PrivateFiles::remove(path);
        toast(tr("Não foi possível colar a imagem"));
        return;
    }
    sendFile(path, false);
}

void Composer::resend(qint64 placeholderId) {
    resendTask(placeholderId);
}

QCoro::Task<> Composer::resendTask(qint64 placeholderId) {
    // Placeholder ids are negative, so a non-negative id is a server message and is never resent.
    if (!m_screen || placeholderId >= 0)
        co_return;
    const MessageListModel *model = m_screen->messages();
    const int row = model->rowOf(placeholderId);
    if (row < 0)
        co_return;
    const VozuMessage failed = model->message(row);
    // Only a failed one: one in flight or accepted would go out twice.
    if (failed.status != QLatin1String("failed"))
        co_return;
    m_screen->markPlaceholderInProgress(placeholderId);
    // A placeholder found in m_files is a file; any other goes out again as text taken from the
    // model.
    if (m_files.contains(placeholderId)) {
        const PendingFile file = m_files.value(placeholderId);
        co_await deliverFile(placeholderId, file.path, file.isPrivate);
        co_return;
    }
    if (!failed.isPrivate)
        maybeAutoAssign();
    co_await deliverText(placeholderId, failed.content, failed.isPrivate);
}

// ---- canned responses ----

QVariantList Composer::panelMatches(const QJsonArray &canned, const QString &composerText) {
    // The panel opens only for text starting with "/". The rest is lowered, so "/Ola" matches
    // "ola", up to kPanelMax rows.
    if (!composerText.startsWith(QLatin1Char('/')))
        return {};
    return matching(canned, composerText.mid(1).toLower(), kPanelMax);
}

QVariantList Composer::dialogMatches(const QJsonArray &canned, const QString &query) {
    // The dialog trims its query and has no row limit.
    return matching(canned, query.trimmed().toLower(), -1);
}

QVariantList Composer::cannedSuggestions() const {
    return m_screen ? panelMatches(m_screen->canned(), m_text) : QVariantList();
}

int Composer::cannedCount() const {
    return m_screen ? int(m_screen->canned().size()) : 0;
}

QVariantList Composer::cannedDialogMatches(const QString &query) const {
    return m_screen ? dialogMatches(m_screen->canned(), query) : QVariantList();
}

bool Composer::canOpenCanned() {
    // With no canned responses the dialog is refused, and a toast explains why.
    if (cannedCount() > 0)
        return true;
    toast(tr("Nenhuma resposta pronta cadastrada"));
    return false;
}

void Composer::insertCanned(const QString &content) {
    setTextAndCursor(content, int(content.size()));
}

// ---- writing dialog ----

void Composer::finishWriting(const QString &text, bool send) {
    setTextAndCursor(text, int(text.size()));
    if (send)
        sendText();
}

QString Composer::appended(const QString &target, const QString &text) {
    // A space is added only when the text neither is empty nor ends in a space or newline. "oi"
    // plus "tudo" gives "oi tudo", and "oi " plus "tudo" gives the same.
    if (target.isEmpty() || target.endsWith(QLatin1Char(' ')) || target.endsWith(QLatin1Char('\n')))
        return target + text;
    return target + QLatin1Char(' ') + text;
}

void Composer::appendText(const QString &text) {
    const QString next = appended(m_text, text);
    setTextAndCursor(next, int(next.size()));
}
