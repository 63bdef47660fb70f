// Bytes from the transceiver's line: whatever arrives on the serial port or the TCP socket goes
// through the driver's frame scanner, checker and dispatcher.
//
// Input: one flag byte, then the bytes the line delivers. Flags: 0x01 the TCP/IP driver (pipe
// already running) instead of the serial one, 0x02 sniffer mode "U" (else "T"), 0x04 control
// answers switched off, bits 4-7 the chunk the line delivers per driver cycle ((n + 1) × 16
// bytes). Besides not crashing: the receive buffer never keeps 251 characters or more after a
// cycle, a receive queue holds at most 254 characters of whole frames, a filed payload is hex,
// and everything the driver writes is a well-formed frame.
#include "FuzzSupport.h"
#include "unit/link_rig.h"

namespace {

bool IsHexText(const QByteArray &s)
{
    if (s.size() % 2 != 0)
        return false;
    for (char c : s)
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
    return true;
}

// Every frame the driver writes: a control answer, a pipe frame, or a data frame whose
// checksum is right.
void CheckWritten(const QByteArray &written, bool tcp)
{
    if (written.isEmpty())
        return;
    FUZZ_CHECK(written.endsWith('\r'));
    for (const QByteArray &f : written.split('\r')) {
        if (f.isEmpty())
            continue;
        FUZZ_CHECK(f.size() >= 3 && f[0] == ':');
        if (tcp && f[1] == 'T') {
            FUZZ_CHECK(f == ":T0" || f == ":T2" || f == ":T3");
            continue;
        }
        FUZZ_CHECK(QByteArray(kFrameTypeChars).contains(f[1]));
        if (f.size() == 3) {
            FUZZ_CHECK(QByteArray(".!?@").contains(f[2]));
            continue;
        }
        FUZZ_CHECK(CheckFrame(f + '\r') == 0);
    }
}

template <typename Rig>
void Run(Rig &rig, uint8_t flags, const QByteArray &line, bool tcp)
{
    rig.regs = {{6, 9},     {7, 0x40}, {19, 0x12}, {20, 0x34},
                {21, 0x56}, {22, 4},   {23, 0},    {4, (flags & 0x02) ? 'U' : 'T'}};
    FUZZ_CHECK(rig.drv->Open(false) > 0);
    if (tcp) {
        rig.Cycle();
        rig.Written();
        rig.Feed(":T00A55B\r");
    }
    FUZZ_CHECK(rig.RunUntil([&] { return rig.State() == dstOpened; }));
    rig.RunUntil([] { return false; }, 20);
    rig.Written();
    rig.data.DisableControlFrame = (flags & 0x04) != 0;

    const int chunk = ((flags >> 4) + 1) * 16;
    for (qsizetype pos = 0; pos < line.size() + 2 * 254; pos += chunk) {
        if (pos < line.size())
            rig.Feed(line.mid(pos, chunk));
        rig.Cycle();
        CheckWritten(rig.Written(), tcp);
        std::lock_guard<std::recursive_mutex> g(rig.data.Lock);
        FUZZ_CHECK(rig.data.RxBuf.size() < kScanOverflow);
        for (int ft = 1; ft <= kFrameTypeCount; ++ft) {
            const K5Frame &f = rig.data.FramesBuff[ft];
            FUZZ_CHECK(f.InFrameNextData.size() <= kRxQueueMax);
            if (!f.InFrameNextData.isEmpty())
                FUZZ_CHECK(f.InFrameNextData.startsWith(':') && f.InFrameNextData.endsWith('\r'));
            if (f.InFrameState == IN_RX)
                FUZZ_CHECK(IsHexText(f.InFrameData));
        }
        // Now and then the packets are taken, as the kernel and the message layer do.
        if ((pos / chunk) % 3 == 2) {
            QByteArray msg;
            uint32_t t;
            for (int ft = 1; ft <= kFrameTypeCount; ++ft)
                rig.drv->GetPacket(ft, msg, t);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t flags = data[0];
    const QByteArray line(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    if (flags & 0x01) {
        TTcpRig rig("TCP 127.0.0.1:9500");
        Run(rig, flags, line, true);
    } else {
        TSerialRig rig("COM /dev/fake");
        Run(rig, flags, line, false);
    }
    return 0;
}
