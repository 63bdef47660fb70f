// Command engine: devices that a search finds, that listening hears, or that the user names
// by their ID, taken into the project.
#include "engine/CommandEngine.h"

#include "model/ElementList.h"
#include "model/Object.h"
#include "catalogue/Catalogue.h"
#include "catalogue/Compatibility.h"
#include "base/LogCategories.h"

#include <algorithm>

namespace {

constexpr uint8_t kSearchAnswer = 0x85;
// Telegrams of transmitters (types 0-14) carry a signal strength worth keeping.
constexpr uint8_t kLastDeviceType = 14;
// Transceivers: found, but never described by a telegram of their own.
constexpr int32_t kTransceiverFamily = 0xE0;
// Lies within 0 to 15, so NewIDProcess brings a removed transceiver back as Search2.
constexpr int32_t kTransceiverMsgType = 13;

} // namespace

// Looks the ID up before making an element, so a known device is updated instead of added twice.
// Returns null when the ID is not acceptable, there is no list or no element can be made for it.
TZRF8Element *TZRF8Kernel::NewIDProcess(void *, int32_t AID, uint8_t, PZRF8Message AMsg, int32_t AMsgType)
{
    // The end notice of a search (ID 0) names no device.
    if (AID <= 0 || !IdIsRFSysCompatible(AID))
        return nullptr;
    // Tests bits 16 to 23 of the ID: 0xE01234 matches. Dropping the telegram makes the element
    // come from the ID alone and ends the method before the route and signal strength are touched.
    if (((AID >> 16) & 0xFF) == kTransceiverFamily) {
        AMsg = nullptr;
        AMsgType = kTransceiverMsgType;
    }
    TZRF8Elements *list = ProjectElements();
    if (!list)
        return nullptr;

    TZRF8Element *e = list->SearchElementID(AID, ElementList::All | ElementList::Removed, true);
    if (e) {
        // Assigning, rather than adding a flag, also clears Removed. A device already in the
        // project keeps its flags and is noted once in ProjectAnswers.
        if (e->ArrayIdent & ElementList::Removed)
            e->ArrayIdent = (AMsgType < 0 || AMsgType > 15) ? ElementList::Search1 : ElementList::Search2;
        else if (AMsg && e->IsInArray(ElementList::Project) &&
                 std::find(ProjectAnswers.begin(), ProjectAnswers.end(), AID) == ProjectAnswers.end())
            ProjectAnswers.push_back(AID);
    } else {
        std::unique_ptr<TZRF8Element> made =
            AMsg ? TZRF8InitElement::NewElementFromSDR(AID, AMsg) : TZRF8InitElement::NewElement(AID, 0);
        if (!made) {
            // UnknownTypeAnswers keeps a device that answers repeatedly from being logged each
            // time.
            if (AMsg && AMsg->MsgType == kSearchAnswer &&
                std::find(UnknownTypeAnswers.begin(), UnknownTypeAnswers.end(), AID) == UnknownTypeAnswers.end()) {
                UnknownTypeAnswers.push_back(AID);
                qCWarning(lcEngine).nospace() << "device " << Qt::hex << Qt::uppercasedigits << AID
                                              << " answered the search, but the device catalogue has no type for it";
            }
            return nullptr;
        }
        // The list takes ownership here; made is empty afterwards, so work goes on through the
        // returned pointer.
        e = list->Add(std::move(made), true);
        e->ZmenaZobrazeni = true;
    }
    if (!AMsg)
        return e;

    if (AMsg->MsgType == kSearchAnswer) {
        // An image shorter than 32 bytes is left as it is, which keeps the write to index 26
        // within bounds.
        std::vector<uint8_t> &base = e->MemBase.Mem;
        if (base.size() >= 32)
            base[26] = AMsg->MsgData[9];
        // A search result takes the way the answer came; a project device keeps its own route.
        if (e->ArrayIdent & ElementList::SearchResults) {
            // Cleared first, so that a shorter new route keeps no ids from a longer old one. At
            // most four hops are copied.
            e->RID.Clear();
            const int32_t hops = AMsg->GetRouteJMPS();
            for (int32_t i = 0; i < hops && i < 4; ++i)
                e->RID.RouteID[size_t(i)] = AMsg->RID.RouteID[size_t(i)];
        }
    }
    // The search answer needs its own test, since 0x85 is far above kLastDeviceType.
    if (AMsg->MsgType == kSearchAnswer || AMsg->MsgType <= kLastDeviceType)
        e->RssiAdd(AMsg);
    return e;
}

// Works from the ID alone and accepts just transmit-only devices, known or new; for others it
// returns null and changes nothing in the list.
TZRF8Element *TZRF8Kernel::HeardIDProcess(int32_t AID)
{
    if (AID <= 0 || !IdIsRFSysCompatible(AID))
        return nullptr;
    TZRF8Elements *list = ProjectElements();
    if (!list)
        return nullptr;
    // One object with a type of 0 or more is enough; an element without objects fails.
    const auto transmits = [](TZRF8Element *e) {
        if (e->CMDIMode != CMDIModes::TxOnly)
            return false;
        for (TZRF8Object *o = e->Objects; o; o = o->Dalsi)
            if (e->DejTyp(o, false) >= 0)
                return true;
        return false;
    };
    if (TZRF8Element *e = list->SearchElementID(AID, ElementList::All | ElementList::Removed, true)) {
        if (!transmits(e))
            return nullptr;
        // A removed device becomes purely a search result, while one held under other flags keeps
        // them and gains Search2. A project device keeps its flags unchanged.
        if (e->ArrayIdent & ElementList::Removed)
            e->ArrayIdent = ElementList::Search2;
        else if (!e->IsInArray(ElementList::Project | ElementList::Search2))
            e->ArrayIdent |= ElementList::Search2;
        e->ZmenaZobrazeni = true;
        return e;
    }
    std::unique_ptr<TZRF8Element> made = TZRF8InitElement::NewElement(AID, 0);
    // Tested before the element joins the list, so a rejected one is simply destroyed with its
    // pointer.
    if (!made || !transmits(made.get()))
        return nullptr;
    made->ArrayIdent = ElementList::Search2;
    TZRF8Element *e = list->Add(std::move(made), true);
    e->ZmenaZobrazeni = true;
    return e;
}
