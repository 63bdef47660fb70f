// Link list display.
#include "links/TxRecGridSetup.h"

#include "base/IniFile.h"
#include "base/LanguageTexts.h"
#include "model/Element.h"
#include "model/ElementList.h"
#include "model/LinkRecord.h"
#include "model/Object.h"

#include <algorithm>

// ---------------------------------------------------------------------------------------------
// One link row

TZRF8TxRecDisplay::TZRF8TxRecDisplay(TZRF8TxRec *record, TEIOClass *input)
{
    // Clear sets OutDevID to 0, so SetRec cannot mistake the fresh display for one that already
    // shows the record. It does not touch Tag, Next or the Ext fields, which is why Tag and the
    // Ext fields are set separately here.
    Clear();
    Tag = 0;
    SetRec(record, input);
    ExtString.clear();
    ExtObject = 0;
}

TZRF8TxRecDisplay::~TZRF8TxRecDisplay()
{
    Clear();
    // Only the link is dropped. FreeTRDArray deletes the chain one by one, so deleting the
    // successor here would free it twice.
    Next = nullptr;
}

void TZRF8TxRecDisplay::Clear()
{
    OutDevID = 0;
    Index = 0;
    OutDevice = nullptr;
    RecState = 0;
    RecData.fill(0xFF);
    InID = 0;
    BackgroundColor = 0;
    FcnImageIndex = 0;
    InDevName.clear();
    InObjName.clear();
    OutDevName.clear();
    OutObjName.clear();
    FcnInState.clear();
    FcnText.clear();
    FcnFullText.clear();
    Changed = true;
}

int32_t TZRF8TxRecDisplay::SetRec(TZRF8TxRec *record, TEIOClass *input)
{
    if (!record) {
        Clear();
        return -1;
    }
    // Unlike a null record, a record without a receiver leaves the display as it was.
    if (!record->Prvek)
        return -1;
    // The same receiver and slot as before need only a comparison with the kept bytes. An OutDevID
    // of 0 means a cleared display, which must be filled completely.
    if (OutDevID == record->Prvek->ID && Index == record->GetRecIndex() && OutDevID != 0) {
        OutDevice = record->Prvek;
        return UpdateData(true, record, input);
    }
    OutDevID = record->Prvek->ID;
    Index = record->GetRecIndex();
    OutDevice = record->Prvek;
    const int32_t r = UpdateData(false, record, input);
    Changed = true;
    return r;
}

// Tries the cheapest way first: the record hint, then the receiver hint, then the project list by
// ID, and last the receiver's record chain. The hints are dereferenced, so they must be null or
// point to living objects.
TZRF8TxRec *TZRF8TxRecDisplay::SearchTxRec(int32_t receiverID, int32_t slot, TZRF8TxRec *recordHint,
                                           TZRF8Element *receiverHint)
{
    if (receiverID <= 0 && receiverHint)
        receiverID = receiverHint->ID;
    if (receiverID <= 0 || slot < 0)
        return nullptr;
    // The hint is taken only if slot and receiver both match; otherwise it is ignored and the
    // search goes on.
    if (recordHint && recordHint->Adresa == slot * TXREC_SLOT && recordHint->Prvek &&
        recordHint->Prvek->ID == receiverID)
        return recordHint;
    TZRF8Element *receiver = receiverHint && receiverHint->ID == receiverID ? receiverHint : nullptr;
    if (!receiver && ProjectElements())
        receiver = ProjectElements()->SearchElementID(receiverID, ElementList::All, false);
    if (!receiver)
        return nullptr;
    // Compares start addresses, so a slot in the middle of a longer record finds nothing.
    for (TZRF8TxRec *t = receiver->PrvniTx; t; t = t->Dalsi)
        if (t->Adresa == slot * TXREC_SLOT)
            return t;
    return nullptr;
}

TZRF8TxRec *TZRF8TxRecDisplay::GetTxRec(TZRF8TxRec *recordHint) const
{
    // OutDevice serves as the receiver hint, so the receiver must still exist when this is called.
    return SearchTxRec(OutDevID, Index, recordHint, OutDevice);
}

int32_t TZRF8TxRecDisplay::UpdateData(bool onlyChanges, TZRF8TxRec *recordHint, TEIOClass *input)
{
    TZRF8TxRec *rec = SearchTxRec(OutDevID, Index, recordHint, OutDevice);
    if (!rec) {
        // The texts stay as they were; only the state tells that the record was not found. A
        // record found later differs from -1 by its state and is then read completely.
        RecState = -1;
        return -1;
    }
    OutDevice = rec->Prvek;
    OutDevID = OutDevice->ID;
    OutDevName = OutDevice->TreeCacheText;
    bool differs = RecState != rec->State;
    RecState = rec->State;
    for (int32_t i = 0; i < 16; ++i) {
        const uint8_t b = uint8_t(rec->GetRecData(i, 0xFF));
        // The byte is stored even when a difference is already known, so RecData is complete after
        // the loop.
        differs = differs || RecData[size_t(i)] != b;
        RecData[size_t(i)] = b;
    }
    // Everything below is skipped for an unchanged record. OutDevName is set above this test and
    // so follows the device on each call.
    if (!differs && onlyChanges)
        return -1;
    InID = rec->GetID();
    const bool lfb = (InID & 0xFF0000) == 0x040000;
    TZRF8Object *obj = nullptr;
    TZRF8Element *candidate = nullptr;
    if (input && input->IsTypeObject())
        candidate = static_cast<TZRF8Object *>(input)->Parent;
    else if (input && input->IsTypeElement())
        candidate = static_cast<TZRF8Element *>(input);
    // The caller's input is asked first, which spares the search through the project when the
    // transmitter belongs to it.
    if (candidate)
        obj = candidate->ObjectOfTxID(InID, true);
    if (!obj) {
        // IDs of the form 0x04xxxx are looked up in the receiver itself, all others in the whole
        // element list.
        if (lfb)
            obj = OutDevice->ObjectOfTxID(InID, true);
        else if (ProjectElements())
            obj = ProjectElements()->SearchID(InID, ElementList::All);
    }
    // A device or channel the installer has not named shows what the trees show for it (its kind,
    // "DATA-Tx 2"), so that the transmitter's columns never stand empty.
    if (lfb) {
        InDevName = LngText(QStringLiteral("SensLFB/LFBDevice"));
        // Without an object the ID is shown as six hex digits: 0x04000A gives "04000A".
        InObjName = obj ? obj->Nazev(true)
                        : QStringLiteral("%1").arg(uint32_t(InID) & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper();
    } else if (obj && obj->Parent) {
        InDevName = obj->Parent->Nazev(-1, false);
        if (InDevName.trimmed().isEmpty())
            InDevName = obj->Parent->Nazev(-1, true);
        InObjName = obj->Nazev(true);
    } else {
        InDevName = QStringLiteral("?");
        InObjName = QStringLiteral("?");
    }
    FcnImageIndex = rec->GetFcnImageIndex(BackgroundColor);
    FcnFullText = rec->GetFunctionName(obj, true, true);
    // Splits at the first arrow: "A -> B" gives the input state "A" and the function text "B". The
    // 4 is the length of the separator. Without an arrow the whole text is the function.
    const qsizetype at = FcnFullText.indexOf(QStringLiteral(" -> "));
    if (at >= 0) {
        FcnInState = FcnFullText.left(at);
        FcnText = FcnFullText.mid(at + 4, 200);
    } else {
        FcnInState.clear();
        FcnText = FcnFullText;
    }
    OutObjName = rec->GetOutputsName(-1, false);
    return -1;
}

// ---------------------------------------------------------------------------------------------
// Grid layout

TZRF8TxRecGridSetup::TZRF8TxRecGridSetup() = default;

TZRF8TxRecGridSetup::~TZRF8TxRecGridSetup() { FreeTRDArray(); }

// Turns a column type into its position. The low four bits of mode give the number of columns, at
// least 2; 0x40 swaps types 1 with 2 and 4 with 5; 0x20 puts type 6 at column 1 and moves the
// later ones right. For mode 0x65, type 2 is swapped to 1 and moved to column 2, while type 5
// lands on column 5 and gives -1, as only five columns exist.
int32_t TZRF8TxRecGridSetup::GetColIndex(int32_t mode, int32_t type)
{
    if (mode < 0 || type < 0 || type >= TypeCount)
        return -1;
    int32_t col = type;
    if (mode & 0x40) {
        static const int32_t swap[TypeCount] = {0, 2, 1, 3, 5, 4, 6};
        col = swap[type];
    }
    if (mode & 0x20) {
        if (type == 6)
            col = 1;
        else if (col >= 1)
            col += 1;
    } else if (type == 6) {
        return -1;
    }
    const int32_t count = std::max(mode & 15, 2);
    return col < count ? col : -1;
}

int32_t TZRF8TxRecGridSetup::GetColType(int32_t mode, int32_t column)
{
    if (mode < 0 || column < 0)
        return -1;
    const int32_t count = std::max(mode & 15, 2);
    if (column >= count)
        return -1;
    // Undoes the steps of GetColIndex in reverse order, first the inserted column and then the
    // swap. For mode 0x65, column 2 becomes 1 and then type 2. The swap table is its own inverse,
    // so both methods use the same one.
    int32_t type = column;
    if (mode & 0x20)
        type = column == 0 ? 0 : (column == 1 ? 6 : column - 1);
    if (mode & 0x40) {
        static const int32_t swap[TypeCount] = {0, 2, 1, 3, 5, 4, 6};
        type = swap[type];
    }
    if (type == 6 && !(mode & 0x20))
        return -1;
    return type >= TypeCount ? -1 : type;
}

bool TZRF8TxRecGridSetup::TypeHidden(int32_t type) const
{
    // The bits belong to types and not to positions, so a hidden column stays the right one when
    // 0x40 swaps the order. Types 0, 3 and 6 cannot be hidden.
    switch (type) {
    case 2:
        return iMode & 0x100;
    case 1:
        return iMode & 0x200;
    case 5:
        return iMode & 0x400;
    case 4:
        return iMode & 0x800;
    default:
        return false;
    }
}

void TZRF8TxRecGridSetup::SetRowCount(int32_t n)
{
    // The width of each row comes from ColCount, so ColWidths must have its new size before this
    // is called. The header row is included in n and always remains.
    const size_t cols = size_t(std::max(ColCount(), 1));
    Rows.resize(size_t(std::max(n, 1)));
    for (auto &r : Rows)
        r.resize(cols);
}

void TZRF8TxRecGridSetup::EmptyRow(int32_t row)
{
    if (row < 0 || row >= int32_t(Rows.size()))
        return;
    for (TCell &c : Rows[size_t(row)])
        c = TCell();
}

void TZRF8TxRecGridSetup::GridInit(int32_t mode, bool show, bool enabled, int32_t rowCount)
{
    bool force = false;
    // A negative mode keeps the current one. A real change forces the widths to be set again,
    // because a column may now hold another type.
    if (mode >= 0 && mode != iMode) {
        iMode = mode;
        force = true;
    }
    if (iMode < 0) {
        iMode = 0;
        force = true;
    }
    // Hidden while the layout changes; the end of the method shows it again if show is set.
    if (!show || force)
        Visible = false;
    FcnPrefixString = QStringLiteral("  ");
    auto width = [this](const QString &s) { return TextWidth ? TextWidth(s) : int32_t(s.size()) * 4; };
    // Lengthens the prefix until it is wider than 20. Without TextWidth a character counts as 4,
    // so the loop ends at six blanks (24). The limit of 40 characters ends it when the measured
    // width does not grow.
    while (width(FcnPrefixString) <= 20 && FcnPrefixString.size() < 40)
        FcnPrefixString += QLatin1Char(' ');
    const int32_t cols = std::max(iMode & 15, 2);
    if (cols != ColCount()) {
        // Must come before SetRowCount, which reads the new column count from here. Added columns
        // start with width 0 and get their real width in GridColWidthUpdate.
        ColWidths.resize(size_t(cols), 0);
        force = true;
        SetRowCount(std::max(int32_t(Rows.size()), 2));
    }
    if (Rows.empty())
        SetRowCount(2);
    for (int32_t c = 0; c < cols; ++c) {
        const int32_t type = GetColType(iMode, c);
        QString header;
        switch (type) {
        case 0:
            header = LngTextDef(QStringLiteral("ControlTab/Col0"), QString());
            break;
        case 5:
            header = LngTextAlt(QStringLiteral("ControlTab/Col5"), QStringLiteral("ControlTab/Col2"));
            break;
        case 6:
            header = LngTextDef(QStringLiteral("ControlTab/Col6"), QString());
            break;
        default:
            if (type > 0)
                header = LngText(QStringLiteral("ControlTab/Col%1").arg(type));
            break;
        }
        TCell &cell = Rows[0][size_t(c)];
        if (cell.Text != header) {
            cell.Text = header;
            if (!header.isEmpty())
                force = true;
        }
    }
    GridColWidthUpdate(force, true);
    // rowCount includes the header row, and -1 leaves the rows alone. A value of 1 or less still
    // keeps one row below the header, emptied.
    if (rowCount != -1 && rowCount != int32_t(Rows.size())) {
        if (rowCount > 1) {
            SetRowCount(rowCount);
        } else {
            SetRowCount(2);
            EmptyRow(1);
        }
    }
    if (show)
        Visible = true;
    Enabled = enabled;
}

// Matches two stores: ColWidths by column, as the grid shows them, and iColWidth by type, which
// survives a change of mode. Returns 1 when a shown width was changed, 0 when not and -1 before a
// mode is set.
int32_t TZRF8TxRecGridSetup::GridColWidthUpdate(bool force, bool finalRead)
{
    if (iMode < 0)
        return -1;
    int32_t result = 0;
    for (int32_t c = 0; c < ColCount(); ++c) {
        const int32_t type = GetColType(iMode, c);
        if (type < 0)
            continue;
        int32_t &w = ColWidths[size_t(c)];
        const bool hidden = TypeHidden(type);
        const int32_t wanted = hidden ? 0 : std::max(iColWidth[size_t(type)], MinimumWidth(type));
        if (wanted == w)
            continue;
        // The stored width wins, and a width changed in the grid since the last read is lost.
        if (force) {
            w = wanted;
            result = 1;
        } else if (hidden) {
            // Keeps the current width before the column shrinks to 0, so that it comes back with
            // it. A width below the minimum is not kept.
            if (w >= MinimumWidth(type))
                iColWidth[size_t(type)] = w;
            w = 0;
            result = 1;
        } else if (w == 0) {
            w = wanted;
            // Here the grid's width is the newer one and goes into the store. Without finalRead
            // the difference is left as it is.
            result = 1;
        } else if (finalRead && w > 0) {
            iColWidth[size_t(type)] = w;
        }
    }
    if (finalRead)
        GridColWidthRead();
    return result;
}

void TZRF8TxRecGridSetup::GridColWidthRead()
{
    for (int32_t c = 0; c < ColCount(); ++c) {
        const int32_t type = GetColType(iMode, c);
        // Skips width 0, so a hidden column does not overwrite its stored width.
        if (type >= 0 && ColWidths[size_t(c)] > 0)
            iColWidth[size_t(type)] = ColWidths[size_t(c)];
    }
}

int32_t TZRF8TxRecGridSetup::LoadSetup(const TIniFile *ini, const QString &section)
{
    if (!ini || section.isEmpty()) {
        iColWidth = DefaultWidths;
        return 0;
    }
    int32_t n = 0;
    for (int32_t t = 0; t < TypeCount; ++t) {
        const int32_t v = ini->ReadInteger(section, QStringLiteral("Col%1").arg(t), 0);
        // A missing entry reads as 0 and takes the default, as does any value below 1. The
        // returned count covers only widths found in the section.
        iColWidth[size_t(t)] = v >= 1 ? v : DefaultWidths[size_t(t)];
        if (v >= 1)
            ++n;
    }
    // Forced, so the loaded widths replace those in the grid. Without finalRead a loaded width
    // below the minimum stays in the store unchanged, though the grid shows the minimum.
    GridColWidthUpdate(true, false);
    return n;
}

int32_t TZRF8TxRecGridSetup::SaveSetup(TIniFile *ini, bool readFromGrid, const QString &section)
{
    if (!ini || section.isEmpty())
        return -1;
    if (readFromGrid)
        GridColWidthRead();
    for (int32_t t = 0; t < TypeCount; ++t)
        if (iColWidth[size_t(t)] > 0)
            ini->WriteInteger(section, QStringLiteral("Col%1").arg(t), iColWidth[size_t(t)]);
    return 0;
}

int32_t TZRF8TxRecGridSetup::GridRowUpdate(TZRF8TxRecDisplay *display, int32_t row)
{
    // Row 0 holds the headers and is never written here.
    if (row <= 0)
        return -1;
    if (row >= int32_t(Rows.size()))
        SetRowCount(row + 1);
    if (!display) {
        EmptyRow(row);
        return -1;
    }
    intptr_t object = reinterpret_cast<intptr_t>(display);
    // With 0x80 the row is keyed by the record's address instead of the display's. GetGridTxRec
    // has to read the key by the same bit.
    if (iMode & 0x80)
        object = reinterpret_cast<intptr_t>(
            TZRF8TxRecDisplay::SearchTxRec(display->OutDevID, display->Index, nullptr, nullptr));
    std::vector<TCell> &cells = Rows[size_t(row)];
    // A new key empties the row, so nothing of its former record remains, and writes the number
    // again: the slot counted from 1 with 0x10, else the row. With the same key the number stays.
    if (cells[0].Object != object) {
        if (cells[0].Object)
            EmptyRow(row);
        cells[0].Object = object;
        cells[0].Text = QString::number((iMode & 0x10) ? display->Index + 1 : row);
    }
    for (int32_t c = 1; c < ColCount(); ++c) {
        TCell &cell = cells[size_t(c)];
        switch (GetColType(iMode, c)) {
        case 1:
            cell = {display->InObjName, display->InID};
            break;
        case 2:
            cell = {display->InDevName, display->BackgroundColor};
            break;
        case 3:
            cell = {FcnPrefixString + display->FcnFullText, display->FcnImageIndex};
            break;
        case 4:
            // Keeps the record's start address with the cell: slot 3 gives 3 * TXREC_SLOT.
            cell = {display->OutObjName, intptr_t(display->Index) * TXREC_SLOT};
            break;
        case 5:
            cell = {display->OutDevName, display->OutDevID};
            break;
        case 6:
            cell = {display->ExtString, display->ExtObject};
            break;
        default:
            break;
        }
    }
    return -1;
}

int32_t TZRF8TxRecGridSetup::GridUpdate(TZRF8TxRecDisplay *first, bool freeOld)
{
    // Deletes the chain held so far, so first must not be part of it when freeOld is set. The new
    // chain then belongs to the grid, whose destructor deletes it; its displays must come from
    // new.
    if (freeOld)
        FreeTRDArray();
    firstTxRecDisplay = first;
    int32_t row = 0;
    for (TZRF8TxRecDisplay *d = first; d; d = d->Next)
        GridRowUpdate(d, ++row);
    // An empty chain leaves the header and one blank row. Otherwise surplus rows are cut off: five
    // displays give six rows.
    if (row == 0) {
        SetRowCount(2);
        EmptyRow(1);
    } else {
        SetRowCount(row + 1);
    }
    return -1;
}

TZRF8TxRecDisplay *TZRF8TxRecGridSetup::GetGridTxRecDisplay(int32_t row) const
{
    if (row <= 0 || row >= int32_t(Rows.size()) || (iMode & 0x80))
        return nullptr;
    // The key is only compared with the chain and never turned back into a pointer, so a key that
    // matches no display gives null.
    const intptr_t o = Rows[size_t(row)][0].Object;
    for (TZRF8TxRecDisplay *d = firstTxRecDisplay; d; d = d->Next)
        if (reinterpret_cast<intptr_t>(d) == o)
            return d;
    return nullptr;
}

TZRF8TxRec *TZRF8TxRecGridSetup::GetGridTxRec(int32_t row) const
{
    if (row <= 0 || row >= int32_t(Rows.size()))
        return nullptr;
    const intptr_t o = Rows[size_t(row)][0].Object;
    if (!o)
        return nullptr;
    if (iMode & 0x80) {
        // The keys are records here, so each display is asked for its record until one matches. A
        // record no longer found through any display gives null.
        for (TZRF8TxRecDisplay *d = firstTxRecDisplay; d; d = d->Next) {
            TZRF8TxRec *r = d->GetTxRec(nullptr);
            if (reinterpret_cast<intptr_t>(r) == o)
                return r;
        }
        return nullptr;
    }
    TZRF8TxRecDisplay *d = GetGridTxRecDisplay(row);
    return d ? d->GetTxRec(nullptr) : nullptr;
}

void TZRF8TxRecGridSetup::FreeTRDArray()
{
    TZRF8TxRecDisplay *d = firstTxRecDisplay;
    // Cleared before the deletion, so the grid holds no pointer to a freed display and a second
    // call does nothing.
    firstTxRecDisplay = nullptr;
    while (d) {
        // Read before the delete, since the destructor clears Next and the memory is gone
        // afterwards.
        TZRF8TxRecDisplay *next = d->Next;
        delete d;
        d = next;
    }
}
