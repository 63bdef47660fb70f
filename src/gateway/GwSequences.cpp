// The register operations of the gateway window and its sequences: status read, read, write
// under the lock protocol, clock read and set, unit-ID change and the service register access.
// Each transfer is tried up to three times; a refusal (exception or no answer) costs one try, a
// connection failure ends the step at once.
#include "gateway/PCBSetupModel.h"

#include "base/DateTime.h"
#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "model/Element.h"

#include <QCoreApplication>
#include <array>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace {

QString Hex4(uint32_t v) { return QString::number(v & 0xFFFF, 16).toUpper().rightJustified(4, u'0'); }
// All 32 bits are shown, so a register pair keeps its leading zeros: 0x1F becomes 0000001F.
QString Hex8(uint32_t v) { return QString::number(v, 16).toUpper().rightJustified(8, u'0'); }

// Each word is followed by a comma and a blank, the last one too: the words 1 and 31 give "0001,
// 001F, ".
QString WordsText(const std::vector<uint16_t> &w)
{
    QString s;
    for (uint16_t x : w)
        s += Hex4(x) + QStringLiteral(", ");
    return s;
}

// Two registers hold the bits of an IEEE single. The bits are copied, not converted: 0x40200000
// becomes 2.5. Copying with memcpy avoids the undefined behaviour of a pointer cast.
float DWordToSingle(uint32_t v)
{
    float f;
    std::memcpy(&f, &v, sizeof f);
    return f;
}

} // namespace

// ---------------------------------------------------------------- transfers

namespace {
// The awaiters have constructors and the answer lands in the sequence's own frame (see GwCo.h on
// aggregate temporaries in a co_await).
class TTransferAwaiter {
public:
    // Only references to the request and the reply are kept. Both live in the frame of Transfer,
    // which stays suspended until the answer comes, so they outlast the awaiter's use of them.
    TTransferAwaiter(TGwTransport &transport, const TGwRequest &req, std::weak_ptr<bool> token, TGwReply &reply)
        : transport_(transport), req_(req), token_(std::move(token)), reply_(reply)
    {
    }
    // The sequence suspends even if an answer could come quickly, because the request is sent only
    // from await_suspend.
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h)
    {
        // The callback holds the reply's address and the coroutine handle by value, since it can
        // run long after this function has returned. It must not use the awaiter itself.
        transport_.Send(req_, [out = &reply_, h, tok = token_](const TGwReply &r) {
            // The token is checked before anything else: once it has expired or turned false, the
            // frame may be gone, and both the reply's address and the handle would dangle.
            if (auto t = tok.lock(); !t || !*t)
                return; // the sequence was dropped with its window
            *out = r;
            // The reply is stored before resuming, because the sequence reads it as soon as it
            // runs on.
            h.resume();
        });
    }
    void await_resume() const noexcept {}

private:
    TGwTransport &transport_;
    const TGwRequest &req_;
    std::weak_ptr<bool> token_;
    TGwReply &reply_;
};

class TPauseAwaiter {
public:
    TPauseAwaiter(QObject *context, int ms, std::weak_ptr<bool> token)
        : context_(context), ms_(ms), token_(std::move(token))
    {
    }
    bool await_ready() const noexcept { return false; }
    // The token goes along with the timer, so a pause that ends after the window was closed can be
    // recognised like a late answer.
    void await_suspend(std::coroutine_handle<> h) { GwResumeLater(context_, ms_, h, token_); }
    void await_resume() const noexcept {}

private:
    QObject *context_;
    int ms_;
    std::weak_ptr<bool> token_;
};
// Dropping a constructor from one of these types would turn it into an aggregate; the build stops
// here instead of the sequences misbehaving at run time.
static_assert(!std::is_aggregate_v<TTransferAwaiter> && !std::is_aggregate_v<TPauseAwaiter> &&
              !std::is_aggregate_v<TGwRequest>);
} // namespace

// The request is taken by value so that the coroutine frame owns it while the transport works with
// it. A refusal is not an error here: it comes back in the reply's outcome for Tries to judge.
TGwCo<TGwReply> TPCBSetupModel::Transfer(TGwRequest req)
{
    TGwReply reply;
    co_await TTransferAwaiter(*transport_, req, runner_->Token(), reply);
    co_return reply;
}

TGwCo<int> TPCBSetupModel::Pause(int32_t ms)
{
    // The list records the pause that was asked for; only the real wait is scaled. With a
    // PauseScale of 0.5, Pause(2000) records 2000 and waits 1000 ms.
    PausesAsked.push_back(ms);
    co_await TPauseAwaiter(this, int(std::lround(ms * PauseScale)), runner_->Token());
    co_return 0;
}

// The counter n belongs to the caller and holds the tries already used up. Entered with 3, no
// request is sent and the result is not ok. After a success it keeps the failures so far, so a
// caller that wants three fresh tries must zero it first. It must live in a frame that outlasts
// the await.
TGwCo<TPCBSetupModel::TTry> TPCBSetupModel::Tries(TGwRequest req, int32_t &n, QString failLog)
{
    TTry t;
    while (n < 3) {
        t.reply = co_await Transfer(req);
        if (t.reply.outcome == TGwOutcome::Done) {
            t.ok = true;
            // Words that were read go into the register image at their own register numbers, and
            // callers pick them up there. Writes leave the image as it is.
            if (req.kind == TGwRequest::ReadHolding)
                for (size_t i = 0; i < t.reply.words.size(); ++i)
                    ModbusTemp[req.reg + int32_t(i)] = t.reply.words[i];
            co_return t;
        }
        if (!failLog.isEmpty())
            Log(failLog);
        // The last failure is kept with its register, because FailureReason words it for the user
        // after the sequence has moved on.
        lastFailReg_ = req.reg;
        lastFail_ = t.reply;
        // Without a connection further tries are pointless, so the counter jumps to 3 and ends the
        // loop. Callers test for 3 and so treat both kinds of failure alike.
        n = t.reply.outcome == TGwOutcome::ConnectionFailed ? 3 : n + 1;
    }
    co_return t;
}

// The suffix and n are references held across the suspension. A temporary suffix lives only to the
// end of the caller's co_await expression, so the call must be awaited where it is made.
TGwCo<bool> TPCBSetupModel::WriteWord(int32_t reg, uint16_t value, int32_t &n, const QString &suffix)
{
    TGwRequest req{TGwRequest::WriteSingle, reg, 1, {value}};
    const TTry t = co_await Tries(req, n);
    LogWrite(reg, {value}, suffix, t);
    co_return t.ok;
}

// A write is logged whether it went through or not: one that failed its tries says so, with
// the reason, so the log never reads as if the gateway had taken it.
void TPCBSetupModel::LogWrite(int32_t reg, const std::vector<uint16_t> &words, const QString &suffix, const TTry &t)
{
    QString line = QStringLiteral("Write ") + QString::number(reg) + QStringLiteral(" - ") +
                   (words.size() == 1 ? Hex4(words[0]) : WordsText(words)) + suffix;
    if (!t.ok) {
        // Trailing blanks go before the error text is added: "Write 94 - 0002 - Visibility " turns
        // into "Write 94 - 0002 - Visibility - Error! (...)". After a list of words the last comma
        // stays.
        while (line.endsWith(QLatin1Char(' ')))
            line.chop(1);
        line += QStringLiteral(" - Error! (") + GwFailureText(t.reply) + QLatin1Char(')');
    }
    Log(line);
}

void TPCBSetupModel::Log(const QString &line)
{
    // Memo keeps the whole log, while the signal carries just the new line.
    Memo << line;
    emit logLine(line);
}

void TPCBSetupModel::Progress(int32_t pos)
{
    // A step that went through takes back the paused and error look of the bar.
    ProgressError = false;
    ProgressPaused = false;
    // Positions are register numbers and the registers are not read in rising order, so the bar
    // moves forward only.
    if (ProgressPos < pos)
        ProgressPos = pos;
    Notify();
}

// Reads one register or a pair for the status read. A result of 0 or more means success, -1 that
// the tries failed, -2 that an earlier step had already failed and nothing was sent, and -3 a
// register outside the range.
TGwCo<int> TPCBSetupModel::ReadReg(int32_t reg, bool pair, QString logText)
{
    // This check must come before the counter is zeroed. A step that used up its tries leaves 3
    // behind, and the reads that follow then return at once instead of each waiting for its own
    // timeouts.
    if (ModbusRWCnt >= 3)
        co_return -2;
    ModbusRWCnt = 0;
    if (reg <= 0 || reg >= 0xFFFE)
        co_return -3;
    int32_t result = -1;
    const TGwRequest req{TGwRequest::ReadHolding, reg, pair ? 2 : 1, {}};
    const TTry t = co_await Tries(req, ModbusRWCnt);
    if (t.ok) {
        // The top bit of a pair is masked so that a good read cannot look like an error:
        // 0x80000001 comes back as 1. Callers that need all 32 bits, such as the battery values,
        // take them from the image.
        result = pair ? int32_t(ModbusTemp.GetImageLong(reg) & 0x7FFFFFFF) : ModbusTemp[reg];
        Progress(reg);
    }
    if (!logText.isEmpty()) {
        // For a pair the log takes the unmasked value from the image, not the masked result.
        const QString v = result < 0 ? QStringLiteral(" error!")
                          : pair     ? Hex8(ModbusTemp.GetImageLong(reg))
                                     : Hex4(uint32_t(result));
        Log(QStringLiteral("Read ") + QString::number(reg) + QStringLiteral(" - ") + v + QStringLiteral(" - ") +
            logText);
    }
    co_return result;
}

// Reads several values in one request, with the same results and the same stop after an earlier
// failure as ReadReg. A result of 0 or more only says that the read worked; the values themselves
// are in the image.
TGwCo<int> TPCBSetupModel::ReadRegBlock(int32_t reg, bool pairs, int32_t count, QString logText)
{
    if (ModbusRWCnt >= 3)
        co_return -2;
    ModbusRWCnt = 0;
    // The count is in values, while the request needs registers: three pairs make six registers.
    const int32_t n = pairs ? 2 * count : count;
    if (reg <= 0 || count <= 0 || reg + n >= 0xFFFE)
        co_return -3;
    int32_t result = -1;
    const TGwRequest req{TGwRequest::ReadHolding, reg, n, {}};
    const TTry t = co_await Tries(req, ModbusRWCnt);
    if (t.ok) {
        result = int32_t(ModbusTemp.GetImageLong(reg) & 0x7FFFFFFF);
        // The last register of the block sets the bar: 6 registers from 100 on give 105.
        Progress(reg + n - 1);
    }
    if (!logText.isEmpty()) {
        QString v;
        if (result < 0)
            v = QStringLiteral(" error!");
        else
            for (int32_t i = 0; i < count; ++i)
                v +=
                    (pairs ? Hex8(ModbusTemp.GetImageLong(reg + 2 * i)) : Hex4(ModbusTemp[reg + i])) + QLatin1Char(',');
        Log(QStringLiteral("Read ") + QString::number(reg) + QStringLiteral(" - ") + v + QStringLiteral(" - ") +
            logText);
    }
    co_return result;
}

// Returns 1 when the words are in the image, 0 for a refusal or a range outside the image, and -1
// when there was no connection. It keeps its own try counter, so an earlier failed status read
// does not stop it.
TGwCo<int> TPCBSetupModel::ReadRegsToImage(int32_t reg, int32_t count)
{
    if (reg < 0 || count <= 0 || reg + count > TGwRegImage::kSize)
        co_return 0;
    // The live panels call this without a status read before it, so the target is set here each
    // time.
    SetModbusHost(QString());
    transport_->SetTarget(host_, port_, UnitID());
    int32_t n = 0;
    const TTry t = co_await Tries({TGwRequest::ReadHolding, reg, count, {}}, n);
    if (t.ok) {
        Log(QStringLiteral("Read ") + QString::number(reg) + QStringLiteral(" - ") + WordsText(t.reply.words));
        co_return 1;
    }
    // The error line names the first and the last register: 4 registers from 200 on are logged as
    // 200:203.
    Log(QStringLiteral("Read ") + QString::number(reg) + QLatin1Char(':') + QString::number(reg + count - 1) +
        QStringLiteral(" - ") + QStringLiteral(" Error!!!"));
    co_return t.reply.outcome == TGwOutcome::ConnectionFailed ? -1 : 0;
}

// The caller puts the new values into the image first. If the write fails they stay there, so a
// caller that wants the old ones back must have saved them. The results are those of
// ReadRegsToImage.
TGwCo<int> TPCBSetupModel::WriteRegsFromImage(int32_t reg, int32_t count)
{
    if (reg < 0 || count <= 0 || reg + count > TGwRegImage::kSize)
        co_return 0;
    SetModbusHost(QString());
    transport_->SetTarget(host_, port_, UnitID());
    int32_t n = 0;
    std::vector<uint16_t> words;
    // The words are copied before the request is made, so a later change of the image does not
    // alter what is sent or logged.
    for (int32_t i = 0; i < count; ++i)
        words.push_back(ModbusTemp[reg + i]);
    // A single register goes out with its own request kind, as in the other write sequences.
    const TGwRequest req{count == 1 ? TGwRequest::WriteSingle : TGwRequest::WriteMultiple, reg, count, words};
    const TTry t = co_await Tries(req, n);
    LogWrite(reg, words, QString(), t);
    if (t.ok)
        co_return 1;
    co_return t.reply.outcome == TGwOutcome::ConnectionFailed ? -1 : 0;
}

// ---------------------------------------------------------------- running

bool TPCBSetupModel::Run(TGwCo<int> co)
{
    // The result is stored before the view is notified and the signal is sent, so both can read
    // LastResult.
    return runner_->Start(std::move(co), [this](int r) {
        LastResult = r;
        Notify();
        emit sequenceFinished(r);
    });
}

// Writes go to the gateway this element stands for: a gateway that reports another radio ID
// is written only when the user says so.
bool TPCBSetupModel::ConfirmWriteTarget()
{
    // RFIDMismatch must be current when this is asked, which is why most write sequences call it
    // after their status read.
    if (!RFIDMismatch)
        return true;
    const QString text = LngText(QStringLiteral("TRIP/Config/ModbusSheet/IDWriteAsk")) + QLatin1Char('\n') +
                         QStringLiteral("#") +
                         QString::number(Prvek.ID & 0xFFFFFF, 16).toUpper().rightJustified(6, u'0') +
                         QStringLiteral(" <==> ") + RFIDText();
    // Only a plain yes lets the write go on.
    return Prompt().Ask(TPromptKind::Question, QCoreApplication::applicationName(), text, TPromptAnswer::No) ==
           TPromptAnswer::Yes;
}

// Opens most sequences: it reads who the gateway is and how it is doing, and fills the members the
// window shows. It returns 1, or -1 after telling the user what failed. With startProgress the
// buttons are disabled and stay so on both ways out; the calling sequence must enable them again.
TGwCo<int> TPCBSetupModel::ReadStatusRegs(bool startProgress, bool withClock)
{
    SetModbusHost(QString());
    transport_->SetTarget(host_, port_, UnitID());
    if (startProgress) {
        EnableModbusButtons(false);
        ProgressPaused = true;
        ProgressError = false;
        ProgressPos = 50;
        ProgressMax = ModbusProgressMax;
    }
    // The counter may still stand at 3 from an earlier failed sequence. Without this line every
    // read below would return -2 and nothing would be sent.
    ModbusRWCnt = 0;
    Log(QStringLiteral("Connect to hostname \"") + host_ + QLatin1Char(':') + QString::number(port_) +
        QStringLiteral("\" with UID = ") + QString::number(UnitID()));

    // These two registers are fixed numbers, not looked up in the map, so they can be read even
    // when the map does not fit the gateway.
    const int32_t v = co_await ReadReg(90, false, QStringLiteral("App variant"));
    const int32_t r = co_await ReadReg(92, false, QStringLiteral("App version"));
    // If the variant read used up its tries, the version read has returned -2 and the known
    // variant and version stay as they are.
    if (r >= 0)
        SetGwAppVariant(v < 0 ? -1 : v, r);

    // A register of 0 means that the map does not have the key. The read is then skipped, and that
    // does not count as a failure.
    if (const uint16_t reg = GwRegMapFindReg(Map, GwKey::RFID)) {
        const int32_t id = co_await ReadReg(reg, true, QStringLiteral("RF ID"));
        if (id >= 0)
            ShowGwRFID(id);
    }
    // The result is not used further; the read brings the value into the log and the image.
    if (const uint16_t reg = GwRegMapFindReg(Map, GwKey::HwType))
        co_await ReadReg(reg, false, QStringLiteral("HW_Type (0x14=TRIP, 0x28=HUV)"));

    // Without a limit from the gateway, -1 stays in force and any normal voltage counts as good.
    double limit = -1;
    if (const uint16_t reg = GwRegMapFindReg(Map, GwKey::VbattLowLimit)) {
        if (co_await ReadReg(reg, true, QStringLiteral("Vbatt limit (real)")) >= 0)
            limit = double(DWordToSingle(ModbusTemp.GetImageLong(reg)));
    }
    // Icon 0 stands for no reading, so an icon from an earlier read does not remain when the
    // voltage cannot be read.
    BattIcon = 0;
    if (const uint16_t reg = GwRegMapFindReg(Map, GwKey::Vbatt)) {
        if (co_await ReadReg(reg, true, QStringLiteral("Vbatt (real)")) >= 0) {
            const double u = double(DWordToSingle(ModbusTemp.GetImageLong(reg)));
            const bool good = u > limit;
            // The gateway's limit decides first, then the fixed 2.8. With a limit of 2.5, a
            // voltage of 2.5 gives icon 3, 2.7 gives 2 and 3.1 gives 1.
            BattIcon = !good ? 3 : (u <= 2.8 ? 2 : 1);
            BattHint = LngText(good ? QStringLiteral("TRIP/Config/ModbusSheet/ModbusBattLevelGood")
                                    : QStringLiteral("TRIP/Config/ModbusSheet/ModbusBattLevelLow"));
            BattHint.replace(QStringLiteral("%a"), QString::number(u, 'g', 4));
            BattHint.replace(QStringLiteral("%l"), QString::number(limit, 'g', 4));
        }
    }

    // The value stays -1 when the register is absent or could not be read, and is otherwise 1 for
    // a zero word and 2 for any other.
    int32_t s = -1;
    if (const uint16_t reg = GwRegMapFindReg(Map, GwKey::CorvaneConfig)) {
        const int32_t c = co_await ReadReg(reg, false, QStringLiteral("Corvane_Config (1=Aktivní TCP Pipe!)"));
        if (c >= 0)
            s = c != 0 ? 2 : 1;
    }
    const QString lockText =
        QStringLiteral("Lock (11=0x0B=Run, ") + QString::number(ModbusCfgUnlockCode) + QStringLiteral("=0x") +
        QString::number(ModbusCfgUnlockCode, 16).toUpper().rightJustified(2, u'0') + QStringLiteral("=CFG Unlocked!)");
    const int32_t l = co_await ReadReg(98, false, lockText);
    // A failed lock read gives -1, and a lock word other than the run code gives 3. A running
    // application gives 1 or 2 from the word read above, or 0 when that one is unknown.
    ModbusAppRunState = l < 0 ? -1 : (l != ModbusRunCode ? 3 : (s < 1 ? 0 : s));
    ShowGwRunState(-1);

    // The lock words are read for the log and the image; nothing here depends on them.
    for (const auto &[key, text] :
         {std::pair{GwKey::LockSP, "LockSP"}, std::pair{GwKey::LockDP, "LockDP"}, std::pair{GwKey::LockRTC, "LockRTC"}})
        if (const uint16_t reg = GwRegMapFindReg(Map, key))
            co_await ReadReg(reg, false, QString::fromLatin1(text));

    if (withClock) {
        const uint16_t y = GwRegMapFindReg(Map, GwKey::Year), sec = GwRegMapFindReg(Map, GwKey::Second);
        // The clock is read as one block of six words from year to second, so the two registers
        // must lie exactly 5 apart, for example 200 and 205.
        if (y && sec && sec - y == 5) {
            const int32_t c = co_await ReadRegBlock(y, false, 6, QStringLiteral("RTC"));
            ShowGwRTC(c < 0 ? -1 : 1);
        }
    }

    // One test covers all the reads above: the first step that used up its tries left the counter
    // at 3, and the later ones did not touch it.
    if (ModbusRWCnt >= 3) {
        ProgressError = true;
        ProgressPos = ProgressMax;
        // The connection state is settled and shown before the prompt opens, so the window behind
        // it already shows the failure.
        ModbusConnectOK = false;
        Notify();
        // What failed, in words: the bare "failed" leaves the installer guessing.
        Prompt().Ask(TPromptKind::Information, QCoreApplication::applicationName(),
                     LngText(QStringLiteral("TRIP/Config/ModbusSheet/ReadError")) + QLatin1Char('\n') + FailureReason(),
                     TPromptAnswer::Ok);
        co_return -1;
    }
    ProgressError = false;
    ProgressPaused = false;
    ModbusConnectOK = true;
    Notify();
    co_return 1;
}

// Turns the failure that Tries kept into a sentence for the user. The tests go from the most basic
// failure to the most special one, and the placeholders are filled in afterwards.
QString TPCBSetupModel::FailureReason() const
{
    const TGwReply &r = lastFail_;
    const QString where = host_ + QLatin1Char(':') + QString::number(port_);
    const QString reg = QString::number(lastFailReg_);
    QString t;
    if (r.outcome == TGwOutcome::ConnectionFailed) {
        t = LngText(QStringLiteral("TRIP/Config/ModbusSheet/FailConnect"));
        // In this text %2 is the connection error. It is filled in here, before the common
        // replacement below would put the register number in its place.
        t.replace(QStringLiteral("%2"), r.error.isEmpty() ? QStringLiteral("?") : r.error);
    } else if (r.noAnswer) {
        t = LngText(QStringLiteral("TRIP/Config/ModbusSheet/FailNoAnswer"));
    } else if (r.exception == 2 && lastFailReg_ != 90 && lastFailReg_ != 92) {
        // A register the map names and the gateway lacks: the map is not the gateway's.
        t = LngText(QStringLiteral("TRIP/Config/ModbusSheet/FailNoRegister"));
        t.replace(QStringLiteral("%4"), QString::number(ModbusAppVariant));
        t.replace(QStringLiteral("%5"), GwVersionText(ModbusAppVersion));
    } else if (r.exception > 0) {
        t = LngText(QStringLiteral("TRIP/Config/ModbusSheet/FailException"));
        const QString name = GwExceptionName(r.exception);
        t.replace(QStringLiteral("%3"),
                  QString::number(r.exception) +
                      (name.isEmpty() ? QString() : QStringLiteral(" (") + name + QLatin1Char(')')));
    } else {
        t = LngText(QStringLiteral("TRIP/Config/ModbusSheet/FailAnswer"));
        t.replace(QStringLiteral("%3"), r.error);
    }
    // The host and the register are filled in for all the texts; a text without the placeholder
    // stays as it is.
    t.replace(QStringLiteral("%1"), where);
    t.replace(QStringLiteral("%2"), reg);
    return t;
}

// ---------------------------------------------------------------- check, read

bool TPCBSetupModel::StartCheckConnection() { return Run(CheckSequence()); }

// A member function, not a lambda: a lambda's captures live in its closure object, which is gone
// by the time the first answer resumes the sequence.
TGwCo<int> TPCBSetupModel::CheckSequence()
{
    const int32_t r = co_await ReadStatusRegs(true, true);
    // Only a good check hides the second check; after a failed one it stays as it was.
    if (r >= 0)
        SecondCheckVisible = false;
    ProgressPos = ProgressMax;
    EnableModbusButtons(true);
    co_return r;
}

bool TPCBSetupModel::StartDayPlanStateRead(int32_t planIndex)
{
    const TDayPlanLayout l = DayPlanType(Map);
    const TTRIPElement *row = GwRowOfIndex(Grids.OtherRows().First, l.Type, planIndex);
    // One plan takes DataStep registers, and that is how many are read from the row's address.
    const int32_t step = Map.MBObj(l.Type).DataStep;
    // An address of 0 or less means that the plan has no data register in this map.
    if (!row || row->MBAddr <= 0 || step <= 0 || Busy())
        return false;
    return Run(ReadPanelSequence(row->MBAddr, step, &DayPlanStateRead));
}

// A data panel's live read: the registers into the image, the result where the panel looks.
TGwCo<int> TPCBSetupModel::ReadPanelSequence(int32_t reg, int32_t count, int32_t *result)
{
    // The result pointer is written after the transfer, so it must point to something that
    // outlives the sequence, such as a member of the model.
    const int32_t r = co_await ReadRegsToImage(reg, count);
    *result = r == 1 ? 1 : 2;
    co_return r;
}

bool TPCBSetupModel::StartRead()
{
    // This is tested before the question below, so the user is not asked about a read that cannot
    // start.
    if (Busy())
        return false;
    // A read replaces the configuration the pages show with the gateway's: edits not yet written
    // (zones, curves, assignments) would be lost without a word, so the user says first.
    if (ChangedBits != 0) {
        const QString text = LngText(QStringLiteral("TRIP/Config/ModbusSheet/ReadDiscardAsk"));
        if (Prompt().Ask(TPromptKind::Question, QCoreApplication::applicationName(), text, TPromptAnswer::No) !=
            TPromptAnswer::Yes)
            return false;
    }
    return Run(ReadSequence());
}

// Reads the whole configuration into the image and then shows it in the grids. The counter n also
// serves as the failure flag: once it reaches 3, no later block is read and the sequence ends with
// -1.
TGwCo<int> TPCBSetupModel::ReadSequence()
{
    if (co_await ReadStatusRegs(true, true) < 0) {
        EnableModbusButtons(true);
        co_return -1;
    }
    // The lighting pages' rows go into the image first: a block the read leaves out (the day
    // plans without their box) comes back into the rows with its edits, not as it was before.
    LightPagesToImage();
    // The mark must be remembered now, because the marks are cleared near the end.
    const bool dayPlansKept = !DayPlanReadWrite && (ChangedBits & 8) != 0;
    int32_t n = 0;
    {
        const TTry t = co_await Tries({TGwRequest::ReadHolding, 96, 1, {}}, n);
        if (t.ok)
            Log(QStringLiteral("Read 96 - ") + Hex4(ModbusTemp[96]) + QStringLiteral(" - UnitID "));
    }
    // The counter is zeroed only when the step before went through; otherwise the 3 must survive
    // to the end.
    if (n < 3) {
        n = 0;
        const TTry t = co_await Tries({TGwRequest::ReadHolding, 94, 1, {}}, n);
        if (t.ok) {
            Log(QStringLiteral("Read 94 - ") + Hex4(ModbusTemp[94]) + QStringLiteral(" - Visibility "));
            // The register counts from 1 and the index from 0. Values outside 1 to 3 are pulled
            // into range: 0 gives index 0 and 7 gives index 2.
            VisibilityIndex = std::clamp(int32_t(ModbusTemp[94]) - 1, 0, 2);
        }
    }
    if (const uint16_t first = GwRegMapFindReg(Map, GwKey::FirstCount)) {
        // Counts how many keys from FirstCount on the map has without a gap. They are read as one
        // block, so their registers must follow one another.
        int32_t k = 0;
        while (GwKey::FirstCount + k <= GwKey::LastCount && GwRegMapFindReg(Map, GwKey::FirstCount + k))
            ++k;
        if (n < 3) {
            n = 0;
            const QString fail = QStringLiteral("Read ") + QString::number(first) + QStringLiteral(" - Error");
            const TTry t = co_await Tries({TGwRequest::ReadHolding, first, k, {}}, n, fail);
            if (t.ok)
                Log(QStringLiteral("Read ") + QString::number(first) + QStringLiteral(" - ") +
                    WordsText(t.reply.words));
        }
    }
    for (int32_t t = 1; t <= GwObjTypeMax && n < 3; ++t) {
        const TK5TRIPMBECfg &b = Map.MBObj(t);
        // A type without objects or without configuration registers has nothing to read.
        if (b.Count == 0 || b.ConfigStep == 0)
            continue;
        // Types 13 to 15 are the day-plan blocks, which are transferred only when the user has
        // chosen them.
        if (t >= 13 && t <= 15 && !DayPlanReadWrite)
            continue;
        co_await Pause(100);
        int32_t reg = b.ConfigOffset;
        const int32_t end = b.ConfigOffset + b.Count * b.ConfigStep; // one past the last
        // The tries are counted per block, not per piece: a piece that needed two extra tries
        // leaves a single one for the rest of its block.
        n = 0;
        while (reg < end && n < 3) {
            const int32_t left = end - reg;
            // The pieces get smaller towards the end: 47 registers are read as 20, 20 and then
            // seven single ones, and 35 as 20, 10 and five single ones.
            const int32_t size = left >= 20 ? 20 : left >= 10 ? 10 : 1;
            const QString failLog =
                size > 1 ? QStringLiteral("Read ") + QString::number(reg) + QStringLiteral(" - Error") : QString();
            const TTry tr = co_await Tries({TGwRequest::ReadHolding, reg, size, {}}, n, failLog);
            // The counter is at 3 here, so this also ends the outer loop.
            if (!tr.ok)
                break;
            Log(QStringLiteral("Read ") + QString::number(reg) + QStringLiteral(" - ") +
                (size == 1 ? Hex4(tr.reply.words.at(0)) : WordsText(tr.reply.words)));
            Progress(reg + size - 1);
            reg += size;
        }
    }
    Message(n < 3 ? QStringLiteral("TRIP/Config/ModbusSheet/ReadDone")
                  : QStringLiteral("TRIP/Config/ModbusSheet/ReadError"));
    // The grids are filled after a failed read too. Blocks that did not arrive are then shown from
    // what the image already held.
    ImageToGrids();
    ProgressPos = ProgressMax;
    ShowChangedMark(0);
    // Day-plan edits the read left alone are still to be written.
    if (dayPlansKept)
        ShowChangedMark(8);
    EnableModbusButtons(true);
    co_return n < 3 ? 1 : -1;
}

// ---------------------------------------------------------------- write

bool TPCBSetupModel::StartWrite() { return Run(WriteSequence()); }

namespace {
// The lock register of a day-plan or clock block, with the log texts of its unlock and relock.
struct TDayLock {
    // The type of the configuration block that this lock guards.
    int32_t type;
    // The register is 0 when the map has no such lock; both loops over the locks skip it then.
    uint16_t reg;
    const char *unlock;
    const char *lock;
};
using TDayLocks = std::array<TDayLock, 3>;

TDayLocks DayLocks(const TK5TRIPCfgRegMap &map)
{
    // Types 13 and 14 share one lock register. When the map has both blocks, it is unlocked twice
    // and later saved and locked twice.
    const uint16_t lockDP = GwRegMapFindReg(map, GwKey::LockDP);
    const uint16_t lockSP = GwRegMapFindReg(map, GwKey::LockSP);
    return {{{13, lockDP, " - Unlock DP", " - Save and Lock DP"},
             {14, lockDP, " - Unlock DP2", " - Save and Lock DP2"},
             {15, lockSP, " - Unlock SP", " - Save and Lock SP"}}};
}
} // namespace

// The status read, the map check and the user's word before anything is written; false (the
// buttons enabled again) when the write is not to go on.
TGwCo<bool> TPCBSetupModel::WriteAllowed()
{
    // The status read comes first because the checks below depend on the variant, version and
    // radio ID it finds.
    const int32_t status = co_await ReadStatusRegs(true, false);
    bool allowed = status >= 0;
    // The blocks of one application must not land in the registers of another.
    if (allowed && !MapFits()) {
        Message(QStringLiteral("TRIP/Config/ModbusSheet/WriteNoMap"));
        allowed = false;
    }
    // The user is asked only while nothing else has stopped the write.
    allowed = allowed && ConfirmWriteTarget();
    if (!allowed)
        EnableModbusButtons(true);
    co_return allowed;
}

// The configuration lock, the day-plan locks when their blocks are written, then the visibility
// word; false at the first that fails.
TGwCo<bool> TPCBSetupModel::WriteUnlock()
{
    int32_t n = 0;
    // Register 98 holds the lock of the whole configuration, so it is opened before the locks of
    // single blocks.
    const bool unlocked = co_await WriteWord(98, ModbusCfgUnlockCode, n, QStringLiteral(" - Unlock CFG"));
    if (!unlocked)
        co_return false;
    // State 3 is the one the status read gives for a lock word other than the run code.
    ShowGwRunState(3);
    const TDayLocks dayLocks = DayLocks(Map);
    for (const TDayLock &d : dayLocks) {
        // Must skip the same locks as WriteSaveLocks, or a lock opened here would stay open.
        if (!DayPlanReadWrite || !Map.HasCfgBlock(d.type) || d.reg == 0)
            continue;
        // Each lock word gets three tries of its own.
        n = 0;
        if (!co_await WriteWord(d.reg, ModbusCfgUnlockCode, n, QString::fromLatin1(d.unlock)))
            co_return false;
    }
    n = 0;
    // The visibility word is taken from the image, so WriteSequence must have built the image
    // before it unlocks.
    co_return co_await WriteWord(94, ModbusTemp[94], n, QStringLiteral(" - Visibility "));
}

// Every configuration block from the image, in pieces of up to 20 registers; false at the
// first piece that fails.
TGwCo<bool> TPCBSetupModel::WriteConfigBlocks()
{
    for (int32_t t = 1; t <= GwObjTypeMax; ++t) {
        const TK5TRIPMBECfg &b = Map.MBObj(t);
        if (b.Count == 0 || b.ConfigStep == 0)
            continue;
        if (t >= 13 && t <= 15 && !DayPlanReadWrite)
            continue;
        // The gateway gets a short rest before each block, twice as long as when reading.
        co_await Pause(200);
        int32_t reg = b.ConfigOffset;
        const int32_t end = b.ConfigOffset + b.Count * b.ConfigStep;
        // As in the read, the tries are shared by all pieces of a block and start anew with the
        // next one.
        int32_t n = 0;
        while (reg < end) {
            const int32_t left = end - reg;
            // A remainder of 5 to 19 goes out in one piece and a smaller one word by word: 47
            // registers make 20, 20 and 7, while 43 make 20, 20 and three single ones.
            const int32_t size = left >= 20 ? 20 : left >= 5 ? left : 1;
            std::vector<uint16_t> words;
            for (int32_t i = 0; i < size; ++i)
                words.push_back(ModbusTemp[reg + i]);
            const TGwRequest req{size == 1 ? TGwRequest::WriteSingle : TGwRequest::WriteMultiple, reg, size, words};
            const TTry tr = co_await Tries(req, n);
            LogWrite(reg, words, QString(), tr);
            // The blocks written so far stay in the gateway. The caller still relocks it and sets
            // it running again.
            if (!tr.ok)
                co_return false;
            Progress(reg + size - 1);
            reg += size;
        }
    }
    co_return true;
}

// The day-plan blocks are saved and locked whatever happened before; false when any refused.
TGwCo<bool> TPCBSetupModel::WriteSaveLocks()
{
    // A refused lock does not end the loop, so the remaining ones still get their turn.
    bool ok = true;
    const TDayLocks dayLocks = DayLocks(Map);
    for (const TDayLock &d : dayLocks) {
        if (!DayPlanReadWrite || !Map.HasCfgBlock(d.type) || d.reg == 0)
            continue;
        int32_t n = 0;
        if (!co_await WriteWord(d.reg, ModbusSaveLockCode, n, QString::fromLatin1(d.lock)))
            ok = false;
    }
    co_return ok;
}

// Writes the configuration in a fixed order: checks, image, unlock, blocks, relock, run code and a
// final status read. Once the unlocking has begun, each later failure is only noted, so that the
// closing steps still run.
TGwCo<int> TPCBSetupModel::WriteSequence()
{
    const bool allowed = co_await WriteAllowed();
    if (!allowed)
        co_return -1;
    // The image is built after the status read, which stores the registers it reads there and
    // supplies the variant and version used here. The lighting pages go in before the grids.
    LightPagesToImage();
    Grids.BuildRegImageFromGrids(Map, ModbusTemp, ModbusAppVariant, ModbusAppVersion, VisibilityIndex, UnitID());

    // One failure anywhere fails the write; no later step clears it.
    const bool unlocked = co_await WriteUnlock();
    bool failed = !unlocked;
    if (!failed) {
        const bool written = co_await WriteConfigBlocks();
        failed = !written;
    }
    const bool relocked = co_await WriteSaveLocks();
    if (!relocked)
        failed = true;
    // The application runs again even after a failure: a gateway left suspended serves nobody.
    if (!failed)
        co_await Pause(5000);
    int32_t n = 0;
    if (co_await WriteWord(98, ModbusRunCode, n, QStringLiteral(" - Lock ")))
        ShowGwRunState(0);
    else
        failed = true;

    // Reads the state the gateway is in after the write. If this fails the user has been told, and
    // the changes stay marked as not written.
    if (co_await ReadStatusRegs(true, false) < 0) {
        EnableModbusButtons(true);
        co_return -1;
    }
    Message(failed ? QStringLiteral("TRIP/Config/ModbusSheet/WriteError")
                   : QStringLiteral("TRIP/Config/ModbusSheet/WriteDone"));
    ProgressPos = ProgressMax;
    // Changes that did not reach the gateway stay marked.
    if (!failed)
        ShowChangedMark(0);
    EnableModbusButtons(true);
    co_return failed ? -1 : 1;
}

// ---------------------------------------------------------------- clock

bool TPCBSetupModel::StartRTCRead() { return Run(RTCReadSequence()); }

TGwCo<int> TPCBSetupModel::RTCReadSequence()
{
    // A failed status read has told the user already.
    const int32_t r = co_await ReadStatusRegs(true, true);
    // After a failure the status read has already filled the bar and marked it as an error.
    if (r >= 0)
        ProgressPos = ProgressMax;
    EnableModbusButtons(true);
    co_return r;
}

bool TPCBSetupModel::StartRTCSet()
{
    // Setting the clock needs the year and second registers exactly 5 apart, for the six words in
    // between, and a lock register to open.
    const uint16_t y = GwRegMapFindReg(Map, GwKey::Year), s = GwRegMapFindReg(Map, GwKey::Second);
    if (!y || !s || !GwRegMapFindReg(Map, GwKey::LockRTC) || s - y != 5)
        return false;
    return Run(RTCSetSequence());
}

TGwCo<int> TPCBSetupModel::RTCSetSequence()
{
    ProgressMax = ModbusProgressMax;
    int32_t result = -1;
    // The question comes after the status read, which finds the radio ID it depends on. If the
    // user declines, nothing is written and the result is -1.
    if (co_await ReadStatusRegs(true, true) >= 0 && ConfirmWriteTarget()) {
        const uint16_t y = GwRegMapFindReg(Map, GwKey::Year);
        const uint16_t lock = GwRegMapFindReg(Map, GwKey::LockRTC);
        int32_t n = 0;
        const bool unlocked = co_await WriteWord(lock, ModbusCfgUnlockCode, n, QStringLiteral(" - Unlock RTC"));
        int year, month, day, hour, minute, second, msec;
        // The PC time is taken once, after the unlock, so time spent on repeated tries is not lost
        // and all six parts belong to the same moment.
        DecodeDateTime(Clock().now(), year, month, day, hour, minute, second, msec);
        const int parts[6] = {year, month, day, hour, minute, second};
        for (int i = 0; i < 6; ++i)
            ModbusTemp[y + i] = uint16_t(parts[i]);
        if (unlocked) {
            co_await Pause(200);
            n = 0;
            std::vector<uint16_t> w16;
            for (int p : parts)
                w16.push_back(uint16_t(p));
            const TTry t = co_await Tries({TGwRequest::WriteMultiple, y, 6, w16}, n);
            LogWrite(y, w16, QString(), t);
        }
        // The lock is closed again even when it could not be opened or the clock write failed.
        n = 0;
        const bool locked = co_await WriteWord(lock, ModbusSaveLockCode, n, QStringLiteral(" - Save and Lock RTC"));
        Message(locked ? QStringLiteral("TRIP/Config/ModbusSheet/WriteDone")
                       : QStringLiteral("TRIP/Config/ModbusSheet/WriteError"));
        // Reads the clock back, so the window compares what the gateway now holds with the PC
        // time.
        co_await ReadStatusRegs(true, true);
        ProgressPos = ProgressMax;
        result = locked ? 1 : -1;
    }
    EnableModbusButtons(true);
    co_return result;
}

// Mode 1 takes the clock words from the image, so it must follow a good read of them, and -1
// clears both times. Any other mode only refreshes the view.
void TPCBSetupModel::ShowGwRTC(int32_t mode)
{
    const uint16_t y = GwRegMapFindReg(Map, GwKey::Year), s = GwRegMapFindReg(Map, GwKey::Second);
    if (!y || !s || s - y != 5) {
        RTC_DeviceTime = 0;
    } else if (mode == -1) {
        RTC_DeviceTime = RTC_LocalTime = 0;
    } else if (mode == 1) {
        TDateTime d = 0, t = 0;
        // Words that do not form a real date and time, such as month 13, clear both times, so the
        // view shows dashes instead of a made-up time.
        if (TryEncodeDate(ModbusTemp[y], ModbusTemp[y + 1], ModbusTemp[y + 2], d) &&
            TryEncodeTime(ModbusTemp[y + 3], ModbusTemp[y + 4], ModbusTemp[y + 5], 0, t)) {
            RTC_DeviceTime = d + t;
            // The PC time is taken together with the device time. The pair gives the difference,
            // which stays the same however long the window is open.
            RTC_LocalTime = Clock().now();
        } else {
            RTC_DeviceTime = RTC_LocalTime = 0;
        }
    }
    Notify();
}

TGwRtcView TPCBSetupModel::Rtc() const
{
    const uint16_t y = GwRegMapFindReg(Map, GwKey::Year), s = GwRegMapFindReg(Map, GwKey::Second);
    const bool available = y && s && s - y == 5;
    // A clock that can be read may still not be settable: setting also needs the lock register.
    TGwRtcView v = GwRtcCompare(RTC_DeviceTime, RTC_LocalTime, Clock().now(),
                                available && GwRegMapFindReg(Map, GwKey::LockRTC) != 0);
    v.Available = available;
    return v;
}

// Works out the clock display from plain numbers. The times are in days, as is usual for
// TDateTime, so differences are multiplied by 86400 to get seconds.
TGwRtcView GwRtcCompare(double deviceTime, double localTime, double now, bool canSet)
{
    TGwRtcView v;
    v.CanSet = canSet;
    // Two zero times mean that no clock was read; the difference and the button keep their initial
    // values.
    if (deviceTime == 0 && localTime == 0) {
        v.PickerText = QStringLiteral("--:--:-- --.--.----");
        return v;
    }
    // The device clock is carried forward by the time since the read: a device 30 seconds ahead at
    // 12:00:00 is shown as 12:05:30 when the PC reads 12:05:00.
    v.PickerText = DateTimeToQDateTime(now - localTime + deviceTime).toString(QStringLiteral("HH:mm:ss d.M.yyyy"));
    const double diff = std::round((deviceTime - localTime) * 86400.0);
    // Beyond two hours a difference in minutes says little, so the clock is called invalid.
    if (std::fabs(deviceTime - localTime) > 2.0 / 24.0) {
        v.DiffText = LngText(QStringLiteral("TRIP/Config/ModbusSheet/ModbusRTCInvalid"));
        v.DiffColour = 2;
    } else {
        const int64_t a = int64_t(std::fabs(diff));
        // Differences below 10 seconds are not worth a text. A device behind the PC by 3725
        // seconds shows "- 1 h 2 min 5s".
        if (a >= 10) {
            QString t = diff < 0 ? QStringLiteral("- ") : QString();
            if (a >= 3600)
                t += QString::number(a / 3600) + QStringLiteral(" h ");
            t +=
                QString::number((a % 3600) / 60) + QStringLiteral(" min ") + QString::number(a % 60) + QLatin1Char('s');
            v.DiffText = t;
        }
        // Colour 0 reaches up to one minute, 1 up to ten minutes and 2 beyond that.
        v.DiffColour = a > 600 ? 2 : a > 60 ? 1 : 0;
    }
    v.DiffText += QStringLiteral("    (PC: ") +
                  DateTimeToQDateTime(localTime).toString(QStringLiteral("HH:mm:ss d.M.yyyy")) + QLatin1Char(')');
    v.DiffVisible = canSet && deviceTime != 0;
    // The button needs more than 10 seconds, so at exactly 10 the text is shown without it.
    v.SetButtonVisible = canSet && deviceTime != 0 && std::fabs(diff) > 10;
    return v;
}

// ---------------------------------------------------------------- unit ID, service

bool TPCBSetupModel::StartUIDChange(const QString &newText)
{
    // Texts that differ only in blanks around the number count as unchanged.
    if (newText.trimmed() == UnitIDText.trimmed())
        return false;
    bool ok = false;
    const int32_t id = newText.trimmed().toInt(&ok);
    // Text that is not a number and values outside 1 to 255 are refused before anything is sent.
    if (!ok || id <= 0 || id > 255) {
        Message(QStringLiteral("TRIP/Config/ModbusSheet/InvalidUID"));
        return false;
    }
    if (!ConfirmWriteTarget())
        return false;
    return Run(UIDSequence(id));
}

// Changes the unit ID under the configuration lock, without a status read first. The target set at
// the start keeps the old ID for all three writes, and UnitIDText changes only when all of them
// went through.
TGwCo<int> TPCBSetupModel::UIDSequence(int32_t newID)
{
    SetModbusHost(QString());
    transport_->SetTarget(host_, port_, UnitID());
    EnableModbusButtons(false);
    ProgressPos = 0;
    ProgressMax = ModbusProgressMax;
    Grids.BuildRegImageFromGrids(Map, ModbusTemp, ModbusAppVariant, ModbusAppVersion, VisibilityIndex, UnitID());
    int32_t n = 0;
    bool ok = co_await WriteWord(98, ModbusCfgUnlockCode, n, QStringLiteral(" - Unlock "));
    // Remembered separately, because ok is overwritten by the next write and the relock depends on
    // the unlock alone.
    const bool unlocked = ok;
    if (ok) {
        n = 0;
        ok = co_await WriteWord(96, uint16_t(newID), n, QStringLiteral(" - UnitID "));
    }
    if (unlocked) {
        // The application runs again even when the new unit ID was refused.
        if (ok)
            co_await Pause(1000);
        n = 0;
        // The write stands before the && so that it is sent even when ok is already false; the
        // other way round the gateway would stay unlocked.
        ok = (co_await WriteWord(98, ModbusRunCode, n, QStringLiteral(" - Lock "))) && ok;
    }
    if (ok) {
        Message(QStringLiteral("TRIP/Config/ModbusSheet/WriteUIDDone"));
        UnitIDText = QString::number(newID);
    } else {
        Message(QStringLiteral("TRIP/Config/ModbusSheet/WriteError"));
    }
    EnableModbusButtons(true);
    co_return ok ? 1 : -1;
}

bool TPCBSetupModel::StartDebug(TDebugOp op, const QString &addrText, const QString &dataText, bool isLong)
{
    // The RF reset is a write of 1 to register 93 and ignores both texts. The other operations
    // take register and value from them.
    int32_t reg = 93;
    uint32_t value = 1;
    bool pair = false;
    if (op != TDebugOp::ResetRF) {
        reg = int32_t(GwParseNumber(addrText));
        value = GwParseNumber(dataText);
        pair = isLong;
    }
    // A pair needs two registers inside the image, so it can start no later than kSize - 2.
    if (reg < 0 || reg + (pair ? 1 : 0) >= TGwRegImage::kSize) {
        Log(QStringLiteral("Debug Read ") + QString::number(reg) + QStringLiteral(" - Error!"));
        return false;
    }
    return Run(DebugSequence(op, reg, value, pair));
}

// Writes if the operation asks for it, then reads the same register back. The read also runs when
// the user declines the write or the write fails, so the display shows what the gateway really
// holds.
TGwCo<int> TPCBSetupModel::DebugSequence(TDebugOp op, int32_t reg, uint32_t value, bool isLong)
{
    ProgressMax = ModbusProgressMax;
    if (co_await ReadStatusRegs(true, false) < 0) {
        EnableModbusButtons(true);
        co_return -1;
    }
    if (op != TDebugOp::Read && ConfirmWriteTarget()) {
        int32_t n = 0;
        // The high word goes into the lower register: 0x12345678 is sent as 0x1234 and 0x5678.
        const TGwRequest req =
            isLong ? TGwRequest{TGwRequest::WriteMultiple, reg, 2, {uint16_t(value >> 16), uint16_t(value)}}
                   : TGwRequest{TGwRequest::WriteSingle, reg, 1, {uint16_t(value)}};
        const TTry t =
            co_await Tries(req, n, QStringLiteral("Debug Write ") + QString::number(reg) + QStringLiteral(" - Error!"));
        if (t.ok)
            Log(QStringLiteral("Debug Write ") + QString::number(reg) + QStringLiteral(" - #") +
                (isLong ? Hex8(value) : Hex4(value)) + QStringLiteral(" (") +
                QString::number(isLong ? value : (value & 0xFFFF)) + QLatin1Char(')'));
    }
    int32_t n = 0;
    const TTry t = co_await Tries({TGwRequest::ReadHolding, reg, isLong ? 2 : 1, {}}, n,
                                  QStringLiteral("Debug Read ") + QString::number(reg) + QStringLiteral(" - Error!"));
    if (t.ok) {
        const uint32_t v = isLong ? ModbusTemp.GetImageLong(reg) : ModbusTemp[reg];
        Log(QStringLiteral("Debug Read ") + QString::number(reg) + QStringLiteral(" - #") +
            (isLong ? Hex4(v >> 16) + QLatin1Char(' ') + Hex4(v) : Hex4(v)));
        DebugReadHex = QStringLiteral("#") + (isLong ? Hex8(v) : Hex4(v));
        DebugReadDec = QString::number(v);
        // Register 98 is the lock word, so reading it also tells whether the gateway is unlocked.
        if (reg == 98)
            DebugUnlockPanel = v != ModbusRunCode;
    }
    ProgressPos = ProgressMax;
    EnableModbusButtons(true);
    co_return t.ok ? 1 : -1;
}

// ---------------------------------------------------------------- transmitted data

bool TPCBSetupModel::StartTDataWrite()
{
    // Must come before CreateTxData, which changes the pending data: a refused start leaves that
    // data alone.
    if (Busy())
        return false;
    // Without a register or without words nothing is sent, but the view is refreshed in both
    // cases, because the data has been prepared by then.
    const int32_t reg = TDataVar.getFirstMBAddr();
    // A pending edit is in the words already; the transmit bit is set for the gateway.
    const int32_t n = TDataVar.CreateTxData();
    Notify();
    if (n <= 0 || reg <= 0)
        return false;
    TDataVar.ExportRegData(ModbusTemp, true);
    // The sequence gets a copy of the n words, so edits made while it runs do not change what is
    // sent.
    std::vector<uint16_t> words(TDataVar.iData.begin(), TDataVar.iData.begin() + n);
    return Run(TDataWriteSequence(reg, std::move(words)));
}

TGwCo<int> TPCBSetupModel::TDataWriteSequence(int32_t reg, std::vector<uint16_t> words)
{
    // The status read supplies the variant and version for the map check below, so the order
    // matters.
    if (co_await ReadStatusRegs(true, false) < 0) {
        EnableModbusButtons(true);
        co_return -1;
    }
    // The registers come from the map: another application's registers are not written.
    if (!MapFits()) {
        Message(QStringLiteral("TRIP/Config/ModbusSheet/WriteNoMap"));
        EnableModbusButtons(true);
        co_return -1;
    }
    int32_t n = 0;
    const TTry t = co_await Tries({TGwRequest::WriteMultiple, reg, int32_t(words.size()), words}, n);
    // A write that failed three times is told, as one that went through is logged.
    Log(QStringLiteral("TData Write ") + QString::number(reg) + QStringLiteral(" - ") +
        (t.ok ? WordsText(words) : QStringLiteral("Error!")));
    if (!t.ok)
        Message(QStringLiteral("TRIP/Config/ModbusSheet/WriteError"));
    ProgressPos = ProgressMax;
    // The bar is full in both cases; this flag alone marks the failure.
    ProgressError = !t.ok;
    EnableModbusButtons(true);
    co_return t.ok ? 1 : -1;
}

bool TPCBSetupModel::StartKbdWrite(int32_t reg, uint16_t word)
{
    // A register of 0 or less means that the application has no object for the channel.
    if (Busy() || reg <= 0)
        return false;
    return Run(KbdWriteSequence(reg, word));
}

TGwCo<int> TPCBSetupModel::KbdWriteSequence(int32_t reg, uint16_t word)
{
    ProgressMax = ModbusProgressMax;
    // The status read has already told the user about its failure, so only the buttons are left to
    // restore.
    if (co_await ReadStatusRegs(true, false) < 0) {
        EnableModbusButtons(true);
        co_return -1;
    }
    int32_t n = 0;
    // The word is not written as a braced list: GCC 12 miscompiles an initializer list inside a
    // co_await's argument ("array used as initializer").
    const TTry t = co_await Tries({TGwRequest::WriteSingle, reg, 1, std::vector<uint16_t>(1, word)}, n);
    // A write that failed three times is told and logged, and the bar does not fill as done.
    Log(QStringLiteral("Ekbd Write ") + QString::number(reg) + QStringLiteral(" - ") +
        (t.ok ? QStringLiteral("#") + Hex4(word) + QStringLiteral(" (") + QString::number(word) + QLatin1Char(')')
              : QStringLiteral("Error!")));
    if (!t.ok)
        Message(QStringLiteral("TRIP/Config/ModbusSheet/WriteError"));
    ProgressPos = ProgressMax;
    // Set after the transfer, because the status read at the start clears it.
    ProgressError = !t.ok;
    EnableModbusButtons(true);
    co_return t.ok ? 1 : -1;
}

// ---------------------------------------------------------------- virtual percent channels

bool TPCBSetupModel::StartEPercWrite(int32_t reg, uint16_t value, uint16_t flags)
{
    if (Busy() || reg <= 0)
        return false;
    return Run(EPercWriteSequence(reg, value, flags));
}

TGwCo<int> TPCBSetupModel::EPercWriteSequence(int32_t reg, uint16_t value, uint16_t flags)
{
    ProgressMax = ModbusProgressMax;
    if (co_await ReadStatusRegs(true, false) < 0) {
        EnableModbusButtons(true);
        co_return -1;
    }
    int32_t n = 0;
    // Value and flags go out in one request, so the gateway gets them together.
    const std::vector<uint16_t> words{value, flags};
    const TTry t = co_await Tries({TGwRequest::WriteMultiple, reg, 2, words}, n);
    // For the log both words are joined as the registers hold them: value 100 with flags 1 gives
    // #00640001, which is 6553601.
    const uint32_t both = (uint32_t(value) << 16) | flags;
    // A write that failed three times is told and logged, and the bar does not fill as done.
    Log(QStringLiteral("EPerc Write ") + QString::number(reg) + QStringLiteral(" - ") +
        (t.ok ? QStringLiteral("#") + Hex8(both) + QStringLiteral(" (") + QString::number(both) + QLatin1Char(')')
              : QStringLiteral("Error!")));
    if (!t.ok)
        Message(QStringLiteral("TRIP/Config/ModbusSheet/WriteError"));
    ProgressPos = ProgressMax;
    ProgressError = !t.ok;
    EnableModbusButtons(true);
    co_return t.ok ? 1 : -1;
}

// ---------------------------------------------------------------- live data panels

bool TPCBSetupModel::StartLiveTransfer(std::vector<std::pair<int32_t, uint16_t>> writes, int32_t readReg,
                                       int32_t readCount, std::function<void(const TGwLiveResult &)> done)
{
    if (Busy())
        return false;
    return Run(LiveSequence(std::move(writes), readReg, readCount, std::move(done)));
}

// Writes the given words one by one and then reads a range, without a status read. The writes and
// the callback are taken by value, so they stay alive in the frame while the sequence waits.
TGwCo<int> TPCBSetupModel::LiveSequence(std::vector<std::pair<int32_t, uint16_t>> writes, int32_t readReg,
                                        int32_t readCount, std::function<void(const TGwLiveResult &)> done)
{
    TGwLiveResult r;
    for (const auto &[reg, value] : writes) {
        // The old word must be saved before it is replaced, since WriteRegsFromImage sends what
        // the image holds and does not restore it.
        const uint16_t old = ModbusTemp[reg];
        ModbusTemp[reg] = value;
        const bool ok = co_await WriteRegsFromImage(reg, 1) == 1;
        // The image holds what the gateway holds: a word that did not arrive is not kept.
        if (!ok)
            ModbusTemp[reg] = old;
        // A failed write does not stop the others. The results stand in the order of the writes,
        // so the caller can match them by position.
        r.WriteOk.push_back(ok);
    }
    // With a count of 0 there is no read and Read keeps its initial value; otherwise it becomes 1
    // for success or 2 for failure.
    if (readCount > 0)
        r.Read = co_await ReadRegsToImage(readReg, readCount) == 1 ? 1 : 2;
    // The callback runs inside the sequence, before sequenceFinished is sent, and is told about
    // failures too.
    if (done)
        done(r);
    co_return r.Read == 2 || std::find(r.WriteOk.begin(), r.WriteOk.end(), false) != r.WriteOk.end() ? -1 : 1;
}
