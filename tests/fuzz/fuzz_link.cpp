// The transceiver link as a whole session (the frame scanner alone has its own target): the
// input meets the identification or an identified link, with register requests answered or
// not, a telegram waiting to be sent, time passing for the send slots' time-outs, fillers, and
// the communication log read. The real serial and TCP/IP drivers run over an in-memory line
// with a manual clock.
//
// Input: one flag byte, then chunks, each a header byte and up to 31 bytes that arrive before
// the next driver cycle. Flags: 0x01 TCP/IP driver (else serial), 0x02 identified before the
// input arrives (else the input meets the identification), 0x04 register requests answered
// during the run, 0x08 no control answers, 0x10 a filler before every written frame, 0x20 a
// telegram queued for sending, 0x40 sniffer mode "U". Header: bits 0-4 the chunk length, 0x20
// the receive slots emptied after the cycle, 0x40 150 ms more pass, 0x80 the log is read.
#include "FuzzSupport.h"
#include "unit/link_rig.h"

namespace {

bool IsHexText(const QByteArray &t)
{
    for (char c : t)
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
    return true;
}

template <typename Rig>
void CheckRecord(Rig &rig)
{
    std::lock_guard<std::recursive_mutex> g(rig.data.Lock);
    // Received text never piles up: the scanner drops what cannot become a frame.
    FUZZ_CHECK(rig.data.RxBuf.size() <= 2 * kRxQueueMax);
    for (int ft = 1; ft <= kFrameTypeCount; ++ft) {
        const K5Frame &f = rig.data.FramesBuff[size_t(ft)];
        FUZZ_CHECK(f.InFrameNextData.size() <= kRxQueueMax);
        FUZZ_CHECK(f.InFrameState == IN_OFF || f.InFrameState == IN_FREE || f.InFrameState == IN_RX);
        FUZZ_CHECK(f.OutFrameState >= OUT_OFF && f.OutFrameState <= OUT_LOCK);
        if (f.InFrameState == IN_RX)
            FUZZ_CHECK(IsHexText(f.InFrameData) && f.InFrameData.size() % 2 == 0 && !f.InFrameData.isEmpty());
    }
}

// What the driver wrote is well-formed: data frames with a right checksum, or control answers.
template <typename Rig>
void CheckWritten(Rig &rig, bool tcp, char filler)
{
    for (QByteArray f : Frames(rig.Written())) {
        if (filler && f.startsWith(filler))
            f.remove(0, 1);
        if (tcp && f.startsWith(":T"))
            continue; // pipe queries of the TCP link
        const int r = CheckFrame(f + '\r');
        FUZZ_CHECK(r == 0 || r == '.' || r == '!' || r == '?' || r == '@');
    }
}

template <typename Rig>
void Drain(Rig &rig)
{
    for (int ft = 1; ft <= kFrameTypeCount; ++ft) {
        QByteArray msg;
        uint32_t t = 0;
        for (int i = 0; i < 64 && rig.drv->GetPacket(ft, msg, t) > 0; ++i)
            FUZZ_CHECK(IsHexText(msg) && msg.size() % 2 == 0 && !msg.isEmpty());
    }
}

template <typename Rig>
void Run(Rig &rig, uint8_t flags, const uint8_t *data, size_t size)
{
    const bool tcp = flags & 0x01;
    const char filler = (flags & 0x10) ? '~' : 0;
    rig.regs = {{6, 9}, {7, 0x40}, {19, 0x12}, {20, 0x34}, {21, 0x56}, {22, 4}, {23, 0}};
    if (flags & 0x40)
        rig.regs[4] = 'U';
    {
        std::lock_guard<std::recursive_mutex> g(rig.data.Lock);
        rig.data.DisableControlFrame = flags & 0x08;
        rig.data.AddFillers = filler;
    }
    if (rig.drv->Open(false) <= 0)
        return;
    if (tcp) {
        rig.Cycle();
        rig.Written();
        rig.Feed(":T00A55B\r"); // the pipe runs
    }
    if (flags & 0x02)
        rig.RunUntil([&rig] { return rig.State() == dstOpened; }, 100);
    CheckWritten(rig, tcp, filler);
    if (flags & 0x20)
        rig.drv->SendPacket(FT_RADIO, "0631009A3F4512", 7, 50);

    while (size > 0) {
        const uint8_t h = data[0];
        const size_t n = std::min<size_t>(h & 0x1F, size - 1);
        rig.Feed(QByteArray(reinterpret_cast<const char *>(data + 1), qsizetype(n)));
        data += 1 + n;
        size -= 1 + n;
        rig.Cycle((h & 0x40) ? 30 : 1);
        CheckRecord(rig);
        if (flags & 0x04)
            rig.AnswerRegisters(rig.Written());
        else
            CheckWritten(rig, tcp, filler);
        if (h & 0x20)
            Drain(rig);
        if (h & 0x80)
            for (int i = 0; i < 300 && !rig.drv->ReadComLog().isEmpty(); ++i) {
            }
        for (int ft = 1; ft <= kFrameTypeCount; ++ft)
            rig.drv->GetStateFramesBuff(ft);
    }
    rig.Cycle(3);
    CheckRecord(rig);
    Drain(rig);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t flags = data[0];
    if (flags & 0x01) {
        TTcpRig rig("TCP 127.0.0.1:9500");
        Run(rig, flags, data + 1, size - 1);
    } else {
        TSerialRig rig("COM /dev/fuzz");
        Run(rig, flags, data + 1, size - 1);
    }
    return 0;
}
