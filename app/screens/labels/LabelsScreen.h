#pragma once
#include "screens/shared/ListScreen.h"

#include <QColor>
#include <QHash>
#include <QPair>

// The account's labels: listed with their colour and how many open or pending conversations and
// contacts carry each, searched by title, created and edited (title and colour), and removed
// after a confirmation.
class LabelsScreen : public ListScreen {
    Q_OBJECT
    QML_ELEMENT
public:
    explicit LabelsScreen(QObject *parent = nullptr);

    void create() override;
    void edit(qint64 id) override;
    void save() override;
    QCoro::Task<> saveTask();
    void askRemove(qint64 id) override;
    void remove(qint64 id) override;
    QCoro::Task<> removeTask(qint64 id);

    // The title sent: trimmed, in lower case, each space a "_".
    static QString titleOf(const QString &typed);
    // A "#RRGGBB" (or "#AARRGGBB") colour; invalid for any other text, which the view shows in
    // the palette's primary colour.
    static QColor colorOf(const QString &text);

protected:
    void loaded() override;

private:
    void startCounts();
    QCoro::Task<> countTask(qint64 id, QString title);

    // Title → (conversations, contacts); kept across reloads, overwritten as new counts arrive.
    QHash<QString, QPair<qint64, qint64>> m_counts;
    // Labels (id, title) whose counts are still to be asked, in list order, and how many are asked now.
    QList<QPair<qint64, QString>> m_countQueue;
    int m_countsRunning = 0;
};
