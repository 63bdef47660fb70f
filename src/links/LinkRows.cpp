// The rows of the links grids.
#include "links/LinkRows.h"

#include "base/LanguageTexts.h"
#include "engine/CommandEngine.h"
#include "links/LinkActions.h"
#include "model/Element.h"
#include "model/ElementList.h"
#include "model/LinkRecord.h"
#include "model/Object.h"

#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// A record in state TXREC_NEWx fails this test, so neither grid shows it.
bool Listed(const TZRF8TxRec *rec)
{
    return rec->State == TXREC_READ || rec->State == TXREC_EDIT || rec->State == TXREC_TOWR;
}

void TintAndIcons(const TZRF8TxRec *rec, TLinksRow &row)
{
    // GetFcnImageIndex returns the icons and hands back the colour through its argument; 0 stands
    // for no tint.
    int32_t colour = 0;
    row.Icons = rec->GetFcnImageIndex(colour);
    row.Tint = colour;
}

// A channel's name, or for a channel the installer has not named what the trees show for it (its
// kind and number, "DATA-Tx 2", "Relay"): the transmitter and output columns never stand empty.
QString ChannelName(TZRF8Element *e, int32_t index) { return e ? e->Nazev(index, true) : QString(); }
QString ChannelName(TZRF8Object *o) { return o ? ChannelName(o->Parent, o->Index) : QString(); }

// The device column: the device's name, or for a device the installer has not named what the
// program shows for it elsewhere (its description, the ID for a transmitter without one), so
// that the column never stands empty beside the transmitter.
QString DeviceName(TZRF8Element *e)
{
    if (!e)
        return QString();
    const QString name = e->Nazev(-1, false);
    // A name made only of blanks counts as no name.
    return name.trimmed().isEmpty() ? e->Nazev(-1, true) : name;
}

} // namespace

// Walks the receiver's record chain once. DejSnimac decides for each listed record whether it
// belongs to the selected channel and supplies the description; a null outCh asks about the device
// as a whole.
TLinksForwardFill VazbyForwardRows(TEIOClass *output, int32_t indexSelected, const QString &prefix)
{
    TLinksForwardFill f;
    if (!output || !(output->IsTypeObject() || output->IsTypeElement()))
        return f;
    TZRF8Object *outCh = output->IsTypeObject() ? static_cast<TZRF8Object *>(output) : nullptr;
    TZRF8Element *receiver = outCh ? outCh->Parent : static_cast<TZRF8Element *>(output);
    if (!receiver)
        return f;
    f.GridVisible = true;
    QString text;
    for (TZRF8TxRec *rec = receiver->PrvniTx; rec; rec = rec->Dalsi) {
        // Counted before the filter below, in slots and not in records, so new and multi-slot
        // records can make Used larger than the number of rows.
        if (rec->State == TXREC_NEWx || Listed(rec))
            f.Used += rec->Delka / TXREC_SLOT;
        if (!Listed(rec))
            continue;
        const int32_t id = rec->GetID();
        const int32_t fnc = rec->GetFnc();
        TZRF8Object *ch = nullptr;
        int32_t result = -1;
        // A record with one of these two IDs keeps result -1 and so never gets a row.
        if (id != 0 && id != 0xFFFFFF) {
            ch = TLinksActions::TransmitterOf(rec);
            // A transmitter outside the project is treated as unknown: its row then shows the ID
            // in column 1 and leaves column 2 empty.
            if (ch && !(ch->Parent && ch->Parent->IsInArray(ElementList::Project)))
                ch = nullptr;
            result = receiver->DejSnimac(rec, ch, outCh, text);
            // Raises a 0 to 1 so that these functions are also listed when a single channel is
            // selected; function 1 only for a channel of ObjType 15. A negative result stays
            // negative.
            if (result == 0 && (fnc == 5 || fnc == 6 || fnc == 7 || (fnc == 1 && outCh && outCh->ObjType == 15)))
                result = 1;
        }
        // For a whole device 0 is enough; for a channel the result must be positive.
        if (!(result > 0 || (result == 0 && !outCh)))
            continue;
        TLinksRow row;
        row.Record = rec;
        row.Cells[0] = QString::number(rec->GetRecIndex() + 1);
        if (ch) {
            row.Cells[1] = ChannelName(ch);
            row.Cells[2] = ch->Index < -999 ? LngText(QStringLiteral("SensLFB/LFBDevice")) : DeviceName(ch->Parent);
        } else {
            row.Cells[1] = TZRF8Kernel::IDToStr(id);
        }
        row.Cells[3] = prefix + text;
        TintAndIcons(rec, row);
        if (fnc != 7) {
            QStringList outs;
            QString t;
            // Asks for each output in turn to collect the names of those the record drives; the
            // description returned in t is not used.
            for (TZRF8Object *o = receiver->Objects; o; o = o->Dalsi)
                if (receiver->DejSnimac(rec, ch, o, t) > 0)
                    outs << ChannelName(receiver, o->Index);
            row.Cells[4] = outs.join(QStringLiteral(", "));
        }
        row.Address = rec->Adresa & ~0xF;
        row.ReceiverID = receiver->ID;
        // Taken before the push, so the size is the index this row is about to get.
        if (rec->GetRecIndex() == indexSelected)
            f.CurrentRow = int32_t(f.Rows.size());
        f.Rows.push_back(std::move(row));
    }
    f.Maximum = receiver->MemTx.Length / TXREC_SLOT;
    f.UsedVisible = receiver->MemTx.Length >= TXREC_SLOT;
    // With 32 slots, 28 used leave 4 and give Normal, 29 leave 3 and give Warning, 32 give Error.
    // A table without a single slot also ends in Error, but UsedVisible is then false.
    if (f.Used >= f.Maximum)
        f.BarState = TLinksBarState::Error;
    else if (f.Maximum - f.Used > 3)
        f.BarState = TLinksBarState::Normal;
    else
        f.BarState = TLinksBarState::Warning;
    f.UsedText = QString::number(f.Used) + QStringLiteral(" / ") + QString::number(f.Maximum);
    return f;
}

// Works in two passes: the first sorts the project's records by transmitter ID, the second goes
// through the scope's channels in order and makes the rows from those lists. A scope without
// channels leaves the grid hidden.
TLinksBackFill LinksBackRows(const std::vector<TEIOClass *> &scope, bool separate, bool deviceBranch,
                             const QString &prefix)
{
    TLinksBackFill f;
    std::vector<TZRF8Object *> channels;
    for (TEIOClass *item : scope) {
        if (!item)
            continue;
        if (item->IsTypeObject()) {
            channels.push_back(static_cast<TZRF8Object *>(item));
            ++f.Channels;
        } else if (item->IsTypeElement()) {
            ++f.Devices;
        }
    }
    if (f.Channels == 0)
        return f;
    // Channels passed without their device count as belonging to one device, so a single channel
    // can still reach the narrower layouts below.
    if (f.Devices == 0)
        f.Devices = 1;
    f.GridVisible = true;
    if (f.Channels > 1 || f.Devices > 1) {
        f.ShowCol1 = f.ShowCol2 = true;
    } else if (deviceBranch) {
        f.ShowCol1 = f.ShowCol2 = false;
    } else {
        f.ShowCol1 = false;
        f.ShowCol2 = true;
    }
    TZRF8Elements *list = ProjectElements();
    if (!list)
        return f;
    // The listed records of the project by the transmitter they obey, in list and table
    // order, gathered in one walk over the records; only the scope's transmitters are kept.
    // Crossing every channel of a large scope with every record of the project grew with the
    // square of the project.
    std::unordered_map<int32_t, std::vector<std::pair<TZRF8Element *, TZRF8TxRec *>>> obeying;
    // Creates an empty list for each wanted ID, cut to the 24 bits that records are compared by.
    // Records of other transmitters find no entry later and are dropped.
    for (TZRF8Object *ch : channels)
        if (ch->ID >= 1 && ch->Parent)
            obeying.try_emplace(ch->ID & 0xFFFFFF);
    for (TZRF8Element *e : *list) {
        if (!e->IsInArray(ElementList::Project) || e->MemTx.Length < TXREC_SLOT)
            continue;
        for (TZRF8TxRec *rec = e->PrvniTx; rec; rec = rec->Dalsi) {
            if (!Listed(rec))
                continue;
            const auto it = obeying.find(rec->GetID() & 0xFFFFFF);
            if (it != obeying.end())
                it->second.emplace_back(e, rec);
        }
    }
    int32_t count = 0;
    QString text;
    for (TZRF8Object *ch : channels) {
        if (ch->ID < 1 || !ch->Parent)
            continue;
        const QString devName = DeviceName(ch->Parent);
        const QString chName = ChannelName(ch);
        // The entry exists already, because this loop skips the same channels as the one that
        // filled the keys.
        for (const auto &[e, rec] : obeying[ch->ID & 0xFFFFFF]) {
            // Numbers records and not rows; the rows of a split record share one number.
            ++count;
            TLinksRow row;
            row.Record = rec;
            row.Cells[1] = chName;
            row.ChannelID = ch->ID;
            row.Cells[2] = devName;
            // Only the text is wanted here; that the record obeys the channel is already settled
            // by its ID.
            e->DejSnimac(rec, ch, nullptr, text);
            row.Cells[3] = prefix + text;
            TintAndIcons(rec, row);
            row.Cells[5] = DeviceName(e);
            row.ReceiverID = e->ID;
            row.Address = rec->Adresa & ~0xF;
            row.Cells[0] = QString::number(count);
            // Function 7 gets one row with an empty output column, even when separate is set.
            if (rec->GetFnc() == 7) {
                f.Rows.push_back(std::move(row));
                continue;
            }
            std::vector<TZRF8Object *> outs;
            QString t;
            for (TZRF8Object *o = e->Objects; o; o = o->Dalsi)
                if (e->DejSnimac(rec, ch, o, t) > 0)
                    outs.push_back(o);
            // A record that drives no output still gets its row when separate is set, so it does
            // not vanish from the list.
            if (!separate || outs.empty()) {
                QStringList names;
                for (TZRF8Object *o : outs)
                    names << ChannelName(e, o->Index);
                row.Cells[4] = names.join(QStringLiteral(", "));
                f.Rows.push_back(std::move(row));
                continue;
            }
            for (size_t k = 0; k < outs.size(); ++k) {
                TLinksRow r = row;
                // Record 3 with three outputs becomes 3a, 3b and 3c; the letters start again at a
                // after 26 outputs.
                r.Cells[0] = QString::number(count) + QChar(QLatin1Char('a').unicode() + int(k % 26));
                r.Cells[4] = ChannelName(e, outs[k]->Index);
                // The cleared low four bits make room for the output index: a record at 0x20 with
                // output 2 gives 0x22, which tells split rows apart when one is selected again.
                r.Address = (rec->Adresa & ~0xF) + outs[k]->Index;
                f.Rows.push_back(std::move(r));
            }
        }
    }
    return f;
}

int32_t VazbyZpetReselect(const std::vector<TLinksRow> &rows, int32_t channelID, int32_t receiverID, int32_t row,
                          int32_t address)
{
    const int32_t n = int32_t(rows.size());
    if (n == 0)
        return -1;
    // For address 0x22 a row at 0x22 or at 0x20 matches, so the record is found again after the
    // split per output has been switched off. The search runs from the end, so the last match
    // wins.
    for (int32_t i = n - 1; i >= 0; --i)
        if (rows[size_t(i)].ReceiverID == receiverID &&
            (rows[size_t(i)].Address == address || rows[size_t(i)].Address == (address & ~0xF)))
            return i;
    // A row number that no longer exists starts the search at the last row.
    for (int32_t i = (row >= 0 && row < n) ? row : n - 1; i >= 0; --i)
        if (rows[size_t(i)].ChannelID == channelID)
            return i;
    return (row >= 0 && row < n) ? row : 0;
}

std::vector<TEIOClass *> LinksDeviceScope(TZRF8Element *device)
{
    std::vector<TEIOClass *> scope;
    if (!device)
        return scope;
    scope.push_back(device);
    // The device stands before its channels, so LinksBackRows counts exactly one device for this
    // scope.
    for (TZRF8Object *o = device->Objects; o; o = o->Dalsi)
        scope.push_back(o);
    return scope;
}
