#include "base/Services.h"

#include <QDateTime>
#include <QElapsedTimer>

uint32_t TSystemClock::msec() const
{
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return uint32_t(timer.elapsed());
}

double TSystemClock::now() const
{
    // Local wall-clock time as days since 1899-12-30 00:00 (1970-01-01 is day 25569). The
    // offset from UTC is looked up at most once a second: looking it up costs a time-zone
    // check, and telegram records take the time by the thousand.
    thread_local qint64 offsetMs = 0;
    thread_local qint64 checkedAt = 0;
    thread_local bool known = false;
    const qint64 utc = QDateTime::currentMSecsSinceEpoch();
    if (!known || utc < checkedAt || utc - checkedAt > 1000) {
        known = true;
        offsetMs = qint64(QDateTime::fromMSecsSinceEpoch(utc).offsetFromUtc()) * 1000;
        checkedAt = utc;
    }
    return 25569.0 + double(utc + offsetMs) / 86400000.0;
}

namespace {
TSystemClock g_systemClock;
TClock *g_clock = &g_systemClock;
THeadlessPrompt g_headlessPrompt;
TPrompt *g_prompt = &g_headlessPrompt;
TShellOpener g_opener;
} // namespace

TClock &Clock() { return *g_clock; }
void SetClock(TClock *clock) { g_clock = clock ? clock : &g_systemClock; }

TPromptAnswer TScriptedPrompt::Ask(TPromptKind kind, const QString &caption, const QString &text,
                                   TPromptAnswer defaultAnswer)
{
    calls_.push_back({kind, caption, text});
    if (answers_.empty())
        return defaultAnswer;
    const TPromptAnswer a = answers_.front();
    answers_.erase(answers_.begin());
    return a;
}

TPrompt &Prompt() { return *g_prompt; }
void SetPrompt(TPrompt *prompt) { g_prompt = prompt ? prompt : &g_headlessPrompt; }

bool ShellOpen(const QString &url) { return g_opener ? g_opener(url) : false; }
void SetShellOpener(TShellOpener opener) { g_opener = std::move(opener); }
