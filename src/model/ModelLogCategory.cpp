/*
 * Defines the Qt logging category whose name log filter rules match.
 */
#include "model/ModelLogCategory.h"

Q_LOGGING_CATEGORY(lcModel, "fendral.model")
