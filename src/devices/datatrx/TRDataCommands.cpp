/*
 * Builds the command buffers for a device's DATA and relay objects, turns typed text into bytes,
 * decodes the answers and drives the exchange through a model. Each non-empty command begins with
 * the number of bytes that follow it; an empty one means the input was refused. The model's
 * requests all go through Send, which puts the command into the object and marks it for writing.
 * Tick then picks up the answer through Refresh and, when the element is idle, moves a running
 * read of all variables one step on.
 */
#include "devices/datatrx/TRDataCommands.h"

#include "base/Codings.h"
#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "devconfig/CfgRecord.h"
#include "devices/datatrx/TRDataFrames.h"
#include "devices/datatrx/TRDataValues.h"
#include "model/DeviceWork.h"
#include "model/Element.h"
#include "model/Object.h"

#include <QTime>
#include <algorithm>

namespace {

// Read is not listed: an object whose state has arrived does not hold up Idle, while any requested
// or unfinished transfer does.
bool Busy(int32_t state)
{
    return state == MemState::ReadRequested || state == MemState::Known || state == MemState::Reading ||
           state == MemState::ToWrite || state == MemState::Write || state == MemState::Writing;
}

// Tenths of a second as "s,t s".
QString Tenths(int32_t t) { return QString::number(t / 10) + QLatin1Char(',') + QString::number(t % 10) + " s"; }

// A message index with the time since: " (s,t s)", or " (> 25 s)" for 255.
QString WithTime(uint8_t index, uint8_t time)
{
    return QString::number(index) + (time == 255 ? QStringLiteral(" (> 25 s)") : " (" + Tenths(time) + ")");
}

// The whole part of the value is days and is dropped; the fraction is the time of day. A value
// ending in .5 gives 43200000 ms, shown as 12:00:00.
QString TimeOfDay(double dateTime)
{
    const double frac = dateTime - double(int64_t(dateTime));
    return QTime::fromMSecsSinceStartOfDay(int(frac * 86400000.0) % 86400000).toString(QStringLiteral("hh:mm:ss"));
}

} // namespace

// ---- command buffers ----

TBytes TrDataReadVarCmd(int32_t index)
{
    // Index 0 is the "none" entry of the lists and an index above 255 does not fit its byte; both
    // give the empty buffer that Send refuses.
    if (index < 1 || index > 255)
        return {};
    return {0x02, 0xFE, uint8_t(index)};
}

// Six fixed bytes and the value follow the length byte, so a 4-byte number is sent with length 10.
// For strings the type code is also the longest length allowed, and the type byte sent is the
// actual length: 3 characters for a longer string type go out with type 3 and length 9.
TBytes TrDataWriteVarCmd(int32_t index, int32_t type, const TBytes &value)
{
    if (index < 1 || index > 255 || value.empty() || int32_t(value.size()) > TrDataVarType::StringMax)
        return {};
    const int32_t n = int32_t(value.size());
    uint8_t t;
    if (TrDataIsNumericType(type))
        t = uint8_t(type);
    else if (TrDataIsStringType(type) && n <= type)
        t = uint8_t(n);
    else
        return {};
    TBytes c{uint8_t(n + 6), t, 0x00, 0xFF, 0xFF, 0xFF, uint8_t(index)};
    c.insert(c.end(), value.begin(), value.end());
    return c;
}

TBytes TrDataSendMsgCmd(int32_t msg, int32_t delay, int32_t count, int32_t repeat)
{
    if (msg < 1 || msg > 255)
        return {};
    // Values outside a byte are clamped, not refused: 300 becomes 255, which the entry lists offer
    // as "by configuration", and -1 becomes 0.
    auto b = [](int32_t v) { return uint8_t(std::clamp(v, 0, 255)); };
    return {0x05, 0x20, uint8_t(msg), b(delay), b(count), b(repeat)};
}

// A frame longer than TrDataMaxDirectFrame is cut, and an empty one or an unknown entry gives no
// command. The old entries use a two-byte head, the others a seven-byte one.
TBytes TrDataDirectFrameCmd(int32_t entry, const TBytes &frame)
{
    const int32_t n = std::min<int32_t>(int32_t(frame.size()), TrDataMaxDirectFrame);
    if (n < 1)
        return {};
    TBytes c;
    if (entry == TrDataDirect::OldText || entry == TrDataDirect::OldData) {
        c = {uint8_t(n + 1), uint8_t(0x80 + n)};
    } else if (entry == TrDataDirect::Text || entry == TrDataDirect::Data || entry == TrDataDirect::TextMacro ||
               entry == TrDataDirect::TestMacro) {
        // The mask drops bit 0 of the entry, which only tells TrDataFrameFromEdit how to read the
        // text. Entries ending in binary 0110 and 0111 both give 0x60 here.
        c = {uint8_t(n + 6), uint8_t(0xA0 + n), 0x40, 0x64, 0x00, 0x05, uint8_t((entry << 4) & 0xE0)};
    } else {
        return {};
    }
    c.insert(c.end(), frame.begin(), frame.begin() + n);
    return c;
}

TBytes TrDataControlCmd(uint8_t code) { return {0x06, 0xA0, code, 0x00, 0x00, 0x00, 0x00}; }

TBytes TrDataRelayCmd(bool on) { return {0x01, uint8_t(on ? 0x1F : 0x0F)}; }

TBytes TrDataStateQueryCmd() { return {0x00}; }

// ---- what the user types ----

TBytes TrDataFrameFromEdit(int32_t entry, const QString &text)
{
    // Odd entries take the text as hex digits, even ones as characters. Both are brought to hex
    // text first, so one decoder serves them.
    const bool hex = (entry & 1) != 0;
    const QByteArray hexText = TextToHexStr(text.toLatin1(), hex, QByteArray());
    uint8_t buf[256] = {};
    const int32_t n = HexTextToBytes(hexText, buf, false, 200);
    if (n <= 0)
        return {};
    return TBytes(buf, buf + std::min<int32_t>(n, TrDataMaxDirectFrame));
}

TBytes TrDataValueFromEdit(int32_t type, const QString &text)
{
    if (text.isEmpty())
        return {};
    if (TrDataIsStringType(type)) {
        // Escapes are resolved before the cut, so an escape sequence counts as the bytes it stands
        // for and not as the characters typed.
        const QByteArray b = UnescapeCStr(text.toLatin1()).left(type);
        return TBytes(b.begin(), b.end());
    }
    uint32_t v = 0;
    if (!TrDataTextToValue(v, type, text, 0))
        return {};
    // Numbers take four bytes whatever their type, high byte first: a v of 258 gives 00 00 01 02.
    // SetNewValueText puts them together again in this order.
    return {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
}

// maxChars counts characters of the finished text, not bytes; 0 or less means no limit.
QString TrDataHexText(const TBytes &bytes, int32_t maxChars)
{
    QString s = BytesToHexStr(bytes.data(), int32_t(bytes.size()), QStringLiteral(" "));
    if (maxChars > 0 && s.size() > maxChars)
        s.truncate(maxChars);
    return s;
}

// ---- the DATA object's state ----

TTrDataStateView TrDataDecodeState(const TBytes &s, bool fw0112)
{
    // Seven bytes are needed and bit 7 of the first must be clear, otherwise the view is returned
    // unfilled. In the first byte bits 4-5 choose the validity text and bits 0-3 are the object
    // state: 0x13 shows VALID and state 3.
    TTrDataStateView v;
    if (s.size() <= 6 || (s[0] & 0x80))
        return v;
    v.Known = true;
    static const char *const valid[4] = {"-", "VALID", "INVALID", "INVALID+VALID"};
    v.Valid = QLatin1String(valid[(s[0] >> 4) & 3]);
    v.DataObjState = QString::number(s[0] & 0x0F);
    // The free space is sent high byte first, the two counters below low byte first: the bytes 1,
    // 0 mean 256 here and 1 there.
    v.TxBufferFree = QString::number((s[1] << 8) | s[2]);
    v.LastTx = WithTime(s[3], s[5]);
    v.LastRx = WithTime(s[4], s[6]);
    v.LastTxId = QString::number(s[3]);
    v.LastRxId = QString::number(s[4]);
    v.TxTimer = QString::number(s[5]);
    v.RxTimer = QString::number(s[6]);
    // The length is checked as well as the firmware flag, because the counters and the lock time
    // reach up to byte 11.
    if (fw0112 && s.size() >= 12) {
        v.TxCounter = QString::number(s[7] | (s[8] << 8)) + " bytes";
        v.RxCounter = QString::number(s[9] | (s[10] << 8)) + " bytes";
        const uint8_t lock = s[11];
        v.TxLockTime = lock == 0     ? QStringLiteral("-")
                       : lock == 255 ? QStringLiteral("Locked (> 25,5 s)")
                                     : "Locked (" + Tenths(lock) + ")";
    }
    return v;
}

// The first five bytes are the head: index in byte 1, type in the low five bits of byte 2, age in
// bytes 3-4 with the high byte first. The rest is the value, which is empty for a reply of exactly
// five bytes.
TTrDataSlaveReply TrDataDecodeSlave(const TBytes &s)
{
    TTrDataSlaveReply r;
    if (s.size() <= 4)
        return r;
    r.Index = s[1];
    r.Type = s[2] & 0x1F;
    r.Age = (s[3] << 8) | s[4];
    r.Value.assign(s.begin() + 5, s.end());
    return r;
}

// ---- the model ----

TTrDataCommands::TTrDataCommands(TZRF8Element *element, const pugi::xml_document *doc, bool fw0112, bool devFunctions)
    : element_(element), doc_(doc), fw0112_(fw0112), dev_(devFunctions)
{
    if (!element_)
        return;
    // The first DATA object wins, while all relays are kept in list order; that order is the
    // number SwitchRelay and RelayState take, from 0. Without a DATA object data_ stays null and
    // Send refuses its commands.
    for (TZRF8Object *o = element_->Objects; o; o = o->Dalsi) {
        const int32_t t = TrDataObjTypeOf(*o);
        if (t == TrDataObjType::Data && !data_)
            data_ = o;
        else if (t == TrDataObjType::Relay)
            relays_.push_back(o);
    }
}

// Only the pointer is kept, so the record list must stay alive while the model uses it. FillRows
// reads both the records and the limits and therefore comes last.
void TTrDataCommands::SetRecords(const TZRF8CfgRecList *records, const TTrDataLimits &limits)
{
    records_ = records;
    limits_ = limits;
    FillRows();
}

// The leading "(" of an index without a record is more than display: ReadAllStep looks for it in
// the row's key to find where to stop.
QString TTrDataCommands::VarEntryText(int32_t i) const
{
    const TZRF8CfgRecord *rec = records_ ? TrDataRecOfIndex(*records_, TrDataRecType::Variable, i) : nullptr;
    if (rec)
        return QString::number(i) + " - " + TrDataVarName(*rec);
    return "(" + QString::number(i) + ") - " + LngText(doc_, QStringLiteral("ObjData/Control/ValueIndexNoDef"));
}

std::vector<std::pair<int32_t, QString>> TTrDataCommands::VarEntries() const
{
    std::vector<std::pair<int32_t, QString>> v{{0, LngText(doc_, QStringLiteral("ObjData/Control/ValueIndexNone"))}};
    for (int32_t i = 1; i <= limits_.MaxVar; ++i)
        v.emplace_back(i, VarEntryText(i));
    return v;
}

std::vector<std::pair<int32_t, QString>> TTrDataCommands::MsgEntries() const
{
    std::vector<std::pair<int32_t, QString>> v{{0, LngText(doc_, QStringLiteral("ObjData/Control/MsgSendIndexNone"))}};
    if (records_)
        for (int32_t i = 1; i <= limits_.MaxTxMsg; ++i)
            v.emplace_back(i, TrDataTxMsgText(doc_, *records_, i));
    const QString text = LngText(doc_, QStringLiteral("ObjData/State/DirectSendingText"));
    const QString data = LngText(doc_, QStringLiteral("ObjData/State/DirectSendingData"));
    // The firmware decides which direct entries are offered, and the entry chosen decides the
    // frame head in TrDataDirectFrameCmd.
    if (!fw0112_) {
        v.emplace_back(TrDataDirect::OldText, text);
        v.emplace_back(TrDataDirect::OldData, data);
    } else {
        v.emplace_back(TrDataDirect::Data, data);
        v.emplace_back(TrDataDirect::Text, text);
        v.emplace_back(TrDataDirect::TextMacro, text + LngText(doc_, QStringLiteral("ObjData/State/WithMakro")));
        if (dev_)
            v.emplace_back(TrDataDirect::TestMacro, text + QStringLiteral(" Test maker"));
    }
    return v;
}

std::vector<std::pair<int32_t, QString>> TTrDataCommands::DelayEntries() const
{
    std::vector<std::pair<int32_t, QString>> v{{255, LngText(doc_, QStringLiteral("ObjData/Control/MsgSendByCfg"))},
                                               {0, LngText(doc_, QStringLiteral("ObjData/Control/MsgSendDelayNone"))}};
    for (int32_t i = 1; i <= 254; ++i)
        v.emplace_back(i, "(" + QString::number(i) + ")");
    return v;
}

// The value is one less than the number shown: 0 reads "1x" and 254 reads "255x". 255 is kept for
// "by configuration".
std::vector<std::pair<int32_t, QString>> TTrDataCommands::CountEntries() const
{
    std::vector<std::pair<int32_t, QString>> v{{255, LngText(doc_, QStringLiteral("ObjData/Control/MsgSendByCfg"))}};
    for (int32_t n = 0; n <= 254; ++n)
        v.emplace_back(n, QString::number(n + 1) + "x");
    return v;
}

std::vector<std::pair<int32_t, QString>> TTrDataCommands::RepeatEntries() const
{
    std::vector<std::pair<int32_t, QString>> v{{255, LngText(doc_, QStringLiteral("ObjData/Control/MsgSendByCfg"))}};
    for (int32_t i = 0; i <= 254; ++i)
        v.emplace_back(i, "(" + QString::number(i) + ")");
    return v;
}

// Type 255 stands for a variable whose type is not known. The typed value and the texts are
// dropped, so that a value entered for one variable cannot be written to the next.
void TTrDataCommands::SelectVar(int32_t index)
{
    var_ = index;
    const int32_t t = index > 0 ? TrDataMemVarType(element_, index) : -1;
    varType_ = t < 0 ? 255 : t;
    varRanged_ = index > 0 && TrDataMemVarRange(element_, index, varMin_, varMax_);
    readText_.clear();
    newText_.clear();
    newValue_.clear();
    rangeError_.clear();
}

void TTrDataCommands::SetNewValueText(const QString &text)
{
    newText_ = text;
    // Without a defined variable there is no type to parse by, so the value stays empty.
    newValue_ = VarDefined() ? TrDataValueFromEdit(varType_, text) : TBytes{};
    rangeError_.clear();
    if (!varRanged_ || newValue_.size() != 4)
        return;
    const uint32_t v =
        uint32_t(newValue_[0]) << 24 | uint32_t(newValue_[1]) << 16 | uint32_t(newValue_[2]) << 8 | newValue_[3];
    if (TrDataValueInRange(varType_, v, varMin_, false, varMax_))
        return;
    // The device would take a value its own variable does not allow: not written, and said why.
    const QString minText = TrDataValue32ToText(varMin_, varType_, false);
    const QString maxText = TrDataValue32ToText(varMax_, varType_, false);
    rangeError_ = LngText(doc_, QStringLiteral("TRDATA/ObjData/Control/ValueOutOfRange"))
                      .replace(QStringLiteral("%0"), minText)
                      .replace(QStringLiteral("%1"), maxText);
    // With the value empty, WriteVar builds no command and Send returns false.
    newValue_.clear();
}

// True means the command was handed over, not that the device carried it out. Offline or without
// an object nothing changes; an empty command clears an earlier one but leaves the memory state
// alone.
bool TTrDataCommands::Send(TZRF8Object *o, const TBytes &cmd)
{
    if (!online_ || !o)
        return false;
    if (cmd.empty()) {
        o->CMD.clear(); // nothing to send: an empty buffer sends nothing
        return false;
    }
    o->CMD = cmd;
    // Write counts as busy, so Idle is false until this state changes. The command is stored
    // before it.
    o->MemStateState = MemState::Write;
    idleTicks_ = 0;
    DeviceWork::Left();
    return true;
}

bool TTrDataCommands::ReadVar() { return Send(data_, TrDataReadVarCmd(var_)); }

// A write that was sent is followed by a read of the same variable, which Refresh starts once the
// element is idle. A refused write also cancels a read-back still pending.
bool TTrDataCommands::WriteVar()
{
    const bool sent = Send(data_, VarDefined() ? TrDataWriteVarCmd(var_, varType_, newValue_) : TBytes{});
    readBack_ = sent;
    return sent;
}

void TTrDataCommands::SelectMsg(int32_t entry)
{
    msg_ = entry;
    // The same text gives other bytes when the new entry reads hex instead of characters, so it is
    // parsed again.
    SetFrameText(frameText_);
}

void TTrDataCommands::SetSendParams(int32_t delay, int32_t count, int32_t repeat)
{
    delay_ = delay;
    count_ = count;
    repeat_ = repeat;
}

void TTrDataCommands::SetFrameText(const QString &text)
{
    frameText_ = text;
    frame_ = IsDirectEntry() ? TrDataFrameFromEdit(msg_, text) : TBytes{};
    // The data entries (odd) read the edit as hex, upper case first.
    frameSkipped_ = IsDirectEntry() && (msg_ & 1) ? TrDataHexSkipped(text.toUpper(), false) : QString();
}

bool TTrDataCommands::SendMsg()
{
    // With entry 0, "none", the command stays empty and Send refuses it.
    TBytes cmd;
    if (IsDirectEntry())
        cmd = TrDataDirectFrameCmd(msg_, frame_);
    else if (msg_ > 0)
        cmd = TrDataSendMsgCmd(msg_, delay_, count_, repeat_);
    return Send(data_, cmd);
}

bool TTrDataCommands::Control(uint8_t code) { return Send(data_, TrDataControlCmd(code)); }

bool TTrDataCommands::QueryDataState() { return Send(data_, TrDataStateQueryCmd()); }

bool TTrDataCommands::QueryRelayStates()
{
    bool any = false;
    // Send stands before the || so that it runs for each relay; the other way round the first
    // success would skip the rest.
    for (TZRF8Object *r : relays_)
        any = Send(r, TrDataStateQueryCmd()) || any;
    return any;
}

bool TTrDataCommands::SwitchRelay(int32_t which, bool on)
{
    if (which < 0 || which >= int32_t(relays_.size()))
        return false;
    return Send(relays_[size_t(which)], TrDataRelayCmd(on));
}

// -1 means not known: no such relay, or no state read yet. Otherwise bit 0 of the state is
// returned, 1 or 0.
int32_t TTrDataCommands::RelayState(int32_t which) const
{
    if (which < 0 || which >= int32_t(relays_.size()))
        return -1;
    const TZRF8Object *o = relays_[size_t(which)];
    if (o->MemStateState != MemState::Read || o->MemState.empty())
        return -1;
    return o->MemState[0] & 1;
}

// Offline counts as not idle, so Tick starts no read-all step without a connection. All objects of
// the element must be at rest, not just DATA and the relays.
bool TTrDataCommands::Idle() const
{
    if (!online_ || !element_)
        return false;
    for (const TZRF8Object *o = element_->Objects; o; o = o->Dalsi)
        if (Busy(o->MemStateState))
            return false;
    return true;
}

void TTrDataCommands::Refresh()
{
    if (!data_)
        return;
    // While a transfer is running the last decoded state stays in place, and the slave reply is
    // not looked at.
    const bool read = data_->MemStateState == MemState::Read;
    if (read)
        state_ = TrDataDecodeState(data_->MemState, fw0112_);
    const TTrDataSlaveReply r = read ? TrDataDecodeSlave(data_->MemSlaveState) : TTrDataSlaveReply{};
    // A reply for another variable than the selected one is ignored, so the selection must not
    // change between a read and its answer.
    if (r.Index >= 0 && r.Index == var_ && var_ > 0) {
        const QString text = QString::fromLatin1(
            EscapeCStr(TrDataValueToText(r.Type, r.Value.data(), int32_t(r.Value.size()), false).toLatin1(), 254)
                .left(127));
        readText_ = text + "; HEX: " + TrDataHexText(r.Value);
        // The type the device reported replaces the configured one and is used for later edits and
        // writes.
        varType_ = r.Type;
        for (TReadAllRow &row : rows_)
            if (row.Index == r.Index) {
                row.Value = "(" + TimeOfDay(data_->MemStateTime) + ")    " + text;
                if (dev_)
                    row.Value += "; Oldtime: " + QString::number(r.Age) + " x 0,1s";
            }
    } else if (r.Index == 255) {
        // Index 255 carries a raw frame, shown as escaped text and as hex. If variable 255 itself
        // is selected, the branch above takes the reply instead.
        const QByteArray raw(reinterpret_cast<const char *>(r.Value.data()), qsizetype(r.Value.size()));
        frameReply_ = "Frame: \"" + QString::fromLatin1(EscapeCStr(raw, 254)) + "\"\n" + TrDataHexText(r.Value);
    }
    if (readBack_ && Idle()) {
        // Cleared before the read, or each later idle Refresh would read the variable again.
        readBack_ = false;
        ReadVar();
    }
}

QString TTrDataCommands::StateDebugText() const
{
    if (!data_)
        return QString();
    return "Data.State[]= " + TrDataHexText(data_->MemState) +
           (data_->MemStateState == MemState::Read ? QString() : QStringLiteral(" ?"));
}

QString TTrDataCommands::CmdDebugText() const
{
    if (!data_)
        return QString();
    const bool waiting = data_->MemStateState == MemState::Write || data_->MemStateState == MemState::ToWrite;
    return "Data.Cmd[]= " + TrDataHexText(data_->CMD) + (waiting ? QStringLiteral(" ?") : QString());
}

QString TTrDataCommands::RelayDebugText(bool cmd) const
{
    if (relays_.empty())
        return QString();
    // The debug text shows the first relay only.
    const TZRF8Object *r = relays_.front();
    if (cmd)
        return "Relay.Cmd[]= " + TrDataHexText(r->CMD);
    return "Relay1.State[]= " + TrDataHexText(r->MemState) +
           (r->MemStateState == MemState::Read ? QString() : QStringLiteral(" ?"));
}

// Refresh comes first: it stores the answer for the selected variable before ReadAllStep selects
// the next one, and a read-back it sends makes the element busy again. A step runs only when the
// idle count reaches 1; the Send inside it sets the count back to 0, which gives one step per
// answer.
bool TTrDataCommands::Tick()
{
    Refresh();
    const bool idle = Idle();
    idleTicks_ = idle ? idleTicks_ + 1 : 0;
    if (idleTicks_ == 1 && readAll_ >= 100)
        ReadAllStep();
    return idle;
}

void TTrDataCommands::FillRows()
{
    rows_.clear();
    for (int32_t i = 1; i <= limits_.MaxVar; ++i)
        rows_.push_back({i, VarEntryText(i) + "=", QString()});
}

// readAll_ is 0 when no run is active, otherwise 100 plus the row to read next: 100 is the first
// row, 103 the fourth.
void TTrDataCommands::StartReadAll()
{
    if (!rows_.empty())
        readAll_ = 100;
}

// The run ends after the last row or at the first variable without a record. With 1 and 2 defined
// and 3 not, the steps at 100 and 101 read 1 and 2, and the step at 102 sets readAll_ to 0. Old
// values are blanked on the first step only.
void TTrDataCommands::ReadAllStep()
{
    if (readAll_ == 100)
        for (TReadAllRow &row : rows_)
            row.Value = QStringLiteral(" ");
    const int32_t row = readAll_ - 100;
    if (row < 0 || row >= int32_t(rows_.size()) || rows_[size_t(row)].Key.startsWith(QLatin1Char('('))) {
        readAll_ = 0;
        return;
    }
    SelectVar(rows_[size_t(row)].Index);
    ReadVar();
    ++readAll_;
}
