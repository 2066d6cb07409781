#pragma once
#include "ConversationsScreen.h"

#include <QAbstractListModel>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QQmlEngine>

// What Ctrl+K finds for a typed text: the loaded conversations of the three tabs whose contact,
// phone, number ("#123" or "123") or last message match, then the screens of the workspace menu
// whose title matches. The first row is current; the arrow keys move it and Enter opens it.
class QuickSearch : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ConversationsScreen *screen READ screen WRITE setScreen NOTIFY screenChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(int current READ current WRITE setCurrent NOTIFY currentChanged)
public:
    enum Role {
        KindRole = Qt::UserRole + 1, // "conversation" or "route"
        KeyRole,                     // the conversation's id (double) or the route's id
        TitleRole,                   // contact name, or the screen's title
        DetailRole,                  // "#id · last message", or the menu section
        IconRole,                    // the route's icon; "" for a conversation
        InitialRole,                 // the contact's initial; "" for a route
    };
    Q_ENUM(Role)

    struct Row {
        QString kind;
        QVariant key;
        QString title;
        QString detail;
        QString icon;
        QString initial;
        bool operator==(const Row &) const = default;
    };

    // No more than this many conversations: the search is for jumping, not browsing.
    static constexpr int kMaxConversations = 8;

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

    QPointer<ConversationsScreen> m_screen;
    QString m_query;
    QList<Row> m_rows;
    int m_current = 0;
};
