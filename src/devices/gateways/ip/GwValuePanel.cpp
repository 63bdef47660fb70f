/*
 * Keeps up to eleven 16-bit words for one object and moves them between typed text, presets and
 * the register image. The bound row decides how many words take part: getMBCount yields 10, 11 or
 * 0, and with 0 the image is neither read nor written. CreateTxData only prepares word 10 and
 * returns the word count; ExportRegData does the copying.
 */
#include "devices/gateways/ip/GwValuePanel.h"

int32_t THUVVariantModel::getMBCount() const
{
    if (!iElm_ || iElm_->MBAddr <= 0)
        return 0;
    if (iElm_->MBType == int32_t(GwObjType::RData))
        return 10;
    if (iElm_->MBType == int32_t(GwObjType::TData))
        return 11;
    return 0;
}

QString THUVVariantModel::ColumnName(int32_t c) const
{
    if (c == 0)
        return isTData_ ? QStringLiteral("Index ") : QStringLiteral("error ");
    if (c == 10)
        return isTData_ ? QStringLiteral("Transmit ") : QString();
    return QStringLiteral("Value_") + QString::number(c) + QLatin1Char(' ');
}

QString THUVVariantModel::GetValString(int32_t aIndex, bool aHex) const
{
    if (aIndex < 0 || aIndex >= kColumns)
        return QString();
    const uint16_t w = iData[size_t(aIndex)];
    if (aHex)
        return QStringLiteral("#") + QString::number(w, 16).toUpper().rightJustified(4, u'0');
    return QString::number(int16_t(w));
}

bool THUVVariantModel::SetValByString(int32_t aIndex, bool aHex, const QString &nValStr)
{
    if (aIndex < 0 || aIndex >= kColumns)
        return false;
    const QString t = nValStr.trimmed();
    uint32_t v = 0;
    if (t.startsWith(QLatin1Char('#')) || t.startsWith(QLatin1Char('$'))) {
        bool ok = false;
        v = t.mid(1, 8).toUInt(&ok, 16);
        if (!ok)
            v = 0;
    } else if (aHex) {
        return false;
    } else if (t != QStringLiteral("0")) {
        bool ok = false;
        const int64_t d = t.toLongLong(&ok);
        if (!ok || d == 0)
            return false;
        // The cast wraps negative numbers: "-1" becomes 0xFFFFFFFF, is cut to 0xFFFF below, and
        // GetValString shows it as -1 again.
        v = uint32_t(d);
    }
    uint16_t w = uint16_t(v);
    if (aIndex == 0)
        w &= 0xF;
    else if (aIndex == 10)
        w = uint16_t((w & 3) | 1);
    iData[size_t(aIndex)] = w;
    return true;
}

// Bit 4 selects the index: 0x13 stores 3 in word 0. The values 256, 512 and 768 have that bit
// clear, so they change words 1 to 9 only. Word 10 is left alone in every case.
void THUVVariantModel::ApplyPreset(int32_t v)
{
    if (v & 0x10)
        iData[0] = uint16_t(v & 0xF);
    static constexpr uint16_t kTest2[9] = {1, 2, 51, 0x4400, 0x5005, 0x0600, 0x7777, 0x8888, 0xFFFF};
    static constexpr uint16_t kTest3[9] = {0x7654, 0x1234, 0x7FFF, 0xFFFF, 0x8000, 0, 0xFFFE, 0xFDFC, 5};
    for (int i = 0; i < 9; ++i) {
        if (v >= 256 && v <= 511)
            iData[size_t(i + 1)] = 0;
        else if (v >= 512 && v <= 767)
            iData[size_t(i + 1)] = kTest2[i];
        else if (v >= 768 && v <= 1023)
            iData[size_t(i + 1)] = kTest3[i];
    }
}

int32_t THUVVariantModel::CreateTxData()
{
    iData[10] = uint16_t((iData[10] & 3) | 1);
    return getMBCount();
}

int32_t THUVVariantModel::ExportRegData(TGwRegImage &image, bool useFirstMBAddr) const
{
    const int32_t count = std::min(getMBCount(), kColumns);
    if (count == 0)
        return 0;
    const int32_t base = useFirstMBAddr ? getFirstMBAddr() : 0;
    for (int32_t i = 0; i < count; ++i)
        image[base + i] = iData[size_t(i)];
    return 1;
}

// Without a data register all eleven words become 0, word 10 included, until CreateTxData sets its
// bit 0 again. A received-data row imports ten words and leaves word 10 as it was.
int32_t THUVVariantModel::ImportRegData(const TGwRegImage &image)
{
    const int32_t count = std::min(getMBCount(), kColumns);
    const int32_t base = getFirstMBAddr();
    if (count == 0 || base == 0) {
        iData.fill(0);
        return 0;
    }
    for (int32_t i = 0; i < count; ++i)
        iData[size_t(i)] = image[base + i];
    return 1;
}
