// The one guard around code whose failure must not leave its caller: event handlers set by the
// window side, the worker thread's driver steps, timer ticks. An exception is logged to the
// caller's category with the event's name and never passed on, so the next call runs as usual.
#pragma once

#include <QLoggingCategory>

#include <exception>
#include <utility>

// Logs that `what` ended with an exception; reason is the exception's text, or null when the
// exception was not a std::exception. Never throws.
void LogGuardedFailure(const QLoggingCategory &category, const char *what, const char *reason) noexcept;

// Runs fn(); true when it returned normally, false when it threw (the exception is logged to
// category as "<what> failed: <text>").
template <typename F>
bool GuardEvent(const QLoggingCategory &category, const char *what, F &&fn) noexcept
{
    try {
        std::forward<F>(fn)();
        return true;
    } catch (const std::exception &e) {
        LogGuardedFailure(category, what, e.what());
    } catch (...) {
        LogGuardedFailure(category, what, nullptr);
    }
    return false;
}
