/*
 * Declares the named logging categories, one per area of the application.
 */
#include "Logging.h"

Q_LOGGING_CATEGORY(lcStorage, "qav.storage")
Q_LOGGING_CATEGORY(lcApp, "qav.app")
Q_LOGGING_CATEGORY(lcGate, "qav.gate")
Q_LOGGING_CATEGORY(lcCable, "qav.cable")
Q_LOGGING_CATEGORY(lcApi, "qav.api")
