/*
 * Defines the storage, app and entry-gate logging categories.
 */
#include "Logging.h"

Q_LOGGING_CATEGORY(lcStorage, "qav.storage")
Q_LOGGING_CATEGORY(lcApp, "qav.app")
Q_LOGGING_CATEGORY(lcGate, "qav.gate")
