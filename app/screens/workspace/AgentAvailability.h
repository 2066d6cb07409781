#pragma once
#include <QColor>
#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>
#include <QVariantList>

class AccountSession;
class RequestRunner;

// The agent's availability in the bound account ("online", "busy" or "offline"). A choice shows
// at once; the server's refusal brings back the value shown before, unless the agent has chosen
// again meanwhile. A load that was on its way when the agent chose is not shown.
class AgentAvailability : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The workspace's own")
    Q_PROPERTY(QString value READ value NOTIFY valueChanged)
    // The label and dot colour of `value`; the label is empty for a value outside the three.
    Q_PROPERTY(QString label READ label NOTIFY valueChanged)
    Q_PROPERTY(QColor color READ color NOTIFY valueChanged)
    // The rows of the availability sheet: {value, label, color} for "online", "busy", "offline".
    Q_PROPERTY(QVariantList options READ options CONSTANT)
public:
    explicit AgentAvailability(QObject *parent = nullptr);

    // Requests go through `session` from now on; answers of earlier ones are dropped.
    void bind(AccountSession *session);
    QCoro::Task<> loadTask();
    Q_INVOKABLE void choose(const QString &value);
    QCoro::Task<> chooseTask(QString value);

    QString value() const { return m_value; }
    QString label() const { return labelOf(m_value); }
    QColor color() const { return colorOf(m_value); }
    static QString labelOf(const QString &value);
    static QColor colorOf(const QString &value);
    static QVariantList options();

Q_SIGNALS:
    void valueChanged();

private:
    void show(const QString &value);

    QPointer<AccountSession> m_session;
    RequestRunner *m_requests;
    QString m_value = QStringLiteral("online");
};
