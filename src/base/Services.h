// Process-wide services that the model calls and tests replace: the clock, the prompt
// (message boxes and questions) and the shell opener. The model never talks to a window
// directly; the program installs window-backed implementations at start-up.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

// One injectable clock: driver milliseconds (a free-running counter) and the wall-clock
// time as a TDateTime day count. Tests install a ManualClock and move time forward.
class TClock {
public:
    virtual ~TClock() = default;
    virtual uint32_t msec() const = 0; // milliseconds, wraps at 2^32
    virtual double now() const = 0;    // TDateTime: days since 1899-12-30, local time
};

class TSystemClock final : public TClock {
public:
    uint32_t msec() const override;
    double now() const override;
};

class TManualClock final : public TClock {
public:
    explicit TManualClock(uint32_t startMs = 1000, double startNow = 46000.5) : ms_(startMs), now_(startNow) {}
    uint32_t msec() const override { return ms_; }
    double now() const override { return now_; }
    // Moves both clocks forward together.
    void advance(uint32_t ms)
    {
        ms_ += ms;
        now_ += double(ms) / 86400000.0;
    }
    void setNow(double t) { now_ = t; }
    void setMsec(uint32_t ms) { ms_ = ms; }

private:
    uint32_t ms_;
    double now_;
};

// The clock in force; never null. setClock(nullptr) restores the system clock.
TClock &Clock();
void SetClock(TClock *clock);

// Answers of a prompt, in the order of the usual message-box buttons.
enum class TPromptAnswer { Ok, Cancel, Yes, No };
enum class TPromptKind { Information, Warning, Error, Question, QuestionCancel };

// Message boxes and questions. The default (headless) prompt shows nothing and answers
// the question's default; the window layer installs one that shows a real box.
class TPrompt {
public:
    virtual ~TPrompt() = default;
    // Shows text under caption; for questions returns the user's choice, else Ok.
    virtual TPromptAnswer Ask(TPromptKind kind, const QString &caption, const QString &text,
                              TPromptAnswer defaultAnswer) = 0;
};

class THeadlessPrompt final : public TPrompt {
public:
    TPromptAnswer Ask(TPromptKind, const QString &, const QString &, TPromptAnswer defaultAnswer) override
    {
        return defaultAnswer;
    }
};

// A prompt for tests: records every call and answers from a queue (then the default).
class TScriptedPrompt final : public TPrompt {
public:
    struct Call {
        TPromptKind kind;
        QString caption;
        QString text;
    };
    TPromptAnswer Ask(TPromptKind kind, const QString &caption, const QString &text,
                      TPromptAnswer defaultAnswer) override;
    void Queue(TPromptAnswer a) { answers_.push_back(a); }
    const std::vector<Call> &Calls() const { return calls_; }
    void Clear()
    {
        calls_.clear();
        answers_.clear();
    }

private:
    std::vector<Call> calls_;
    std::vector<TPromptAnswer> answers_;
};

TPrompt &Prompt();
void SetPrompt(TPrompt *prompt);

// Opens a link or document outside the program. The window layer installs one over
// QDesktopServices; the default refuses. Callers go through OpenURL (settings unit), which
// accepts only http, https and mailto links.
using TShellOpener = std::function<bool(const QString &url)>;
bool ShellOpen(const QString &url);
void SetShellOpener(TShellOpener opener);
