#include "CableHub.h"

#include <QWebSocket>

CableHub::CableHub(QObject *parent) : QObject(parent) {}

CableHub::~CableHub() = default;

void CableHub::accept(std::unique_ptr<QWebSocket> socket)
{
    QWebSocket *s = socket.release();
    s->setParent(this);
    m_sockets.append(s);
    connect(s, &QWebSocket::disconnected, this, [this, s] {
        m_sockets.removeAll(s);
        s->deleteLater();
    });
}

void CableHub::broadcast(const QString &, const QString &, const QJsonObject &)
{
    // Subscriptions and frames come with the live-channel protocol.
}

int CableHub::connectionCount() const
{
    return int(m_sockets.size());
}

bool CableHub::isPresent(const QString &) const
{
    return false;
}
