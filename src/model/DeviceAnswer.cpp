// How the work left for the devices ended.
#include "model/DeviceAnswer.h"

#include "base/LanguageTexts.h"
#include "model/Element.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>

namespace {

struct TNote {
    TNoAnswer why = TNoAnswer::None;
    // Zero means nothing was noted: the counter is raised before a mark is taken, so the first
    // real mark is 1.
    uint64_t mark = 0;
};

// Elements are freed on the project readers' threads too; the store outlives every element.
struct TStore {
    std::mutex lock;
    // Numbers session failures and link ends in one sequence, so their marks can be compared to
    // tell which came later.
    uint64_t counter = 0;
    // Of each element, the last failure of its session.
    std::unordered_map<const TZRF8Element *, TNote> failed;
    // The last end of the link to the radio interface, and whether it has not opened since.
    TNote link;
    bool linkDown = false;
};
TStore &Store()
{
    // Never deleted, so an element freed during the program's exit still finds a valid lock and
    // map.
    static auto *s = new TStore;
    return *s;
}

uint64_t AnswerMark()
{
    std::lock_guard<std::mutex> g(Store().lock);
    return Store().counter;
}

// The latest of the element's failed session and the link's end noted after the mark.
TNoAnswer NotAnsweredSince(const TZRF8Element *element, uint64_t mark)
{
    std::lock_guard<std::mutex> g(Store().lock);
    TNote last;
    if (const auto it = Store().failed.find(element); it != Store().failed.end() && it->second.mark > mark)
        last = it->second;
    // A link that is still down counts even if it ended before the mark: ended at 3, work begun at
    // mark 5, the answer is the link's reason. A session failure noted at 7 would still win, being
    // later.
    if ((Store().link.mark > mark || Store().linkDown) && Store().link.mark > last.mark)
        last = Store().link;
    return last.why;
}

} // namespace

void NoteSessionFailed(const TZRF8Element *element, TNoAnswer why)
{
    if (!element || why == TNoAnswer::None)
        return;
    std::lock_guard<std::mutex> g(Store().lock);
    // Replaces the element's earlier failure; the newest mark is enough, since followers ask only
    // whether something came after theirs.
    Store().failed[element] = {why, ++Store().counter};
}

void NoteLinkEnded(bool lost)
{
    std::lock_guard<std::mutex> g(Store().lock);
    Store().link = {lost ? TNoAnswer::LinkLost : TNoAnswer::LinkClosed, ++Store().counter};
    Store().linkDown = true;
}

void NoteLinkOpened()
{
    std::lock_guard<std::mutex> g(Store().lock);
    // The link's note itself stays, so work begun before the cut is still reported as not answered
    // after reopening.
    Store().linkDown = false;
}

void DeviceAnswersGone(const TZRF8Element *element)
{
    std::lock_guard<std::mutex> g(Store().lock);
    // Without this, a new element allocated at the same address would inherit the old failure.
    Store().failed.erase(element);
}

TNoAnswer NoAnswerOfSession(int32_t cmdiState)
{
    switch (cmdiState) {
    case stCMDILost:
        return TNoAnswer::DeviceSilent;
    case stCMDINoBaseID:
        return TNoAnswer::NoBaseID;
    case stCMDIDeviceLock:
        return TNoAnswer::DeviceLocked;
    case stCMDIActiveMenu:
        return TNoAnswer::MenuOpen;
    case stCMDIBadPass:
        return TNoAnswer::BadPassword;
    default:
        return TNoAnswer::None;
    }
}

QString NoAnswerText(TNoAnswer why)
{
    switch (why) {
    case TNoAnswer::DeviceSilent:
        return LngText("Messages/ReadAllNoAnswer");
    case TNoAnswer::LinkLost:
        return LngText("Messages/AnswerLinkLost");
    case TNoAnswer::LinkClosed:
        return LngText("Messages/AnswerLinkClosed");
    case TNoAnswer::DeviceLocked:
        return LngText("Messages/ReadAllLocked");
    case TNoAnswer::MenuOpen:
        return LngText("Messages/ReadAllMenu");
    case TNoAnswer::BadPassword:
        return LngText("Messages/ReadAllBadPass");
    case TNoAnswer::NoBaseID:
        return LngText("Messages/ReadAllNoBaseID");
    case TNoAnswer::None:
        break;
    }
    return QString();
}

QString TWorkOutcome::Reason(const TZRF8Element &element) const
{
    switch (end) {
    case TWorkEnd::Refused:
        return DeviceRefusalsText(element, refused);
    case TWorkEnd::NotAnswered:
        return NoAnswerText(why);
    default:
        return QString();
    }
}

void TDeviceWorkFollow::Begin()
{
    // Restart leaves the outcome at Waiting, so a second Begin before any Look also keeps the
    // first marks.
    if (begun_ && last_.end == TWorkEnd::Waiting)
        return;
    Restart();
}

void TDeviceWorkFollow::Restart()
{
    begun_ = true;
    // The refusal store counts separately from this one, so the two marks can't be interchanged.
    refusalMark_ = DeviceRefusalMark();
    answerMark_ = AnswerMark();
    last_ = TWorkOutcome{};
}

TWorkOutcome TDeviceWorkFollow::Look(const TZRF8Element &element, bool waiting, const TMine &mine)
{
    TWorkOutcome o;
    if (begun_) {
        // Each query returns only writes or only reads, so the joined list needs sorting by mark
        // to regain the order of noting.
        for (bool write : {true, false})
            for (const TDeviceRefusal &r : DeviceRefusalsSince(element, refusalMark_, write))
                if (!mine || mine(r))
                    o.refused.push_back(r);
        std::sort(o.refused.begin(), o.refused.end(),
                  [](const TDeviceRefusal &a, const TDeviceRefusal &b) { return a.mark < b.mark; });
    }
    // The order decides: a refusal outranks everything, and failures matter only while work is
    // still waited for. With none of these, the end stays Waiting.
    if (!o.refused.empty())
        o.end = TWorkEnd::Refused;
    else if (!waiting)
        o.end = TWorkEnd::Taken;
    else if (begun_ && (o.why = NotAnsweredSince(&element, answerMark_)) != TNoAnswer::None)
        o.end = TWorkEnd::NotAnswered;
    // Begin reads this to decide whether the followed work is still open.
    last_ = o;
    return o;
}
