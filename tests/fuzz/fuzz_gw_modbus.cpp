// The Modbus TCP answers of a gateway (or of anything else that listens at the address typed):
// the words a read brings, their count, refusals and dropped connections, as the gateway
// window's sequences take them into the register image and decode it (status, clock, battery,
// register map of the variant reported, object grids). Input: a byte of which sequences run, a
// register and a count for the service read and the live read, then one answer per request: a
// byte for its kind, then for a read its words (two bytes each, high byte first), or the words a
// typical gateway holds (so that short inputs reach the later steps). A read that brings another
// count of words than asked goes through the transport's own check. Besides not
// crashing: every sequence ends, and the values the window shows from the answers stay in their
// ranges.
#include "FuzzSupport.h"
#include "base/AppPaths.h"
#include "devices/gateways/ip/GwImage.h"
#include "devices/gateways/ip/GwTransport.h"
#include "devices/gateways/ip/PCBSetupModel.h"
#include "model/Element.h"

#include <QCoreApplication>
#include <QTimer>

namespace {

// A gateway of variant 99 (every object type) version 1.9: identity, radio ID, running, clock
// and battery, its objects configured.
const TGwRegImage &Typical()
{
    static const TGwRegImage image = [] {
        TGwRegImage m;
        for (int32_t r = 100; r < 890; ++r)
            m[r] = uint16_t(r % 7 == 0 ? 0x0101 : r % 13);
        m[90] = 99;
        m[92] = 19;
        m[88] = 0x00E0;
        m[89] = 0x0042;
        m[91] = 0x14;
        m[94] = 1;
        m[96] = 1;
        m[98] = 0x0B;
        m.SetImageLong(70, 0x40066666); // 2.1 V
        m.SetImageLong(72, 0x40050000);
        const uint16_t clock[] = {2026, 12, 16, 1, 2, 3};
        for (int32_t i = 0; i < 6; ++i)
            m[80 + i] = clock[i];
        for (int32_t r = 50; r <= 60; ++r)
            m[r] = 4;
        return m;
    }();
    return image;
}

class TScriptTransport final : public QObject, public TGwTransport {
public:
    TScriptTransport(const uint8_t *data, size_t size) : data_(data), size_(size) {}
    void SetTarget(const QString &, int, int) override {}
    void Send(const TGwRequest &req, std::function<void(const TGwReply &)> done) override
    {
        TGwReply r;
        if (size_ == 0) {
            // The script is over: the gateway is gone.
            r.outcome = TGwOutcome::ConnectionFailed;
        } else {
            const uint8_t kind = Byte();
            if (req.kind != TGwRequest::ReadHolding) {
                r.outcome = kind % 4 < 2    ? TGwOutcome::Done
                            : kind % 4 == 2 ? TGwOutcome::Refused
                                            : TGwOutcome::ConnectionFailed;
            } else if (kind % 8 == 5) {
                r.outcome = TGwOutcome::Refused;
            } else if (kind % 8 == 6) {
                r.outcome = TGwOutcome::ConnectionFailed;
            } else if (kind % 8 == 4) {
                std::vector<uint16_t> words;
                for (int32_t i = 0; i < req.count; ++i)
                    words.push_back(Typical()[req.reg + i]);
                r = GwReadAnswer(req, std::move(words));
            } else {
                // 7: a count of its own (the answer's byte count decides it on the wire).
                const int32_t count = kind % 8 == 7 ? int32_t(Byte()) % (req.count + 3) : req.count;
                std::vector<uint16_t> words;
                for (int32_t i = 0; i < count; ++i) {
                    const uint16_t high = Byte();
                    words.push_back(uint16_t(high << 8 | Byte()));
                }
                r = GwReadAnswer(req, std::move(words));
                FUZZ_CHECK(r.outcome != TGwOutcome::Done || int32_t(r.words.size()) == req.count);
            }
        }
        QTimer::singleShot(0, this, [done = std::move(done), r] { done(r); });
    }

private:
    uint8_t Byte()
    {
        if (size_ == 0)
            return 0;
        --size_;
        return *data_++;
    }
    const uint8_t *data_;
    size_t size_;
};

void Finish(TPCBSetupModel &model)
{
    for (int spins = 0; model.Busy() && spins < 1000000; ++spins)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    FUZZ_CHECK(!model.Busy());
    FUZZ_CHECK(model.BattIcon >= 0 && model.BattIcon <= 3);
    FUZZ_CHECK(model.VisibilityIndex >= 0 && model.VisibilityIndex <= 2);
    FUZZ_CHECK(model.ModbusAppRunState >= -1 && model.ModbusAppRunState <= 3);
    (void)model.RunStateHint();
    (void)model.RFIDText();
    (void)model.Rtc();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    static int argc = 1;
    static char name[] = "fuzz_gw_modbus";
    static char *argv[] = {name, nullptr};
    new QCoreApplication(argc, argv);
    // The register maps of the variants the answers report come from the program's own file.
    AppPaths::SetProgramFolder(QStringLiteral(FENDRAL_SOURCE_DIR "/data"));
    AppPaths::SetDataFolder(fuzz::ScratchDir());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 4 || size > 8192)
        return 0;
    const uint8_t which = data[0];
    const int32_t reg = data[1] << 8 | data[2];
    const int32_t count = data[3] % 40 + 1;
    data += 4;
    size -= 4;

    TZRF8Element gw(nullptr, 1);
    gw.ID = 0xE00042;
    gw.Platny = true;
    gw.ObjNum = gw.IDNum = 4;
    gw.CheckObjectCount(true, true, false);
    {
        TPCBSetupModel model(gw, nullptr);
        model.PauseScale = 0;
        model.DayPlanReadWrite = which & 0x80;
        model.SetTransport(std::make_unique<TScriptTransport>(data, size));
        if (which & 1 && model.StartCheckConnection())
            Finish(model);
        if (which & 2 && model.StartRead())
            Finish(model);
        if (which & 4 && model.StartRTCRead())
            Finish(model);
        if (which & 8 &&
            model.StartDebug(TPCBSetupModel::TDebugOp::Read, QString::number(reg), QString(), which & 0x40))
            Finish(model);
        if (which & 0x10 && model.StartLiveTransfer({}, reg, count, [](const TGwLiveResult &) {}))
            Finish(model);
        if (which & 0x20 && model.StartWrite())
            Finish(model);
    }
    // Answers still posted for a finished sequence are dropped with their transport.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    return 0;
}
