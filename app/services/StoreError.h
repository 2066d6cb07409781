#pragma once
#include <QString>
#include <stdexcept>

// A failure of the preferences store or the secure store itself (not a missing key).
class StoreError : public std::runtime_error {
public:
    explicit StoreError(const QString &what)
        : std::runtime_error(what.toStdString()) {}
};
