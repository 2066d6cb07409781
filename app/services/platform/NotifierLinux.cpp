/*
 * Every build other than Windows gets the D-Bus notifier.
 */
#include "FreedesktopNotifier.h"

#ifndef Q_OS_WIN
std::unique_ptr<Notifier> makePlatformNotifier() {
    return std::make_unique<FreedesktopNotifier>();
}
#endif
