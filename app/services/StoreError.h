#pragma once
#include "services/RequestError.h"

// A failure of the preferences store or the secure store itself (not a missing key).
class StoreError : public RequestError {
public:
    explicit StoreError(const QString &what)
        : RequestError(Kind::Store, what) {}
};
