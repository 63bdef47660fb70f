// How the work a window left for a device ended: taken, refused (with the device's reason), or
// not answered (the device silent, locked, its menu open, its password refused, or the link to the
// radio interface lost or closed).
//
// A device's session ends as "off" both when everything was taken and when the link to the radio
// interface went (the link, not the device, failed), so a window cannot judge its work by the
// session state. The command engine and the program's link handling note here instead how a
// session failed and when the link ended; the refusal store (model/DeviceRefusals.h) notes what a
// device refused. A window follows its work with one TDeviceWorkFollow: it begins following when
// it leaves the work and asks, at each look, how the work ended, saying only whether it still
// waits for it (its own look at the states it asked for).
//
// The notes carry numbers that only grow, program-wide: a follower looks only at what was noted
// after it began, so an old failure or an earlier cut of the link is not taken for its own. Like
// the refusal notes, they are the program's knowledge of the moment, never saved.
#pragma once

#include "model/DeviceRefusals.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class TZRF8Element;

// Why work left for a device was not answered.
enum class TNoAnswer : uint8_t {
    None,
    DeviceSilent, // the device stopped answering: its session was lost
    LinkLost,     // the link to the radio interface failed
    LinkClosed,   // the link to the radio interface was closed, or did not take the command
    DeviceLocked, // another configuration tool holds the device
    MenuOpen,     // a menu is open on the device
    BadPassword,  // the device refused the password
    NoBaseID,     // the device has no base ID
};

// The engine ended the element's session without the device's work done (every failure but
// "off"): work left for it before is not answered.
void NoteSessionFailed(const TZRF8Element *element, TNoAnswer why);
// The link to the radio interface ended (lost: it failed; else it was closed): work left for any
// device before and not taken by then is not answered.
void NoteLinkEnded(bool lost);
// The link to the radio interface is open again (or the program's radio objects are made anew):
// work left from now on can be answered. While the link stays ended, work left meanwhile is not
// answered either.
void NoteLinkOpened();
// The element is freed: its notes go with it.
void DeviceAnswersGone(const TZRF8Element *element);

// The failure a session state stands for (None for the states of a session that did not fail).
TNoAnswer NoAnswerOfSession(int32_t cmdiState);
// The reason in the installer's words ("the device does not answer", "the link to the radio
// interface was lost").
QString NoAnswerText(TNoAnswer why);

// A reason at the start of a sentence: its first letter a capital.
inline QString SentenceStart(QString text)
{
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

enum class TWorkEnd : uint8_t { Waiting, Taken, Refused, NotAnswered };

struct TWorkOutcome {
    TWorkEnd end = TWorkEnd::Waiting;
    std::vector<TDeviceRefusal> refused; // Refused: what the device refused of the work
    TNoAnswer why = TNoAnswer::None;     // NotAnswered: why
    // The reason of a refusal or of no answer, in words; empty for work waiting or taken.
    QString Reason(const TZRF8Element &element) const;
};

class TDeviceWorkFollow {
public:
    // Which of the device's refusals belong to the window's work (none given: every one).
    using TMine = std::function<bool(const TDeviceRefusal &)>;

    // The window left work: what is noted from now on counts. While the work followed before is
    // still waited for, its beginning stays (what is noted of that work counts too).
    void Begin();
    // Begins anew: only what is noted from now on counts, whatever was followed before.
    void Restart();
    bool Begun() const { return begun_; }
    // How the work ended. waiting: the window still waits for an answer to some of it. A refusal
    // noted since the beginning is the answer, whatever else; else work no longer waited for was
    // taken; else work waited for after the device's session failed or the link ended, or while
    // the link is down, is not answered. Before Begin: Waiting when waiting, else Taken.
    TWorkOutcome Look(const TZRF8Element &element, bool waiting, const TMine &mine = {});
    // The last look's outcome.
    const TWorkOutcome &Last() const { return last_; }

private:
    bool begun_ = false;
    uint64_t refusalMark_ = 0;
    uint64_t answerMark_ = 0;
    TWorkOutcome last_;
};
