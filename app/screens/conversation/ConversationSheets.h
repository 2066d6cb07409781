#pragma once
#include "ConversationActions.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QString>
#include <QVariant>
#include <utility>

// The open conversation's sheets while they are open: one of a kind at a time, from its opening
// until it starts to close. A sheet whose rows the actions load ("transfer", "fila", "labels")
// opens at once and shows that they load; the rows fill it if it still waits for them, and a
// failure to read them closes it. Closed, a sheet gives the keyboard back to the view.
class ConversationSheets : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ConversationActions *actions READ actions WRITE setActions NOTIFY actionsChanged)
    Q_PROPERTY(QQuickItem *view READ view WRITE setView NOTIFY viewChanged)
public:
    explicit ConversationSheets(QObject *parent = nullptr);

    ConversationActions *actions() const { return m_actions; }
    void setActions(ConversationActions *actions);
    QQuickItem *view() const { return m_view; }
    void setView(QQuickItem *view);

    Q_INVOKABLE bool isShown(const QString &kind) const { return m_shown.value(kind) != nullptr; }
    // The sheet just made for `kind`, before it opens.
    Q_INVOKABLE void add(const QString &kind, QObject *sheet);
    // The sheets that ask the server for their rows: nothing is asked while such a sheet is open.
    Q_INVOKABLE void openTransfer();
    Q_INVOKABLE void openLabels();

Q_SIGNALS:
    void actionsChanged();
    void viewChanged();

private Q_SLOTS:
    void sheetHiding();
    void sheetClosed();

private:
    // Set in this order on the sheet that waits, then its `loading` turned off.
    using Properties = std::initializer_list<std::pair<const char *, QVariant>>;
    void fill(const QString &kind, Properties properties);
    void closeLoading(const QString &kind);

    QPointer<ConversationActions> m_actions;
    QPointer<QQuickItem> m_view;
    QHash<QString, QPointer<QObject>> m_shown;
};
