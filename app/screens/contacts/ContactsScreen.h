#pragma once
#include "screens/shared/ListScreen.h"

#include <QStringList>

// The account's contacts as the server finds them: the first page of the most recently active,
// of those matching the typed name or phone (sent once the agent pauses), or of those carrying a
// label picked from the chips. The account's label titles feed the chips; a failed load of them
// leaves the chips out. Rows open the contact's screen.
class ContactsScreen : public ListScreen {
    Q_OBJECT
    QML_ELEMENT
    // The account's label titles, in the server's order; empty until they arrive (and after a
    // failure).
    Q_PROPERTY(QStringList labels READ labels NOTIFY labelsChanged)
    // The label whose contacts are listed; empty for none ("Todos").
    Q_PROPERTY(QString selectedLabel READ selectedLabel NOTIFY selectedLabelChanged)
public:
    // How long the typed text rests before it is searched.
    static constexpr int kSearchPauseMs = 400;

    explicit ContactsScreen(QObject *parent = nullptr);

    QStringList labels() const { return m_labels; }
    QString selectedLabel() const { return m_selectedLabel; }

    // A chip: a label's title lists its contacts and empties the search; "" ("Todos") lists by
    // the search text again.
    Q_INVOKABLE void selectLabel(const QString &title);

    // The row's name: "name", "Sem nome" when the record has none (an empty one stays empty).
    static QString nameOf(const QJsonObject &contact);
    // The row's second line: "phone_number", "sem telefone" when absent or empty.
    static QString phoneOf(const QJsonObject &contact);

Q_SIGNALS:
    void labelsChanged();
    void selectedLabelChanged();

protected:
    void searchRested() override;

private:
    QCoro::Task<QJsonArray> fetch(std::shared_ptr<ChatwootApi> api) const;
    QCoro::Task<> loadLabels();
    void setSelectedLabel(const QString &title);

    QStringList m_labels;
    QString m_selectedLabel;
};
