#pragma once
#include <utility>

// For property setters: stores `value` and says whether it changed, so the caller notifies only
// on a change.
template <typename T, typename U> bool assignIfChanged(T &field, U &&value) {
    if (field == value)
        return false;
    field = std::forward<U>(value);
    return true;
}
