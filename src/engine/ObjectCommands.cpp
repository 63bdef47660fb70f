// Command engine: object commands (telegram family 0x94), the multi-object exchange and the
// answers of objects that drive a subordinate bus.
#include "engine/CommandEngine.h"

#include "base/Services.h"
#include "model/DeviceRefusals.h"

#include <QTimer>

#include <algorithm>
#include <cstring>

namespace {

// Data length carried by a command or reply byte.
int32_t CmdDataLen(uint8_t c) { return c >= 0xC0 ? (c & 0x07) : (c & 0x3F); }

// The command bytes behind the object index d[0]; each returns the length of the request.

// A command as the user typed it (src[0] the command byte, then its data), its length byte
// made to fit the data there is. The length byte may announce up to 63 bytes, more than the
// request holds: the data is cut at the request's end and such a request is too long to send.
int32_t RawObjectCommand(uint8_t *d, const uint8_t *src, int32_t avail)
{
    auto copyData = [&](int32_t len) {
        const int32_t fits = std::min(len, TZRF8Kernel::kRqSize - 2);
        std::memcpy(d + 2, src + 1, size_t(fits));
        return 2 + fits;
    };
    // src may be null when avail is 0, so the command byte is read only when there is one; an
    // empty command then goes out as a plain state read.
    const uint8_t ch = avail > 0 ? src[0] : 0;
    if (avail == 0 || ch == 0x00) {
        d[1] = 0x00;
        return 2;
    }
    // These command bytes go out unchanged and only the copied data is limited: 0x42 followed by
    // three bytes takes two of them and drops the third.
    if ((ch >= 0x40 && ch <= 0x7F) || ch >= 0xC0) {
        d[1] = ch;
        return copyData(std::min(CmdDataLen(ch), avail - 1));
    }
    if (ch == 0x80) {
        d[1] = 0x80;
        return 2;
    }
    // The length typed into 0x81 to 0xBF is ignored and counted anew from the data present: 0x85
    // followed by three bytes becomes 0x83, and the request is 5 bytes long.
    if (ch > 0x80) {
        const int32_t len = std::min(avail - 1, 0x3F);
        d[1] = uint8_t(0x80 + len);
        return copyData(len);
    }
    // For 0x01 to 0x3F the smaller of the announced and the present length wins: 0x05 with two
    // data bytes becomes 0x02, while 0x01 with two sends just the first.
    const int32_t len = std::min(int32_t(ch & 0x3F), avail - 1);
    d[1] = uint8_t(len);
    return copyData(len);
}

// Writing (with data) or reading (without) the state (base 0x00) or the configuration (base
// 0x80) of the object; flag, the memory's state, follows.
int32_t MemoryObjectCommand(uint8_t *d, uint8_t base, const uint8_t *src, int32_t avail, int32_t &flag)
{
    if (avail > 0) {
        const int32_t len = std::min(avail, 0x3F);
        d[1] = uint8_t(base + len);
        // The request has room for fewer bytes than the length byte can announce.
        const int32_t fits = std::min(len, TZRF8Kernel::kRqSize - 2);
        if (src)
            std::memcpy(d + 2, src, size_t(fits));
        // flag is a reference to the object's own memory state, so building the request also moves
        // that state on. A flag of 0 or below marks a memory that takes no part in this and stays
        // as it is.
        if (flag > 0)
            flag = MemState::Writing;
        return 2 + fits;
    }
    d[1] = base;
    if (flag > 0)
        flag = MemState::Reading;
    return 2;
}

// A scene by its address; the addresses 0xE0 and up carry up to three data bytes.
int32_t SceneObjectCommand(uint8_t *d, int32_t SAddr, const uint8_t *src, int32_t avail)
{
    // The length byte counts the address as well as the values: two values for address 0xE3 give
    // 0x43, 0xE3 and the values, 5 bytes with the object index.
    if ((SAddr & 0xE0) == 0xE0 && avail > 0) {
        const int32_t len = std::min(avail, 3);
        d[1] = uint8_t(0x40 + len + 1);
        d[2] = uint8_t(SAddr);
        std::memcpy(d + 3, src, size_t(len));
        return 3 + len;
    }
    // The address alone asks for the scene; data handed in with an address below 0xE0 is not sent.
    d[1] = 0x41;
    d[2] = uint8_t(SAddr);
    return 3;
}

} // namespace

bool TZRF8Kernel::ObjMultiAble(const TZRF8Element *APrvek)
{
    return APrvek && (APrvek->FWAbleFnc & FW_ABLE_OBJ_MULTI) != 0;
}

// Ends a joint exchange as a whole. The state, both caches and the session address are reset
// together, because NextObjCmd and ObjReplyProcess decide from their combination whether to send,
// continue or restart; afterwards the objects are served one by one.
void TZRF8Kernel::ObjMultiAbandon(TZRF8Element *APrvek)
{
    if (!APrvek)
        return;
    APrvek->CmdForObject(0, QString(), 1);
    // The element kinds reset the exchange there; the engine makes sure it is reset.
    APrvek->ObjMultiState = MemState::None;
    APrvek->ObjMultiCmdCache.clear();
    APrvek->ObjMultiReplyCache.clear();
    APrvek->ObjMultiSessionAddr = 0;
}

// Builds the request for one object and queues it. Returns 1 when it was queued and -1 when
// nothing was sent; callers rely on this to change their own states only after success.
int32_t TZRF8Kernel::OBJSendCMD(TZRF8Object *AObj, int32_t ACmd, const uint8_t *AMem, int32_t SAddr, int32_t ALength)
{
    if (!AObj || !AObj->Parent)
        return -1;
    TZRF8Element *e = AObj->Parent;
    // One request is under way at a time, and it belongs to the current element. A caller that
    // gets -1 here has lost nothing, since no memory state has been touched yet.
    if ((LastPrvek && LastPrvek != e) || RqMsgType != 0)
        return -1;
    uint8_t d[kRqSize] = {};
    int32_t n = 0;
    d[0] = uint8_t(AObj->Index);
    // SAddr is the start index into AMem, except for scenes (the scene address) and continuations.
    const int32_t start = (ACmd == ObjCmd::Scene || ACmd == ObjCmd::Continue) ? 0 : std::max(SAddr, 0);
    const uint8_t *src = AMem ? AMem + start : nullptr;
    // ALength counts the bytes from start onward, not from AMem. Without memory it becomes 0,
    // which keeps the builders from reading a null src.
    const int32_t avail = src ? std::max(ALength, 0) : 0;

    switch (ACmd) {
    case ObjCmd::Continue: {
        // An explicit SAddr wins over the address left by the last partial reply; with neither
        // there is nothing to continue.
        const int32_t addr = SAddr >= 1 ? SAddr : e->ObjMultiSessionAddr;
        if (addr < 1)
            return -1;
        // The address is split over the two bytes that otherwise hold index and command: 0x8145
        // gives 0xC1, 0x45. The two top bits mark a continuation, which ObjReplyProcess recognises
        // by rq[0] >= 0xC0.
        d[0] = uint8_t(0xC0 | ((addr >> 8) & 0x3F));
        d[1] = uint8_t(addr);
        n = 2;
        break;
    }
    case ObjCmd::Cached: {
        // Without AMem the element's own joint command is sent, from SAddr on, and an ALength of 0
        // means all that remains. With AMem the caller's ALength is taken as it is.
        const uint8_t *p = AMem ? AMem : e->ObjMultiCmdCache.data();
        const int32_t size = AMem ? ALength : int32_t(e->ObjMultiCmdCache.size()) - std::max(SAddr, 0);
        const int32_t len = AMem ? ALength : std::min(ALength > 0 ? ALength : size, size);
        if (!p || len < 1)
            return -1;
        // The copy starts at d[0], so the first cached byte replaces the object index set above.
        // The cap keeps it inside the request buffer.
        n = std::min(len, kRqSize);
        std::memcpy(d, p + std::max(SAddr, 0), size_t(n));
        break;
    }
    case ObjCmd::Typed:
        n = RawObjectCommand(d, src, avail);
        break;
    case ObjCmd::State:
    case ObjCmd::Config:
        n = MemoryObjectCommand(d, ACmd == ObjCmd::State ? 0x00 : 0x80, src, avail,
                                ACmd == ObjCmd::State ? AObj->MemStateState : AObj->MemConfigState);
        break;
    case ObjCmd::Scene:
        n = SceneObjectCommand(d, SAddr, src, avail);
        break;
    case ObjCmd::Priority:
        if (avail > 0) {
            d[1] = 0xF1;
            d[2] = src[0];
            n = 3;
        } else {
            d[1] = 0xF0;
            n = 2;
        }
        break;
    default: {
        // Other codes from 192 to 255 are sent directly, with their low three bits replaced by the
        // real data length: 0xEB with two bytes goes out as 0xEA.
        if (ACmd < 192 || ACmd > 255)
            return -1;
        const int32_t len = std::min(avail, 7);
        d[1] = uint8_t((ACmd & 0xF8) + len);
        if (len > 0)
            std::memcpy(d + 2, src, size_t(len));
        n = 2 + len;
        break;
    }
    }
    // Eight bytes beyond the data are counted against the element's message limit, so n = 10 needs
    // a limit of at least 18.
    if (n + 8 > GetMaxMessageLen(e))
        return -1;
    if (!LastPrvek && SetLastPrvek(e) < 0)
        return -1;
    QueueRequest(KernelCmd::Object, d, n);
    LastObj = AObj;
    return 1;
}

void TZRF8Kernel::StateReadAfterRefusal(TZRF8Object *AObj)
{
    // As the scheduler reads a state: what waited in the command buffers goes with it.
    if (OBJSendCMD(AObj, ObjCmd::State, nullptr, 0, 0) > 0) {
        AObj->MemCMD.clear();
        AObj->CMD.clear();
    }
}

// Drops waiting commands and marks both memories for reading, but sends just the configuration
// read, as one request fits at a time. NextObjCmd finds the state mark later and sends that read.
int32_t TZRF8Kernel::OBJRead(TZRF8Object *AObj)
{
    if (!AObj)
        return -1;
    AObj->MemCMD.clear();
    AObj->CMD.clear();
    // Both marks are set before sending, so if the engine is busy and the send is refused, the
    // reads stay pending for NextObjCmd.
    AObj->MemConfigState = MemState::ReadRequested;
    AObj->MemStateState = MemState::ReadRequested;
    return OBJSendCMD(AObj, ObjCmd::Config, nullptr, 0, 0);
}

// Picks the next request for the element and returns as soon as one is queued. A joint exchange
// goes first, then for each object in list order the configuration, the state, the scenes and the
// priority. The configuration comes before the state because it delivers ObjType, by which
// ObjReplyData interprets a state.
TOnNextResult TZRF8Kernel::NextObjCmd(TZRF8Element *APrvek)
{
    if (!APrvek || !APrvek->Objects)
        return oncNone;
    if (ObjMultiAble(APrvek) && APrvek->ObjMultiState != MemState::None) {
        TZRF8Object *first = APrvek->Objects;
        const int32_t st = APrvek->ObjMultiState;
        if (st == MemState::Known) {
            // Known means that part of the joint reply has arrived and more is outstanding.
            // Without both caches, or with an offset of 0 in the low seven bits, there is no place
            // to continue from and the exchange is dropped.
            if (APrvek->ObjMultiCmdCache.empty() || APrvek->ObjMultiReplyCache.empty() ||
                (APrvek->ObjMultiSessionAddr & 0x7F) == 0)
                ObjMultiAbandon(APrvek);
            else if (OBJSendCMD(first, ObjCmd::Continue, nullptr, 0, 0) > 0) {
                APrvek->ObjMultiState = MemState::Reading;
                return oncNewCmd;
            }
        } else if (st == MemState::ToWrite || st == MemState::Write) {
            if (APrvek->ObjMultiCmdCache.empty())
                ObjMultiAbandon(APrvek);
            else if (OBJSendCMD(first, ObjCmd::Cached, nullptr, 0, int32_t(APrvek->ObjMultiCmdCache.size())) > 0) {
                APrvek->ObjMultiState = MemState::Writing;
                // The reply cache and session address of the previous exchange are cleared, so the
                // new answer cannot be joined to old data.
                APrvek->ObjMultiReplyCache.clear();
                APrvek->ObjMultiSessionAddr = 0;
                return oncNewCmd;
            }
        }
    }
    for (TZRF8Object *o = APrvek->Objects; o && RqMsgType == 0; o = o->Dalsi) {
        const int32_t cs = o->MemConfigState;
        // Reading counts as still to be done, as Writing does below: a configuration whose answer
        // never came is requested again on a later pass.
        if (cs == MemState::ReadRequested || cs == MemState::Reading) {
            if (OBJSendCMD(o, ObjCmd::Config, nullptr, 0, 0) > 0)
                return oncNewCmd;
        } else if (cs == MemState::ToWrite || cs == MemState::Write || cs == MemState::Writing) {
            if (OBJSendCMD(o, ObjCmd::Config, o->MemConfig.data(), 0, int32_t(o->MemConfig.size())) > 0)
                return oncNewCmd;
        }
        const int32_t ss = o->MemStateState;
        if (ss == MemState::ReadRequested || ss == MemState::Known) {
            if (OBJSendCMD(o, ObjCmd::State, nullptr, 0, 0) > 0) {
                o->MemCMD.clear();
                o->CMD.clear();
                return oncNewCmd;
            }
        } else if (ss == MemState::ToWrite || ss == MemState::Write) {
            // A complete command in CMD takes precedence over the plain state bytes in MemCMD. The
            // follow-up commands set by ObjReplyData and SlaveBusAnswer go out this way.
            const int32_t r = !o->CMD.empty()
                                  ? OBJSendCMD(o, ObjCmd::Typed, o->CMD.data(), 0, int32_t(o->CMD.size()))
                                  : OBJSendCMD(o, ObjCmd::State, o->MemCMD.data(), 0, int32_t(o->MemCMD.size()));
            if (r > 0) {
                // A typed command does not move the state inside OBJSendCMD, so it is set here for
                // both ways of sending. ObjReplyData needs Writing to match the answer to the
                // command.
                o->MemStateState = MemState::Writing;
                return oncNewCmd;
            }
        }
        for (int32_t i = 0; i < o->SceneNum && i < int32_t(o->Scene.size()); ++i) {
            // An entry holds its state in the top byte and the scene value in the low 24 bits.
            const uint32_t entry = o->Scene[size_t(i)];
            const uint32_t s = entry >> 24;
            int32_t r = 0;
            if (s == MemState::ReadRequested || s == MemState::Known || s == MemState::Reading ||
                s == SceneState::ReadNext) {
                r = OBJSendCMD(o, ObjCmd::Scene, nullptr, 0x40 + i, 0);
            } else if (s == MemState::ToWrite || s == MemState::Write || s == MemState::Writing) {
                // The value goes out high byte first, in as many bytes as the record size asks: a
                // value of 0x123456 with size 2 sends 0x34, 0x56.
                const int32_t size = std::clamp(o->SceneRecSize, 1, 3);
                uint8_t v[3];
                for (int32_t b = 0; b < size; ++b)
                    v[b] = uint8_t(entry >> (8 * (size - 1 - b)));
                r = OBJSendCMD(o, ObjCmd::Scene, v, 0xE0 + i, size);
            } else if (s == SceneState::Ask80) {
                // Once this request is queued the entry becomes ReadNext with its value kept, so a
                // later pass reads the same scene through address 0x40 + i. Changing it before a
                // successful send would skip this step.
                r = OBJSendCMD(o, ObjCmd::Scene, nullptr, 0x80 + i, 0);
                if (r > 0)
                    o->Scene[size_t(i)] = (SceneState::ReadNext << 24) | (entry & 0xFFFFFF);
            } else if (s == SceneState::AskC0) {
                r = OBJSendCMD(o, ObjCmd::Scene, nullptr, 0xC0 + i, 0);
            } else if (s == SceneState::AskE0) {
                r = OBJSendCMD(o, ObjCmd::Scene, nullptr, 0xE0 + i, 0);
            }
            if (r > 0)
                return oncNewCmd;
        }
        // 0xFFFF is what a refused priority is set to, so such an object is not asked again until
        // something sets the field anew.
        if (o->Priority != 0xFFFF) {
            const uint32_t s = o->Priority >> 24;
            int32_t r = 0;
            if (s == MemState::ReadRequested || s == MemState::Known || s == MemState::Reading) {
                r = OBJSendCMD(o, ObjCmd::Priority, nullptr, 0, 0);
            } else if (s == MemState::ToWrite || s == MemState::Write || s == MemState::Writing) {
                // Bit 23 decides where the value lies: 0x070005 in the low 24 bits sends 7, while
                // 0xFF0005 sends 5. A result of 0x80 or more is sent as 0.
                uint8_t v = (o->Priority & 0x800000) ? uint8_t(o->Priority) : uint8_t(o->Priority >> 16);
                if (v >= 0x80)
                    v = 0;
                r = OBJSendCMD(o, ObjCmd::Priority, &v, 0, 1);
            }
            if (r > 0)
                return oncNewCmd;
        }
    }
    return RqMsgType != 0 ? oncNewCmd : oncNone;
}

// Takes the answer to the last object request. A status above 127 is a refusal, sorted by what was
// being written or read; otherwise the data is either a chunk of a joint reply, collected in the
// cache, or a single object's reply passed to ObjReplyData.
void TZRF8Kernel::ObjReplyProcess(TZRF8Object *AObj, int32_t, const uint8_t *AData, int32_t ALength, int32_t AStatus)
{
    // The request is copied and its slot freed before anything else: the refusal branches send
    // follow-up requests, which OBJSendCMD would reject while RqMsgType is set and which replace
    // RqData. The copy is still needed to tell what was answered.
    uint8_t rq[kRqSize];
    std::memcpy(rq, RqData, sizeof(rq));
    const int32_t rqLen = RqDataLength;
    RqMsgType = 0;
    RqDataLength = 0;
    if (!AObj || !AObj->Parent)
        return;
    TZRF8Element *e = AObj->Parent;
    if (AStatus > 127) {
        // Bit 7 of the first request byte marks a joint command or its continuation. The Writing
        // state also covers a joint command that is still under way.
        if ((rq[0] & 0x80) || e->ObjMultiState == MemState::Writing) {
            // The joint command (or the reading of its answer) was refused as a whole.
            NoteDeviceRefusal(e, {RefusalOf::JointCommand, -1, AStatus, true});
            ObjMultiAbandon(e);
            AObj->MemStateState = MemState::ReadRequested;
            StateReadAfterRefusal(AObj);
            return;
        }
        // The device refused the channel's configuration or state, a scene or the priority: noted
        // for whoever follows the write or read (a refused write is read back from the device as
        // before, a scene or priority is cleared as before).
        const int32_t index = AObj->Index;
        // The write is followed at once by a read, so the object ends up with what the device
        // really holds and not with the refused values. Returning here keeps the old answer from
        // being processed after the new request is queued.
        if (AObj->MemConfigState == MemState::Writing) {
            NoteDeviceRefusal(e, {RefusalOf::ChannelConfig, index, AStatus, true});
            AObj->MemConfigState = MemState::ReadRequested;
            OBJSendCMD(AObj, ObjCmd::Config, nullptr, 0, 0);
            return;
        }
        // "Not found" to a read: the device has no such channel, scene or priority, which is no
        // refusal.
        const bool refused = AStatus != MemReply::NotFound;
        if (AObj->MemConfigState == MemState::Reading) {
            if (refused)
                NoteDeviceRefusal(e, {RefusalOf::ChannelConfig, index, AStatus, false});
            AObj->MemConfigState = MemState::None;
            if (OnChange)
                OnChange(this, KernelChange::Objects, e);
        } else if (AObj->MemStateState == MemState::Writing) {
            NoteDeviceRefusal(e, {RefusalOf::ChannelState, index, AStatus, true});
            AObj->MemStateState = MemState::ReadRequested;
            // The refused command is over: left in the buffer it would keep the channel busy and
            // go out again in place of the channel's next state command.
            StateReadAfterRefusal(AObj);
            return;
        } else if (AObj->MemStateState == MemState::Reading) {
            if (refused)
                NoteDeviceRefusal(e, {RefusalOf::ChannelState, index, AStatus, false});
            AObj->MemStateState = MemState::None;
            if (OnChange)
                OnChange(this, KernelChange::Objects, e);
        } else if (rq[1] >= 0xF0 && rq[1] <= 0xF7) {
            // A length in the command byte: the priority was set, else read.
            const bool write = (rq[1] & 0x07) != 0;
            if (write || refused)
                NoteDeviceRefusal(e, {RefusalOf::Priority, index, AStatus, write});
            AObj->Priority = 0xFFFF;
        } else if (rq[1] >= 0x40 && rq[1] <= 0x7F) {
            // The scene address and value bytes after it: the scene was written, else read (or
            // asked for).
            const bool write = (rq[1] & 0x3F) > 1;
            // The scene number is in the low four bits of each address form, such as 0x45 and 0xE5
            // for scene 5. With the object index it makes one refusal number: object 2, scene 5 is
            // 37.
            const size_t i = rq[2] & 0x0F;
            if (write || refused)
                NoteDeviceRefusal(e, {RefusalOf::Scene, index * 16 + int32_t(i), AStatus, write});
            if (i < AObj->Scene.size())
                AObj->Scene[i] = 0;
        }
    }
    // Two header bytes are the least a reply can be judged by; a bare status ends here.
    if (!AData || ALength <= 1)
        return;
    // For objects with this code, first bytes 0x82 and 0x83 are not joint replies. Dropping bit 7
    // leaves indexes 2 and 3, so they go the way of a single object's reply.
    uint8_t b = AData[0];
    if (((AObj->IDwithFC() >> 16) & 0xFF) == 0x8C && (b == 0x82 || b == 0x83))
        b &= 0x7F;
    if (b & 0x80) {
        if (!ObjMultiAble(e)) {
            ObjMultiAbandon(e);
            return;
        }
        // The low seven bits are the chunk's offset in the whole reply and the status is the
        // number of bytes still to come. Header 0x81 0x40 with 32 data bytes and status 10 gives
        // off 64, chunkEnd 96 and total 106.
        const int32_t c = (AData[0] << 8) | AData[1];
        const int32_t off = c & 0x7F;
        const int32_t chunkEnd = off + ALength - 2;
        const int32_t total = chunkEnd + AStatus;
        TBytes &cache = e->ObjMultiReplyCache;
        // The cache starts afresh at offset 0, when the session bits differ from the last chunk's
        // (bit 13 is left out of the comparison) or when the request was no continuation.
        // Otherwise it just grows and keeps the chunks already received.
        if (off == 0 || ((c ^ e->ObjMultiSessionAddr) & 0xDF00) != 0 || rq[0] < 0xC0)
            cache.assign(size_t(std::max(total, 0)), 0);
        else if (int32_t(cache.size()) < total)
            cache.resize(size_t(total), 0);
        for (int32_t i = 2; i < ALength && off + i - 2 < total; ++i)
            cache[size_t(off + i - 2)] = AData[i];
        // The next offset is joined to the session bits for the Continue request: in the example
        // above 0x8100 plus 96 gives 0x8160. The limit of 127 keeps the offset from spilling into
        // the session bits.
        e->ObjMultiSessionAddr = std::min(chunkEnd, 127) + (c & 0xFF80);
        if (AStatus == 0) {
            ClearDeviceRefusal(e, RefusalOf::JointCommand, -1, true);
            e->ObjMultiState = MemState::Read;
            ObjMultiReplyProcess(e);
        } else {
            // Bytes are outstanding, so the state returns to Known and NextObjCmd asks for the
            // rest.
            e->ObjMultiState = MemState::Known;
        }
        return;
    }
    // Only six bits of the index travel in the reply; an answer that belongs to another object is
    // dropped.
    if ((b & 0x3F) != (AObj->Index & 0x3F))
        return;
    // The request is passed without its index byte, so that it begins with the command byte just
    // as CMD does and the two can be compared.
    ObjReplyData(AObj, AStatus, rq + 1, std::max(rqLen - 1, 0), AData, ALength);
    LastObj = nullptr;
}

// Walks the joint command and its reply side by side, pairing records by position, and hands each
// pair to ObjReplyData. It stops at the first record that is malformed or cut off, since the place
// of the next one can't be known then.
int32_t TZRF8Kernel::ObjMultiReplyProcess(TZRF8Element *APrvek)
{
    if (!APrvek || APrvek->ObjMultiState != MemState::Read)
        return 0;
    // Local copies keep the pointers passed below valid even if an OnChange handler, called
    // through ObjReplyData, changes the element's caches.
    const TBytes cmd = APrvek->ObjMultiCmdCache;
    const TBytes rep = APrvek->ObjMultiReplyCache;
    size_t ci = 0, ri = 0;
    int32_t served = 0;
    while (ri + 1 < rep.size() && ci + 1 < cmd.size()) {
        const uint8_t rh = rep[ri];
        if (!(rh & 0x80))
            break;
        size_t rlen;
        int32_t status = 0;
        // Bit 6 marks a refused command, a record of just two bytes with the status in the second.
        // Otherwise the length follows from the command byte: 0x83, 0x02 and two data bytes make a
        // 4-byte record for object 3.
        if (rh & 0x40) {
            rlen = 2;
            status = rep[ri + 1] | 0x80;
        } else {
            rlen = size_t(CmdDataLen(rep[ri + 1])) + 2;
        }
        if (ri + rlen > rep.size())
            break;
        const uint8_t ch = cmd[ci];
        if (!(ch & 0x80) || (ch & 0x40))
            break;
        const size_t clen = size_t(CmdDataLen(cmd[ci + 1])) + 2;
        if (ci + clen > cmd.size())
            break;
        TZRF8Object *o = APrvek->ObjectOfIndex(rh & 0x3F);
        if (o) {
            // One command of the joint command refused: noted as that channel's, as the whole
            // exchange's refusal is.
            if (status & 0x80)
                NoteDeviceRefusal(APrvek, {RefusalOf::JointCommand, o->Index, status, true});
            else
                ClearDeviceRefusal(APrvek, RefusalOf::JointCommand, o->Index, true);
            ObjReplyData(o, status, cmd.data() + ci + 1, int32_t(clen - 1), rep.data() + ri, int32_t(rlen));
            ++served;
        }
        // Both positions advance even when no object has the index, so the later pairs stay
        // aligned.
        ri += rlen;
        ci += clen;
    }
    // Refused records are counted too, as long as their object exists.
    return served;
}

// Stores one object's reply, sorted by the range of its command byte: configuration, priorities,
// state or scene. Some state replies of objects with a subordinate bus do not finish the exchange
// but put a further command into CMD and set ToWrite, which NextObjCmd then sends.
void TZRF8Kernel::ObjReplyData(TZRF8Object *AObj, int32_t AStatus, const uint8_t *ACmd, int32_t ACmdLength,
                               const uint8_t *AReply, int32_t AReplyLength)
{
    if (!AObj || (AStatus & 0x80) || !AReply || AReplyLength < 2)
        return;
    TZRF8Element *e = AObj->Parent;
    const uint8_t r = AReply[1];
    const uint8_t *p = AReply + 2;
    // The announced length is cut to the bytes that really arrived, so no branch reads past the
    // reply.
    const int32_t n = std::min(CmdDataLen(r), AReplyLength - 2);
    // The waiting command is removed only if this reply answers exactly that command. One entered
    // while the request was under way differs and stays to be sent.
    if ((AObj->MemStateState == MemState::Writing || AObj->MemStateState == MemState::ToWrite) && !AObj->CMD.empty() &&
        ACmd && int32_t(AObj->CMD.size()) == ACmdLength && std::equal(AObj->CMD.begin(), AObj->CMD.end(), ACmd))
        AObj->CMD.clear();
    auto changed = [&] {
        if (OnChange)
            OnChange(this, KernelChange::Objects, e);
    };

    if (r >= 0x80 && r <= 0xBF) {
        ClearDeviceRefusal(e, RefusalOf::ChannelConfig, AObj->Index, AObj->MemConfigState == MemState::Writing);
        AObj->MemConfig.assign(p, p + n);
        if (n > 0)
            AObj->ObjType = p[0];
        AObj->MemConfigState = MemState::Read;
        changed();
    } else if (r >= 0xE8 && r <= 0xEF) {
        for (int32_t j = 0; j < n; ++j) {
            TZRF8Object *o = e ? e->ObjectOfIndex(j) : nullptr;
            if (!o)
                continue;
            ClearDeviceRefusal(e, RefusalOf::Priority, o->Index, false);
            // Byte j belongs to the object with index j, and any extra byte at the end is shared
            // by them all. With two objects and the bytes 05 07 10, object 0 gets 0x08051005 and
            // object 1 gets 0x08071007.
            const uint32_t v = p[j];
            const uint32_t x = (e->ObjNum < n) ? p[n - 1] : 0x60;
            o->Priority = 0x08000000u | (v << 16) | (x << 8) | v;
        }
        changed();
    } else if (r >= 0xF0 && r <= 0xF7) {
        // Answered: the priority was set (the request carried a value) or read.
        const bool set = ACmd && ACmdLength > 0 && ACmd[0] >= 0xF0 && ACmd[0] <= 0xF7 && (ACmd[0] & 0x07) != 0;
        ClearDeviceRefusal(e, RefusalOf::Priority, AObj->Index, set);
        // Missing bytes are filled with 0xFF: a one-byte answer of 05 is stored as 0x0805FF05.
        const uint32_t v = n > 0 ? p[0] : 0xFF;
        const uint32_t w = n > 1 ? p[1] : 0xFF;
        AObj->Priority = 0x08000000u | (v << 16) | (w << 8) | v;
        changed();
    } else if (r <= 0x3F) {
        const int32_t type = AObj->ObjType;
        // The minimum of five bytes lets SlaveBusAnswer read p[2] without a check of its own.
        if ((type == 4 || type == 8) && n >= 5 && (p[0] & 0x10)) {
            SlaveBusAnswer(AObj, ACmd, ACmdLength, p, n);
        } else if (type == 84 && n > 9 && (p[0] & 0x80)) {
            AObj->MemSlaveState.assign(p, p + 10);
            AObj->MemState.assign(p, p + n);
            AObj->MemState[0] &= 0x7F;
            int32_t next = -1;
            const uint8_t s1 = p[1];
            // The 256 bytes are 32 slots of 8. A second byte of 0x83 means block 2, slot 3, so j
            // is 19 and bytes 152 to 159 are filled. An answer with bits 3 or 4 set carries no
            // slot and stores nothing.
            if (AObj->MemSlaveData.size() >= 256 && (s1 & 0x18) == 0) {
                // Block code in bits 7-6, slot in bits 2-0: the same places the request uses.
                const int32_t j = ((s1 >> 6) & 3) * 8 + (s1 & 7);
                for (int32_t i = 0; i < 8; ++i)
                    AObj->MemSlaveData[size_t(8 * j + i)] = p[2 + i];
                // The bits of MemSlaveIndex select the slots to fetch. Only higher slots are
                // searched, so the round ends after slot 31 at the latest.
                for (int32_t slot = j + 1; slot < 32; ++slot)
                    if (uint32_t(AObj->MemSlaveIndex) & (1u << slot)) {
                        next = slot;
                        break;
                    }
            }
            // The slot is packed back as it was unpacked: slot 20 gives 2 * 64 + 4, which is 0x84.
            // With no slot left, the single 0 in CMD asks for the object's ordinary state.
            if (next >= 0) {
                AObj->CMD = {2, 0xFE, uint8_t((next / 8) * 64 + next % 8)};
                AObj->MemSlaveState.clear();
            } else {
                AObj->CMD = {0};
            }
            AObj->MemStateState = MemState::ToWrite;
        } else if (type == 24 && n > 1 && (p[0] & 0x80)) {
            AObj->MemSlaveState.assign(p, p + n);
            AObj->CMD = {0};
            AObj->MemStateState = MemState::ToWrite;
        } else {
            AObj->MemState.assign(p, p + n);
            AObj->MemStateTime = Clock().now();
            // A state that waits in ToWrite is not turned into Read, so an answer arriving
            // meanwhile cannot cancel a pending write.
            if (AObj->MemStateState == MemState::Reading || AObj->MemStateState == MemState::Writing) {
                ClearDeviceRefusal(e, RefusalOf::ChannelState, AObj->Index, AObj->MemStateState == MemState::Writing);
                AObj->MemStateState = MemState::Read;
            }
            changed();
        }
    } else if (r >= 0x40 && r <= 0x7F) {
        if (n >= 2) {
            const uint8_t sa = p[0];
            if (sa < 0x60 || sa >= 0x80) {
                // Starting from all ones, absent high bytes stay 0xFF: one value byte 0x12 gives
                // 0xFFFF12, and 0x12 0x34 gives 0xFF1234.
                uint32_t v = 0xFFFFFF;
                for (int32_t k = 1; k < n; ++k)
                    v = ((v << 8) | p[k]) & 0xFFFFFF;
                const size_t idx = sa & 0x0F;
                // Answered: the scene was written (the request carried a value) or read.
                const bool written =
                    ACmd && ACmdLength > 1 && ACmd[0] >= 0x40 && ACmd[0] <= 0x7F && (ACmd[0] & 0x3F) > 1;
                ClearDeviceRefusal(e, RefusalOf::Scene, AObj->Index * 16 + int32_t(idx), written);
                if (idx < AObj->Scene.size()) {
                    const uint32_t st = AObj->Scene[idx] >> 24;
                    AObj->Scene[idx] = (st == SceneState::AskC0 && v != 0xFFFFFF) ? 0x20FFFFFFu : (0x08000000u | v);
                }
                changed();
            }
        }
    }
}

// Carries on a dialogue with a device on the object's bus, where the answer to one command leads
// to the next. MemSlaveIndex is the slave whose answer is awaited, -1 for none, and MemSlaveRepeat
// limits the repeated attempts. Each path either stores the final state as Read or leaves a
// command in CMD with ToWrite. The caller guarantees at least five bytes in p.
void TZRF8Kernel::SlaveBusAnswer(TZRF8Object *AObj, const uint8_t *ACmd, int32_t ACmdLength, const uint8_t *p,
                                 int32_t n)
{
    const int32_t type = AObj->ObjType;
    // -1 stands for a missing byte, which cannot equal a real command value in the comparisons
    // below.
    const int32_t c = ACmdLength > 0 ? ACmd[0] : -1;
    const int32_t d = ACmdLength > 1 ? ACmd[1] : -1;
    const int32_t pb = p[2];
    const bool busQuery = c == 1 && d == 0xFE;
    bool toStep3 = false;
    if (busQuery || type == 8) {
        // The answer fits if no slave is awaited, if pb is 0x40 or more, or if its low five bits
        // name the awaited one: 0x25 fits index 5. Type 8 has a further condition on the command
        // that was sent.
        const bool A = (AObj->MemSlaveIndex < 0 || pb >= 0x40 || (pb & 0x1F) == (AObj->MemSlaveIndex & 0x1F)) &&
                       (type != 8 || pb >= 0x40 || AObj->MemSlaveIndex < 0 || c == 1 || d != 0xFE);
        // False while a type 4 object awaits a slave, attempts are left and the bus query brought
        // a pb of 0x40 or more; such an answer is not final yet.
        const bool B = !(type == 4 && pb >= 0x40 && AObj->MemSlaveIndex >= 0 && AObj->MemSlaveRepeat > 0 && busQuery);
        if (A && B) {
            AObj->MemSlaveIndex = -1;
            AObj->MemSlaveRepeat = 0;
            AObj->MemSlaveState.assign(p + 2, p + n);
            // p[5] selects a 16-byte record: 0xD2 gives a = 32, the eight answer bytes go to 40 to
            // 47 and the time to 32 to 39. n > 13 ensures that p[13] exists.
            if (n > 13 && p[5] >= 0xD0) {
                const int32_t a = (p[5] - 0xD0) * 16;
                if (AObj->MemSlaveDataGetValue(a, 16) > 0 && a + 16 <= int32_t(AObj->MemSlaveData.size())) {
                    for (int32_t i = 0; i < 8; ++i)
                        AObj->MemSlaveData[size_t(a + 8 + i)] = p[6 + i];
                    const double now = Clock().now();
                    uint8_t raw[8];
                    // The time is stored as the raw bytes of a double, so a reader has to copy
                    // them back into a double in the same way.
                    std::memcpy(raw, &now, 8);
                    for (int32_t i = 0; i < 8; ++i)
                        AObj->MemSlaveData[size_t(a + i)] = raw[i];
                }
            }
            AObj->MemState.assign(p, p + n);
            AObj->MemStateState = MemState::Read;
            AObj->MemStateTime = Clock().now();
            if (OnChange)
                OnChange(this, KernelChange::Objects, AObj->Parent);
            return;
        }
        if (A) {
            // The counter runs down from 2. The first such answer makes it 1 and repeats the bus
            // query below; the second makes it 0 and addresses the slave again. Its answer then
            // leads to a new query with no slave awaited, so the following result is accepted.
            if (AObj->MemSlaveRepeat != 2) {
                AObj->MemSlaveRepeat = 0;
                AObj->CMD = {4, 0xFE, uint8_t(AObj->MemSlaveIndex), 0, 0xFF};
                AObj->MemStateState = MemState::ToWrite;
                return;
            }
            AObj->MemSlaveRepeat = 1;
        }
        toStep3 = true;
    }
    if (!toStep3) {
        const int32_t g = ACmdLength > 2 ? ACmd[2] : -1;
        if (c == 4 && d == 0xFE && g >= 0 && (g & 0xE0) == 0x20) {
            // The firmware data is requested before FW2Ver is consulted in the condition below.
            if (AObj->Parent)
                AObj->Parent->GetFWParams(true);
            const int32_t f = ACmdLength > 3 ? ACmd[3] : -1;
            const int32_t h = ACmdLength > 4 ? ACmd[4] : -1;
            if (type == 4 && AObj->MemSlaveIndex == -1 && AObj->Parent && AObj->Parent->FW2Ver < 514 && f >= 0 &&
                (f & 1) && (f == 0xFF || f < 0xA0) && h >= 0xE0 && h <= 0xEB) {
                // The same command is sent once more to the next index, wrapping within five bits:
                // 0x25 is followed by 0x26, and 0x3F by 0x20. MemSlaveIndex is no longer -1 after
                // that, so the answer to the second command skips this branch and goes on to the
                // query.
                AObj->MemSlaveIndex = (g + 1) & 0x1F;
                AObj->CMD = {4, 0xFE, uint8_t(AObj->MemSlaveIndex + 0x20), uint8_t(f), uint8_t(h)};
                AObj->MemStateState = MemState::ToWrite;
                TimerInterval = 10;
                // A timer that is already running gets the short interval as well, or the next
                // command would wait for the old one.
                if (timer_ && timer_->isActive())
                    timer_->setInterval(10);
                return;
            }
            // From here the addressed slave is awaited, with a full count of attempts for the
            // queries that follow.
            AObj->MemSlaveIndex = g & 0x1F;
            AObj->MemSlaveRepeat = 2;
        } else if (g >= 0x20 && g <= 0x3F) {
            AObj->MemSlaveIndex = g & 0x1F;
            AObj->MemSlaveRepeat = 2;
        } else {
            AObj->MemSlaveIndex = -1;
        }
    }
    // The common end of all paths that are not finished: ask the bus for its answer. NextObjCmd
    // sends this, and the reply returns here as busQuery.
    AObj->CMD = {1, 0xFE};
    AObj->MemStateState = MemState::ToWrite;
}
