/*
 * Keeps one catalogue entry under edit and translates between its fields and the texts or list
 * positions of a form. TakeText, the type-name setters and FromElement write the entry; FieldText,
 * AncestorText and GenerateCode read the same entry, so they reflect the latest change. The static
 * functions leave the entry alone: some supply the choice lists, others convert between a position
 * and its value and therefore depend on the order of those lists.
 */
#include "devtools/DeviceCreator.h"

#include "model/ElementClass.h"

#include <QFile>
#include <QTextStream>

namespace {

// The mask keeps the low 24 bits, so a negative ID cast to unsigned still fits six digits: -1
// shows as FFFFFF.
QString hex6(uint32_t v) { return QString::asprintf("%06X", v & 0xFFFFFFu); }

// Surrounding blanks are ignored. Empty text, a stray character or a number above 32 bits fails
// the conversion and gives the caller's fallback.
uint32_t readHex(const QString &text, uint32_t unreadable)
{
    bool ok = false;
    const uint32_t v = text.trimmed().toUInt(&ok, 16);
    return ok ? v : unreadable;
}

} // namespace

// The entry is created here and no method replaces it, so the other methods use entry_ without a
// null check.
TDeviceCreatorModel::TDeviceCreatorModel()
    : entry_(std::make_unique<TZRF8InitElement>(ectUnknown, 0xFF8000, 0, 0u, QStringLiteral("*")))
{
}

QString TDeviceCreatorModel::FieldText(TField field) const
{
    const TZRF8InitElement &e = *entry_;
    switch (field) {
    case IDMask:
        return hex6(uint32_t(e.IDMask));
    case IDBits:
        return hex6(uint32_t(e.IDbits));
    case TypeName:
        return e.TypeName;
    case Description:
        return e.Description;
    case Image:
        return e.Image;
    case VarVerBuild:
        return hex6(e.VarVerBuild);
    case MinVarVerBuild:
        return hex6(e.minVarVerBuild);
    case MaxVarVerBuild:
        return hex6(e.maxVarVerBuild);
    case InitData:
        return e.InitDataStr;
    }
    return QString();
}

void TDeviceCreatorModel::TakeText(TField field, const QString &text)
{
    TZRF8InitElement &e = *entry_;
    switch (field) {
    case IDMask:
        e.IDMask = int32_t(readHex(text, 0));
        break;
    case IDBits:
        e.IDbits = int32_t(readHex(text, 0));
        break;
    case TypeName:
        e.TypeName = text;
        break;
    case Description:
        e.Description = text;
        break;
    case Image:
        e.Image = text;
        break;
    case VarVerBuild:
        e.VarVerBuild = readHex(text, 0);
        break;
    case MinVarVerBuild:
        e.minVarVerBuild = readHex(text, 0);
        break;
    case MaxVarVerBuild:
        // The fallback differs from the other numbers so that clearing the field does not leave an
        // upper limit of 0.
        e.maxVarVerBuild = readHex(text, 0xFFFF);
        break;
    case InitData:
        e.InitDataStr = text;
        break;
    }
}

QString TDeviceCreatorModel::AncestorText() const
{
    if (entry_->AncestorID <= 0)
        return QString();
    return hex6(uint32_t(entry_->AncestorID)) + QLatin1Char('/') +
           QString::asprintf("%08X", entry_->AncestorTempVarVerBuild);
}

QStringList TDeviceCreatorModel::ModeItems()
{
    return {QStringLiteral("Normal"), QStringLiteral("Control"), QStringLiteral("Battery"), QStringLiteral("TxOnly")};
}

QStringList TDeviceCreatorModel::CountItems()
{
    QStringList items;
    // Values 0 to 8 sit at the position equal to the value and "16" lands at position 9; CountItem
    // and CountFromItem rely on this.
    for (int i = 0; i <= 8; ++i)
        items << QString::number(i);
    items << QStringLiteral("16");
    return items;
}

QStringList TDeviceCreatorModel::IDStepItems()
{
    return {QStringLiteral("0"),  QStringLiteral("1"),  QStringLiteral("2"),  QStringLiteral("4"),  QStringLiteral("8"),
            QStringLiteral("16"), QStringLiteral("32"), QStringLiteral("64"), QStringLiteral("128")};
}

QStringList TDeviceCreatorModel::TemplateItems()
{
    QStringList items{QStringLiteral("0 - Factory Setting")};
    for (int i = 1; i <= 255; ++i)
        items << QString::number(i);
    return items;
}

QStringList TDeviceCreatorModel::ClassItems()
{
    QStringList items;
    for (int i = 0; i < 32; ++i)
        items << TZRF8InitElement::ElementClassTypeToStr(i, true);
    return items;
}

QStringList TDeviceCreatorModel::MaskItems()
{
    return {QStringLiteral("FF0000"), QStringLiteral("FF7000"), QStringLiteral("FF8000"), QStringLiteral("FFF000")};
}

// The item captioned "16" stands for 16, and an entry with 16 shows it.
int TDeviceCreatorModel::CountItem(int value)
{
    if (value >= 0 && value <= 8)
        return value;
    // A value without an item, such as 12, gives -1, which CountFromItem turns into 0, so it does
    // not survive a round trip.
    return value == 16 ? 9 : -1;
}

int TDeviceCreatorModel::CountFromItem(int item)
{
    if (item >= 0 && item <= 8)
        return item;
    return item == 9 ? 16 : 0;
}

int TDeviceCreatorModel::IDStepItem(int step)
{
    if (step <= 0)
        return 0;
    int item = 1;
    // Item 1 stands for step 1 and each further item doubles it. For step 3, v runs 1, 2, 4 and
    // item ends at 3, the entry "4". The limit on item makes steps above 128 stop at the last
    // entry.
    for (int v = 1; v < step && item < 8; v <<= 1)
        ++item;
    return item;
}

int TDeviceCreatorModel::IDStepFromItem(int item)
{
    // Positions outside the list, including -1 for no selection, count as step 0. Item 8 gives 1
    // << 7 = 128.
    if (item <= 0 || item > 8)
        return 0;
    return 1 << (item - 1);
}

void TDeviceCreatorModel::SetTypeNameStar() { entry_->TypeName = QStringLiteral("*"); }

void TDeviceCreatorModel::SetTypeNameFC()
{
    // ID bits 0x128000 give "FCS/FC12". The mask also drops the sign bits that the shift brings in
    // for a negative value.
    entry_->TypeName = QStringLiteral("FCS/FC") + QString::asprintf("%02X", unsigned(entry_->IDbits >> 16) & 0xFFu);
}

void TDeviceCreatorModel::FromElement(TZRF8Element *element)
{
    // A null element leaves the entry as it was.
    if (element)
        entry_->GetTemplateFromElement(element);
}

QString TDeviceCreatorModel::GenerateCode() const { return entry_->GetCodeStr(QStringLiteral("{%D %T %P %F}"), true); }

QStringList TDeviceCreatorModel::DevInitsLines()
{
    const QString name = TZRF8InitElement::GetInitFileName(0, true);
    QStringList lines;
    if (name.isEmpty())
        return lines;
    QFile f(name);
    // A file that cannot be opened gives the same empty list as an empty file, so callers cannot
    // tell the two apart.
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return lines;
    QTextStream in(&f);
    while (!in.atEnd())
        lines << in.readLine();
    return lines;
}
