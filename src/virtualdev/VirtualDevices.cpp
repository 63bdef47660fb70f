/*
 * Filters the catalogue's linked list of entries, describes entries as text and creates devices
 * from a chosen one. In the picker, ReadFilterText splits the typed text into filter, preset name
 * and real ID, Fill lists what passes and selects the first line, and Create uses the selection.
 * ReadFilterText has to run before Fill, which uses the stored filter text. Create changes the
 * shared state as it goes: it uses up the real ID, counts the name up and resets the count.
 */
#include "virtualdev/VirtualDevices.h"

#include "base/LanguageTexts.h"
#include "catalogue/Catalogue.h"
#include "model/AppSetup.h"
#include "model/Element.h"
#include "model/ElementList.h"
#include "project/ProjectFile.h"

#include <algorithm>

namespace {

QString Hex(uint32_t v, int digits)
{
    return QString::number(v, 16).toUpper().rightJustified(digits, QLatin1Char('0'));
}

bool BothHave8000(const TZRF8InitElement *e) { return (e->IDMask & 0x8000) && (e->IDbits & 0x8000); }

} // namespace

bool IsFactoryEntry(const TZRF8InitElement *entry)
{
    return entry && !entry->InitDataStr.isEmpty() && !entry->Description.startsWith(QLatin1Char('?'));
}

bool VirtualEntryListed(const TZRF8InitElement *e, const TVirtualFilter &f)
{
    if (!e || !IsVirtualAvailable(uint16_t(e->VirtualAvailable)))
        return false;
    if (f.classType != 0 && int32_t(e->ElementClassType) != f.classType)
        return false;
    if (f.onlyFactory && !IsFactoryEntry(e))
        return false;
    if (BothHave8000(e))
        return false;
    // An entry whose group shares no bit with the mask is left out, even with the default mask
    // 255.
    if ((f.groupMask & TZRF8InitElement::GetTypeNameGroup(e->ElementClassType)) == 0)
        return false;
    // Only a result of exactly 1 counts as a match.
    return f.text.isEmpty() || e->CheckFilterStr(f.text) == 1;
}

bool PresetEntryListed(const TZRF8InitElement *e, int32_t elementClassType, bool onlyFactory)
{
    return e && int32_t(e->ElementClassType) == elementClassType && IsVirtualAvailable(uint16_t(e->VirtualAvailable)) &&
           (!onlyFactory || IsFactoryEntry(e)) && !BothHave8000(e);
}

QString VirtualEntryLine(const TZRF8InitElement *e, bool withDeveloperInfo)
{
    if (!e)
        return QString();
    QString line = IsFactoryEntry(e) ? QString() : QStringLiteral("!");
    line += e->GetTypeNameStr();
    if (e->Template != 0) {
        if (!e->Description.isEmpty())
            line += QStringLiteral("\n>> ") + e->Description;
        else
            line += QStringLiteral("\n>> P") + QString::number(e->Template);
    }
    if (withDeveloperInfo)
        line += QStringLiteral("\n (") + Hex(uint32_t(e->IDbits) & 0xFFFFFF, 6) + QLatin1Char(')');
    return line;
}

QString VirtualEntryListLine(const TZRF8InitElement *e, bool withDeveloperInfo)
{
    return VirtualEntryLine(e, withDeveloperInfo).split(QLatin1Char('\n')).join(QStringLiteral("  "));
}

QString VirtualEntryTypeID(const TZRF8InitElement *e)
{
    if (!e)
        return QString();
    const uint32_t mask = uint32_t(e->IDMask) & 0xFFFFFF, bits = uint32_t(e->IDbits) & mask;
    QString text;
    for (int shift = 20; shift >= 0; shift -= 4) {
        const uint32_t m = (mask >> shift) & 0xF;
        // With mask FF0000 and bits 401234 the digits 4 and 0 are kept and four "x" follow:
        // "40xxxx". With FF8000 the fourth digit's mask is 8, so the text built so far is dropped
        // for the full pair.
        if (m != 0 && m != 0xF) // a mask that cuts a digit: bits and mask as they stand
            return Hex(bits, 6) + QLatin1Char('/') + Hex(mask, 6);
        text += m ? QString::number((bits >> shift) & 0xF, 16).toUpper() : QStringLiteral("x");
    }
    return text;
}

QString VirtualEntryTip(const TZRF8InitElement *e)
{
    if (!e)
        return QString();
    // A firmware word as the program shows it elsewhere: version in hex, a dot, build in two.
    auto firmware = [](uint32_t word) {
        // 0x0205 becomes "2.05"; bits above the low 16 are ignored.
        return QString::number((word >> 8) & 0xFF, 16).toUpper() + QLatin1Char('.') + Hex(word & 0xFF, 2);
    };
    return VirtualEntryLine(e, false) + QLatin1Char('\n') + LngText(QStringLiteral("VirtualDevice/EntryTypeID")) +
           QStringLiteral(": ") + VirtualEntryTypeID(e) + QLatin1Char('\n') +
           LngText(QStringLiteral("VirtualDevice/EntryVariant")) + QStringLiteral(": ") +
           QString::number((uint32_t(e->VarVerBuild) >> 16) & 0xFF) + QLatin1Char('\n') +
           LngText(QStringLiteral("VirtualDevice/EntryFirmware")) + QStringLiteral(": ") +
           firmware(uint32_t(e->minVarVerBuild)) + QStringLiteral(" - ") + firmware(uint32_t(e->maxVarVerBuild));
}

QString VirtualEntryInfoCaption(const TZRF8InitElement *e)
{
    return QStringLiteral("Popis vzoru :") + (e ? e->GetTypeNameStr() : QString());
}

QStringList VirtualEntryInfo(const TZRF8InitElement *e)
{
    if (!e)
        return {};
    // The ID bits appear whole here, not cleared by the mask as in VirtualEntryTypeID.
    return {
        e->GetTypeNameStr() + QStringLiteral(" - ") + e->Description,
        QStringLiteral("ECT:") + QString::number(int(e->ElementClassType)) + QStringLiteral("   IDmask/IDbits: 0x") +
            Hex(uint32_t(e->IDMask) & 0xFFFFFF, 6) + QStringLiteral("/0x") + Hex(uint32_t(e->IDbits) & 0xFFFFFF, 6) +
            QStringLiteral("   IDNum/ObjNum/CMDIMode: ") + QString::number(e->IDNum) + QLatin1Char('/') +
            QString::number(e->ObjNum) + QLatin1Char('/') + QString::number(e->CMDIMode),
        QStringLiteral("Template,Variant,Version,Build: 0x") + Hex(e->TempVarVerBuild(), 8) +
            QStringLiteral("   MinVer/MaxVer: 0x") + Hex(e->minVarVerBuild & 0xFFFFFF, 6) + QStringLiteral("/0x") +
            Hex(e->maxVarVerBuild & 0xFFFFFF, 6),
        QStringLiteral("InitData:"),
        e->InitDataStr,
    };
}

QString AdvanceName(const QString &name)
{
    QString s = name;
    int i = int(s.size()) - 1;
    // Walks from the end and carries over nines: "B099" turns to "B090", "B000" and then "B100".
    // An empty name gives "1".
    while (true) {
        if (i < 0) {
            s.insert(0, QLatin1Char('1')); // nines only: a leading 1
            return s;
        }
        const QChar c = s.at(i);
        if (c >= QLatin1Char('0') && c <= QLatin1Char('8')) {
            s[i] = QChar(c.unicode() + 1);
            return s;
        }
        if (c == QLatin1Char('9')) {
            s[i] = QLatin1Char('0');
            --i;
            continue;
        }
        s.insert(i + 1, QLatin1Char('1'));
        return s;
    }
}

// ---------------------------------------------------------------------------------------------
// TVirtualDeviceModel

void TVirtualDeviceModel::ReadFilterText(const QString &text)
{
    QString filter = text;
    const qsizetype eq = text.indexOf(QLatin1Char('='));
    // "40=Pump" gives the filter "40" and the name "Pump". A text ending in "==" gives the name
    // "=", which Create takes as naming by real ID. Without "=" the name box keeps its text.
    if (eq >= 0) {
        devicePresetNameStr = text.mid(eq + 1, 200);
        presetName = devicePresetNameStr;
        filter = text.left(eq);
    } else {
        devicePresetNameStr.clear();
    }
    // An unchanged filter leaves the real ID alone, so an ID that Create has used up does not come
    // back when the same text is read again.
    if (filter == deviceTypeFilterStr)
        return;
    deviceTypeFilterStr = filter;
    deviceRealIDfromFilter = 0;
    if (filter.size() >= 7 && (filter.at(0) == QLatin1Char('#') || filter.at(0) == QLatin1Char(' '))) {
        bool ok = false;
        const int32_t id = filter.mid(1, 6).toInt(&ok, 16);
        // "#041234" is accepted, "#03FFFF" is not; characters after the six digits are ignored.
        if (ok && ((id >> 16) & 0xFF) >= 0x04)
            deviceRealIDfromFilter = id;
    }
}

void TVirtualDeviceModel::Fill()
{
    entries.clear();
    TVirtualFilter f;
    f.groupMask = deviceTypeFilter;
    f.classType = classFilter;
    f.onlyFactory = onlyFactory;
    f.text = deviceTypeFilterStr;
    for (TZRF8InitElement *e = TZRF8InitElement::FirstInitElement(); e; e = e->Dalsi)
        if (VirtualEntryListed(e, f))
            entries.push_back(e);
    // In the order the list box shows them: sorted by their line, catalogue order among equals.
    std::stable_sort(entries.begin(), entries.end(), [this](const TZRF8InitElement *a, const TZRF8InitElement *b) {
        // The key includes the developer info when shown, so switching it can change the order.
        // The "!" of non-factory entries sorts them ahead of lines starting with a letter or
        // digit.
        return VirtualEntryListLine(a, developerInfo) < VirtualEntryListLine(b, developerInfo);
    });
    // The first line is selected as if clicked: when it is the entry already selected, nothing
    // changes (the name typed in the box stays).
    if (entries.empty())
        selInit = nullptr;
    else
        Select(entries.front());
}

bool TVirtualDeviceModel::Select(TZRF8InitElement *entry)
{
    // Selecting the same entry again must not overwrite a name that was typed or counted up.
    if (!entry || entry == selInit)
        return false;
    selInit = entry;
    presetName = devicePresetNameStr;
    return true;
}

std::vector<TZRF8Element *> TVirtualDeviceModel::Create(TZRF8Elements &list)
{
    std::vector<TZRF8Element *> made;
    if (!selInit)
        return made;
    int32_t realID = deviceRealIDfromFilter;
    // A count of 0 makes one device, 25 makes ten.
    for (int32_t left = std::clamp(count, 1, 10); left > 0; --left) {
        std::unique_ptr<TZRF8Element> e =
            TZRF8InitElement::NewElementVirtual(selInit->IDbits, selInit->TempVarVerBuild(), -1);
        if (!e)
            continue; // nothing made for this one; the count goes on
        // Must come before the naming below, which may read the real ID. If no element was made,
        // the ID waits for the next one.
        if (realID) {
            e->RealIDSet(realID);
            realID = 0;
            deviceRealIDfromFilter = 0; // only the first device takes it
        }
        // "=" names every device by its own real ID (none: no name); it is no text to count up.
        const bool byRealID = presetName == QStringLiteral("=");
        const QString name = byRealID ? e->RealIDStr() : presetName;
        if (!name.isEmpty())
            e->NastavNazev(-1, name);
        // Three devices from "Pump" are named "Pump", "Pump1" and "Pump2", and "Pump3" stays in
        // the box. An empty name is not advanced, or the second device would be called "1".
        if (!byRealID && !name.isEmpty())
            presetName = AdvanceName(presetName);
        // Ownership moves to the list, so only the returned pointer may be used from here on.
        TZRF8Element *added = list.Add(std::move(e), false);
        if (!added)
            continue;
        added->ZmenaZobrazeni = true;
        made.push_back(added);
        TZRF8ProjectFile::SendMessageDataChange(added);
    }
    count = 1;
    return made;
}

// ---------------------------------------------------------------------------------------------
// TDevicePresetModel

void TDevicePresetModel::Fill()
{
    entries.clear();
    // Unlike the picker's Fill, this one forgets the old selection first, so the first entry is
    // always selected anew. Without a device both list and selection stay empty.
    selInit = nullptr;
    if (!Prvek)
        return;
    // The entries stay in catalogue order; nothing is sorted here.
    for (TZRF8InitElement *e = TZRF8InitElement::FirstInitElement(); e; e = e->Dalsi)
        if (PresetEntryListed(e, Prvek->ElementClassType, onlyFactory))
            entries.push_back(e);
    if (!entries.empty())
        Select(entries.front());
}

bool TDevicePresetModel::Select(TZRF8InitElement *entry)
{
    if (!entry || entry == selInit)
        return false;
    selInit = entry;
    return true;
}
