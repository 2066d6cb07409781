#pragma once
#include "FormModel.h"
#include "MembersEditor.h"
#include "core/RequestRunner.h"
#include "models/RecordFilterModel.h"
#include "models/RecordListModel.h"
#include "models/ToastKind.h"
#include "services/AccountSession.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QTimer>
#include <functional>
#include <memory>

class ChatwootApi;

// The logic under a list page (ListPage.qml): the account's records of one kind, loaded through
// the session's client and merged in place, a search over them, the states the page shows
// (first load, empty, failed with a retry) and the writes the screen makes, each run through the
// screen's RequestRunner. A screen hands over its roles, the roles searched and its load request,
// and words its own writes with runSave and runRemove. A screen whose records are too many to hold
// searches on the server instead (searchOnServer): its load reads searchText.
class ListScreen : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The base of the list screens")
    Q_PROPERTY(AccountSession *session READ session WRITE setSession NOTIFY sessionChanged)
    Q_PROPERTY(DeclaredListModel *model READ model CONSTANT)
    Q_PROPERTY(RecordFilterModel *rows READ rows CONSTANT)
    Q_PROPERTY(FormModel *form READ form CONSTANT)
    Q_PROPERTY(RequestRunner *requests READ requests CONSTANT)
    // The records' agents, for screens whose records have members (the members sheet); null
    // otherwise.
    Q_PROPERTY(MembersEditor *members READ members CONSTANT)
    // A load runs and no record is shown yet: the page's spinner.
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    // Any load runs (pull-to-refresh keeps the rows while it does).
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY stateChanged)
    // The last load failed and there is nothing to show: the page's error state and its sentence.
    Q_PROPERTY(bool failed READ failed NOTIFY stateChanged)
    Q_PROPERTY(QString loadError READ loadError NOTIFY stateChanged)
    // Loaded, and the account has no record of the kind.
    Q_PROPERTY(bool empty READ empty NOTIFY stateChanged)
    // What the page's search field holds: the filter over the rows, or, when the search is the
    // server's, the text the next load sends once the agent pauses.
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(bool serverSearch READ serverSearch CONSTANT)
public:
    using Fetch = std::function<QCoro::Task<QJsonArray>(std::shared_ptr<ChatwootApi>)>;

    AccountSession *session() const { return m_session; }
    // Binding a session loads; answers of an earlier one are dropped.
    void setSession(AccountSession *session);
    DeclaredListModel *model() const { return m_model; }
    RecordFilterModel *rows() const { return m_rows; }
    FormModel *form() const { return m_form; }
    RequestRunner *requests() const { return m_requests; }
    MembersEditor *members() const { return m_members; }
    bool loading() const { return refreshing() && m_model->count() == 0; }
    bool refreshing() const;
    bool failed() const { return !m_loadError.isEmpty() && m_model->count() == 0; }
    QString loadError() const { return m_loadError; }
    bool empty() const { return m_loaded && m_loadError.isEmpty() && m_model->count() == 0 && !refreshing(); }

    QString searchText() const;
    void setSearchText(const QString &text);
    bool serverSearch() const { return m_searchPause != nullptr; }

    // The record with this id as the server sent it; empty when none is listed.
    Q_INVOKABLE QVariantMap recordOf(qint64 id) const;

    // On open, on "Tentar de novo", on pull-to-refresh and after every successful change.
    Q_INVOKABLE void reload();
    QCoro::Task<> reloadTask();

    // The writes a screen offers; a read-only list leaves them as they are here (nothing).
    // The form, empty for a new record or filled with the record of `id` (formRequested).
    Q_INVOKABLE virtual void create() {}
    Q_INVOKABLE virtual void edit(qint64 id) { Q_UNUSED(id) }
    // Validates the form and saves it (runSave).
    Q_INVOKABLE virtual void save() {}
    // Asks for the confirmation (confirmRequested); the view answers with remove.
    Q_INVOKABLE virtual void askRemove(qint64 id) { Q_UNUSED(id) }
    Q_INVOKABLE virtual void remove(qint64 id) { Q_UNUSED(id) }

Q_SIGNALS:
    void sessionChanged();
    void stateChanged();
    void searchTextChanged();
    void toast(const QString &text, ToastKind::Kind kind);
    // The form's dialog opens on formRequested and closes on saved.
    void formRequested();
    void saved();
    // The removal's confirmation: the view asks, and answers with the screen's remove(id).
    void confirmRequested(const QString &title, const QString &text, const QString &confirmText, qint64 id);

protected:
    ListScreen(QList<DeclaredListModel::Role> roles, const QByteArrayList &searchRoles,
               QList<FormModel::Field> fields, Operation loadOperation, Fetch fetch, QObject *parent);

    std::shared_ptr<ChatwootApi> api() const;
    // In the constructor of a screen whose records have members: the account's agents load
    // beside each list load, the sheet's toasts are the screen's, and a saved set reloads.
    void addMembers(MembersEditor::Kind kind);
    // In the constructor of a screen that searches on the server: the rows are the last answer as
    // it came (no filter over them), and every change of searchText reloads once the text has
    // rested for `pauseMs`. Answers to older loads never replace a newer one's.
    void searchOnServer(int pauseMs);
    // Before the load that a rested search starts.
    virtual void searchRested() {}
    // Empties searchText without a load of its own (the caller loads as it needs).
    void clearSearch();
    // Whether the load may go out: a screen whose load needs more than the session (whose
    // conversations, say) holds it back until it has that, and then calls reload.
    virtual bool canLoad() const { return true; }
    // After every load that succeeded, its records merged.
    virtual void loaded() {}
    // Runs a save under the key "save": the form busy meanwhile; on success the toast, `saved`
    // and a reload; on failure the sentence in the form, which keeps what was typed.
    QCoro::Task<> runSave(Operation operation, QCoro::Task<> request, QString successText);
    // Runs a removal under the key "remove": on success the toast and a reload; on failure the
    // failure's toast, and the list as it was.
    QCoro::Task<> runRemove(Operation operation, QCoro::Task<> request, QString successText);

private:
    QPointer<AccountSession> m_session;
    DeclaredListModel *m_model;
    RecordFilterModel *m_rows;
    FormModel *m_form;
    RequestRunner *m_requests;
    MembersEditor *m_members = nullptr;
    QTimer *m_searchPause = nullptr;
    QString m_searchText;
    Operation m_loadOperation;
    Fetch m_fetch;
    QString m_loadError;
    bool m_loaded = false;
};
