#pragma once
#include "screens/shared/ListScreen.h"

// The account's canned responses: listed, searched by short code and text, created, edited and
// removed after a confirmation.
class CannedScreen : public ListScreen {
    Q_OBJECT
    QML_ELEMENT
public:
    explicit CannedScreen(QObject *parent = nullptr);

    void create() override;
    void edit(qint64 id) override;
    void save() override;
    QCoro::Task<> saveTask();
    void askRemove(qint64 id) override;
    void remove(qint64 id) override;
    QCoro::Task<> removeTask(qint64 id);

    // The short code sent: the typed text trimmed, without any "/" (the composer's own prefix).
    static QString shortCodeOf(const QString &typed);
};
