/*
 * Defines the logging category object behind lcLink, which link code logs through.
 */
#include "link/LinkLogCategory.h"

Q_LOGGING_CATEGORY(lcLink, "fendral.link")
