// The live transfers of the zone and curve pages: a zone's day-plan value and output read, the
// override of its day plan's current value, and a curve's input and output read. They talk to
// the gateway at once and touch only the data registers they show.
#include "gateway/PCBSetupModel.h"

namespace {

constexpr int32_t kEPercType = int32_t(GwObjType::PercentEmulator);

// After an override the gateway needs a moment before the zone's output follows it.
constexpr int32_t kOverrideSettleMs = 2000;

} // namespace

std::pair<int32_t, int32_t> TPCBSetupModel::ZoneAddresses(int32_t zoneIndex) const
{
    TTRIPElement *first = const_cast<TPCBSetupModel *>(this)->Grids.OtherRows().First;
    const TTRIPElement *zone = GwRowOfIndex(first, GwLightType::Zone, zoneIndex);
    if (!zone)
        return {0, 0};
    int32_t plan = 0, value = 0;
    const int32_t n = int32_t(ZoneValue(*zone, GwZoneCol::DayPlan));
    if (n > 0)
        if (const TTRIPElement *p = GwRowOfIndex(first, GwLightType::DayPlan, n - 1))
            plan = std::max(p->MBAddr, 0);
    if (const TTRIPElement *o = GwRowOfIndex(first, kEPercType, zoneIndex))
        value = std::max(o->MBAddr, 0);
    return {plan, value};
}

bool TPCBSetupModel::StartZoneStateRead(int32_t zoneIndex)
{
    const auto [plan, value] = ZoneAddresses(zoneIndex);
    if ((plan <= 0 && value <= 0) || Busy())
        return false;
    ZonePlanRead = ZoneValueRead = 0;
    return Run(ZoneReadSequence(plan, value));
}

TGwCo<int> TPCBSetupModel::ZoneReadSequence(int32_t planAddr, int32_t valueAddr)
{
    int32_t r = 1;
    if (planAddr > 0) {
        const int32_t step = std::max(Map.MBObj(GwLightType::DayPlan).DataStep, 1);
        const int32_t p = co_await ReadRegsToImage(planAddr, step);
        ZonePlanRead = p == 1 ? 1 : 2;
        if (p != 1)
            r = p;
    }
    if (valueAddr > 0) {
        const int32_t step = std::max(Map.MBObj(kEPercType).DataStep, 1);
        const int32_t v = co_await ReadRegsToImage(valueAddr, step);
        ZoneValueRead = v == 1 ? 1 : 2;
        if (v != 1 && r == 1)
            r = v;
    }
    co_return r;
}

bool TPCBSetupModel::StartZonePlanWrite(int32_t zoneIndex, uint16_t value)
{
    const auto [plan, out] = ZoneAddresses(zoneIndex);
    if (plan <= 0 || Busy())
        return false;
    ZonePlanWrite = ZonePlanRead = ZoneValueRead = 0;
    return Run(ZoneWriteSequence(plan, value, out));
}

TGwCo<int> TPCBSetupModel::ZoneWriteSequence(int32_t planAddr, uint16_t value, int32_t valueAddr)
{
    // The register comes from the map: another application's register is not written.
    if (!MapFits()) {
        ZonePlanWrite = 2;
        Message(QStringLiteral("TRIP/Config/ModbusSheet/WriteNoMap"));
        co_return -1;
    }
    const uint16_t before = ModbusTemp[planAddr];
    ModbusTemp[planAddr] = value;
    const int32_t w = co_await WriteRegsFromImage(planAddr, 1);
    if (w != 1) {
        // What the gateway holds is unknown again: the image keeps what was last read.
        ModbusTemp[planAddr] = before;
        ZonePlanWrite = 2;
        co_return w;
    }
    ZonePlanWrite = 1;
    co_await Pause(kOverrideSettleMs);
    co_return co_await ZoneReadSequence(planAddr, valueAddr);
}

bool TPCBSetupModel::StartCurveStateRead(int32_t curveIndex)
{
    const TTRIPElement *curve = GwRowOfIndex(Grids.OtherRows().First, GwLightType::Curve, curveIndex);
    const int32_t step = Map.MBObj(GwLightType::Curve).DataStep;
    if (!curve || curve->MBAddr <= 0 || step <= 0 || Busy())
        return false;
    CurveStateRead = 0;
    return Run(ReadPanelSequence(curve->MBAddr, step, &CurveStateRead));
}
