/*
 * Defines the logging category lcEngine, named "fendral.engine" for Qt's logging filter rules.
 */
#include "engine/EngineLogCategory.h"

Q_LOGGING_CATEGORY(lcEngine, "fendral.engine")
