#pragma once
#include <QString>
#include <stdexcept>

// The server answered, and the answer is a failure: `message` is the sentence a screen shows.
// `status` is the HTTP status of that answer (0 for validate's connection failure).
class ApiException : public std::runtime_error {
public:
    explicit ApiException(const QString &message, int status = 0)
        : std::runtime_error(message.toStdString())
        , m_message(message)
        , m_status(status) {}
    QString message() const { return m_message; }
    int status() const { return m_status; }

private:
    QString m_message;
    int m_status;
};
