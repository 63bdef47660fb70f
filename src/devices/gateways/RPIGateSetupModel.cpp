/*
 * Holds the working state behind a gateway's configuration window: the project channels offered
 * for publishing, the channels chosen, their PIDs and items, the sitemap and the edited label. The
 * constructor scans the project into a list of publishable channels, and the add list is that list
 * minus the channels already chosen. Adding a channel looks it up in the project, appends a record
 * and lets that record create its PIDs in the shared PID list. Edits then go to single PIDs, while
 * other methods turn the records into row texts for display. Export walks the chosen channels in
 * row order and writes two files, the configuration and the item definitions.
 */
#include "devices/gateways/RPIGateSetupModel.h"

#include "base/AppPaths.h"
#include "base/AtomicFile.h"
#include "base/LanguageTexts.h"
#include "model/Element.h"
#include "model/ElementList.h"
#include "model/LinkRecord.h"
#include "model/Object.h"
#include "model/WindowTitle.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Pads with zeros to at least the given number of digits and does not cut longer values, so
// callers mask first where the width matters: Hex(0x13A0, 6) gives "0013A0".
QString Hex(uint32_t v, int digits) { return QStringLiteral("%1").arg(v, digits, 16, QLatin1Char('0')).toUpper(); }

// A channel the gateway can publish: one that sends a message type other than the destination's.
bool Publishable(int32_t msgType) { return msgType != -1 && msgType != 13 && msgType < 15; }

// The file's bytes: a byte-order mark, then every line ended by CR LF.
QByteArray FileBytes(const QStringList &lines)
{
    QByteArray b("\xEF\xBB\xBF");
    for (const QString &l : lines)
        b += l.toUtf8() + "\r\n";
    return b;
}

} // namespace

// The position in this list is the index OwnerIndex returns. An entry stands for one two-bit
// driver field or for none, so a mask joining two drivers, such as 0x000F, has no entry.
const std::vector<std::pair<QString, uint16_t>> &TRPiGateSetupModel::OwnerItems()
{
    static const std::vector<std::pair<QString, uint16_t>> items = {
        {QStringLiteral("0x0000 (-)none"), 0}, {QStringLiteral("0x0003 (a)K5CH"), 3},
        {QStringLiteral("0x000C (b)"), 12},    {QStringLiteral("0x0030 (c)"), 48},
        {QStringLiteral("0x00C0 (d)"), 192},   {QStringLiteral("0x0300 (e)"), 768},
        {QStringLiteral("0x0C00 (f)"), 3072},  {QStringLiteral("0x3000 (g)"), 0x3000},
        {QStringLiteral("0xC000 (h)"), 0xC000}};
    return items;
}

// The texts start with the mask and a space because ParseMaskText reads the first word back:
// "0x000C Drv b" gives 12.
const QStringList &TRPiGateSetupModel::ChangeMaskItems()
{
    static const QStringList items = {QStringLiteral("0x0000 None"),  QStringLiteral("0x0003 Drv a"),
                                      QStringLiteral("0x000C Drv b"), QStringLiteral("0x0030 Drv c"),
                                      QStringLiteral("0x00C0 Drv d"), QStringLiteral("0x0300 Drv e"),
                                      QStringLiteral("0x0C00 Drv f"), QStringLiteral("0x3000 Drv g"),
                                      QStringLiteral("0xC000 Drv h"), QStringLiteral("0xFFFF All Drv")};
    return items;
}

// The order must follow TValueType, since the position of a text equals the value type it names.
const QStringList &TRPiGateSetupModel::ValueTypeItems()
{
    static const QStringList items = {QStringLiteral("0 - Unknown"), QStringLiteral("1 - Int32"),
                                      QStringLiteral("2 - Float"), QStringLiteral("3 - Bool"),
                                      QStringLiteral("4 - String")};
    return items;
}

const QStringList &TRPiGateSetupModel::RWItems()
{
    static const QStringList items = {QString(), QStringLiteral("R"), QStringLiteral("W"), QStringLiteral("RW")};
    return items;
}

// FillListenList has to run before FillChannelAddCombo, which filters its result. No channel is
// chosen yet at this point, so the add list starts as a full copy of the listen list.
TRPiGateSetupModel::TRPiGateSetupModel(TZRF8Element &gateway, TZRF8Elements *project)
    : prvek_(gateway), project_(project)
{
    label_ = prvek_.Nazev(-1, false);
    // The sitemap starts with one frame under its root.
    if (TOPENHABSITEMAP *frame = siteMap_.AddNewElement(siteMap_.GetFirstElement(), -1))
        frame->SetConfig(true, QStringLiteral("Frame"), QString(), QStringLiteral("Kelvado - test"), {}, {}, {}, {},
                         {});
    FillListenList();
    FillDestList();
    FillChannelAddCombo();
}

QString TRPiGateSetupModel::Caption() const
{
    return DeviceWindowTitle(prvek_, LngText(QStringLiteral("Config/Setting")));
}

// The comparison is with the last text set, not with the stored name. Going from "A" to "B" and
// back to "A" therefore leaves the change flag set, and StoreName writes "A" again.
void TRPiGateSetupModel::SetLabelText(const QString &text)
{
    if (text == label_)
        return;
    label_ = text;
    changeLabels_ = true;
}

// Writes the label under both index -1 and index 0. Without a changed label nothing is touched,
// and clearing the flag makes a second call do nothing.
void TRPiGateSetupModel::StoreName()
{
    if (!changeLabels_)
        return;
    prvek_.NastavNazev(-1, label_);
    prvek_.NastavNazev(0, label_);
    prvek_.ZmenaZobrazeni = true;
    changeLabels_ = false;
}

// Builds groups of one device row followed by its channel rows; FillChannelAddCombo and
// AddFromAddList rely on that order. Without a project the list stays empty.
void TRPiGateSetupModel::FillListenList()
{
    listen_.clear();
    if (!project_)
        return;
    for (TZRF8Element *e : *project_) {
        // The gateway itself is left out, so it cannot be offered its own channels.
        if (e == &prvek_ || !e->IsInArray(ElementList::Project))
            continue;
        bool first = true;
        for (TZRF8Object *o = e->Objects; o; o = o->Dalsi) {
            if (!Publishable(e->DejTyp(o, false)))
                continue;
            // Cut to 24 bits because the channel index is added above them. Device 0x2013A0 with
            // channel 2 gives 0x022013A0 before the key bit is added.
            const uint32_t device = uint32_t(e->ID) & 0xFFFFFF;
            // The device row waits for the first publishable channel, so a device without one gets
            // no row.
            if (first) {
                listen_.push_back({QLatin1Char('<') + e->Nazev(-1, false) + QStringLiteral("> All"), device, true});
                first = false;
            }
            const QString text = QStringLiteral("- ") + e->Nazev(o->Index, false, false, true) + QStringLiteral("[#") +
                                 Hex(uint32_t(e->DejTyp(o, true)) & 0xFF, 2) + QLatin1Char(']');
            listen_.push_back({text, device + ((uint32_t(o->Index) & 15) << 24) + kChannelKeyBit, false});
        }
    }
}

// Lists the elements holding a transmit record aimed at this gateway. A row is added per matching
// record, so an element with two such records appears twice.
void TRPiGateSetupModel::FillDestList()
{
    dest_.clear();
    if (!project_)
        return;
    const int32_t gateway = prvek_.ID & 0xFFFFFF;
    for (TZRF8Element *e : *project_)
        for (TZRF8TxRec *r = e->PrvniTx; r; r = r->Dalsi) {
            // A record counts when its target is the gateway, the low four bits of its byte 3 are
            // 13 (the message type Publishable turns away), its state lies from TXREC_NEWx to
            // TXREC_TOWR, and its byte 8 is 0.
            if (r->GetID() != gateway || (r->GetRecData(3, 0xFF) & 0x0F) != 0x0D || r->State < TXREC_NEWx ||
                r->State > TXREC_TOWR || r->GetRecData(8, 0xFF) != 0)
                continue;
            dest_.push_back({e->Nazev(-1, false) + QStringLiteral(" (") + e->Nazev(63, false) + QLatin1Char(')'), e});
        }
}

// Must run again whenever the chosen channels change, or the list would still offer a channel
// already added.
void TRPiGateSetupModel::FillChannelAddCombo()
{
    add_.clear();
    const TRPIGateListItem *device = nullptr;
    for (const TRPIGateListItem &it : listen_) {
        if (it.Device) {
            // Held back until a channel of this device proves to be still free; a device whose
            // channels are all chosen thus gets no row. The pointer stays valid because listen_ is
            // not changed in this loop.
            device = &it;
            continue;
        }
        if (channels_.Find(int32_t(it.Value), 0))
            continue;
        if (device) {
            add_.push_back(*device);
            device = nullptr;
        }
        add_.push_back(it);
    }
}

QString TRPiGateSetupModel::ChannelNotFoundText(uint32_t key)
{
    return QStringLiteral("Kanal 0x") + Hex(key, 8) + QStringLiteral(" nebyl v projektu nalezen!");
}

// Returns nullptr, with nothing inserted, when the key finds no object or the object has no
// parent. It does not check whether the channel is already chosen; AddFromAddList takes its keys
// from add_, which leaves those out.
TRPIGATEK5CH *TRPiGateSetupModel::AddChannel(uint32_t key)
{
    TZRF8Object *o = project_ ? project_->SearchID(int32_t(key), ElementList::Project) : nullptr;
    if (!o || !o->Parent)
        return nullptr;
    auto ch = std::make_unique<TRPIGATEK5CH>();
    // Has to come before PIDsDefine, which picks the template by the message type stored in the
    // record.
    ch->UpdateDataFromObj(o);
    TRPIGATEK5CH *c = channels_.Insert(std::move(ch), 0);
    c->PIDsDefine(pids_, RPIGate::kDrvChannel);
    return c;
}

// With rows D1, c1, c2, D2, c3, selecting row 0 adds c1 and c2, or c1, c2 and c3 with
// allFollowing. Selecting row 2 adds c2 alone, whatever allFollowing says. A negative selection
// counts as row 0. The result holds the keys that could not be added.
std::vector<uint32_t> TRPiGateSetupModel::AddFromAddList(int32_t selected, bool allFollowing)
{
    std::vector<uint32_t> missing;
    std::vector<uint32_t> keys;
    bool inDevice = false;
    for (int32_t i = std::max(selected, 0); i < int32_t(add_.size()); ++i) {
        const TRPIGateListItem &it = add_[size_t(i)];
        if (it.Device) {
            if (inDevice && !allFollowing)
                break;
            inDevice = true;
            continue;
        }
        keys.push_back(it.Value);
        if (!inDevice)
            break; // a channel row alone
    }
    // A key that fails is noted and the rest are still tried.
    for (uint32_t k : keys)
        if (!AddChannel(k))
            missing.push_back(k);
    // Rebuilds add_ once after the whole batch, so row numbers taken before the call no longer
    // apply.
    FillChannelAddCombo();
    return missing;
}

QStringList TRPiGateSetupModel::ChannelRows() const
{
    QStringList rows;
    for (int32_t i = 0; i < channels_.Count(); ++i) {
        const TRPIGATEK5CH &c = *channels_.At(i);
        rows << Hex(c.Cfg[0] & 0xFFFFFF, 6) + QLatin1Char('/') + QString::number((c.Cfg[0] >> 24) & 0x0F) +
                    QLatin1Char(' ') + c.Popis;
    }
    return rows;
}

// Gives six rows, one per slot, so the row number is the slot number. The PID pointers belong to
// pids_ and are valid until that record is deleted there.
std::vector<TRPIGateSlotRow> TRPiGateSetupModel::SlotRows(const TRPIGATEK5CH &ch) const
{
    std::vector<TRPIGateSlotRow> rows;
    for (int i = 0; i < 6; ++i) {
        TRPIGateSlotRow r;
        r.Text = QStringLiteral("[%1] (%2)").arg(i).arg(ch.PIDs[i]);
        // A slot up to 10 holds a value type, so there is no record to look up and the row shows
        // just the number.
        if (ch.PIDs[i] > RPIGate::kMaxSmallValue)
            r.PID = pids_.Search(ch.PIDs[i]);
        if (r.PID)
            r.Text += QStringLiteral(" / ") + r.PID->PrefixName + QStringLiteral(" ____ ") + r.PID->PostFixName;
        rows.push_back(r);
    }
    return rows;
}

// One set bit of a two-bit field is enough to show its letter: 0x0013 gives "0x0013 a,c,", with
// the trailing comma.
QString TRPiGateSetupModel::ChangeMaskText(uint16_t mask)
{
    QString t = QStringLiteral("0x") + Hex(mask, 4) + QLatin1Char(' ');
    for (int i = 0; i < 8; ++i)
        if (mask & (0x0003 << (2 * i)))
            t += QChar(char16_t('a' + i)) + QLatin1Char(',');
    return t;
}

// Needs an exact match; for any other mask it returns -1, and InvalidOwnerText supplies a text to
// show instead.
int32_t TRPiGateSetupModel::OwnerIndex(uint16_t mask)
{
    const auto &items = OwnerItems();
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].second == mask)
            return int32_t(i);
    return -1;
}

QString TRPiGateSetupModel::InvalidOwnerText(uint16_t mask)
{
    return QStringLiteral("0x") + Hex(mask, 4) + QStringLiteral(" (?) Invalid owner!!!");
}

// Reads the first word as hexadecimal after "0x", else as decimal: "48" gives 48. Unreadable text
// and values above 0xFFFF give 0, which a caller cannot tell from a real mask of 0.
uint16_t TRPiGateSetupModel::ParseMaskText(const QString &text)
{
    const QString t = text.trimmed().section(QLatin1Char(' '), 0, 0);
    bool ok = false;
    const uint32_t v =
        t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? t.mid(2).toUInt(&ok, 16) : t.toUInt(&ok, 10);
    return ok && v <= 0xFFFF ? uint16_t(v) : 0;
}

QString TRPiGateSetupModel::PIDGroupCaption(const TRPIGATEPID &pid)
{
    return QStringLiteral("PID%1 [%2]").arg(pid.PID).arg(pid.ValueType) + pid.PrefixName;
}

void TRPiGateSetupModel::WritePID(TRPIGATEPID &pid, const TPIDSettings &s)
{
    pid.NewSetting(s.ValueType, s.OwnerMask, s.ChangeMask, s.PrefixName, s.PostFixName, s.RW);
    pid.NewDistance(s.MinValue, s.MaxValue, s.Step, s.Resolution, s.Scale);
}

void TRPiGateSetupModel::WriteLogAndExport(TRPIGATEPID &pid, bool log, const TZOXMLE &zoXml)
{
    pid.LogEnabled = log;
    pid.ZoXml = zoXml;
}

// The texts are checked before the PID is touched, so refused settings leave its present item as
// it was.
TOPENHABITEM::TCheck TRPiGateSetupModel::WriteOHItem(TRPIGATEPID &pid, const TOPENHABITEM &settings)
{
    const TOPENHABITEM::TCheck check = settings.CheckTexts();
    if (check != TOPENHABITEM::ohiOK)
        return check;
    // Replaces the old item with a new empty one, so pointers to the old item must not be used
    // afterwards. Config follows because AddOHItem sets the item's PIDs from the RW text, while
    // the settings bring their own.
    TOPENHABITEM *item = pid.AddOHItem();
    item->Config(settings.Enabled, settings.PIDRD, settings.PIDWR, settings.ItemType, settings.Name, settings.Text,
                 settings.Icon, settings.Groups, settings.Actions);
    return check;
}

QString TRPiGateSetupModel::CheckText(TOPENHABITEM::TCheck check) const
{
    const pugi::xml_document *doc = prvek_.lngSoubor;
    switch (check) {
    case TOPENHABITEM::ohiBadName:
        return LngText(doc, QStringLiteral("RPIGate/Config/BadItemName"));
    case TOPENHABITEM::ohiBadText:
        return LngText(doc, QStringLiteral("RPIGate/Config/BadItemText"));
    case TOPENHABITEM::ohiBadGroups:
        return LngText(doc, QStringLiteral("RPIGate/Config/BadItemGroups"));
    case TOPENHABITEM::ohiBadActions:
        return LngText(doc, QStringLiteral("RPIGate/Config/BadItemActions"));
    default:
        return QString();
    }
}

// An empty name adds nothing even when the check returns ohiOK, so that result alone does not
// prove an item was added.
TOPENHABITEM::TCheck TRPiGateSetupModel::AddFreeItem(const QString &itemType, const QString &name)
{
    auto item = std::make_unique<TOPENHABITEM>();
    item->Config(true, 0, 0, itemType, name, {}, {}, {}, {});
    const TOPENHABITEM::TCheck check = item->CheckTexts();
    if (check == TOPENHABITEM::ohiOK && !name.isEmpty())
        freeItems_.push_back(std::move(item));
    return check;
}

QStringList TRPiGateSetupModel::FreeItemRows() const
{
    QStringList rows;
    for (const auto &i : freeItems_)
        rows << (i ? i->ItemType + QLatin1Char(' ') + i->Name + QStringLiteral(" (") + i->Groups + QLatin1Char(')')
                   : QStringLiteral("--- empty ---"));
    return rows;
}

QStringList TRPiGateSetupModel::SiteMapRows() const
{
    QStringList rows;
    for (int32_t i = 0; i < siteMap_.Count(); ++i) {
        const TOPENHABSITEMAP &n = *siteMap_.At(i);
        rows << QString(n.Level, QLatin1Char('-')) + QStringLiteral("[%1] ").arg(n.Index) + n.ItemType +
                    QLatin1Char(' ') + n.ItemName + QStringLiteral(" \"") + n.LabelText + QLatin1Char('"');
    }
    return rows;
}

// Clears both lists, then writes a channel's line followed by the lines of its PIDs in slot order.
// PIDs are reached through the slots, so a record no channel refers to is not written.
void TRPiGateSetupModel::BuildExport(QStringList &config, QStringList &items) const
{
    config.clear();
    items.clear();
    QString line;
    for (int32_t i = 0; i < channels_.Count(); ++i) {
        const TRPIGATEK5CH &c = *channels_.At(i);
        c.EncodeTSVLine(line);
        config << line;
        for (uint16_t slot : c.PIDs) {
            // Slots still holding a value type, and numbers without a record, are skipped.
            const TRPIGATEPID *p = slot > RPIGate::kMaxSmallValue ? pids_.Search(slot) : nullptr;
            if (!p)
                continue;
            p->EncodeTSVLine(line, QStringLiteral("PID"));
            config << line;
            if (p->LogEnabled) {
                p->EncodeTSVLine(line, QStringLiteral("k5logd"));
                config << line;
            }
            if (p->ZoXml.Enabled) {
                p->EncodeTSVLine(line, QStringLiteral("zoxmle"));
                config << line;
            }
            if (p->OHItem) {
                p->OHItem->EncodeTSVLine(line, QStringLiteral("OHI"));
                config << line;
                // An item whose texts would break the items file has no definition line.
                if (p->OHItem->EncodeTSVLine(line, QStringLiteral("OHILINE")) == -1)
                    items << line.mid(8);
            }
        }
    }
}

// An empty text means export may go ahead. ExportGatewayFiles does not ask this itself, and
// without channels it would write files holding just the byte-order mark.
QString TRPiGateSetupModel::ExportRefusal() const
{
    return channels_.Count() == 0 ? LngText("RPIGate/Config/ExportNoChannel") : QString();
}

QString TRPiGateSetupModel::DefaultConfigFile()
{
    return QDir(AppPaths::DataFolder()).filePath(QStringLiteral("kelvado.config"));
}

// Returns an empty text on success, else the path and the error. The items file goes into the
// folder of the configuration file.
QString TRPiGateSetupModel::ExportGatewayFiles(const QString &configFile) const
{
    const QString configPath = configFile.isEmpty() ? DefaultConfigFile() : configFile;
    const QString itemsPath = QFileInfo(configPath).dir().filePath(QStringLiteral("default.items"));
    QStringList config, items;
    BuildExport(config, items);
    QString error;
    if (!WriteFileAtomically(configPath, FileBytes(config), &error))
        return configPath + QStringLiteral(": ") + error;
    // By now the new configuration is already in place, so a failure here leaves it next to the
    // previous items file.
    if (!WriteFileAtomically(itemsPath, FileBytes(items), &error))
        return itemsPath + QStringLiteral(": ") + error;
    return QString();
}
