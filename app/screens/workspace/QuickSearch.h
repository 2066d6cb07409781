#pragma once
#include "ConversationsScreen.h"
#include "core/RequestRunner.h"

#include <QAbstractListModel>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QQmlEngine>
#include <QTimer>

// What Ctrl+K finds for a typed text: the loaded conversations of the three tabs whose contact,
// phone, number ("#123" or "123") or last message match, then the contacts the server finds by
// name or phone once the text has rested, then the screens of the workspace menu whose title
// matches. The first row is current; the arrow keys move it and Enter opens it. Rows arriving
// later (the contacts, a live reload) leave the current row where it was.
class QuickSearch : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ConversationsScreen *screen READ screen WRITE setScreen NOTIFY screenChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(int current READ current WRITE setCurrent NOTIFY currentChanged)
public:
    enum Role {
        KindRole = Qt::UserRole + 1, // "conversation", "contact" or "route"
        KeyRole,                     // the conversation's or contact's id (double), or the route's id
        TitleRole,                   // contact name, or the screen's title
        DetailRole,                  // "#id · last message", the contact's phone, or the menu section
        IconRole,                    // the route's icon; "" otherwise
        InitialRole,                 // the contact's initial; "" for a route
        AvatarRole,                  // a contact's checked picture address; "" otherwise
    };
    Q_ENUM(Role)

    struct Row {
        QString kind;
        QVariant key;
        QString title;
        QString detail;
        QString icon;
        QString initial;
        QString avatar;
        bool operator==(const Row &) const = default;
    };

    // No more than this many conversations: the search is for jumping, not browsing.
    static constexpr int kMaxConversations = 8;
    static constexpr int kMaxContacts = 8;
    // How long the typed text rests before the server is asked for contacts.
    static constexpr int kContactPauseMs = 400;

    explicit QuickSearch(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    ConversationsScreen *screen() const { return m_screen; }
    void setScreen(ConversationsScreen *screen);
    QString query() const { return m_query; }
    void setQuery(const QString &query);
    int count() const { return int(m_rows.size()); }
    int current() const { return m_current; }
    void setCurrent(int row);

    // Moves the current row, stopping at both ends.
    Q_INVOKABLE void move(int step);
    // The kind and key of a row, the current one for -1: "" and null when there is none.
    Q_INVOKABLE QString kindAt(int index = -1) const;
    Q_INVOKABLE QVariant keyAt(int index = -1) const;
    // The requests of the contacts' search (key "contacts").
    RequestRunner *requests() const { return m_requests; }

    // The conversations, each once, in tab order, that match `query`.
    static QList<QJsonObject> matching(const QList<QList<QJsonObject>> &tabs, const QString &query,
                                       int limit);

Q_SIGNALS:
    void screenChanged();
    void queryChanged();
    void countChanged();
    void currentChanged();

private:
    void rebuild();
    QCoro::Task<> searchContacts();
    void forgetContacts();

    QPointer<ConversationsScreen> m_screen;
    QString m_query;
    QList<Row> m_rows;
    QList<QJsonObject> m_contacts; // the server's last answer for a rested text
    RequestRunner *m_requests;
    QTimer m_contactPause;
    int m_current = 0;
};
