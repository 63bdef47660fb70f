// Device search, listening and signal-strength detection of the message layer.
#include "link/CommunicationKernel.h"
#include "messages/MessageLayer.h"
#include "base/GuardEvent.h"
#include "base/Services.h"
#include "model/AppSetup.h"
#include "model/ElementList.h"
#include "catalogue/Compatibility.h"
#include "base/LogCategories.h"

#include <cmath>

namespace {

// Clock times are counted in days, so Ms turns milliseconds into a fraction of a day before they
// are added to or compared with one.
constexpr double kMsPerDay = 86400000.0;
double Ms(double ms) { return ms / kMsPerDay; }

// Answer window after the search command is sent, before its echo is heard.
constexpr double kSearchEchoWaitMs = 500;
// A detection attempt waits this long for its reply; a refused send is retried after 20 ms.
constexpr double kDetectAttemptMs = 2000;
constexpr double kDetectRetryMs = 20;
// Refused sends in a row that are put up with: the 101st ends the detection, at 20 ms apiece after
// about two seconds.
constexpr int32_t kDetectMaxErrors = 100;
// Only sends that were accepted use up an attempt.
constexpr int32_t kDetectAttempts = 5;
constexpr double kDetectSearchMs = 5000;
// Listening: a repeat counts within this time.
constexpr double kRepeatWindowMs = 3000;

} // namespace

// ---------------------------------------------------------------- detection record

void TDetectRssiData::ClearIDs(int32_t transceiverID)
{
    // Slot 0 is the transceiver and slots 1 to 4 the devices. The recorded route goes too, since
    // it was made from the old IDs.
    ID.fill(0);
    ID[0] = transceiverID;
    ClearCPPI();
}

void TDetectRssiData::ClearRssi()
{
    DetectRssi.fill(RSSI_UNKNOWN);
    ClearCPPI();
}

void TDetectRssiData::ClearCPPI()
{
    // The -1 marks that no route is recorded, which makes the next UpdateCPPI count as a change.
    // CPPI itself is kept, so its numbering runs on.
    CPPIshadowID.fill(0);
    CPPIshadowID[0] = -1;
    CPPImapID = 0;
}

void TDetectRssiData::Init(int32_t transceiverID)
{
    ClearIDs(transceiverID);
    ClearRssi();
    State = 0;
    Pokusu = kDetectAttempts;
    ErrCount = 0;
    TimeOut = 0;
    Heard = false;
    InitZRF8Message(Msg);
}

// The highest slot in use, not the number of filled ones: with only slots 1 and 3 set it returns
// 3, so the matrix still covers slot 3.
int32_t TDetectRssiData::GetIDcount() const
{
    for (int i = 4; i >= 1; --i)
        if (ID[size_t(i)] > 0)
            return i;
    return 0;
}

int32_t TDetectRssiData::GetIDindex(int32_t aID) const
{
    if (aID < 1)
        return -1;
    // A short ID equal to the configuration byte that DetectCmdBuild put into the command stands
    // for the transceiver.
    if (aID < 0x10000 && uint32_t(aID) == Msg.DevID2)
        return 0;
    // Searched from the top, so an ID held twice gives its highest slot, and a transceiver also
    // listed as a device is found as the device.
    for (int i = 4; i >= 0; --i)
        if (ID[size_t(i)] == aID)
            return i;
    return -1;
}

// Place of a receiver and sender pair in the 5 by 5 matrix, one row for each receiver: rx 2 and tx
// 3 give 13. An index past the last used slot gives -1, and so does the -1 of an ID that
// GetIDindex did not find, so callers need not test for either.
int32_t TDetectRssiData::RssiIndex(int32_t rx, int32_t tx) const
{
    const int32_t n = GetIDcount();
    if (rx < 0 || tx < 0 || rx > n || tx > n)
        return -1;
    return rx * 5 + tx;
}

bool TDetectRssiData::RxTxExists(int32_t rxID, int32_t txID) const
{
    return RssiIndex(GetIDindex(rxID), GetIDindex(txID)) >= 0;
}

int32_t TDetectRssiData::RxTxRssi(int32_t rx, int32_t tx) const
{
    const int32_t i = RssiIndex(rx, tx);
    return i < 0 ? RSSI_UNKNOWN : DetectRssi[size_t(i)];
}

int32_t TDetectRssiData::RxTxRssiByID(int32_t rxID, int32_t txID) const
{
    return RxTxRssi(GetIDindex(rxID), GetIDindex(txID));
}

void TDetectRssiData::RxTxRssiSet(int32_t rxID, int32_t txID, int32_t nRssi)
{
    RxTxRssiSetIdx(GetIDindex(rxID), GetIDindex(txID), nRssi);
}

// Entries only gain knowledge: RSSI_NORX fills an unknown entry, RSSI_PASSED also replaces
// RSSI_NORX, and neither touches a measured level. This lets callers set the markers in any order
// around real measurements.
void TDetectRssiData::RxTxRssiSetIdx(int32_t rx, int32_t tx, int32_t nRssi)
{
    const int32_t i = RssiIndex(rx, tx);
    if (i < 0)
        return;
    int8_t &e = DetectRssi[size_t(i)];
    // Values from -125 to -121 and those that do not fit the signed byte are dropped.
    if (nRssi == RSSI_UNKNOWN || (nRssi >= -125 && nRssi <= -121) || nRssi < -128 || nRssi > 127)
        return;
    if (nRssi == RSSI_NORX) {
        if (e == RSSI_UNKNOWN)
            e = RSSI_NORX;
        return;
    }
    if (nRssi == RSSI_PASSED) {
        if (e == RSSI_UNKNOWN || e == RSSI_NORX)
            e = RSSI_PASSED;
        return;
    }
    // An entry below -120 holds no level to average with, so the first measurement replaces it.
    // Later ones weigh three to one against the old value: -80 followed by -60 gives (-180 - 80) /
    // 4 = -65.
    if (e < -120)
        e = int8_t(nRssi);
    else
        e = int8_t((3 * nRssi + e) / 4); // integer division truncates toward zero
}

// Number of hops in a route map that holds one slot number in each four bits, first hop lowest:
// 0x21 has two hops and 0x4321 four. Only the highest digit that is not zero counts, so the map
// must have no gaps, as UpdateCPPI leaves it.
int32_t TDetectRssiData::MapHops(int32_t map)
{
    if (map > 0xFFF)
        return 4;
    if (map >= 0x100)
        return 3;
    if (map > 0xF)
        return 2;
    return map != 0 ? 1 : 0;
}

// Turns a map of slot numbers into the recorded route of device IDs and raises CPPI when the
// caller forces it, no route was recorded, a hop differs from the recorded one or CPPI has moved
// since the last call. CPPImapID keeps only the part that could be resolved.
void TDetectRssiData::UpdateCPPI(int32_t nCPPImapID, bool incCPPI)
{
    bool changed = incCPPI || CPPIshadowID[0] < 0;
    bool stopped = false;
    int32_t cut = 0;
    int i = 0;
    for (; i < 4; ++i) {
        const int32_t idx = (nCPPImapID >> (4 * i)) & 0xF;
        const int32_t id = (idx >= 1 && idx <= 4) ? ID[size_t(idx)] : 0;
        // The route ends at the first digit that names no device: 0x4321 with only slots 1 and 2
        // filled is cut to 0x21.
        if (id <= 0) {
            stopped = true;
            break;
        }
        cut |= idx << (4 * i);
        if (id != CPPIshadowID[size_t(i) + 1]) {
            CPPIshadowID[size_t(i) + 1] = id;
            changed = true;
        }
    }
    if (!changed && CPPIshadowID[0] != CPPI)
        changed = true;
    // Clears the hops behind the new end, which would otherwise still hold devices of the earlier
    // route.
    if (changed && stopped)
        for (int j = i; j < 4; ++j)
            CPPIshadowID[size_t(j) + 1] = 0;
    CPPImapID = cut;
    if (changed)
        ++CPPI;
    // Remembers the number this route was recorded under, so that a CPPI raised elsewhere is
    // noticed on the next call.
    CPPIshadowID[0] = CPPI;
}

// ---------------------------------------------------------------- search

bool TRF868SnifferKernel::IDInProject(int32_t id) const
{
    const TZRF8Elements *list = ProjectElements();
    return list && list->SearchElementID(id, ElementList::All, true) != nullptr;
}

// Calls a handler under guard and returns the element it gives, or nullptr without a handler. A
// call for which GuardEvent returns false is counted in ExceptCount.
TZRF8Element *TRF868SnifferKernel::Found(const TSnifferFound &event, int32_t id, uint8_t rssi, PZRF8Message msg,
                                         int32_t type)
{
    TZRF8Element *e = nullptr;
    // The event is told apart by its address, so callers must pass the member itself and not a
    // copy of it.
    const char *name = &event == &OnResetFound ? "OnResetFound" : "OnSearchFound";
    if (event && !GuardEvent(lcMessages(), name, [&] { e = event(this, id, rssi, msg, type); }))
        ++ExceptCount;
    return e;
}

// Sets up a search without sending anything. A negative mask or ID replaces both by the defaults
// of the mode, and an unknown mode counts as 0. The route is cleared here, so SearchSetRoute must
// come after this call.
void TRF868SnifferKernel::SearchInit(int32_t idMask, int32_t idBits, int32_t nRound, int32_t nMode)
{
    if (nMode < 0 || nMode > 3)
        nMode = 0;
    const int32_t own = GetInterfaceID();
    if (idMask < 0 || idBits < 0) {
        switch (nMode) {
        case 1:
            if (!IdIsRFSysCompatible(0x208000)) {
                idMask = 0x008000;
                idBits = 0x0000FF;
            } else {
                idMask = 0;
                idBits = 0xFF;
            }
            break;
        case 2:
            // A transceiver the project lacks is searched by its full ID; otherwise the full mask
            // goes with ID 0.
            if (own > 0 && !IDInProject(own)) {
                idMask = 0xFFFFFF;
                idBits = own;
            } else {
                idMask = 0xFFFFFF;
                idBits = 0;
            }
            break;
        case 3:
            idMask = 0xFFFFFF;
            idBits = 0;
            break;
        default:
            idMask = 0;
            idBits = 0xFF;
            break;
        }
    }
    if (nRound <= 0)
        nRound = nMode == 1 ? 5 : 1;
    TSearchParams &s = SearchSetup;
    s.SearchMode = nMode;
    s.SearchRound = 0;
    s.SearchRoundCount = nRound;
    s.RSIB = 6;
    s.StartTime = 20;
    s.bRNDSI = true;
    s.bCLRHIDE = true;
    s.RSTIME = 10;
    s.IDA = idMask;
    s.IDB = idBits;
    s.RQDG = 0;
    s.SearchInterfaceID = 0;
    s.RID.Clear();
    // A transceiver of the system's own family that the project lacks is searched by its ID.
    if (nMode == 1 && own > 0 && ((own >> 18) & 0x3F) == 0x38 && !IDInProject(own))
        s.SearchInterfaceID = own;
}

// Packs the positive IDs to the front in their order, skipping gaps, and returns how many there
// are.
int32_t TRF868SnifferKernel::SearchSetRoute(const TZRF8ROUTEIDS &nRoute)
{
    SearchSetup.RID.Clear();
    int32_t n = 0;
    for (int32_t id : nRoute.RouteID)
        if (id > 0)
            SearchSetup.RID.RouteID[n++] = id;
    // A routed search needs a longer answer window: with the other values of SearchInit,
    // SearchCmdBuild gets 128 * 31 + 20 = 3988 ms instead of 128 * 10 + 20 = 1300 ms.
    if (n > 0)
        SearchSetup.RSTIME = 31;
    return n;
}

// Builds the command for the current SearchRound, which must therefore be set first. It returns
// the result of compiling the telegram.
int32_t TRF868SnifferKernel::SearchCmdBuild()
{
    TSearchParams &s = SearchSetup;
    TZRF8Message &m = SearchCmdMsg;
    InitZRF8Message(m);
    // The last round is given to the transceiver's own ID when SearchInit has set one; the rounds
    // before it use the general mask.
    const bool interfaceRound = s.SearchInterfaceID != 0 && s.SearchRound == s.SearchRoundCount - 1;
    uint8_t *d = m.MsgData;
    d[0] = 11;
    d[1] = 0x84;
    d[2] = uint8_t(CFGI());
    // Three bits of RSIB above five bits of StartTime: 6 and 20 give 6 * 32 + 20 = 0xD4.
    d[3] = uint8_t((s.RSIB & 7) * 32 + (s.StartTime & 0x1F));
    d[4] = uint8_t((s.RSTIME & 0x3F) + (s.bCLRHIDE ? 0x40 : 0) + (s.bRNDSI ? 0x80 : 0));
    if (interfaceRound) {
        const uint32_t id = uint32_t(s.SearchInterfaceID);
        // Mask and ID bytes alternate, lowest byte first. A mask byte of 0xFF each time asks for
        // exactly this ID: 0x123456 goes out as FF 56 FF 34 FF 12.
        d[5] = 0xFF;
        d[6] = uint8_t(id);
        d[7] = 0xFF;
        d[8] = uint8_t(id >> 8);
        d[9] = 0xFF;
        d[10] = uint8_t(id >> 16);
        d[11] = 0;
    } else {
        const uint32_t a = uint32_t(s.IDA), b = uint32_t(s.IDB);
        d[5] = uint8_t(a);
        d[6] = uint8_t(b);
        d[7] = uint8_t(a >> 8);
        d[8] = uint8_t(b >> 8);
        d[9] = uint8_t(a >> 16);
        d[10] = uint8_t(b >> 16);
        d[11] = s.RQDG;
    }
    m.MsgType = 0x84;
    m.DevID2 = d[2];
    if (interfaceRound) {
        // Used up by this one round, which also goes out without a route.
        s.SearchInterfaceID = 0;
        m.RID.Clear();
        m.RouteState = 0;
    } else {
        TZRF8ROUTEIDS empty;
        m.RID.CompileFrom(s.RID, empty, 0, -999);
        int n = 0;
        for (int32_t id : m.RID.RouteID)
            if (id > 0)
                ++n;
        m.SetRouteState(n);
    }
    // The answer window in milliseconds, made from the same fields that are sent in bytes 3 and 4.
    // SearchReplyProcess starts it when the command is heard.
    m.ReplyTimeout = uint32_t(std::trunc(std::pow(2.0, (s.RSIB & 7) + 1) * (s.RSTIME & 0x3F) + (s.StartTime & 0x1F)));
    m.DecodeState = ZRF8_MSG_RQ;
    return CompileZRF8Message(&m);
}

// Starts the first round and returns the result of the send, or -1 while another search runs.
// State 1 means sent but not yet heard on air; a refused send leaves the search idle.
int32_t TRF868SnifferKernel::SearchStart()
{
    TSearchParams &s = SearchSetup;
    if (s.State != 0)
        return -1;
    if (s.SearchRoundCount <= 0)
        s.SearchRoundCount = 1;
    s.SearchRound = 0;
    SearchCmdBuild();
    const int32_t r = SendZRF8Message(&SearchCmdMsg);
    if (r > 0) {
        const uint32_t lat = KomKernel() ? KomKernel()->GetTxLatency(2) : 0;
        s.EndTime = Clock().now() + Ms(lat + kSearchEchoWaitMs);
        s.State = 1;
    }
    return r;
}

int32_t TRF868SnifferKernel::SearchStartByElement(const TZRF8Element *aElement)
{
    // The full mask with the element's ID lets only this device match, and SearchReplyProcess then
    // ends the search early when it answers, so the second round is only a repeat for a missed
    // one.
    if (!aElement || !aElement->IsRCAvailable())
        return -1;
    SearchInit(0xFFFFFF, aElement->ID, 2, 2);
    SearchSetRoute(aElement->RID);
    return SearchStart();
}

int32_t TRF868SnifferKernel::SearchStartSpecificID(const TZRF8ROUTEIDS &nRoute, int32_t sID)
{
    // An ID outside the project is searched only with the debug functions enabled.
    if (!IDInProject(sID) && !IsDbgFcnEnabled())
        return -1;
    SearchInit(0xFFFFFF, sID, 2, 2);
    SearchSetRoute(nRoute);
    return SearchStart();
}

void TRF868SnifferKernel::SearchEndNotice()
{
    // The end of a search comes without a sender, an ID or a message.
    if (OnSearchFound && !GuardEvent(lcMessages(), "OnSearchFound", [&] { OnSearchFound(nullptr, 0, 0, nullptr, -1); }))
        ++ExceptCount;
}

// Moves a running search on once its window is over: the next round, or the end and its notice.
// State is not tested here, so it is meant to be called only while a search runs.
void TRF868SnifferKernel::SearchStep()
{
    TSearchParams &s = SearchSetup;
    const double now = Clock().now();
    if (now <= s.EndTime)
        return;
    ++s.SearchRound;
    if (s.SearchRound < s.SearchRoundCount) {
        SearchCmdBuild();
        if (SendZRF8Message(&SearchCmdMsg) > 0)
            s.State = 1;
        // Set whether or not the send was accepted, so a refused round still takes its 500 ms and
        // is not repeated.
        s.EndTime = now + Ms(kSearchEchoWaitMs);
        return;
    }
    // Idle before the notice, so that a handler can start the next search at once; SearchStart
    // refuses while State is not 0.
    s.State = 0;
    SearchEndNotice();
}

// Handles three kinds of telegram: the search's own command heard back, which moves State from 1
// to 2, the answers to it, and the identification after a reset, which carries 0 in place of the
// configuration byte and is reported whatever the search is doing.
void TRF868SnifferKernel::SearchReplyProcess(PZRF8Message msg)
{
    TSearchParams &s = SearchSetup;
    const uint8_t *d = msg->MsgData;
    const int32_t cfgi = CFGI() & 0xFF;
    if (msg->MsgType == 0x84) {
        // The search's own command heard on air opens the answer window.
        if (d[2] == cfgi && s.State == 1) {
            s.State = 2;
            s.EndTime = Clock().now() + Ms(SearchCmdMsg.ReplyTimeout);
        }
        return;
    }
    if (msg->MsgType != 0x85 || (d[2] != cfgi && d[2] != 0))
        return;
    // Comes before the compatibility and State tests, so a detection gets its levels even from
    // answers the search then ignores.
    if (Detect.State > 0 && Detect.SearchUsedNow && d[2] == cfgi)
        DetectSearchReplyProcess(msg);
    const int32_t id = int32_t(msg->DevID);
    if (!IdIsRFSysCompatible(id))
        return;
    if (d[2] != 0) {
        if (s.State != 2)
            return; // answers count only after the search's own command was heard
        // Mode 3 is the search that DetectStartSearch runs for its signal levels alone, so its
        // answers are not reported as found devices.
        if (s.SearchMode != 3)
            Found(OnSearchFound, id, d[6], msg, msg->MsgType);
        if (s.IDA == 0xFFFFFF && s.IDB == id)
            s.SearchRound = s.SearchRoundCount; // the one device answered: end at the next step
        return;
    }
    // The identification a device sends after a reset: its base memory as the answer holds it.
    TZRF8Message image;
    // The image has its length in byte 0 and memory offset n in byte n + 1: d[7] to d[14] go to
    // offsets 24 to 31. The four bytes for offsets 13 to 16 end at d[18] and are taken only from a
    // telegram long enough to hold them.
    InitZRF8Message(image);
    image.MsgData[0] = 32;
    for (int i = 0; i < 8; ++i)
        image.MsgData[1 + 24 + i] = d[7 + i];
    if (d[0] > 17)
        for (int i = 0; i < 4; ++i)
            image.MsgData[1 + 13 + i] = d[15 + i];
    image.DevID = msg->DevID;
    image.DecodeState = 2;
    // The image lives only until this call returns, so a handler must copy what it wants to keep.
    Found(OnResetFound, id, uint8_t(msg->RSSI), &image, -1);
}

// ---------------------------------------------------------------- listening

bool TRF868SnifferKernel::SearchBLDetectIni(const TZRF8Message &AMsg)
{
    // True when a device repeats a telegram within three seconds with nothing changed in bytes 1,
    // 2 and 6 but the upper half of byte 1: 0x12 followed by 0x22 counts, 0x12 twice does not.
    if (AMsg.MsgType > 14)
        return false;
    const int32_t id = int32_t(AMsg.DevID);
    const int32_t code = int32_t(AMsg.MsgData[1]) << 16 | int32_t(AMsg.MsgData[2]) << 8 | AMsg.MsgData[6];
    const double now = Clock().now();
    TSearchBLEntry *taken = nullptr;
    TSearchBLEntry *firstFree = nullptr;
    // One pass finds the device's live entry and frees the outdated ones. When other live devices
    // fill the table, the telegram is not recorded and the result is false.
    for (TSearchBLEntry &e : SearchBL) {
        if (e.ID != 0 && now - e.Time < Ms(kRepeatWindowMs)) {
            if (e.ID == id && !taken)
                taken = &e;
            continue;
        }
        e.ID = 0;
        if (!firstFree)
            firstFree = &e;
    }
    if (!taken)
        taken = firstFree;
    if (!taken)
        return false;
    const int32_t diff = taken->Code ^ code;
    // A slot just taken has ID 0, so a first telegram is never a repeat.
    const bool result = taken->ID == id && (diff & ~0xF00000) == 0 && (diff & 0xF00000) != 0;
    taken->Time = now;
    taken->ID = id;
    taken->Code = code;
    return result;
}

// Reports devices heard in listening mode. Unless a device asks to be identified or
// SearchListenAll is set, only IDs with 0xBF as their top byte are considered, and these need a
// repeat that SearchBLDetectIni accepts.
void TRF868SnifferKernel::ListenCheck(PZRF8Message msg)
{
    if (!SearchListenMode || msg->DevID < 0x010000 || msg->MsgType >= 16 || !OnSearchFound)
        return;
    const int32_t id = int32_t(msg->DevID);
    if (!IdIsRFSysCompatible(id))
        return;
    bool report = false;
    if (msg->MsgData[2] & 0x80)
        report = true; // the device asks to be identified
    else if (SearchListenAll)
        report = msg->MsgType != 13 && msg->MsgType != 15;
    else if ((id >> 16) == 0xBF)
        report = SearchBLDetectIni(*msg);
    if (report)
        Found(OnSearchFound, id, uint8_t(msg->RSSI), msg, msg->MsgType);
}

// ---------------------------------------------------------------- detection

int32_t TRF868SnifferKernel::StartDetectRssi(int32_t AID1, int32_t AID2, int32_t AID3, int32_t AID4)
{
    TDetectRssiData &dt = Detect;
    dt.ClearIDs(GetInterfaceID());
    // A first ID of 0 leaves all device slots empty, whatever the other three hold.
    if (AID1 != 0) {
        dt.ID[1] = AID1;
        dt.ID[2] = AID2;
        dt.ID[3] = AID3;
        dt.ID[4] = AID4;
    }
    dt.ClearRssi();
    dt.ClearCPPI();
    // A deadline of now lets DetectStep send as soon as the clock has moved on.
    dt.TimeOut = Clock().now();
    dt.Pokusu = kDetectAttempts;
    ++dt.CPPI;
    dt.State = 1;
    dt.ErrCount = 0;
    dt.Heard = false;
    KeepTicking();
    return 1;
}

void TRF868SnifferKernel::StopDetectRssi()
{
    TDetectRssiData &dt = Detect;
    // A failed detection keeps its -1. The IDs and the matrix stay as well, so the levels measured
    // so far can still be read.
    if (dt.State > 0)
        dt.State = 0;
    dt.TimeOut = 0;
    InitZRF8Message(dt.Msg);
}

// The route has to be updated first, since the hop count and the IDs of the telegram are taken
// from what UpdateCPPI records.
int32_t TRF868SnifferKernel::DetectCmdBuild(int32_t map, bool inc)
{
    TDetectRssiData &dt = Detect;
    dt.UpdateCPPI(map, inc);
    const int32_t n = TDetectRssiData::MapHops(dt.CPPImapID);
    TZRF8Message &m = dt.Msg;
    InitZRF8Message(m);
    uint8_t *d = m.MsgData;
    d[0] = 28;
    d[1] = 0xC0;
    d[2] = uint8_t(FCFGI & 0xFF);
    d[3] = dt.CPPI;
    // One byte for each of the 25 matrix cells, laid out as DetectReplyProcess reads them: row 2,
    // column 3 is byte 4 + 10 + 3 = 17.
    for (int i = 4; i <= 28; ++i)
        d[i] = 0x80;
    m.MsgType = 0xC0;
    m.DevID2 = d[2];
    AddRouteData(&m, n > 0 ? dt.CPPIshadowID[1] : 0, n > 1 ? dt.CPPIshadowID[2] : 0, n > 2 ? dt.CPPIshadowID[3] : 0,
                 n > 3 ? dt.CPPIshadowID[4] : 0);
    m.DecodeState = ZRF8_MSG_RQ;
    return CompileZRF8Message(&m);
}

// A refused send costs no attempt and is tried again after 20 ms. An accepted one clears the error
// count, so only refusals in a row add up.
int32_t TRF868SnifferKernel::DetectSend()
{
    TDetectRssiData &dt = Detect;
    const double now = Clock().now();
    const int32_t r = SendZRF8Message(&dt.Msg);
    if (r <= 0) {
        dt.TimeOut = now + Ms(kDetectRetryMs);
        if (++dt.ErrCount > kDetectMaxErrors)
            dt.State = -1;
        return r;
    }
    dt.ErrCount = 0;
    --dt.Pokusu;
    dt.TimeOut = now + Ms(kDetectAttemptMs);
    dt.State = 2;
    return r;
}

void TRF868SnifferKernel::DetectStep()
{
    TDetectRssiData &dt = Detect;
    if (Clock().now() <= dt.TimeOut)
        return;
    if (dt.Pokusu <= 0) {
        // Handing the telegram to the driver is not sending it: a transceiver that answered it busy
        // or refused it sent nothing, and reports nothing back. When no copy of it came back over
        // all the attempts, nothing was measured and nobody was out of range: not sent.
        dt.State = dt.Heard ? 0 : -1;
        return;
    }
    // After a refusal the telegram already built is sent again unchanged. The map names all four
    // slots, and UpdateCPPI cuts it at the first empty one.
    if (dt.ErrCount == 0)
        DetectCmdBuild(0x4321, false);
    DetectSend();
}

void TRF868SnifferKernel::DetectReplyProcess(PZRF8Message msg)
{
    TDetectRssiData &dt = Detect;
    dt.Heard = true;
    const int L = msg->MsgData[0];
    const int32_t steps = msg->GetRouteSteps();
    // Row and column r name the transceiver (0) or route entry r - 1 of this copy.
    auto deviceIndex = [&](int r) -> int32_t {
        if (r == 0)
            return 0;
        int32_t id = r - 1 < msg->GetRouteJMPS() ? msg->RID.RouteID[r - 1] : 0;
        // A copy that lacks a route entry is read by the route that was sent.
        if (id <= 0)
            id = dt.CPPIshadowID[size_t(r)];
        // A route entry must be a device, so a match with slot 0, the transceiver, is turned down
        // too.
        const int32_t idx = dt.GetIDindex(id);
        return idx > 0 ? idx : -1;
    };
    // Row r ends at byte 8 + 5 * r, so a length of 28 gives all five rows and 17 gives two. A
    // length of 4 to 7 still enters row 0, where the position test stops at the last byte.
    for (int r = 0; r <= (L - 8) / 5 && r < 5; ++r) {
        const int32_t row = deviceIndex(r);
        for (int c = 0; c < 5; ++c) {
            const int pos = 4 + 5 * r + c;
            if (pos > L)
                break;
            int32_t v = int8_t(msg->MsgData[pos]);
            // An unmeasured cell gets a marker when the step bits cover both its row and its
            // column: RSSI_PASSED if the column is the next hop after the row, as with row 1 and
            // column 2, otherwise RSSI_NORX.
            if (v == RSSI_UNKNOWN && (steps & (1 << (8 + r))) && (steps & ((1 << c) | (1 << (8 + c)))))
                v = c == r + 1 ? RSSI_PASSED : RSSI_NORX;
            const int32_t col = deviceIndex(c);
            if (row >= 0 && col >= 0)
                dt.RxTxRssiSetIdx(row, col, v);
        }
    }
    const int32_t tx = msg->RouteTxIndex();
    // The transceiver's own reading of this copy belongs in row 0, under whoever sent it; a sender
    // that is no known device is dropped by the setter.
    if (tx >= 0)
        dt.RxTxRssiSetIdx(0, tx == 0 ? 0 : deviceIndex(tx), msg->RSSI);
    if ((msg->RouteState & 0xCF) == 0xC8)
        dt.TimeOut = Clock().now(); // the reply is home: the next attempt follows at once
}

// Fills the matrix from a search answer, which carries one level measured by the device itself.
// The rest comes from the transceiver's own reading and the hops the telegram took.
void TRF868SnifferKernel::DetectSearchReplyProcess(PZRF8Message msg)
{
    TDetectRssiData &dt = Detect;
    const int32_t hops = msg->GetRouteJMPS();
    auto hopIndex = [&](int k) -> int32_t { // 0 the transceiver, 1..hops the route, hops+1 the device
        if (k == 0)
            return 0;
        const int32_t id = k <= hops ? msg->RID.RouteID[k - 1] : int32_t(msg->DevID);
        return dt.GetIDindex(id);
    };
    const int32_t tx = msg->RouteTxIndex();
    // Without a sender in the route state, the copy is taken as coming from the device itself.
    const int32_t sender = tx >= 0 ? hopIndex(tx) : hopIndex(hops + 1);
    if (sender >= 0)
        dt.RxTxRssiSetIdx(0, sender, msg->RSSI);
    const int32_t dev = dt.GetIDindex(int32_t(msg->DevID));
    const int32_t last = hopIndex(hops);
    if (dev >= 0 && last >= 0) {
        // Byte 6 is the level at which the device heard the last hop. The answer came back over
        // the same pair, but without a level, so the other direction is marked as passed; a level
        // already measured there stays.
        dt.RxTxRssiSetIdx(dev, last, int8_t(msg->MsgData[6]));
        dt.RxTxRssiSetIdx(last, dev, RSSI_PASSED);
    }
    const int32_t steps = msg->GetRouteSteps();
    // Bits 0 to 4 mark the steps out, valid only with bit 15 set, and bits 8 to 12 the steps back.
    // Bits 8 and 9 together, for example, show that the transceiver heard the first hop.
    for (int k = 0; k < 4; ++k) {
        const bool out = (steps & 0x8000) && (steps & (1 << k)) && (steps & (1 << (k + 1)));
        const bool back = (steps & (1 << (8 + k))) && (steps & (1 << (9 + k)));
        if (!out && !back)
            continue;
        const int32_t a = hopIndex(k), b = hopIndex(k + 1);
        if (a >= 0 && b >= 0)
            dt.RxTxRssiSetIdx(a, b, RSSI_PASSED); // the reverse direction of the hop a -> b
    }
}

// Measures a route by searching for its last device through the ones before it: map 0x321 searches
// for the device in slot 3 by way of slots 1 and 2. A map that resolves to no hop starts nothing.
int32_t TRF868SnifferKernel::DetectStartSearch(int32_t nCPPImapID, bool incCPPI)
{
    TDetectRssiData &dt = Detect;
    dt.UpdateCPPI(nCPPImapID, incCPPI);
    const int32_t n = TDetectRssiData::MapHops(dt.CPPImapID);
    if (n == 0)
        return -1;
    // SearchReplyProcess passes answers on to the detection only with this flag set and a State
    // above 0.
    dt.SearchUsedNow = true;
    SearchInit(0xFFFFFF, dt.CPPIshadowID[size_t(n)], 2, 3);
    TZRF8ROUTEIDS route;
    for (int i = 1; i < n; ++i)
        route.RouteID[i - 1] = dt.CPPIshadowID[size_t(i)];
    SearchSetRoute(route);
    SearchStart();
    dt.TimeOut = Clock().now() + Ms(kDetectSearchMs);
    dt.State = 100;
    return -1;
}
