#pragma once
#include "ConversationScreen.h"
#include "models/ToastKind.h"

#include <QCoroTask>
#include <QHash>
#include <QJsonArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>
#include <QUrl>
#include <QVariantList>

// The bottom bar of a conversation: the text being written (kept as a draft per conversation
// for the life of the process), private notes, the history of sent texts on the arrow keys,
// canned responses, optimistic sends of texts and files, pasted images, the resend of a failed
// placeholder and the one-time auto-assignment. The view keeps its field in sync with `text`
// and hands every key press to handleKey(), so all of it runs without a window.
class Composer : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ConversationScreen *screen READ screen WRITE setScreen NOTIFY screenChanged)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(bool canSend READ canSend NOTIFY textChanged)
    Q_PROPERTY(bool privateNote READ privateNote WRITE setPrivateNote NOTIFY privateNoteChanged)
    Q_PROPERTY(bool sending READ sending NOTIFY sendingChanged)
    Q_PROPERTY(QVariantList history READ historyList NOTIFY historyChanged)
    Q_PROPERTY(int historyIndex READ historyIndex NOTIFY historyChanged)
    Q_PROPERTY(bool autoAssigned READ autoAssigned NOTIFY autoAssignedChanged)
    Q_PROPERTY(QVariantList cannedSuggestions READ cannedSuggestions NOTIFY cannedSuggestionsChanged)
    Q_PROPERTY(int cannedCount READ cannedCount NOTIFY cannedSuggestionsChanged)
public:
    struct HistoryEntry {
        bool isPrivate = false;
        QString text;
        bool operator==(const HistoryEntry &o) const { return isPrivate == o.isPrivate && text == o.text; }
    };

    static constexpr int kHistoryMax = 50;
    static constexpr int kPanelMax = 6;

    explicit Composer(QObject *parent = nullptr);
    ~Composer() override;

    ConversationScreen *screen() const { return m_screen; }
    // A new screen is a new conversation: history, private mode and auto-assignment start over
    // and the text becomes that conversation's draft.
    void setScreen(ConversationScreen *screen);

    QString text() const { return m_text; }
    // Every change is the agent's text: it is kept as the conversation's draft at once.
    void setText(const QString &text);
    bool canSend() const { return !m_text.trimmed().isEmpty(); }
    bool privateNote() const { return m_privateNote; }
    void setPrivateNote(bool on);
    bool sending() const { return m_uploads > 0; }
    QList<HistoryEntry> history() const { return m_history; }
    QVariantList historyList() const;
    int historyIndex() const { return m_historyIndex; }
    bool autoAssigned() const { return m_autoAssigned; }
    QVariantList cannedSuggestions() const;
    int cannedCount() const;

    // A key press in the field (Qt::Key, Qt::KeyboardModifiers, the field's cursor and
    // selection). True when the composer took the key; false lets the field have it.
    Q_INVOKABLE bool handleKey(int key, int modifiers, bool autoRepeat, int cursorPosition = -1,
                               int selectionStart = -1, int selectionEnd = -1);

    Q_INVOKABLE void sendText();
    QCoro::Task<> sendTextTask();
    Q_INVOKABLE void sendFile(const QString &path, bool audio = false);
    QCoro::Task<> sendFileTask(QString path, bool audio);
    // A file chosen in a picker (a local file URL); nothing for an empty URL.
    Q_INVOKABLE void sendPickedFile(const QUrl &url);
    Q_INVOKABLE void pasteImage();
    // The "Reenviar" of a failed placeholder: the same send again, in the same bubble.
    Q_INVOKABLE void resend(qint64 placeholderId);
    QCoro::Task<> resendTask(qint64 placeholderId);
    QCoro::Task<> maybeAutoAssign();

    Q_INVOKABLE void insertCanned(const QString &content);
    // The canned-response dialog: nothing and a toast when the account has none.
    Q_INVOKABLE bool canOpenCanned();
    Q_INVOKABLE QVariantList cannedDialogMatches(const QString &query) const;
    // The writing dialog closed: its text comes back to the composer, and is sent when asked.
    Q_INVOKABLE void finishWriting(const QString &text, bool send);
    Q_INVOKABLE void appendText(const QString &text);
    // `target` with `text` appended, a space between them when the target does not already end
    // in one or in a line break.
    Q_INVOKABLE static QString appended(const QString &target, const QString &text);

    // Canned responses for the "/" panel: the first six whose code or content contains what
    // follows the "/" (lower-cased, not trimmed); none unless the text starts with "/".
    static QVariantList panelMatches(const QJsonArray &canned, const QString &composerText);
    // The dialog's search: trimmed and lower-cased, every match; all for an empty query.
    static QVariantList dialogMatches(const QJsonArray &canned, const QString &query);

Q_SIGNALS:
    void screenChanged();
    void textChanged();
    void privateNoteChanged();
    void sendingChanged();
    void historyChanged();
    void autoAssignedChanged();
    void cannedSuggestionsChanged();
    // The view puts the field's cursor there after the composer changed the text.
    void cursorRequested(int position);
    void toastRequested(const QString &text, ToastKind::Kind kind);

private:
    void setTextAndCursor(const QString &text, int cursor);
    void applyHistory();
    void pushHistory(const HistoryEntry &entry);
    void setHistoryIndex(int index);
    void beginUpload();
    void endUpload();
    void toast(const QString &text) { Q_EMIT toastRequested(text, ToastKind::Failure); }
    void restoreDraft();
    QCoro::Task<> deliverText(qint64 placeholderId, QString text, bool isPrivate);
    QCoro::Task<> deliverFile(qint64 placeholderId, QString path, bool isPrivate);
    static QString sendKey(qint64 placeholderId);
    // A delivered message: whether the screen must read its page again to show it.
    static bool settle(ConversationScreen *screen, qint64 placeholderId);

    struct PendingFile {
        QString path;
        bool audio = false;
        bool isPrivate = false;
    };

    QPointer<ConversationScreen> m_screen;
    // Whose draft the text is: the session's, by conversation id (ids repeat across accounts).
    QPointer<AccountSession> m_draftSession;
    qint64 m_draftConversation = 0;
    QString m_text;
    bool m_privateNote = false;
    int m_uploads = 0;
    QList<HistoryEntry> m_history;
    int m_historyIndex = -1;
    bool m_autoAssigned = false;
    // What each file placeholder uploads, so a failed one can be sent again.
    QHash<qint64, PendingFile> m_files;
};
