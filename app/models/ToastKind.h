#pragma once
#include <QObject>

// What a toast reports; the view gives it its colour.
namespace ToastKind {
Q_NAMESPACE
// Progress: something is under way and its outcome will follow.
enum Kind { Success, Failure, Progress };
Q_ENUM_NS(Kind)
} // namespace ToastKind
