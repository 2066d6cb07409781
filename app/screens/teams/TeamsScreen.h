#pragma once
#include "screens/shared/ListScreen.h"

// The account's teams ("filas"): listed with their descriptions, searched by name, created with a
// name and a description, removed after a confirmation; a row opens the sheet of its agents.
class TeamsScreen : public ListScreen {
    Q_OBJECT
    QML_ELEMENT
public:
    explicit TeamsScreen(QObject *parent = nullptr);

    void create() override;
    // A team's row opens its members rather than a form: a team is not edited here.
    void edit(qint64 id) override;
    void save() override;
    QCoro::Task<> saveTask();
    void askRemove(qint64 id) override;
    void remove(qint64 id) override;
    QCoro::Task<> removeTask(qint64 id);
};
