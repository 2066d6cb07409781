#pragma once
#include "ConversationScreen.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QVariantList>

// The entries of the conversation's overflow menu, in their order, with the rules that decide
// which are offered: macros only when the account has some, "Soltar conversa" only when the
// conversation has a known assignee.
class ConversationMenu : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ConversationScreen *screen READ screen WRITE setScreen NOTIFY screenChanged)
    // Of {value, text, icon}; icon is an icon name or "".
    Q_PROPERTY(QVariantList entries READ entries NOTIFY entriesChanged)
public:
    struct Entry {
        QString value;
        QString text;
        QString icon;
    };

    explicit ConversationMenu(QObject *parent = nullptr);

    ConversationScreen *screen() const { return m_screen; }
    void setScreen(ConversationScreen *screen);
    QVariantList entries() const;

    static QList<Entry> entriesFor(bool hasMacros, qint64 assigneeId);

Q_SIGNALS:
    void screenChanged();
    void entriesChanged();

private:
    QPointer<ConversationScreen> m_screen;
};
