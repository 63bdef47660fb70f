/*
 * Gathers three configuration bytes of a transmit channel into one 32-bit setup word, lets a
 * dialog edit it and writes it back to the host. LoadFromConfig fills the word, and edits pass
 * through SetTxSetup, which calls UpdateTexts to refresh the cached texts and varType. The message
 * kind is worked out from varType and the mode bits, so it relies on that refresh. The view
 * functions turn this state into plain structs for a window, and edClick turns a control's tag
 * into bit changes. The host's bytes change only in SaveToConfig.
 */
#include "devices/datatrx/TRDataTxConfig.h"

#include "base/LanguageTexts.h"
#include "devconfig/CfgRecord.h"
#include "devices/datatrx/TRDataRecords.h"
#include "devices/datatrx/TRDataValues.h"
#include "model/AppSetup.h"

namespace {

// A local static is built on first use, so code elsewhere can register an opener even during
// static initialization. Registering again replaces the one opener that all channels share.
TTrDataTxCfgFormOpener &opener()
{
    static TTrDataTxCfgFormOpener o;
    return o;
}

constexpr uint32_t kModeMask = 0xC000;
constexpr uint32_t kOnBit = 1u << 28;

const char *const kSingle[16] = {"< 5s",  " 5 s",  "10 s",  "20 s",  "30 s",  "40 s",  "50 s",  "1 min",
                                 "2 min", "3 min", "4 min", "5 min", "6 min", "7 min", "8 min", "10 min"};
// Each text is ten times the one at the same index in kSingle, so the two tables must change
// together: 20 s at index 3 goes with 3:20.
const char *const kTenfold[16] = {"< 50 s", "50 s",   " 1:40",  " 3:20",  " 5 min", " 6:40",  " 8:20",  "10 min",
                                  "20 min", "30 min", "40 min", "50 min", " 1 h",   "70 min", "80 min", "100 min"};

// Only the first % is replaced, so two calls fill two placeholders in turn, provided the first
// value has no % itself. A text without one comes back unchanged.
QString replaceFirst(QString text, const QString &value)
{
    const qsizetype at = text.indexOf(QLatin1Char('%'));
    if (at >= 0)
        text.replace(at, 1, value);
    return text;
}

} // namespace

bool TTrDataTxHost::TxDevelopFunctions() const { return IsDbgFcnEnabled(); }

QString TTrDataTxHost::TxMsgText(int32_t n) const { return TrDataTxMsgText(TxLngDoc(), TxRecords(), n); }

void SetTrDataTxCfgFormOpener(TTrDataTxCfgFormOpener o) { opener() = std::move(o); }
bool HasTrDataTxCfgFormOpener() { return bool(opener()); }

TTRDATATXCFG::TTRDATATXCFG(TTrDataTxHost &form, int32_t aTxIndex) : dsf(&form), IsFw0112(form.TxIsFw0112())
{
    LoadFromConfig(aTxIndex);
}

QString TTRDATATXCFG::lng(const QString &path) const { return LngText(dsf->TxLngDoc(), path); }

void TTRDATATXCFG::LoadFromConfig(int32_t aTxIndex)
{
    const uint32_t b1 = dsf->TxCfgByte(aTxIndex, TrDataCfg::TxFlags);
    const uint32_t b6 = dsf->TxCfgByte(aTxIndex, TrDataCfg::TxSource);
    const uint32_t b7 = dsf->TxCfgByte(aTxIndex, TrDataCfg::TxTiming);
    if (aTxIndex != txIndex)
        txSetup = 0;
    txIndex = aTxIndex;
    // Flag bits 2, 3, 4 and 7 land in bits 26, 27, 28 and 31, the timing byte in bits 8 to 15 and
    // the source in bits 0 to 7. Flags 0x14, timing 0x43 and source 5 give 0x14004305: sending on,
    // repetition on, mode 1, spacing index 3, variable 5.
    SetTxSetup(((b1 & 0x9C) << 24) | (b7 << 8) | b6, 0xFFFFFFFF);
    // A word equal to the one before changes nothing above, yet the texts must describe it.
    UpdateTexts();
}

void TTRDATATXCFG::SaveToConfig()
{
    const uint8_t old1 = dsf->TxCfgByte(txIndex, TrDataCfg::TxFlags);
    // The mask 0x63 is the complement of 0x9C and keeps the flag bits that are not part of the
    // setup word.
    const uint8_t b1 = uint8_t((old1 & 0x63) | ((txSetup >> 24) & 0x9C));
    const uint8_t b6 = uint8_t(txSetup);
    const uint8_t b7 = uint8_t(txSetup >> 8);
    // The comparison reads the stored bytes, so it has to come before they are overwritten below.
    const bool changed = b1 != old1 || b6 != dsf->TxCfgByte(txIndex, TrDataCfg::TxSource) ||
                         b7 != dsf->TxCfgByte(txIndex, TrDataCfg::TxTiming);
    dsf->SetTxCfgByte(txIndex, TrDataCfg::TxFlags, b1);
    dsf->SetTxCfgByte(txIndex, TrDataCfg::TxTiming, b7);
    dsf->SetTxCfgByte(txIndex, TrDataCfg::TxSource, b6);
    if (changed)
        dsf->TxConfigChanged();
}

// Changes only the bits in mask; bits of value outside it are ignored, so a value of 0 clears the
// masked ones. UpdateTexts runs at once after a real change, because later decisions read the
// varType it sets.
void TTRDATATXCFG::SetTxSetup(uint32_t value, uint32_t mask)
{
    if (((value ^ txSetup) & mask) == 0)
        return;
    txSetup = (value & mask) | (txSetup & ~mask);
    UpdateTexts();
}

void TTRDATATXCFG::SetInvBitSetup(int32_t bit) { SetTxSetup(txSetup ^ (1u << bit), 1u << bit); }

void TTRDATATXCFG::SetValID(int32_t n) { SetTxSetup(uint32_t(n) & 0xFF, 0xFF); }

int32_t TTRDATATXCFG::MsgType() const { return (ValID() & 0x80) ? MsgTypeByMsg() : MsgTypeByVar(); }

int32_t TTRDATATXCFG::MsgTypeByMsg() const
{
    // 128 is the message bit with number 0, the list's entry for no message, so only 129 and up
    // give a kind.
    if (!TxEnabled() || ValID() <= 128)
        return -1;
    return GetMsgTypeByVarType(-1, false);
}

int32_t TTRDATATXCFG::MsgTypeByVar() const
{
    if (!TxEnabled() || (ValID() & 0x80) || ValID() == 0)
        return -1;
    // Mode 3 needs no variable type, so a variable without a record still gets kind 14 here; in
    // the other modes a missing type gives -1.
    if (Mode() == 3)
        return 14;
    return GetMsgTypeByVarType(-1, false);
}

// For a known type, mode 3 gives 14. Otherwise integers and message IDs give 5, or 6 in mode 1;
// floats give the reverse; other types give 9 in mode 0 and 14 in modes 1 and 2. A negative
// modeBits means the channel's own mode. With modeFlag the mode bits are added, so a float in mode
// 1 gives 0x4005.
int32_t TTRDATATXCFG::GetMsgTypeByVarType(int32_t modeBits, bool modeFlag) const
{
    const uint32_t bits = modeBits < 0 ? (txSetup & kModeMask) : (uint32_t(modeBits) & kModeMask);
    const int32_t mode = int32_t(bits >> 14);
    if (varType == 0)
        return -1;
    int32_t kind;
    if (mode == 3)
        kind = 14;
    else if (varType == TrDataVarType::UInt32 || varType == TrDataVarType::MsgId || varType == TrDataVarType::Int32)
        kind = mode == 1 ? 6 : 5;
    else if (varType == TrDataVarType::Float)
        kind = mode == 1 ? 5 : 6;
    else
        kind = mode == 0 ? 9 : 14;
    return modeFlag ? int32_t(uint32_t(kind) | bits) : kind;
}

QString TTRDATATXCFG::GetMsgTypeString(int32_t kind, bool advanced) const
{
    // A negative kind stands for the channel's own, with the mode bits added because kind 14 has
    // different texts by mode. If that is negative too, the result is the disabled text, or
    // nothing for the advanced one.
    if (kind < 0) {
        const int32_t own = MsgType();
        kind = own < 0 ? -1 : int32_t(uint32_t(own) | (txSetup & kModeMask));
    }
    const QString suffix = advanced ? QStringLiteral("adv") : QString();
    const QString base = QStringLiteral("TRDATA/ObjData/Config/TxMsgType");
    if (kind >= 0) {
        const int32_t mode = (kind >> 14) & 3;
        switch (kind & 0x0F) {
        case 5:
            return lng(base + QStringLiteral("AV0") + suffix);
        case 6:
            return lng(base + QStringLiteral("AV1") + suffix);
        case 9:
            return lng(base + QStringLiteral("DATA") + suffix);
        case 14:
            if (mode == 1 || mode == 3)
                return lng(base + QStringLiteral("VAR0") + suffix);
            if (mode == 2)
                return lng(base + QStringLiteral("VARX") + suffix);
            return QString();
        default:
            break;
        }
    }
    return advanced ? QString() : lng(QStringLiteral("Base/Config/TxDisabled"));
}

QString TTRDATATXCFG::GetTxTimeString(int32_t index, bool tenfold) const
{
    if (index < 0)
        index = int32_t((txSetup >> 8) & 0x0F);
    if (index > 15)
        return QStringLiteral("?");
    return QString::fromLatin1(tenfold ? kTenfold[index] : kSingle[index]);
}

QString TTRDATATXCFG::GetConfigString() const
{
    const QString crlf = QStringLiteral("\r\n");
    QString s = txMsgType + crlf;
    if (!txHint.isEmpty())
        s += QStringLiteral(" - ") + txHint;
    return s + crlf + txParam;
}

void TTRDATATXCFG::UpdateTexts()
{
    int32_t kind;
    QString prefix;
    if (ValID() & 0x80) {
        varLabel = lng(QStringLiteral("ObjData/Config/TxMsgNo"));
        varName = dsf->TxMsgText(ValID() & 0x7F);
        // varType has to be set before the kind is asked for, since MsgTypeByMsg decides from it;
        // the variable branch keeps the same order.
        varType = TrDataVarType::Message;
        prefix = lng(QStringLiteral("ObjData/Config/TxMsgAs")) + QLatin1Char(' ');
        kind = MsgTypeByMsg();
    } else {
        const TZRF8CfgRecList &records = dsf->TxRecords();
        varLabel = lng(QStringLiteral("ObjData/Config/TxVarNo"));
        varName = TrDataRecordRefText(dsf->TxLngDoc(), records, ValID(), 1);
        const TZRF8CfgRecord *rec = TrDataRecOfIndex(records, TrDataRecType::Variable, ValID());
        varType = rec ? TrDataVarTypeOf(*rec) : 0;
        prefix = lng(QStringLiteral("ObjData/Config/TxVarAs")) + QLatin1Char(' ');
        kind = MsgTypeByVar();
    }
    if (kind < 0) {
        txMsgType = lng(QStringLiteral("Base/Config/TxDisabled"));
        txHint.clear();
    } else {
        const int32_t withMode = int32_t(uint32_t(kind) | (txSetup & kModeMask));
        txMsgType = prefix + GetMsgTypeString(withMode, false);
        txHint = GetMsgTypeString(withMode, true);
    }
    txParam.clear();
    if (!TxEnabled())
        return;
    if (IsEnabled(26)) {
        txParam = replaceFirst(lng(QStringLiteral("Base/Config/TxSpacingWitRepeat")), GetTxTimeString(-1, false));
        // Bit 13 works in reverse: clear means tenfold spacing. With index 3 and bit 13 clear the
        // placeholders get 20 s and 3:20; with it set both get 20 s.
        txParam = replaceFirst(txParam, GetTxTimeString(-1, !IsEnabled(13)));
    } else {
        txParam = replaceFirst(lng(QStringLiteral("Base/Config/TxSpacing")), GetTxTimeString(-1, false));
    }
    if (IsEnabled(27))
        txParam += QStringLiteral(". ") + lng(QStringLiteral("Base/Config/Ack"));
    if (IsEnabled(12))
        txParam += QStringLiteral(". ") + lng(QStringLiteral("ObjData/Config/TxDataCut"));
}

QString TTRDATATXCFG::EditorCaption() const
{
    return lng(QStringLiteral("Config/Channel")) + QLatin1Char(' ') + QString::number(txIndex + 1) +
           QStringLiteral(" - ") + lng(QStringLiteral("ObjData/Config/TxSource"));
}

int32_t TTRDATATXCFG::ShowEditor(int32_t aTxIndex)
{
    // A negative index edits the setup as already loaded; any other reads the host's bytes first,
    // dropping changes not saved. Without an opener the result is -1 and nothing is stored.
    if (aTxIndex >= 0)
        LoadFromConfig(aTxIndex);
    if (!opener())
        return -1;
    // A copy: the opener may replace itself while its dialog shows.
    const TTrDataTxCfgFormOpener open = opener();
    const int32_t result = open(*this, dsf ? dsf->TxWindowTitle(EditorCaption()) : EditorCaption());
    if (result == 1)
        SaveToConfig();
    else
        LoadFromConfig(txIndex); // the clicks of a cancelled dialog leave nothing behind
    return result;
}

TTrDataTxGroupView TTRDATATXCFG::grUpdateConfig() const
{
    TTrDataTxGroupView v;
    v.On = TxEnabled();
    v.VarLabel = varLabel;
    v.VarName = varName;
    v.SourceVisible = v.On;
    v.ConfigText = GetConfigString();
    v.PresetVisible = v.On && dsf->TxDevelopFunctions();
    return v;
}

TTrDataTxSourceView TTRDATATXCFG::edSrcIndexUpdate() const
{
    TTrDataTxSourceView v;
    v.VarCaption = lng(QStringLiteral("ObjData/Config/TxVarNo"));
    v.MsgCaption = lng(QStringLiteral("ObjData/Config/TxMsgNo"));
    const TZRF8CfgRecList &records = dsf->TxRecords();
    if (TrDataHasHeader(records)) {
        const TTrDataLimits limits = TrDataReadLimits(records);
        for (int32_t n = 0; n <= limits.MaxVar; ++n)
            v.VarItems.emplace_back(TrDataRecordRefText(dsf->TxLngDoc(), records, n, 1), n);
        v.MsgItems.emplace_back(lng(QStringLiteral("ObjData/Control/MsgSendIndexNone")), 128);
        // Each item's number is the source byte itself, so message 1 is 129, and the cap at 255
        // keeps it within one byte.
        for (int32_t n = 1; n <= limits.MaxTxMsg && n + 128 <= 255; ++n)
            v.MsgItems.emplace_back(dsf->TxMsgText(n), n + 128);
    }
    v.TxOn = TxEnabled();
    const bool message = (ValID() & 0x80) != 0;
    v.MsgOn = message && v.TxOn;
    v.VarOn = !message && v.TxOn;
    v.MsgListVisible = v.MsgOn;
    v.VarListVisible = v.VarOn;
    const auto &items = message ? v.MsgItems : v.VarItems;
    // Selected is set only when the list holds the source, so a number above the device's limits
    // keeps the default.
    for (const TTrDataTxItem &item : items)
        if (item.second == ValID())
            v.Selected = ValID();
    return v;
}

TTrDataTxModeView TTRDATATXCFG::edTxMsgType() const
{
    TTrDataTxModeView v;
    v.Caption = lng(QStringLiteral("ObjData/Config/TxSource"));
    v.Visible = MsgType() >= 0;
    for (int32_t m = 0; m < 4; ++m)
        v.ModeCaption[size_t(m)] = GetMsgTypeString(GetMsgTypeByVarType(m << 14, true), false);
    const bool dev = dsf->TxDevelopFunctions();
    const int32_t mode = Mode();
    // With IsFw0112 set, a mode already in use is offered even where the type or the lack of
    // developer functions would hide it. Without it only mode 0 shows, plus mode 3 if that is in
    // use.
    v.ModeVisible[0] = true;
    v.ModeVisible[1] = IsFw0112 && (TrDataIsNumericType(varType) || dev || mode == 1);
    v.ModeVisible[2] = IsFw0112 && (dev || mode == 2);
    v.ModeVisible[3] = IsFw0112 || mode == 3;
    v.Marked = mode;
    v.Text = txMsgType + QStringLiteral("\r\n") + txHint;
    return v;
}

TTrDataTxParamView TTRDATATXCFG::edTxParamUpdate() const
{
    TTrDataTxParamView v;
    v.Caption = lng(QStringLiteral("Base/Config/TxSetup"));
    const int32_t kind = MsgType();
    v.Visible = kind >= 0;
    v.SuppressLabel = lng(QStringLiteral("ObjData/Config/TxSuppress"));
    v.SpacingText = GetTxTimeString(-1, false);
    v.Spacing = int32_t((txSetup >> 8) & 0x0F);
    v.CutCaption = lng(QStringLiteral("ObjData/Config/TxDataCut"));
    v.AckCaption = lng(QStringLiteral("Base/Config/Ack"));
    v.RepeatCaption = lng(QStringLiteral("Base/Config/RepeatStableStateLong"));
    v.Repeat10Caption =
        QLatin1Char(' ') + replaceFirst(lng(QStringLiteral("Base/Config/TxRepeatSpacing10x")),
                                        QStringLiteral(" (") + GetTxTimeString(-1, true) + QLatin1Char(')'));
    v.Cut = IsEnabled(12);
    v.CutEnabled = IsFw0112 && (kind == 9 || kind == 14);
    v.Ack = IsEnabled(27);
    v.Repeat = IsEnabled(26);
    // Inverted because a set bit 13 means no tenfold spacing; the control is enabled only while
    // repetition is on.
    v.Repeat10 = !IsEnabled(13);
    v.Repeat10Enabled = IsFw0112 && IsEnabled(26);
    v.ParamText = txParam;
    return v;
}

void TTRDATATXCFG::edClick(int32_t tag, int32_t value)
{
    const bool message = (ValID() & 0x80) != 0;
    switch (tag) {
    case 30:
        // From off or from a message this switches sending on, and a variable chosen earlier keeps
        // its number and mode. If a variable is already being sent, the click switches off.
        if (!TxEnabled() || message) {
            SetTxSetup(kOnBit, kOnBit);
            if (message || ValID() == 0)
                SetTxSetup(1, 0xFF | kModeMask); // variable 1, mode 0
        } else {
            SetTxSetup(0, kOnBit);
        }
        break;
    case 31:
        if (TxEnabled() && message) {
            SetTxSetup(0, kOnBit);
        } else {
            // Messages 129 to 254 are kept; any other source, such as 128, 255 or a variable,
            // becomes 129. With IsFw0112 that replacement also sets mode 3; without it the mode is
            // cleared even for a kept message.
            const bool chosen = ValID() > 128 && ValID() < 255;
            SetTxSetup(kOnBit, kOnBit);
            if (IsFw0112) {
                if (!chosen)
                    SetTxSetup(129 | (3u << 14), 0xFF | kModeMask);
            } else {
                SetTxSetup(0, kModeMask);
                if (!chosen)
                    SetValID(129);
            }
        }
        break;
    case 32:
    case 33:
        if (value >= 0 && value <= 255)
            SetValID(value);
        break;
    case 41:
    case 42:
    case 43:
    case 44:
        SetTxSetup(uint32_t(tag - 41) << 14, kModeMask);
        break;
    case 61:
        SetInvBitSetup(27);
        break;
    case 62:
        // Toggling repetition clears bit 13 either way, so repetition starts out with the tenfold
        // spacing.
        SetTxSetup((txSetup ^ (1u << 26)) & ~(1u << 13), (1u << 26) | (1u << 13));
        break;
    case 63:
        // Turning tenfold spacing off also sets bit 26, so the channel then repeats at the normal
        // spacing.
        if (IsEnabled(13))
            SetTxSetup(0, 1u << 13);
        else
            SetTxSetup((1u << 13) | (1u << 26), (1u << 13) | (1u << 26));
        break;
    // The mask covers bits 8 to 11 only, so the cut, tenfold and mode bits in the same byte stay
    // as they are.
    case 66:
        if (value >= 0 && value <= 15)
            SetTxSetup(uint32_t(value) << 8, 0x0F00);
        break;
    case 68:
        SetInvBitSetup(12);
        break;
    default:
        break;
    }
}
