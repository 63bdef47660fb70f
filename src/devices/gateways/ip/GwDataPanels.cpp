/*
 * Turns the register image's data block for the chosen grid row into texts, colours, ticks and
 * bars, and turns the user's edits back into register writes. ShowRow works out the slot's data
 * and configuration addresses, SlotNamesRow checks that the slot belongs to the row, and FromImage
 * fills the fields. Bars and boxes feed the same edit texts as typing does, and StartWrite parses
 * only those texts. Transfers run through the model, whose result callback ends in ReadDone and
 * then emits changed.
 */
#include "devices/gateways/ip/GwDataPanels.h"

#include "base/LanguageTexts.h"
#include "devices/gateways/ip/PCBSetupModel.h"
#include "model/Element.h"
#include "model/Object.h"

#include <QLocale>
#include <cstring>

namespace {

QString Hex(uint32_t v, int digits)
{
    // Pads with zeros and also cuts to the low digits, so 0x12345678 with 6 digits gives "345678".
    return QString::number(v, 16).toUpper().rightJustified(digits, u'0').right(digits);
}
QString Word(uint16_t v) { return QStringLiteral("$") + Hex(v, 4); }

// A word typed as "$" or "#" and up to four hex digits; false for any other text.
bool ParseHexWord(const QString &text, uint16_t &value)
{
    const QString t = text.trimmed();
    // Two to five characters mean the mark and one to four digits, so the number always fits the
    // 16-bit cast below.
    if (t.size() < 2 || t.size() > 5 || (t[0] != u'$' && t[0] != u'#'))
        return false;
    bool ok = false;
    const uint32_t v = t.mid(1).toUInt(&ok, 16);
    value = uint16_t(v);
    return ok;
}

} // namespace

TGwDataPanel::TGwDataPanel(TPCBSetupModel &model, int32_t gwType, QObject *parent)
    : QObject(parent), model_(model), type_(gwType)
{
    Empty();
}

int32_t TGwDataPanel::ChannelCount() const
{
    // Rollers and dimmers: the channels the device has (the row code's top byte), as far as the
    // slot's data block holds them; word +0 is the communication state.
    const TGwObjectGrid &g = model_.Grids.Grid(type_);
    const TZRF8Element *e = row_ >= 1 && row_ <= g.RowCount() ? g.Row(row_).Element : nullptr;
    const int32_t inBlock = model_.Map.MBObj(type_).DataStep - 1;
    // The unsigned cast keeps a code with its top bit set from becoming a negative count. With a
    // top byte of 4 and a DataStep of 3, the block holds two state words and the result is 2; a
    // code of 0 still gives 1.
    const int32_t count = int32_t(uint32_t(DestRowCode(e, type_)) >> 24);
    return std::clamp(std::min(count, inBlock), 1, kEdits);
}

void TGwDataPanel::Empty()
{
    // A zero index_ is what makes StartRead and StartWrite refuse, so the empty panel can start no
    // transfer. row_ is left alone here.
    index_ = cfg_ = 0;
    valid_ = false;
    justRead_ = false;
    DeviceText = LngText(QStringLiteral("TRIP/Config/ModbusSheet/GridDevice"));
    IdText = QStringLiteral("ID");
    shownId_.clear();
    CommAddrText = QStringLiteral("-");
    CommEdit.clear();
    CommColour = Neutral();
    AddrText.fill(QStringLiteral("-"));
    Edits.fill(QString());
    Colours.fill(Neutral());
    EditVisible.fill(false);
    EditVisible[0] = type_ != int32_t(GwObjType::RData);
    WriteEnabled.fill(false);
    ReadEnabled = ControlsEnabled = false;
    ValueText.clear();
    BoxCaptions.fill(QStringLiteral("-"));
    Boxes = 0;
    Bars.fill(0);
    GroupTitles.fill(QString());
    DataRows.clear();
}

// Reads cfg_ and, for received data, shownId_, so ShowRow must set both before it calls this.
bool TGwDataPanel::SlotNamesRow() const
{
    const TGwObjectGrid &g = model_.Grids.Grid(type_);
    if (row_ < 1 || row_ > g.RowCount())
        return false;
    const TGwGridRow &r = g.Row(row_);
    const uint32_t cfg = model_.ModbusTemp.GetImageLong(cfg_);
    // Writable types compare the whole 32-bit row code, including the channel count in its top
    // byte, so a slot configured for the same device with another count does not match.
    if (type_ <= 3)
        return r.Element && cfg == uint32_t(DestRowCode(r.Element, type_));
    if (type_ == int32_t(GwObjType::RData))
        return shownId_.isEmpty() || shownId_ == Hex(cfg & 0xFFFFFF, 6);
    // The top byte is the kind of the value; the panels compare the radio ID.
    return r.Channel && (cfg & 0xFFFFFF) == (uint32_t(r.Channel->ID) & 0xFFFFFF);
}

void TGwDataPanel::ShowRow(int32_t row)
{
    const TGwObjectGrid &g = model_.Grids.Grid(type_);
    row_ = row >= 1 && row <= g.RowCount() ? row : 0;
    const TGwGridRow *r = row_ ? &g.Row(row_) : nullptr;
    const TK5TRIPMBECfg &b = model_.Map.MBObj(type_);
    const int32_t index = r ? r->Address() : 0;
    const bool rdata = type_ == int32_t(GwObjType::RData);
    const bool object = r && (type_ <= 3 ? r->Element != nullptr : (r->Channel != nullptr || (rdata && r->RowCode)));
    // This test also protects the slot division below from a zero step and a negative offset.
    // Received-data rows may still show their ID and name without having a slot.
    if (index <= 0 || !object || b.DataStep <= 0 || index < b.DataOffset) {
        const int32_t keep = row_;
        Empty();
        row_ = keep;
        if (r && rdata && (r->Channel || r->RowCode)) {
            IdText = Hex(r->Channel ? uint32_t(r->Channel->ID) & 0xFFFFFF : r->RowCode & 0xFFFFFF, 6);
            DeviceText = r->Cells[1];
        }
        emit changed();
        return;
    }
    // With a DataOffset of 100 and a DataStep of 5, address 110 is slot 2, and its configuration
    // lies two ConfigSteps after ConfigOffset.
    const int32_t slot = (index - b.DataOffset) / b.DataStep;
    const QString id = Hex(type_ <= 3 ? uint32_t(r->Element->ID) & 0xFFFFFF
                                      : (r->Channel ? uint32_t(r->Channel->ID) & 0xFFFFFF : r->RowCode & 0xFFFFFF),
                           6);
    // A colour from an earlier read belongs to another slot or device.
    if (shownId_ != id || CommAddrText != QString::number(index)) {
        Colours.fill(Neutral());
        CommColour = Neutral();
        justRead_ = false;
    }
    // These members come before SlotNamesRow and FromImage, which work from them and not from the
    // row's address cell.
    index_ = index;
    cfg_ = b.ConfigOffset + slot * b.ConfigStep;
    shownId_ = id;
    DeviceText = r->Cells[1];
    IdText = id;
    CommAddrText = QString::number(index);
    // An analog value is a 32-bit number starting at word +2; the other types have their first
    // state word at +1.
    for (int k = 0; k < kEdits; ++k)
        AddrText[k] = QString::number(index + (type_ == int32_t(GwObjType::AnalogValue) ? 2 : 1) + k);
    for (int k = 0; k < 8; ++k)
        BoxCaptions[k] = QString::number(k + 1) + QStringLiteral(" - ") + QString::number(index + k);
    Boxes = 0;
    if (type_ == int32_t(GwObjType::Dimm))
        for (int k = 0; k < kEdits; ++k)
            GroupTitles[k] = r->Element->Nazev(k, false);
    if (rdata && slot >= b.Count) {
        // No slot of the application: nothing to show or read.
        CommAddrText = QStringLiteral("-");
        index_ = 0;
        valid_ = false;
        ReadEnabled = ControlsEnabled = false;
        DataRows.clear();
        CommEdit = QStringLiteral("-");
        emit changed();
        return;
    }
    valid_ = SlotNamesRow();
    // On a mismatch the label shows the row's ID and then the ID found in the slot's
    // configuration, for example "!!! 00ABCD >> 001234!!!".
    if (rdata && !valid_)
        IdText = QStringLiteral("!!! ") + id + QStringLiteral(" >> ") +
                 Hex(model_.ModbusTemp.GetImageLong(cfg_) & 0xFFFFFF, 6) + QStringLiteral("!!!");
    // justRead_ survives when the same slot and device are shown again, so relay ticks and
    // unmarked decimals stay after a grid refresh.
    FromImage(justRead_);
    emit changed();
}

// Rebuilds visibility, values and write offers from the image, which discards typed text and
// clears WriteEnabled. The edit colours are left to the callers.
void TGwDataPanel::FromImage(bool justRead)
{
    const TGwRegImage &img = model_.ModbusTemp;
    const int32_t i = index_;
    const int32_t step = model_.Map.MBObj(type_).DataStep;
    EditVisible.fill(false);
    WriteEnabled.fill(false);
    switch (GwObjType(type_)) {
    case GwObjType::Roll:
    case GwObjType::Dimm:
        for (int k = 0; k < ChannelCount(); ++k)
            EditVisible[k] = true;
        break;
    case GwObjType::Contact:
        // The second state word only where the slot's block holds it.
        EditVisible[0] = true;
        EditVisible[1] = step > 2;
        break;
    case GwObjType::RData:
        break;
    default:
        EditVisible[0] = true;
        break;
    }
    ReadEnabled = ControlsEnabled = valid_;
    DataRows.clear();
    // The slot is not confirmed as this row's, so dashes replace its words and the controls stay
    // disabled.
    if (!valid_) {
        CommEdit = QStringLiteral("-");
        Edits.fill(QStringLiteral("-"));
        ValueText = type_ == int32_t(GwObjType::AnalogValue) ? QStringLiteral("?") : QString();
        return;
    }
    CommEdit = Word(img[i]);
    for (int k = 0; k < kEdits; ++k)
        Edits[k] = EditVisible[k] ? Word(img[i + 1 + k]) : QString();
    switch (GwObjType(type_)) {
    case GwObjType::Relay:
        // The ticks follow the image only after a successful read of this slot; until then all are
        // clear, though the edit already shows the image's word.
        Boxes = justRead ? uint8_t(img[i + 1] & 0xFF) : 0;
        break;
    case GwObjType::Roll:
        // The high byte is the position and the low byte the inclination, both in half percents:
        // $64C8 gives 100 and 200, which BarText labels 50 % and 100 %.
        Bars[0] = std::min(img[i + 1] >> 8, 200);
        Bars[1] = std::min(img[i + 1] & 0xFF, 200);
        break;
    case GwObjType::Dimm:
        for (int k = 0; k < kEdits; ++k)
            Bars[k] = EditVisible[k] ? std::min(img[i + 1 + k] & 0xFF, 200) : 0;
        break;
    case GwObjType::Contact:
        ValueText = (img[i + 1] & 0xFF) ? QStringLiteral("On") : QStringLiteral("Off");
        break;
    case GwObjType::Percent:
        // Shifting by 9 and by 1 halves each byte, so half percents become whole ones: $64C8 reads
        // "50/100 %".
        ValueText = QString::number((img[i + 1] >> 9) & 0x7F) + QLatin1Char('/') +
                    QString::number((img[i + 1] >> 1) & 0x7F) + QStringLiteral(" %");
        break;
    case GwObjType::AnalogValue: {
        // The two registers hold the bit pattern of a float, which memcpy carries over without a
        // numeric conversion: $41C80000 is 25, shown with two decimals and °C for kind 4.
        const uint32_t bits = img.GetImageLong(i + 2);
        Edits[0] = QStringLiteral("$") + Hex(bits, 8);
        float v = 0;
        std::memcpy(&v, &bits, sizeof v);
        const int kind = img[cfg_] >> 8;
        const QLocale loc;
        ValueText = kind == 2   ? loc.toString(double(v), 'f', 1) + QStringLiteral(" %")
                    : kind == 4 ? loc.toString(double(v), 'f', 2) + QStringLiteral(" °C")
                    : kind == 6 ? loc.toString(double(v), 'f', 2) + QStringLiteral(" lux")
                                : loc.toString(double(v), 'f', 2);
        break;
    }
    case GwObjType::RData:
        // Starts at 1 because word +0 already stands in CommEdit; a step of 5 gives four rows.
        for (int32_t r = 1; r < step; ++r)
            DataRows.push_back({QString::number(i + r), Word(img[i + r]),
                                QString::number(img[i + r]) + (justRead ? QString() : QStringLiteral("?"))});
        break;
    default:
        break;
    }
}

void TGwDataPanel::EditChanged(int k, const QString &text)
{
    // An unchanged text returns before anything is marked, so setting an edit to what it already
    // holds offers no write and emits nothing.
    if (k < 0 || k >= kEdits || !ControlsEnabled || !EditVisible[k] || Edits[k] == text)
        return;
    Edits[k] = text;
    if (Writable()) {
        Colours[k] = TGwEditColour::Changed;
        WriteEnabled[k] = true;
    }
    emit changed();
}

void TGwDataPanel::SetRelayBox(int k, bool on)
{
    if (type_ != int32_t(GwObjType::Relay) || k < 0 || k > 7 || !ControlsEnabled)
        return;
    // Box k is bit k: with boxes 0 and 2 ticked (5), ticking box 1 gives 7 and the edit text
    // "$0007".
    Boxes = uint8_t(on ? Boxes | (1u << k) : Boxes & ~(1u << k));
    EditChanged(0, Word(Boxes));
}

void TGwDataPanel::SetRollBars(int32_t position, int32_t inclination)
{
    if (type_ != int32_t(GwObjType::Roll) || !ControlsEnabled)
        return;
    Bars[0] = std::clamp(position, 0, 200);
    Bars[1] = std::clamp(inclination, 0, 200);
    // Position 100 and inclination 50 become "$6432". Clamping to 200 keeps each value within its
    // byte.
    EditChanged(0, Word(uint16_t((Bars[0] << 8) | Bars[1])));
}

void TGwDataPanel::SetDimmLevel(int k, int32_t level)
{
    if (type_ != int32_t(GwObjType::Dimm) || k < 0 || k >= kEdits || !ControlsEnabled)
        return;
    // The clamped level becomes the whole word, so 150 gives "$0096". EditChanged ignores a
    // channel the device does not have.
    Bars[k] = std::clamp(level, 0, 200);
    EditChanged(k, Word(uint16_t(Bars[k])));
}

bool TGwDataPanel::StartRead()
{
    if (!valid_ || index_ <= 0)
        return false;
    const int32_t step = model_.Map.MBObj(type_).DataStep;
    // The empty write list makes this a read only. The model's return value is passed on, and the
    // panel changes only when the callback runs.
    return model_.StartLiveTransfer({}, index_, step, [this](const TGwLiveResult &r) {
        ReadDone(r.Read);
        emit changed();
    });
}

void TGwDataPanel::ReadDone(int32_t result)
{
    // Only 1 counts as success; after any other result the old values stay and just the colours
    // turn red.
    if (result == 1) {
        justRead_ = true;
        FromImage(true);
    }
    const TGwEditColour c = result == 1 ? TGwEditColour::Good : TGwEditColour::Failed;
    // Received data has no state edits to colour, so the communication edit carries the outcome.
    if (type_ == int32_t(GwObjType::RData)) {
        CommColour = c;
        return;
    }
    for (int k = 0; k < kEdits; ++k)
        if (EditVisible[k])
            Colours[k] = c;
}

bool TGwDataPanel::StartWrite(int k)
{
    if (!Writable() || !valid_ || index_ <= 0 || k < 0 || k >= kEdits)
        return false;
    std::vector<std::pair<int32_t, uint16_t>> writes;
    std::vector<int> channels;
    // A dimmer writes every changed channel; relays and rollers the channel of the button.
    for (int c = 0; c < kEdits; ++c) {
        const bool chosen = type_ == int32_t(GwObjType::Dimm) ? Colours[c] == TGwEditColour::Changed : c == k;
        uint16_t v = 0;
        // A text that does not parse as a hexadecimal word is left out, and if nothing remains no
        // transfer starts.
        if (chosen && EditVisible[c] && ParseHexWord(Edits[c], v)) {
            // writes and channels grow together, so entry n of both, and of WriteOk in the
            // callback, refers to the same channel.
            writes.emplace_back(index_ + 1 + c, v);
            channels.push_back(c);
        }
    }
    if (writes.empty())
        return false;
    const int32_t step = model_.Map.MBObj(type_).DataStep;
    // The list is captured by value because the callback may run after this function has returned.
    return model_.StartLiveTransfer(writes, index_, step, [this, channels](const TGwLiveResult &r) {
        // Must come before the loop: ReadDone clears every write offer and colours all visible
        // edits by the read, and the loop then puts back what each failed write needs.
        ReadDone(r.Read);
        // A channel whose write failed stays red and offers its write again, whatever the read.
        for (size_t n = 0; n < channels.size(); ++n) {
            // A write without an entry in WriteOk counts as failed. With channels 0 and 2 and
            // results true and false, channel 0 loses its offer while channel 2 turns red and
            // keeps it.
            const bool ok = n < r.WriteOk.size() && r.WriteOk[n];
            WriteEnabled[channels[n]] = !ok;
            if (!ok)
                Colours[channels[n]] = TGwEditColour::Failed;
        }
        emit changed();
    });
}
