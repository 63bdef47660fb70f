/*
 * Runs the value test and the macro test as a state machine and files each answer in a grid and in
 * summary lines. Each AutomatProcess call takes a matching reply, asks again if one is still due,
 * then does the one step that TestState names. Send steps fill the DATA object's command buffer
 * and note the awaited index in WaitObjQueryVal; reply steps wait until TakeReply has set
 * replyIndex_. After its last slot a test hands over to BetweenTests, which starts the next value
 * or macro or stops.
 */
#include "devices/datatrx/TRDataTester.h"

#include "base/Codings.h"
#include "base/LanguageTexts.h"
#include "devices/datatrx/TRDataCommands.h"
#include "devices/datatrx/TRDataValues.h"
#include "model/DeviceWork.h"
#include "model/Element.h"
#include "model/Memory.h"
#include "model/Object.h"

#include <cmath>
#include <cstring>

namespace {

constexpr uint32_t kValueTest = 1, kMacroTest = 2;
// The steps of the value test: the header row, then per slot and type the write and its reply;
// mixed types (every type into every slot) or each slot with its own type.
constexpr uint32_t kValHeaderMixed = 0, kValSendMixed = 1, kValReplyMixed = 2;
// ValueSend reaches the reply step by adding 1 to its own step, so each reply number must stay
// right behind its send number: 1 to 2 for mixed types, 5 to 6 for same types.
constexpr uint32_t kValHeaderSame = 4, kValSendSame = 5, kValReplySame = 6;
// The steps of the macro test: per slot the macro sent and its reply, kept as bytes or as text.
constexpr uint32_t kMacroStart = 0, kMacroSend = 1, kMacroReplyHex = 2, kMacroSendText = 5, kMacroReplyText = 6;
// Between tests: after a value test, after a macro test.
constexpr uint32_t kAfterValues = 1, kAfterMacros = 2;
// Mixed types: each type written into each slot; same type: each slot with its own type.
constexpr uint8_t kMixedOrder[] = {0x30, 0x20, 0x10, 0x00, 0x31, 0x21, 0x01, 0x11,
                                   0x32, 0x12, 0x02, 0x22, 0x03, 0x13, 0x23, 0x33};
// Each entry is the low byte of TestState, with the type selector in the high nibble and the slot
// in the low one: 0x31 is FLOAT into slot 1. NextValueSlot searches for the current byte, so an
// entry must not occur twice, and ValueHeader names the first entries, 0x30 and 0x00, as literals.
constexpr uint8_t kSameOrder[] = {0x00, 0x11, 0x22, 0x33};
// Conversions whose answer is readable text.
constexpr char kTextConversions[] = "FHIMUXdfisux";

// Packs TestState: state(1, 1, 0x30) gives 0x00010130, the mixed send step with FLOAT for slot 0.
// The parts are not masked, so step and slotByte must each fit in 8 bits.
uint32_t state(uint32_t kind, uint32_t step, uint32_t slotByte) { return kind << 16 | step << 8 | slotByte; }

QString hex8(uint32_t v) { return QStringLiteral("%1").arg(v, 8, 16, QLatin1Char('0')).toUpper(); }

QString escaped(const QByteArray &bytes) { return QString::fromLatin1(EscapeCStr(bytes, 127)); }

} // namespace

TTrDataTester::TTrDataTester(TZRF8Object *dataObject) : data_(dataObject)
{
    Values = {QStringLiteral("0"),     QStringLiteral("$87654321"), QStringLiteral("$76543210"),
              QStringLiteral("$0080"), QStringLiteral("$0800"),     QStringLiteral("$1000"),
              QStringLiteral("$8765"), QStringLiteral("$00010000"), QString()};
    ApplyPreset(0);
    // Rows 0 to 2 exist from the start because TestRow begins at 2; Cell adds later rows when they
    // are touched.
    grid_.resize(3);
}

QString TTrDataTester::SlotCaption(int32_t slot)
{
    static const char *names[SlotCount] = {"Uint32", "MSGID", "int32", "float"};
    return slot >= 0 && slot < SlotCount ? QString::fromLatin1(names[slot]) : QString();
}

int32_t TTrDataTester::GetValType(int32_t selector) { return 28 + (selector & 3); }

// Gives 0 both for a slot out of range and for a variable number outside 1 to 32, and the senders
// then send nothing. The limit of 32 matches the one TakeReply uses to tell variable replies from
// macro replies.
int32_t TTrDataTester::GetValID(int32_t slot) const
{
    return slot >= 0 && slot < SlotCount && SlotVar[size_t(slot)] >= 1 && SlotVar[size_t(slot)] <= 32
               ? SlotVar[size_t(slot)]
               : 0;
}

QStringList TTrDataTester::PresetNames()
{
    return {LngText(QStringLiteral("DataTester/Preset0")), LngText(QStringLiteral("DataTester/Preset1")),
            LngText(QStringLiteral("DataTester/Preset2")), LngText(QStringLiteral("DataTester/Preset3"))};
}

void TTrDataTester::ApplyPreset(int32_t preset)
{
    static const char *lists[] = {
        "%:1b/%:1w/%:1m/%:1x/%:1X/%:1H/%:1W/%:1M/%:1U/%:1I/%:1d/%:1i/%:1u/%:1f/%:1F/%:1s",
        "%:1b/%4:1b/%3:1b/%2:1b/%1:1b/%.2:1b/%.4:1b/%.6:1b/%.8:1b/%1.2:1b/%2.4:1b/%3.6:1b/%4.8:1b",
        "%:1w/%4:1w/%3:1w/%2:1w/%1:1w/%4.4:1w/%4.2:1w/%2.4:1w",
        "%:1m/%4:1m/%3:1m/%2:1m/%1:1m/%4.4:1m/%4.2:1m/%2.4:1m",
    };
    if (preset < 0 || preset > 3)
        return;
    Macros = QString::fromLatin1(lists[preset]).split(QLatin1Char('/'));
    MacroIndex = 0;
}

QString TTrDataTester::StateText() const { return QStringLiteral("TestState: ") + hex8(TestState); }

QString TTrDataTester::ValueEntryToField(const QString &entry)
{
    const QString t = entry.trimmed();
    bool ok = false;
    qlonglong v = 0;
    if (t.startsWith(QLatin1Char('$')))
        v = qlonglong(t.mid(1).toULongLong(&ok, 16));
    else
        v = t.toLongLong(&ok);
    // Whole numbers from -2147483648 to 4294967295 are taken as 32 bits, so -1 gives FFFFFFFF and
    // $0080 gives 00000080. A larger one falls through and is stored as a float.
    if (ok && v >= -2147483648LL && v <= 4294967295LL)
        return hex8(uint32_t(v));
    QString d = t;
    // A decimal comma is accepted: 1,5 becomes 1.5 and gives 3FC00000. Text that is no number
    // gives 3F800000, the bits of 1.0.
    d.replace(QLatin1Char(','), QLatin1Char('.'));
    const double number = d.toDouble(&ok);
    const float f = ok && std::isfinite(number) ? float(number) : 1.0f;
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return hex8(bits);
}

QByteArray TTrDataTester::MacroForVar(const QString &macro, int32_t var)
{
    const QByteArray in = macro.toLatin1();
    const QByteArray index = QByteArray::number(var);
    QByteArray out;
    for (int i = 0; i < in.size(); ++i) {
        out += in[i];
        if (in[i] != ':')
            continue;
        int j = i + 1;
        while (j < in.size() && in[j] >= '0' && in[j] <= '9')
            ++j;
        // Digits are swapped only when at least one follows the colon: for variable 12, %4.4:1w
        // becomes %4.4:12w, while a bare colon is copied as it is. Setting i to j - 1 makes the
        // loop go on right after the old digits.
        if (j > i + 1) {
            out += index;
            i = j - 1;
        }
    }
    return out.left(MaxMacroBytes);
}

// Gives a reference into the grid and adds rows up to the one asked for. Growing can move the
// rows, so the reference must not be kept over another Cell call; col is not checked and must be 0
// to 4.
QString &TTrDataTester::Cell(int32_t row, int32_t col)
{
    if (row >= int32_t(grid_.size()))
        grid_.resize(size_t(row) + 1);
    return grid_[size_t(row)][size_t(col)];
}

bool TTrDataTester::Send(const std::vector<uint8_t> &cmd, int32_t waitFor)
{
    if (!data_)
        return false;
    // The old reply goes first: TakeReply wants more than four bytes, so it cannot match a stale
    // answer to an earlier command with the same index.
    data_->MemSlaveState.clear();
    data_->CMD.assign(cmd.begin(), cmd.end());
    data_->MemStateState = MemState::Write;
    if (data_->Parent)
        data_->Parent->SetCMDIHoldTime(2000);
    DeviceWork::Left();
    WaitObjReplyState = true;
    WaitObjQueryVal = waitFor;
    LastCmdText = TrDataHexText(data_->CMD);
    return true;
}

bool TTrDataTester::TestCmdVarU(int32_t slot, int32_t type)
{
    const int32_t var = GetValID(slot);
    if (var == 0)
        return false;
    const uint32_t v = TestMakroValueU32;
    // The first byte counts those after it, 10 here. The value goes high byte first, so 0x87654321
    // is sent as 87 65 43 21, and the awaited reply carries the variable number.
    return Send({10, uint8_t(type), 0, 0xFF, 0xFF, 0xFF, uint8_t(var), uint8_t(v >> 24), uint8_t(v >> 16),
                 uint8_t(v >> 8), uint8_t(v)},
                var);
}

char TTrDataTester::TestMakro(int32_t slot)
{
    const int32_t var = GetValID(slot);
    if (var == 0 || TestMakroText.isEmpty())
        return 0;
    const QByteArray text = MacroForVar(TestMakroText, var);
    // The text length goes into two header bytes, n + 6 as the count of bytes that follow and 0xA0
    // + n. At the limit of 19 they are 25 and 0xB3.
    const uint8_t n = uint8_t(text.size());
    std::vector<uint8_t> cmd{uint8_t(n + 6), uint8_t(0xA0 + n), 0x40, 0, 0, 0, 0xA0};
    // Room for the text first: one allocation, and GCC 12 at -O2 no longer misreads the growth
    // inside insert as a copy out of bounds (-Warray-bounds).
    cmd.reserve(cmd.size() + size_t(text.size()));
    cmd.insert(cmd.end(), text.begin(), text.end());
    // Macro replies are awaited under index 255, above the 1 to 32 of variables, so TakeReply
    // shows their bytes as text instead of decoding a value.
    Send(cmd, 255);
    return text.isEmpty() ? 0 : text.back();
}

bool TTrDataTester::StartValueTest()
{
    uint8_t buf[20];
    const int32_t n = HexTextToBytes(ValueField.toLatin1(), buf, false, 20);
    if (n != 4)
        return false;
    TestMakroValueU32 = uint32_t(buf[0]) << 24 | uint32_t(buf[1]) << 16 | uint32_t(buf[2]) << 8 | buf[3];
    TestCol = 1;
    TestState = MixedTypes ? state(kValueTest, kValHeaderMixed, 0) : state(kValueTest, kValHeaderSame, 0);
    return true;
}

void TTrDataTester::StartMacroTest()
{
    TestMakroText = MacroField;
    TestCol = 1;
    TestState = state(kMacroTest, kMacroStart, 0);
}

bool TTrDataTester::ChooseValue(int32_t index)
{
    if (index < 0 || index >= Values.size())
        return false;
    ValueIndex = index;
    ValueField = ValueEntryToField(Values[index]);
    return StartValueTest();
}

void TTrDataTester::ChooseMacro(int32_t index)
{
    if (index < 0 || index >= Macros.size())
        return;
    MacroIndex = index;
    MacroField = Macros[index];
    StartMacroTest();
}

void TTrDataTester::Restart()
{
    grid_.resize(3);
    grid_[2] = {};
    TestRow = 2;
    ValueIndex = 0;
    MacroIndex = 0;
    ChooseValue(0);
}

// Moves to the table entry after the current one, or closes the test with its summary after the
// last. A byte that is not in the table leaves i at count and so ends the test too.
void TTrDataTester::NextValueSlot(bool mixed)
{
    const uint8_t current = uint8_t(TestState & 0xFF);
    const uint8_t *order = mixed ? kMixedOrder : kSameOrder;
    const size_t count = mixed ? std::size(kMixedOrder) : std::size(kSameOrder);
    size_t i = 0;
    while (i < count && order[i] != current)
        ++i;
    if (i + 1 < count) {
        TestState = state(kValueTest, mixed ? kValSendMixed : kValSendSame, order[i + 1]);
        return;
    }
    // The last slot and type: the summary.
    TestState = state(0, kAfterValues, 0);
    if (mixed) {
        // ValueHeader moved TestRow past its header, so the header is one row up. A mixed test
        // with its header in row 2 has its results in rows 3 to 6, one per type, and the next test
        // starts at row 7.
        const QString header = Cell(TestRow - 1, 0);
        for (int32_t k = 0; k < SlotCount; ++k) {
            QStringList results;
            for (int32_t r = 0; r < 4; ++r)
                results << Cell(TestRow + r, TestCol + k);
            Memo << QStringLiteral("TV") + QString::number(k) + QStringLiteral(": \"") + header +
                        QStringLiteral("\": ") + results.join(QStringLiteral(" / "));
        }
        TestRow += 4;
    } else {
        QStringList results;
        for (int32_t k = 0; k < SlotCount; ++k)
            results << Cell(TestRow, TestCol + k);
        Memo << QStringLiteral("TV: \"") + Cell(TestRow - 1, 0) + QStringLiteral("\": ") +
                    results.join(QStringLiteral(" / "));
        TestRow += 2;
    }
}

void TTrDataTester::BetweenTests(uint32_t step)
{
    if (step == kAfterValues) {
        bool wrapped = false;
        if (AllValues && !Values.isEmpty()) {
            // The index moves on before any macros run, though they still work on the value just
            // written. Returning to 0 ends a run over values alone, so a run begun at index 5
            // covers only the rest of the list.
            ValueIndex = (ValueIndex + 1) % int32_t(Values.size());
            wrapped = ValueIndex == 0;
        }
        if (AllMacros)
            ChooseMacro(MacroIndex);
        else if (AllValues && !wrapped)
            ChooseValue(ValueIndex);
        else
            TestState = 0;
        return;
    }
    if (step == kAfterMacros && AllMacros && !Macros.isEmpty()) {
        MacroIndex = (MacroIndex + 1) % int32_t(Macros.size());
        // With AllValues also set, a finished round of macros starts the value chosen after the
        // last value test, and the two lists keep taking turns while both flags stay set.
        if (MacroIndex != 0)
            ChooseMacro(MacroIndex);
        else if (AllValues)
            ChooseValue(ValueIndex);
        else
            TestState = 0;
        return;
    }
    TestState = 0;
}

void TTrDataTester::AutomatProcess()
{
    if (!data_)
        return;
    // The order matters: TakeReply needs the Read state, and PollReply changes it to Write when it
    // asks again. Both run whatever TestState holds, so a reply still due after Stop is taken as
    // well.
    TakeReply();
    PollReply();
    const uint32_t kind = TestState >> 16;
    const uint32_t step = (TestState >> 8) & 0xFF;
    const int32_t slot = int32_t(TestState & 0x0F);
    const int32_t sel = int32_t((TestState >> 4) & 0x0F);
    if (kind == kValueTest) {
        switch (step) {
        case kValHeaderMixed:
        case kValHeaderSame:
            ValueHeader(step);
            break;
        case kValSendMixed:
        case kValSendSame:
            ValueSend(step, slot, sel);
            break;
        case kValReplyMixed:
        case kValReplySame:
            ValueReply(step, slot, sel);
            break;
        default:
            break;
        }
    } else if (kind == kMacroTest) {
        switch (step) {
        case kMacroStart:
            TestState = TestMakroText.isEmpty() ? 0 : state(kMacroTest, kMacroSend, 0);
            break;
        case kMacroSend:
        case kMacroSendText:
            MacroSend(step, slot);
            break;
        case kMacroReplyHex:
        case kMacroReplyText:
            MacroReply(step, slot);
            break;
        default:
            break;
        }
    } else {
        BetweenTests(step);
    }
}

void TTrDataTester::TakeReply()
{
    replyIndex_ = -1;
    const TBytes &r = data_->MemSlaveState;
    // Byte 1 of a reply is its index, the low five bits of byte 2 are the value type and the value
    // starts at byte 5. Clearing WaitObjQueryVal on a match keeps PollReply from asking again.
    if (WaitObjReplyState && r.size() > 4 && data_->MemStateState == MemState::Read && r[1] == WaitObjQueryVal) {
        WaitObjReplyState = false;
        WaitObjQueryVal = 0;
        replyIndex_ = r[1];
        const TBytes value(r.begin() + 5, r.end());
        replyHex_ = TrDataHexText(value);
        const int32_t type = r[2] & 0x1F;
        replyText_ = escaped(QByteArray(reinterpret_cast<const char *>(value.data()), int(value.size())));
        if (replyIndex_ <= 32) {
            replyText_ = TrDataValueToText(type, value.data(), int32_t(value.size()), false);
            replyText_ = escaped(replyText_.toLatin1());
            for (int32_t s = 0; s < SlotCount; ++s)
                if (GetValID(s) == replyIndex_)
                    SlotValue[size_t(s)] = replyText_ + QStringLiteral(" (") + replyHex_ + QLatin1Char(')');
        }
    }
}

// Asks again until the matching reply arrives.
void TTrDataTester::PollReply()
{
    // Nothing is asked while the state is still Write, so a command waiting there is not
    // overwritten.
    if (WaitObjQueryVal > 0 && data_->MemStateState == MemState::Read) {
        data_->CMD = {2, 0xFE, uint8_t(WaitObjQueryVal & 0xFF)};
        data_->MemStateState = MemState::Write;
        DeviceWork::Left();
        LastCmdText = TrDataHexText(data_->CMD);
    }
    if (replyIndex_ >= 0)
        LastReplyText = replyHex_;
}

// The row naming the value and the four types, then the first slot and type.
void TTrDataTester::ValueHeader(uint32_t step)
{
    Cell(TestRow, 0) = QStringLiteral("VAL=") + hex8(TestMakroValueU32);
    Cell(TestRow, TestCol) = QStringLiteral("28 UINT32");
    Cell(TestRow, TestCol + 1) = QStringLiteral("29 MSGID");
    Cell(TestRow, TestCol + 2) = QStringLiteral("30 INT32");
    Cell(TestRow, TestCol + 3) = QStringLiteral("31 FLOAT");
    ++TestRow;
    TestState =
        step == kValHeaderMixed ? state(kValueTest, kValSendMixed, 0x30) : state(kValueTest, kValSendSame, 0x00);
}

void TTrDataTester::ValueSend(uint32_t step, int32_t slot, int32_t sel)
{
    TestCmdVarU(slot, GetValType(sel));
    TestState = state(kValueTest, step + 1, TestState & 0xFF);
}

void TTrDataTester::ValueReply(uint32_t step, int32_t slot, int32_t sel)
{
    // Without a matching reply TestState stays as it is, and the next call tries again.
    if (replyIndex_ < 0)
        return;
    LastReplyText = QStringLiteral("Reply VAR") + QString::number(replyIndex_) + QStringLiteral(": ") + replyHex_;
    if (step == kValReplyMixed) {
        static const char *rows[] = {"Set by VT UINT32", "Set by VT UINT8", "Set by VT INT32", "Set by VT FLOAT32"};
        Cell(TestRow + sel, 0) = QString::fromLatin1(rows[sel & 3]);
        Cell(TestRow + sel, TestCol + slot) = replyHex_;
    } else {
        Cell(TestRow, 0) = QStringLiteral("Set by same VT");
        Cell(TestRow, TestCol + slot) = replyHex_;
        Cell(TestRow + 1, 0) = QLatin1Char(' ') + LngText(QStringLiteral("DataTester/Decimal"));
        Cell(TestRow + 1, TestCol + slot) = replyText_;
    }
    NextValueSlot(step == kValReplyMixed);
}

// A macro whose answer is readable text is shown as text, else as its bytes.
void TTrDataTester::MacroSend(uint32_t step, int32_t slot)
{
    const char conv = TestMakro(slot);
    // The test for 0 is needed because strchr also finds the string's closing null and would
    // report it as a text conversion.
    const bool text = conv != 0 && std::strchr(kTextConversions, conv) != nullptr;
    TestState = state(kMacroTest, text || step == kMacroSendText ? kMacroReplyText : kMacroReplyHex, uint32_t(slot));
}

void TTrDataTester::MacroReply(uint32_t step, int32_t slot)
{
    if (replyIndex_ < 0)
        return;
    const QString frame = QLatin1Char('"') + replyText_ + QLatin1Char('"');
    LastReplyText = QStringLiteral("Reply Frame: ") + replyHex_ + QLatin1Char(' ') + frame;
    Cell(TestRow, 0) = TestMakroText;
    Cell(TestRow, TestCol + slot) = step == kMacroReplyHex ? replyHex_ : frame;
    if (slot + 1 < SlotCount) {
        // The next slot goes back to the plain send step, so MacroSend chooses between text and
        // bytes anew from the macro it sends.
        TestState = state(kMacroTest, kMacroSend, uint32_t(slot + 1));
        return;
    }
    TestState = state(0, kAfterMacros, 0);
    QStringList results;
    for (int32_t k = 0; k < SlotCount; ++k)
        results << Cell(TestRow, TestCol + k);
    Memo << QStringLiteral("TM:\"") + TestMakroText + QStringLiteral("\": ") + results.join(QStringLiteral(" / "));
    TestRow += 1;
}
