#pragma once
#include <QString>
#include <stdexcept>

// Every failure of a request to the server or to the local stores, as one type. `kind` is what
// a screen decides on; `status` is the HTTP status of a refused answer (0 otherwise); `detail`
// is English for the log only. `message` is the client's own Portuguese sentence where the
// server judged the request (a refused status) or where the operation converts every failure
// (`validate`); empty otherwise. What the agent sees comes from failureText (FailureText.h).
class RequestError : public std::runtime_error {
public:
    enum class Kind {
        Network,   // no answer: the connection failed (TLS included)
        TimedOut,  // no complete answer within the request's time-out
        Refused,   // an answer whose status the operation does not accept
        BadAnswer, // an answer, or a stored record, of a shape we cannot read
        Store,     // the preferences or the secure store refused
        File,      // a local file the request needs could not be read
    };

    RequestError(Kind kind, const QString &detail, int status = 0, const QString &message = {})
        : std::runtime_error(detail.toStdString())
        , m_kind(kind)
        , m_status(status)
        , m_detail(detail)
        , m_message(message) {}

    Kind kind() const { return m_kind; }
    int status() const { return m_status; }
    QString detail() const { return m_detail; }
    QString message() const { return m_message; }
    // Network or time-out: the server could not be reached.
    bool unreachable() const { return m_kind == Kind::Network || m_kind == Kind::TimedOut; }

private:
    Kind m_kind;
    int m_status;
    QString m_detail;
    QString m_message;
};
