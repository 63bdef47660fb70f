/*
 * Defines the Qt logging category handed to GuardEvent around the search callbacks.
 */
#include "messages/MessagesLogCategory.h"

Q_LOGGING_CATEGORY(lcMessages, "fendral.messages")
