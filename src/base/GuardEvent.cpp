#include "base/GuardEvent.h"

void LogGuardedFailure(const QLoggingCategory &category, const char *what, const char *reason) noexcept
{
    // Logging allocates; a failure there (out of memory) must not escape the guard either.
    try {
        if (reason)
            qCWarning(category, "%s failed: %s", what ? what : "?", reason);
        else
            qCWarning(category, "%s failed: unknown exception", what ? what : "?");
    } catch (...) {
    }
}
