#pragma once
#include <QObject>

// What a toast reports; the view gives it its colour.
namespace ToastKind {
Q_NAMESPACE
enum Kind { Success, Failure };
Q_ENUM_NS(Kind)
} // namespace ToastKind
