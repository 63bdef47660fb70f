// The gateway window's sequences: status read, read, write under the lock protocol, clock read
// and set, unit-ID change, the service register access, and the live transfers of the pages
// (transmitted data, keyboard and percent channels, data panels, day plans, zones, curves).
#include "devices/gateways/ip/GwSequences.h"

#include "devices/gateways/ip/PCBSetupModel.h"

#include "base/DateTime.h"
#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "model/Element.h"

#include <QCoreApplication>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>

namespace {

float DWordToSingle(uint32_t v)
{
    float f;
    std::memcpy(&f, &v, sizeof f);
    return f;
}

constexpr int32_t kEPercType = int32_t(GwObjType::PercentEmulator);

// After an override the gateway needs a moment before the zone's output follows it.
constexpr int32_t kOverrideSettleMs = 2000;

// The service read's answer when the register was not read.
QString DebugReadFailed(int32_t reg, const QString &reason)
{
    return LngText(QStringLiteral("TRIP/Config/ModbusSheet/DebugReadFailed"))
        .replace(QLatin1String("%1"), QString::number(reg))
        .replace(QLatin1String("%2"), reason)
        .trimmed();
}

} // namespace

TGwSequences::TGwSequences(TPCBSetupModel &model, TGwLink &link) : m_(model), link_(link) {}

// Writes go to the gateway this element stands for: a gateway that reports another radio ID
// is written only when the user says so.
bool TGwSequences::ConfirmWriteTarget()
{
    if (!m_.RFIDMismatch)
        return true;
    const QString text = LngText(QStringLiteral("TRIP/Config/ModbusSheet/IDWriteAsk")) + QLatin1Char('\n') +
                         QStringLiteral("#") +
                         QString::number(m_.Prvek.ID & 0xFFFFFF, 16).toUpper().rightJustified(6, u'0') +
                         QStringLiteral(" <==> ") + m_.RFIDText();
    return Prompt().Ask(TPromptKind::Question, QCoreApplication::applicationName(), text, TPromptAnswer::No) ==
           TPromptAnswer::Yes;
}

// The battery voltage against its limit: the icon and its hint.
TGwCo<int> TGwSequences::ReadBattery()
{
    double limit = -1;
    if (const uint16_t reg = GwRegMapFindReg(m_.Map, GwKey::VbattLowLimit)) {
        if (co_await link_.ReadReg(reg, true, QStringLiteral("Vbatt limit (real)")) >= 0)
            limit = double(DWordToSingle(m_.ModbusTemp.GetImageLong(reg)));
    }
    m_.BattIcon = 0;
    if (const uint16_t reg = GwRegMapFindReg(m_.Map, GwKey::Vbatt)) {
        if (co_await link_.ReadReg(reg, true, QStringLiteral("Vbatt (real)")) >= 0) {
            const double u = double(DWordToSingle(m_.ModbusTemp.GetImageLong(reg)));
            const bool good = u > limit;
            m_.BattIcon = !good ? 3 : (u <= 2.8 ? 2 : 1);
            m_.BattHint = LngText(good ? QStringLiteral("TRIP/Config/ModbusSheet/ModbusBattLevelGood")
                                       : QStringLiteral("TRIP/Config/ModbusSheet/ModbusBattLevelLow"));
            m_.BattHint.replace(QStringLiteral("%a"), QString::number(u, 'g', 4));
            m_.BattHint.replace(QStringLiteral("%l"), QString::number(limit, 'g', 4));
        }
    }
    co_return 0;
}

TGwCo<int> TGwSequences::ReadStatusRegs(bool startProgress, bool withClock)
{
    link_.AimTransport();
    if (startProgress) {
        m_.EnableModbusButtons(false);
        m_.ProgressPaused = true;
        m_.ProgressError = false;
        m_.ProgressPos = 50;
        m_.ProgressMax = ModbusProgressMax;
    }
    m_.ModbusRWCnt = 0;
    m_.Log(QStringLiteral("Connect to hostname \"") + link_.Host() + QLatin1Char(':') + QString::number(link_.Port()) +
           QStringLiteral("\" with UID = ") + QString::number(m_.UnitID()));

    const int32_t v = co_await link_.ReadReg(90, false, QStringLiteral("App variant"));
    const int32_t r = co_await link_.ReadReg(92, false, QStringLiteral("App version"));
    if (r >= 0)
        m_.SetGwAppVariant(v < 0 ? -1 : v, r);

    if (const uint16_t reg = GwRegMapFindReg(m_.Map, GwKey::RFID)) {
        const int32_t id = co_await link_.ReadReg(reg, true, QStringLiteral("RF ID"));
        if (id >= 0)
            m_.ShowGwRFID(id);
    }
    if (const uint16_t reg = GwRegMapFindReg(m_.Map, GwKey::HwType))
        co_await link_.ReadReg(reg, false, QStringLiteral("HW_Type (0x14=TRIP, 0x28=HUV)"));

    co_await ReadBattery();

    int32_t s = -1;
    if (const uint16_t reg = GwRegMapFindReg(m_.Map, GwKey::CorvaneConfig)) {
        const int32_t c = co_await link_.ReadReg(reg, false, QStringLiteral("Corvane_Config (1=TCP pipe active!)"));
        if (c >= 0)
            s = c != 0 ? 2 : 1;
    }
    const QString lockText =
        QStringLiteral("Lock (11=0x0B=Run, ") + QString::number(ModbusCfgUnlockCode) + QStringLiteral("=0x") +
        QString::number(ModbusCfgUnlockCode, 16).toUpper().rightJustified(2, u'0') + QStringLiteral("=CFG Unlocked!)");
    const int32_t l = co_await link_.ReadReg(98, false, lockText);
    m_.ModbusAppRunState = l < 0 ? -1 : (l != ModbusRunCode ? 3 : (s < 1 ? 0 : s));
    m_.ShowGwRunState(-1);

    for (const auto &[key, text] :
         {std::pair{GwKey::LockSP, "LockSP"}, std::pair{GwKey::LockDP, "LockDP"}, std::pair{GwKey::LockRTC, "LockRTC"}})
        if (const uint16_t reg = GwRegMapFindReg(m_.Map, key))
            co_await link_.ReadReg(reg, false, QString::fromLatin1(text));

    if (withClock) {
        const uint16_t y = GwRegMapFindReg(m_.Map, GwKey::Year), sec = GwRegMapFindReg(m_.Map, GwKey::Second);
        if (y && sec && sec - y == 5) {
            const int32_t c = co_await link_.ReadRegBlock(y, false, 6, QStringLiteral("RTC"));
            m_.ShowGwRTC(c < 0 ? -1 : 1);
        }
    }

    if (m_.ModbusRWCnt >= 3) {
        m_.ModbusConnectOK = false;
        m_.FailedProgress();
        // What failed, in words: the bare "failed" leaves the installer guessing.
        m_.Failure(QStringLiteral("TRIP/Config/ModbusSheet/ReadError"), link_.FailureReason());
        co_return -1;
    }
    m_.ProgressError = false;
    m_.ProgressPaused = false;
    m_.ModbusConnectOK = true;
    m_.Notify();
    co_return 1;
}

// ---------------------------------------------------------------- check, read

bool TGwSequences::StartCheckConnection() { return link_.Run(CheckSequence()); }

// A member function, not a lambda: a lambda's captures live in its closure object, which is gone
// by the time the first answer resumes the sequence.
TGwCo<int> TGwSequences::CheckSequence()
{
    const int32_t r = co_await ReadStatusRegs(true, true);
    if (r >= 0) {
        m_.SecondCheckVisible = false;
        m_.ProgressPos = m_.ProgressMax;
    }
    m_.EnableModbusButtons(true);
    co_return r;
}

bool TGwSequences::StartDayPlanStateRead(int32_t planIndex)
{
    const TDayPlanLayout l = DayPlanType(m_.Map);
    const TTRIPElement *row = GwRowOfIndex(m_.Grids.OtherRows().First, l.Type, planIndex);
    const int32_t step = m_.Map.MBObj(l.Type).DataStep;
    if (!row || row->MBAddr <= 0 || step <= 0 || link_.Busy())
        return false;
    return link_.Run(ReadPanelSequence(row->MBAddr, step, &m_.DayPlanStateRead));
}

// A data panel's live read: the registers into the image, the result where the panel looks.
TGwCo<int> TGwSequences::ReadPanelSequence(int32_t reg, int32_t count, int32_t *result)
{
    const int32_t r = co_await link_.ReadRegsToImage(reg, count);
    *result = r == 1 ? 1 : 2;
    co_return r;
}

bool TGwSequences::StartRead()
{
    if (link_.Busy())
        return false;
    // A read replaces the configuration the pages show with the gateway's: edits not yet written
    // (zones, curves, assignments) would be lost without a word, so the user says first.
    if (m_.ChangedBits != 0) {
        const QString text = LngText(QStringLiteral("TRIP/Config/ModbusSheet/ReadDiscardAsk"));
        if (Prompt().Ask(TPromptKind::Question, QCoreApplication::applicationName(), text, TPromptAnswer::No) !=
            TPromptAnswer::Yes)
            return false;
    }
    return link_.Run(ReadSequence());
}

TGwCo<int> TGwSequences::ReadSequence()
{
    if (co_await ReadStatusRegs(true, true) < 0) {
        m_.EnableModbusButtons(true);
        co_return -1;
    }
    // The lighting pages' rows go into the image first: a block the read leaves out (the day
    // plans without their box) comes back into the rows with its edits, not as it was before.
    m_.LightPagesToImage();
    const bool dayPlansKept = !m_.DayPlanReadWrite && (m_.ChangedBits & 8) != 0;
    // Only a whole read replaces what the pages show: one that fails part-way puts the image back
    // as it was, so the pages, the visibility and the change mark stay with the edits they had.
    const auto before = std::make_unique<TGwRegImage>(m_.ModbusTemp);
    int32_t n = 0;
    {
        const TGwLink::TTry t = co_await link_.Tries({TGwRequest::ReadHolding, 96, 1, {}}, n);
        if (t.ok)
            m_.Log(QStringLiteral("Read 96 - ") + GwHex4(m_.ModbusTemp[96]) + QStringLiteral(" - UnitID "));
    }
    if (n < 3) {
        n = 0;
        const TGwLink::TTry t = co_await link_.Tries({TGwRequest::ReadHolding, 94, 1, {}}, n);
        if (t.ok)
            m_.Log(QStringLiteral("Read 94 - ") + GwHex4(m_.ModbusTemp[94]) + QStringLiteral(" - Visibility "));
    }
    if (const uint16_t first = GwRegMapFindReg(m_.Map, GwKey::FirstCount)) {
        int32_t k = 0;
        while (GwKey::FirstCount + k <= GwKey::LastCount && GwRegMapFindReg(m_.Map, GwKey::FirstCount + k))
            ++k;
        if (n < 3) {
            n = 0;
            const QString fail = QStringLiteral("Read ") + QString::number(first) + QStringLiteral(" - Error");
            const TGwLink::TTry t = co_await link_.Tries({TGwRequest::ReadHolding, first, k, {}}, n, fail);
            if (t.ok)
                m_.Log(QStringLiteral("Read ") + QString::number(first) + QStringLiteral(" - ") +
                       GwWordsText(t.reply.words));
        }
    }
    for (int32_t t = 1; t <= GwObjTypeMax && n < 3; ++t) {
        const TK5TRIPMBECfg &b = m_.Map.MBObj(t);
        if (b.Count == 0 || b.ConfigStep == 0)
            continue;
        if (t >= 13 && t <= 15 && !m_.DayPlanReadWrite)
            continue;
        co_await link_.Pause(100);
        int32_t reg = b.ConfigOffset;
        const int32_t end = b.ConfigOffset + b.Count * b.ConfigStep; // one past the last
        n = 0;
        while (reg < end && n < 3) {
            const int32_t left = end - reg;
            const int32_t size = left >= 20 ? 20 : left >= 10 ? 10 : 1;
            const QString failLog =
                size > 1 ? QStringLiteral("Read ") + QString::number(reg) + QStringLiteral(" - Error") : QString();
            const TGwLink::TTry tr = co_await link_.Tries({TGwRequest::ReadHolding, reg, size, {}}, n, failLog);
            if (!tr.ok)
                break;
            m_.Log(QStringLiteral("Read ") + QString::number(reg) + QStringLiteral(" - ") +
                   (size == 1 ? GwHex4(tr.reply.words.at(0)) : GwWordsText(tr.reply.words)));
            m_.Progress(reg + size - 1);
            reg += size;
        }
    }
    if (n >= 3) {
        const QString reason = link_.FailureReason();
        m_.ModbusTemp = *before;
        m_.FailedProgress();
        m_.Failure(QStringLiteral("TRIP/Config/ModbusSheet/ReadError"), reason);
        m_.EnableModbusButtons(true);
        co_return -1;
    }
    m_.Message(QStringLiteral("TRIP/Config/ModbusSheet/ReadDone"));
    m_.VisibilityIndex = std::clamp(int32_t(m_.ModbusTemp[94]) - 1, 0, 2);
    m_.ImageToGrids();
    m_.ProgressPos = m_.ProgressMax;
    m_.ShowChangedMark(0);
    // Day-plan edits the read left alone are still to be written.
    if (dayPlansKept)
        m_.ShowChangedMark(8);
    m_.EnableModbusButtons(true);
    co_return 1;
}

// ---------------------------------------------------------------- write

bool TGwSequences::StartWrite() { return link_.Run(WriteSequence()); }

namespace {
// The lock register of a day-plan or clock block, with the log texts of its unlock and relock.
struct TDayLock {
    int32_t type;
    uint16_t reg;
    const char *unlock;
    const char *lock;
};
using TDayLocks = std::array<TDayLock, 3>;

TDayLocks DayLocks(const TK5TRIPCfgRegMap &map)
{
    const uint16_t lockDP = GwRegMapFindReg(map, GwKey::LockDP);
    const uint16_t lockSP = GwRegMapFindReg(map, GwKey::LockSP);
    return {{{13, lockDP, " - Unlock DP", " - Save and Lock DP"},
             {14, lockDP, " - Unlock DP2", " - Save and Lock DP2"},
             {15, lockSP, " - Unlock SP", " - Save and Lock SP"}}};
}
} // namespace

// The status read, the map check and the user's word before anything is written; false (the
// buttons enabled again) when the write is not to go on.
TGwCo<bool> TGwSequences::WriteAllowed()
{
    const int32_t status = co_await ReadStatusRegs(true, false);
    bool allowed = status >= 0;
    // The blocks of one application must not land in the registers of another.
    if (allowed && !m_.MapFits()) {
        m_.FailedProgress();
        m_.Failure(QStringLiteral("TRIP/Config/ModbusSheet/WriteNoMap"));
        allowed = false;
    }
    allowed = allowed && ConfirmWriteTarget();
    if (!allowed)
        m_.EnableModbusButtons(true);
    co_return allowed;
}

// The configuration lock, the day-plan locks when their blocks are written, then the visibility
// word; false at the first that fails.
TGwCo<bool> TGwSequences::WriteUnlock()
{
    int32_t n = 0;
    const bool unlocked = co_await link_.WriteWord(98, ModbusCfgUnlockCode, n, QStringLiteral(" - Unlock CFG"));
    if (!unlocked)
        co_return false;
    m_.ShowGwRunState(3);
    const TDayLocks dayLocks = DayLocks(m_.Map);
    for (const TDayLock &d : dayLocks) {
        if (!m_.DayPlanReadWrite || !m_.Map.HasCfgBlock(d.type) || d.reg == 0)
            continue;
        n = 0;
        if (!co_await link_.WriteWord(d.reg, ModbusCfgUnlockCode, n, QString::fromLatin1(d.unlock)))
            co_return false;
    }
    n = 0;
    co_return co_await link_.WriteWord(94, m_.ModbusTemp[94], n, QStringLiteral(" - Visibility "));
}

// Every configuration block from the image, in pieces of up to 20 registers; false at the
// first piece that fails.
TGwCo<bool> TGwSequences::WriteConfigBlocks()
{
    for (int32_t t = 1; t <= GwObjTypeMax; ++t) {
        const TK5TRIPMBECfg &b = m_.Map.MBObj(t);
        if (b.Count == 0 || b.ConfigStep == 0)
            continue;
        if (t >= 13 && t <= 15 && !m_.DayPlanReadWrite)
            continue;
        co_await link_.Pause(200);
        int32_t reg = b.ConfigOffset;
        const int32_t end = b.ConfigOffset + b.Count * b.ConfigStep;
        int32_t n = 0;
        while (reg < end) {
            const int32_t left = end - reg;
            const int32_t size = left >= 20 ? 20 : left >= 5 ? left : 1;
            std::vector<uint16_t> words;
            for (int32_t i = 0; i < size; ++i)
                words.push_back(m_.ModbusTemp[reg + i]);
            const TGwRequest req{size == 1 ? TGwRequest::WriteSingle : TGwRequest::WriteMultiple, reg, size, words};
            const TGwLink::TTry tr = co_await link_.Tries(req, n);
            link_.LogWrite(reg, words, QString(), tr);
            if (!tr.ok)
                co_return false;
            m_.Progress(reg + size - 1);
            reg += size;
        }
    }
    co_return true;
}

// The day-plan blocks are saved and locked whatever happened before; false when any refused.
TGwCo<bool> TGwSequences::WriteSaveLocks()
{
    bool ok = true;
    const TDayLocks dayLocks = DayLocks(m_.Map);
    for (const TDayLock &d : dayLocks) {
        if (!m_.DayPlanReadWrite || !m_.Map.HasCfgBlock(d.type) || d.reg == 0)
            continue;
        int32_t n = 0;
        if (!co_await link_.WriteWord(d.reg, ModbusSaveLockCode, n, QString::fromLatin1(d.lock)))
            ok = false;
    }
    co_return ok;
}

TGwCo<int> TGwSequences::WriteSequence()
{
    const bool allowed = co_await WriteAllowed();
    if (!allowed)
        co_return -1;
    m_.LightPagesToImage();
    m_.Grids.BuildRegImageFromGrids(m_.Map, m_.ModbusTemp, m_.ModbusAppVariant, m_.ModbusAppVersion, m_.VisibilityIndex,
                                    m_.UnitID());

    // One failure anywhere fails the write; no later step clears it. The first one is told with
    // the gateway's reason.
    bool failed = false;
    QString refusal;
    const auto fail = [&] {
        if (!failed)
            refusal = link_.FailureReason();
        failed = true;
    };
    const bool unlocked = co_await WriteUnlock();
    if (!unlocked)
        fail();
    if (!failed) {
        const bool written = co_await WriteConfigBlocks();
        if (!written)
            fail();
    }
    const bool relocked = co_await WriteSaveLocks();
    if (!relocked)
        fail();
    // The application runs again even after a failure: a gateway left suspended serves nobody.
    if (!failed)
        co_await link_.Pause(5000);
    int32_t n = 0;
    if (co_await link_.WriteWord(98, ModbusRunCode, n, QStringLiteral(" - Lock ")))
        m_.ShowGwRunState(0);
    else
        fail();

    if (co_await ReadStatusRegs(true, false) < 0) {
        m_.EnableModbusButtons(true);
        co_return -1;
    }
    if (failed) {
        // The run code not taken: the gateway, as it reports itself now, serves nobody until a
        // write is taken in full, which the installer must not be left to guess.
        if (m_.ModbusAppRunState == 3)
            refusal += QLatin1Char('\n') +
                       LngText(QStringLiteral("TRIP/Config/ModbusSheet/WriteLeftStopped"))
                           .replace(QLatin1String("%n"), QString::asprintf("%06X", unsigned(m_.Prvek.ID) & 0xFFFFFFu));
        m_.FailedProgress();
        m_.Failure(QStringLiteral("TRIP/Config/ModbusSheet/WriteError"), refusal.trimmed());
    } else {
        m_.Message(QStringLiteral("TRIP/Config/ModbusSheet/WriteDone"));
        m_.ProgressPos = m_.ProgressMax;
    }
    // Changes that did not reach the gateway stay marked.
    if (!failed)
        m_.ShowChangedMark(0);
    m_.EnableModbusButtons(true);
    co_return failed ? -1 : 1;
}

// ---------------------------------------------------------------- clock

bool TGwSequences::StartRTCRead() { return link_.Run(RTCReadSequence()); }

TGwCo<int> TGwSequences::RTCReadSequence()
{
    // A failed status read has told the user already.
    const int32_t r = co_await ReadStatusRegs(true, true);
    if (r >= 0)
        m_.ProgressPos = m_.ProgressMax;
    m_.EnableModbusButtons(true);
    co_return r;
}

bool TGwSequences::StartRTCSet()
{
    const uint16_t y = GwRegMapFindReg(m_.Map, GwKey::Year), s = GwRegMapFindReg(m_.Map, GwKey::Second);
    if (!y || !s || !GwRegMapFindReg(m_.Map, GwKey::LockRTC) || s - y != 5)
        return false;
    return link_.Run(RTCSetSequence());
}

TGwCo<int> TGwSequences::RTCSetSequence()
{
    m_.ProgressMax = ModbusProgressMax;
    int32_t result = -1;
    if (co_await ReadStatusRegs(true, true) >= 0 && ConfirmWriteTarget()) {
        const uint16_t y = GwRegMapFindReg(m_.Map, GwKey::Year);
        const uint16_t lock = GwRegMapFindReg(m_.Map, GwKey::LockRTC);
        // The clock is set only when every step was taken: the unlock, the six words and the
        // save. The first refusal is the one told, with its reason.
        QString refusal;
        int32_t n = 0;
        const bool unlocked = co_await link_.WriteWord(lock, ModbusCfgUnlockCode, n, QStringLiteral(" - Unlock RTC"));
        if (!unlocked)
            refusal = link_.FailureReason();
        int year, month, day, hour, minute, second, msec;
        DecodeDateTime(Clock().now(), year, month, day, hour, minute, second, msec);
        const int parts[6] = {year, month, day, hour, minute, second};
        for (int i = 0; i < 6; ++i)
            m_.ModbusTemp[y + i] = uint16_t(parts[i]);
        bool written = false;
        if (unlocked) {
            co_await link_.Pause(200);
            n = 0;
            std::vector<uint16_t> w16;
            for (int p : parts)
                w16.push_back(uint16_t(p));
            const TGwLink::TTry t = co_await link_.Tries({TGwRequest::WriteMultiple, y, 6, w16}, n);
            link_.LogWrite(y, w16, QString(), t);
            written = t.ok;
            if (!written)
                refusal = link_.FailureReason();
        }
        // The clock block is saved and locked whatever happened before: it is not left unlocked.
        n = 0;
        const bool locked =
            co_await link_.WriteWord(lock, ModbusSaveLockCode, n, QStringLiteral(" - Save and Lock RTC"));
        if (!locked && refusal.isEmpty())
            refusal = link_.FailureReason();
        const bool set = unlocked && written && locked;
        if (set)
            m_.Message(QStringLiteral("TRIP/Config/ModbusSheet/WriteDone"));
        else
            m_.Failure(QStringLiteral("TRIP/Config/ModbusSheet/WriteError"), refusal);
        const int32_t status = co_await ReadStatusRegs(true, true);
        // The bar is filled only for a clock set and read back; a refusal keeps its error state.
        if (set && status >= 0)
            m_.ProgressPos = m_.ProgressMax;
        else
            m_.FailedProgress();
        result = set ? 1 : -1;
    }
    m_.EnableModbusButtons(true);
    co_return result;
}

// ---------------------------------------------------------------- unit ID, service

bool TGwSequences::StartUIDChange(const QString &newText)
{
    if (newText.trimmed() == m_.UnitIDText.trimmed())
        return false;
    bool ok = false;
    const int32_t id = newText.trimmed().toInt(&ok);
    if (!ok || id <= 0 || id > 255) {
        m_.Failure(QStringLiteral("TRIP/Config/ModbusSheet/InvalidUID"));
        return false;
    }
    if (!ConfirmWriteTarget())
        return false;
    return link_.Run(UIDSequence(id));
}

TGwCo<int> TGwSequences::UIDSequence(int32_t newID)
{
    link_.AimTransport();
    m_.EnableModbusButtons(false);
    m_.ProgressPos = 0;
    m_.ProgressMax = ModbusProgressMax;
    m_.Grids.BuildRegImageFromGrids(m_.Map, m_.ModbusTemp, m_.ModbusAppVariant, m_.ModbusAppVersion, m_.VisibilityIndex,
                                    m_.UnitID());
    // The first write that fails is the one told, with the gateway's reason.
    QString refusal;
    int32_t n = 0;
    bool ok = co_await link_.WriteWord(98, ModbusCfgUnlockCode, n, QStringLiteral(" - Unlock "));
    const bool unlocked = ok;
    if (!ok)
        refusal = link_.FailureReason();
    if (ok) {
        n = 0;
        ok = co_await link_.WriteWord(96, uint16_t(newID), n, QStringLiteral(" - UnitID "));
        if (!ok)
            refusal = link_.FailureReason();
    }
    if (unlocked) {
        // The application runs again even when the new unit ID was refused.
        if (ok)
            co_await link_.Pause(1000);
        n = 0;
        const bool relocked = co_await link_.WriteWord(98, ModbusRunCode, n, QStringLiteral(" - Lock "));
        if (!relocked && refusal.isEmpty())
            refusal = link_.FailureReason();
        ok = relocked && ok;
    }
    if (ok) {
        m_.Message(QStringLiteral("TRIP/Config/ModbusSheet/WriteUIDDone"));
        m_.UnitIDText = QString::number(newID);
    } else {
        m_.FailedProgress();
        m_.Failure(QStringLiteral("TRIP/Config/ModbusSheet/WriteError"), refusal);
    }
    m_.EnableModbusButtons(true);
    co_return ok ? 1 : -1;
}

bool TGwSequences::StartDebug(TGwDebugOp op, const QString &addrText, const QString &dataText, bool isLong)
{
    int32_t reg = 93;
    uint32_t value = 1;
    bool pair = false;
    if (op != TGwDebugOp::ResetRF) {
        reg = int32_t(GwParseNumber(addrText));
        value = GwParseNumber(dataText);
        pair = isLong;
    }
    if (link_.Busy())
        return false;
    // A new question: no answer of the register asked for before stays beside it.
    m_.DebugReadHex.clear();
    m_.DebugReadDec.clear();
    m_.DebugReadFailure.clear();
    if (reg < 0 || reg + (pair ? 1 : 0) >= TGwRegImage::kSize) {
        m_.Log(QStringLiteral("Debug Read ") + QString::number(reg) + QStringLiteral(" - Error!"));
        m_.DebugReadFailure =
            DebugReadFailed(reg, LngText(QStringLiteral("TRIP/Config/ModbusSheet/DebugNoSuchRegister")));
        m_.Notify();
        return false;
    }
    m_.Notify();
    return link_.Run(DebugSequence(op, reg, value, pair));
}

TGwCo<int> TGwSequences::DebugSequence(TGwDebugOp op, int32_t reg, uint32_t value, bool isLong)
{
    m_.ProgressMax = ModbusProgressMax;
    if (co_await ReadStatusRegs(true, false) < 0) {
        m_.DebugReadFailure = DebugReadFailed(reg, link_.FailureReason());
        m_.EnableModbusButtons(true);
        co_return -1;
    }
    // A write refused three times is told, with its reason, after the read that follows it.
    bool writeFailed = false;
    QString refusal;
    if (op != TGwDebugOp::Read && ConfirmWriteTarget()) {
        int32_t n = 0;
        const TGwRequest req =
            isLong ? TGwRequest{TGwRequest::WriteMultiple, reg, 2, {uint16_t(value >> 16), uint16_t(value)}}
                   : TGwRequest{TGwRequest::WriteSingle, reg, 1, {uint16_t(value)}};
        const TGwLink::TTry t = co_await link_.Tries(
            req, n, QStringLiteral("Debug Write ") + QString::number(reg) + QStringLiteral(" - Error!"));
        if (t.ok) {
            m_.Log(QStringLiteral("Debug Write ") + QString::number(reg) + QStringLiteral(" - #") +
                   (isLong ? GwHex8(value) : GwHex4(value)) + QStringLiteral(" (") +
                   QString::number(isLong ? value : (value & 0xFFFF)) + QLatin1Char(')'));
        } else {
            writeFailed = true;
            refusal = link_.FailureReason();
        }
    }
    int32_t n = 0;
    const TGwLink::TTry t =
        co_await link_.Tries({TGwRequest::ReadHolding, reg, isLong ? 2 : 1, {}}, n,
                             QStringLiteral("Debug Read ") + QString::number(reg) + QStringLiteral(" - Error!"));
    if (t.ok) {
        const uint32_t v = isLong ? m_.ModbusTemp.GetImageLong(reg) : m_.ModbusTemp[reg];
        m_.Log(QStringLiteral("Debug Read ") + QString::number(reg) + QStringLiteral(" - #") +
               (isLong ? GwHex4(v >> 16) + QLatin1Char(' ') + GwHex4(v) : GwHex4(v)));
        m_.DebugReadHex = QStringLiteral("#") + (isLong ? GwHex8(v) : GwHex4(v));
        m_.DebugReadDec = QString::number(v);
        if (reg == 98)
            m_.DebugUnlockPanel = v != ModbusRunCode;
    } else {
        m_.DebugReadFailure = DebugReadFailed(reg, link_.FailureReason());
    }
    const bool ok = t.ok && !writeFailed;
    if (ok)
        m_.ProgressPos = m_.ProgressMax;
    else
        m_.FailedProgress();
    if (writeFailed)
        m_.Failure(QStringLiteral("TRIP/Config/ModbusSheet/WriteError"), refusal);
    m_.EnableModbusButtons(true);
    co_return ok ? 1 : -1;
}

// ---------------------------------------------------------------- transmitted data

bool TGwSequences::StartTDataWrite()
{
    if (link_.Busy())
        return false;
    const int32_t reg = m_.TDataVar.getFirstMBAddr();
    // A pending edit is in the words already; the transmit bit is set for the gateway.
    const int32_t n = m_.TDataVar.CreateTxData();
    m_.Notify();
    if (n <= 0 || reg <= 0)
        return false;
    m_.TDataVar.ExportRegData(m_.ModbusTemp, true);
    std::vector<uint16_t> words(m_.TDataVar.iData.begin(), m_.TDataVar.iData.begin() + n);
    return link_.Run(TDataWriteSequence(reg, std::move(words)));
}

TGwCo<int> TGwSequences::TDataWriteSequence(int32_t reg, std::vector<uint16_t> words)
{
    if (co_await ReadStatusRegs(true, false) < 0) {
        m_.EnableModbusButtons(true);
        co_return -1;
    }
    // The registers come from the map: another application's registers are not written.
    if (!m_.MapFits()) {
        m_.FailedProgress();
        m_.Failure(QStringLiteral("TRIP/Config/ModbusSheet/WriteNoMap"));
        m_.EnableModbusButtons(true);
        co_return -1;
    }
    int32_t n = 0;
    const TGwLink::TTry t = co_await link_.Tries({TGwRequest::WriteMultiple, reg, int32_t(words.size()), words}, n);
    // A write that failed three times is told, as one that went through is logged.
    m_.Log(QStringLiteral("TData Write ") + QString::number(reg) + QStringLiteral(" - ") +
           (t.ok ? GwWordsText(words) : QStringLiteral("Error!")));
    if (t.ok) {
        m_.ProgressPos = m_.ProgressMax;
    } else {
        m_.FailedProgress();
        m_.Failure(QStringLiteral("TRIP/Config/ModbusSheet/WriteError"), link_.FailureReason());
    }
    m_.EnableModbusButtons(true);
    co_return t.ok ? 1 : -1;
}

bool TGwSequences::StartKbdWrite(int32_t reg, uint16_t word)
{
    if (link_.Busy() || reg <= 0)
        return false;
    return link_.Run(KbdWriteSequence(reg, word));
}

TGwCo<int> TGwSequences::KbdWriteSequence(int32_t reg, uint16_t word)
{
    m_.ProgressMax = ModbusProgressMax;
    if (co_await ReadStatusRegs(true, false) < 0) {
        m_.EnableModbusButtons(true);
        co_return -1;
    }
    int32_t n = 0;
    // The word is not written as a braced list: GCC 12 miscompiles an initializer list inside a
    // co_await's argument ("array used as initializer").
    const TGwLink::TTry t = co_await link_.Tries({TGwRequest::WriteSingle, reg, 1, std::vector<uint16_t>(1, word)}, n);
    // A write that failed three times is told and logged, and the bar does not fill as done.
    m_.Log(QStringLiteral("Ekbd Write ") + QString::number(reg) + QStringLiteral(" - ") +
           (t.ok ? QStringLiteral("#") + GwHex4(word) + QStringLiteral(" (") + QString::number(word) + QLatin1Char(')')
                 : QStringLiteral("Error!")));
    if (t.ok) {
        m_.ProgressPos = m_.ProgressMax;
    } else {
        m_.FailedProgress();
        m_.Failure(QStringLiteral("TRIP/Config/ModbusSheet/WriteError"), link_.FailureReason());
    }
    m_.EnableModbusButtons(true);
    co_return t.ok ? 1 : -1;
}

// ---------------------------------------------------------------- virtual percent channels

bool TGwSequences::StartEPercWrite(int32_t reg, uint16_t value, uint16_t flags)
{
    if (link_.Busy() || reg <= 0)
        return false;
    return link_.Run(EPercWriteSequence(reg, value, flags));
}

TGwCo<int> TGwSequences::EPercWriteSequence(int32_t reg, uint16_t value, uint16_t flags)
{
    m_.ProgressMax = ModbusProgressMax;
    if (co_await ReadStatusRegs(true, false) < 0) {
        m_.EnableModbusButtons(true);
        co_return -1;
    }
    int32_t n = 0;
    const std::vector<uint16_t> words{value, flags};
    const TGwLink::TTry t = co_await link_.Tries({TGwRequest::WriteMultiple, reg, 2, words}, n);
    const uint32_t both = (uint32_t(value) << 16) | flags;
    // A write that failed three times is told and logged, and the bar does not fill as done.
    m_.Log(QStringLiteral("EPerc Write ") + QString::number(reg) + QStringLiteral(" - ") +
           (t.ok ? QStringLiteral("#") + GwHex8(both) + QStringLiteral(" (") + QString::number(both) + QLatin1Char(')')
                 : QStringLiteral("Error!")));
    if (t.ok) {
        m_.ProgressPos = m_.ProgressMax;
    } else {
        m_.FailedProgress();
        m_.Failure(QStringLiteral("TRIP/Config/ModbusSheet/WriteError"), link_.FailureReason());
    }
    m_.EnableModbusButtons(true);
    co_return t.ok ? 1 : -1;
}

// ---------------------------------------------------------------- live data panels

bool TGwSequences::StartLiveTransfer(std::vector<std::pair<int32_t, uint16_t>> writes, int32_t readReg,
                                     int32_t readCount, std::function<void(const TGwLiveResult &)> done)
{
    if (link_.Busy())
        return false;
    return link_.Run(LiveSequence(std::move(writes), readReg, readCount, std::move(done)));
}

TGwCo<int> TGwSequences::LiveSequence(std::vector<std::pair<int32_t, uint16_t>> writes, int32_t readReg,
                                      int32_t readCount, std::function<void(const TGwLiveResult &)> done)
{
    TGwLiveResult r;
    for (const auto &[reg, value] : writes) {
        const uint16_t old = m_.ModbusTemp[reg];
        m_.ModbusTemp[reg] = value;
        const bool ok = co_await link_.WriteRegsFromImage(reg, 1) == 1;
        // The image holds what the gateway holds: a word that did not arrive is not kept.
        if (!ok)
            m_.ModbusTemp[reg] = old;
        r.WriteOk.push_back(ok);
    }
    if (readCount > 0)
        r.Read = co_await link_.ReadRegsToImage(readReg, readCount) == 1 ? 1 : 2;
    if (done)
        done(r);
    co_return r.Read == 2 || std::find(r.WriteOk.begin(), r.WriteOk.end(), false) != r.WriteOk.end() ? -1 : 1;
}

// ---------------------------------------------------------------- zones and curves

std::pair<int32_t, int32_t> TGwSequences::ZoneAddresses(int32_t zoneIndex) const
{
    TTRIPElement *first = m_.Grids.OtherRows().First;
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

bool TGwSequences::StartZoneStateRead(int32_t zoneIndex)
{
    const auto [plan, value] = ZoneAddresses(zoneIndex);
    if ((plan <= 0 && value <= 0) || link_.Busy())
        return false;
    m_.ZonePlanRead = m_.ZoneValueRead = 0;
    return link_.Run(ZoneReadSequence(plan, value));
}

TGwCo<int> TGwSequences::ZoneReadSequence(int32_t planAddr, int32_t valueAddr)
{
    int32_t r = 1;
    if (planAddr > 0) {
        const int32_t step = std::max(m_.Map.MBObj(GwLightType::DayPlan).DataStep, 1);
        const int32_t p = co_await link_.ReadRegsToImage(planAddr, step);
        m_.ZonePlanRead = p == 1 ? 1 : 2;
        if (p != 1)
            r = p;
    }
    if (valueAddr > 0) {
        const int32_t step = std::max(m_.Map.MBObj(kEPercType).DataStep, 1);
        const int32_t v = co_await link_.ReadRegsToImage(valueAddr, step);
        m_.ZoneValueRead = v == 1 ? 1 : 2;
        if (v != 1 && r == 1)
            r = v;
    }
    co_return r;
}

bool TGwSequences::StartZonePlanWrite(int32_t zoneIndex, uint16_t value)
{
    const auto [plan, out] = ZoneAddresses(zoneIndex);
    if (plan <= 0 || link_.Busy())
        return false;
    m_.ZonePlanWrite = m_.ZonePlanRead = m_.ZoneValueRead = 0;
    return link_.Run(ZoneWriteSequence(plan, value, out));
}

TGwCo<int> TGwSequences::ZoneWriteSequence(int32_t planAddr, uint16_t value, int32_t valueAddr)
{
    // The register comes from the map: another application's register is not written.
    if (!m_.MapFits()) {
        m_.ZonePlanWrite = 2;
        m_.Failure(QStringLiteral("TRIP/Config/ModbusSheet/WriteNoMap"));
        co_return -1;
    }
    const uint16_t before = m_.ModbusTemp[planAddr];
    m_.ModbusTemp[planAddr] = value;
    const int32_t w = co_await link_.WriteRegsFromImage(planAddr, 1);
    if (w != 1) {
        // What the gateway holds is unknown again: the image keeps what was last read.
        m_.ModbusTemp[planAddr] = before;
        m_.ZonePlanWrite = 2;
        co_return w;
    }
    m_.ZonePlanWrite = 1;
    co_await link_.Pause(kOverrideSettleMs);
    co_return co_await ZoneReadSequence(planAddr, valueAddr);
}

bool TGwSequences::StartCurveStateRead(int32_t curveIndex)
{
    const TTRIPElement *curve = GwRowOfIndex(m_.Grids.OtherRows().First, GwLightType::Curve, curveIndex);
    const int32_t step = m_.Map.MBObj(GwLightType::Curve).DataStep;
    if (!curve || curve->MBAddr <= 0 || step <= 0 || link_.Busy())
        return false;
    m_.CurveStateRead = 0;
    return link_.Run(ReadPanelSequence(curve->MBAddr, step, &m_.CurveStateRead));
}
