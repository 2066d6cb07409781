#pragma once
#include "screens/shared/ListScreen.h"

// The conversations of one agent (those assigned to them, any status) or of one label (its open
// ones, then its pending ones, the first page of each): a read-only list whose rows open the
// conversation with its own record (contact and status as listed). The subject is set before or
// after the session; the load goes out once both are there.
class ConversationsOfScreen : public ListScreen {
    Q_OBJECT
    QML_ELEMENT
    // The agent whose conversations are listed; 0 for none. A number as QML has them.
    Q_PROPERTY(double agentId READ agentIdNumber WRITE setAgentIdNumber NOTIFY subjectChanged)
    Q_PROPERTY(QString agentName READ agentName WRITE setAgentName NOTIFY subjectChanged)
    // The label whose conversations are listed; empty for none. A label wins over an agent.
    Q_PROPERTY(QString label READ label WRITE setLabel NOTIFY subjectChanged)
    Q_PROPERTY(QString title READ title NOTIFY subjectChanged)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY subjectChanged)
public:
    explicit ConversationsOfScreen(QObject *parent = nullptr);

    qint64 agentId() const { return m_agentId; }
    void setAgentId(qint64 id);
    double agentIdNumber() const { return double(m_agentId); }
    void setAgentIdNumber(double id) { setAgentId(qint64(id)); }
    QString agentName() const { return m_agentName; }
    void setAgentName(const QString &name);
    QString label() const { return m_label; }
    void setLabel(const QString &label);
    QString title() const;
    QString emptyText() const;

    // The name a row shows: the contact's, "Sem nome" when it has none.
    static QString nameOf(const QJsonObject &conversation);

Q_SIGNALS:
    void subjectChanged();

protected:
    bool canLoad() const override { return !m_label.isEmpty() || m_agentId > 0; }

private:
    QCoro::Task<QJsonArray> fetch(std::shared_ptr<ChatwootApi> api) const;

    qint64 m_agentId = 0;
    QString m_agentName;
    QString m_label;
};
