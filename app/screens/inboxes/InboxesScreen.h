#pragma once
#include "screens/shared/ListScreen.h"

// The account's inboxes (channels): listed with their channel's icon and searched by name; a
// row opens the sheet of its agents. Inboxes are made and removed on the server's own pages.
class InboxesScreen : public ListScreen {
    Q_OBJECT
    QML_ELEMENT
public:
    explicit InboxesScreen(QObject *parent = nullptr);

    void edit(qint64 id) override;

    // The icon's name for a "channel_type".
    static QString iconOf(const QString &channelType);
};
