#pragma once
#include "screens/shared/ListScreen.h"

// The account's agents: listed with their availability and whether they have confirmed their
// invitation, searched by name and e-mail, invited (name, e-mail, role) and removed from the
// account after a confirmation.
class AgentsScreen : public ListScreen {
    Q_OBJECT
    QML_ELEMENT
public:
    explicit AgentsScreen(QObject *parent = nullptr);

    void create() override;
    void save() override;
    QCoro::Task<> saveTask();
    void askRemove(qint64 id) override;
    void remove(qint64 id) override;
    QCoro::Task<> removeTask(qint64 id);

    // "online" only for exactly that availability; anything else (busy, missing) is offline.
    static bool isOnline(const QJsonObject &agent);
    // An invitation not yet accepted: "confirmed" is false. Without the member nothing is said.
    static bool isPending(const QJsonObject &agent);
    // The row's second line: the role, then "online" or "offline".
    static QString detailOf(const QJsonObject &agent);
};
