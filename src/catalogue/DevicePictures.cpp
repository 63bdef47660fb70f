/*
 * Finds and prepares the picture shown for a device. A scan of the picture folders makes one
 * record per bitmap file, and the file name alone tells which IDs and which firmware variant it
 * covers. A search scores every record against a device and returns the best one. Pixels are read
 * only when a size or bitmap is asked for; the fitted 128 x 128 version then goes into a shared
 * image list, and the record remembers its index.
 */
#include "catalogue/DevicePictures.h"

#include "base/AppPaths.h"

#include <QDir>
#include <algorithm>
#include <QFileInfo>
#include <QPainter>

namespace {

// Head of the record chain. The search walks it directly, while additions and removals go through
// the list object from Images().
TZRF8DeviceImage *gFirstImage = nullptr;

// Parses an upper-case hex text of 1..8 digits; false for anything else.
bool ParseHex(const QString &s, int32_t &value)
{
    if (s.isEmpty() || s.size() > 8)
        return false;
    uint32_t v = 0;
    for (QChar c : s) {
        const char16_t u = c.unicode();
        int d;
        if (u >= '0' && u <= '9')
            d = u - '0';
        else if (u >= 'A' && u <= 'F')
            d = u - 'A' + 10;
        else
            return false;
        v = (v << 4) | uint32_t(d);
    }
    value = int32_t(v);
    return true;
}

// A path that climbs out of its folder is never a picture of ours.
bool LeavesFolder(const QString &name)
{
    const QStringList parts = QString(name).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'));
    return parts.contains(QStringLiteral(".."));
}

// A picture is usable only with a size whose ratio (width x 1000 div height) is at least 1:
// the fitting divides by the height and by that ratio.
bool HasUsableSize(const QImage &img)
{
    if (img.isNull() || img.width() <= 0 || img.height() <= 0)
        return false;
    // A picture of 1 x 1000 gives 1 and passes; 1 x 1001 gives 0 and is refused.
    return int64_t(img.width()) * 1000 / img.height() > 0;
}

constexpr int64_t MaxBitmapSide = 32767;

} // namespace

// ---------------------------------------------------------------- TZRF8ImageList

int32_t TZRF8ImageList::AddMasked(const QImage &image, QRgb maskColor)
{
    // Every picture of the list has the list's own size, so a different one is refused with -1
    // rather than scaled.
    if (image.width() != width_ || image.height() != height_)
        return -1;
    QImage masked = image.convertToFormat(QImage::Format_ARGB32);
    // Alpha is forced to opaque on both sides of the comparison, so only the colour decides.
    // Matching pixels become 0, which is fully transparent.
    const QRgb key = maskColor | 0xFF000000u;
    for (int y = 0; y < masked.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(masked.scanLine(y));
        for (int x = 0; x < masked.width(); ++x)
            if ((line[x] | 0xFF000000u) == key)
                line[x] = 0;
    }
    items_.push_back({masked, maskColor});
    return int32_t(items_.size()) - 1;
}

QImage TZRF8ImageList::Image(int32_t index) const
{
    if (index < 0 || index >= Count())
        return {};
    return items_[size_t(index)].image;
}

QRgb TZRF8ImageList::MaskColor(int32_t index) const
{
    if (index < 0 || index >= Count())
        return 0;
    return items_[size_t(index)].mask;
}

// ---------------------------------------------------------------- TZRF8DeviceImage

const TZRF8DeviceImage::TFixedKey TZRF8DeviceImage::FixedKeys[7] = {
    {"K5_B4_0", 0xB40000}, {"K5_B4_8", 0xB40008}, {"K5_B4_3", 0xB40003}, {"K5_B4_4", 0xB40004},
    {"K5_B4_7", 0xB40007}, {"K5_B4_A", 0xB4000A}, {"K5_B4_F", 0xB4000F},
};

TZRF8DeviceImage::TZRF8DeviceImage(const QString &nFileName) { setImageFileName(nFileName, false, false); }

TZRF8DeviceImage::~TZRF8DeviceImage() = default;

// The key is the upper-case file name without folder, cut at its first dot: "Img/k5_a4v02.old.bmp"
// gives "K5_A4V02".
QString TZRF8DeviceImage::GenerateImageKey(const QString &aImageFile)
{
    QString name = aImageFile;
    const qsizetype slash = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    if (slash >= 0)
        name = name.mid(slash + 1);
    name = name.toUpper();
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    return name;
}

// Splits the key into a rank prefix, an ID code and an optional variant. Two values mean failure:
// a negative sysLevel makes the folder scan drop the record, and IDbits -1 never equals an ID
// masked to 24 bits, so CompareID refuses every device.
void TZRF8DeviceImage::ParseKey()
{
    IDbits = 0;
    IDmask = 0xFFFFFF;
    FWvar = -1;
    sysLevel = 0;
    const QString &key = iImageKEY;
    if (key.isEmpty()) {
        IDbits = -1;
        sysLevel = -1;
        return;
    }
    const qsizetype us = key.indexOf(QLatin1Char('_'));
    if (us < 0) {
        // A bare device ID; the folder scan never yields one, but a name set directly may.
        int32_t id = 0;
        if (ParseHex(key, id)) {
            IDbits = id & 0xFFFFFF;
        } else {
            IDbits = -1;
        }
        sysLevel = RankDeviceID;
        return;
    }
    const QString prefix = key.left(us + 1);
    if (prefix == QLatin1String("W5_"))
        sysLevel = RankGeneric;
    else if (prefix == QLatin1String("K5_"))
        sysLevel = RankVariant;
    else if (prefix == QLatin1String("J5_"))
        sysLevel = RankVariant2;
    else {
        sysLevel = -1;
        return;
    }

    const QString r = key.mid(us + 1);
    int consumed = 0;
    bool matchesNone = false;
    int32_t code = 0;
    // Two digits and a variant: "K5_A4V02" leaves "A4V02", which gives mask 0xFF0000, bits
    // 0xA40000 and variant 2. A variant that is not two hex digits leaves FWvar at -1, meaning
    // any. This test must come before the plain three-character form, which "A4V" would also fit.
    if (r.size() >= 3 && r[2] == QLatin1Char('V')) {
        if (ParseHex(r.left(2), code) && code > 0) {
            IDmask = 0xFF0000;
            IDbits = code << 16;
        } else
            matchesNone = true;
        int32_t v = 0;
        const QString vv = r.mid(3, 2);
        FWvar = (vv.size() == 2 && ParseHex(vv, v)) ? v : -1;
        consumed = 5;
    } else if (r.size() >= 4 && r[3] == QLatin1Char('V')) {
        // Three digits select a block of 4096 IDs: "A41V02" covers 0xA41000 to 0xA41FFF with
        // variant 2.
        if (ParseHex(r.left(3), code) && code > 0) {
            IDmask = 0xFFF000;
            IDbits = code << 12;
        } else
            matchesNone = true;
        int32_t v = 0;
        const QString vv = r.mid(4, 2);
        FWvar = (vv.size() == 2 && ParseHex(vv, v)) ? v : -1;
        consumed = 6;
    } else if (r.indexOf(QLatin1Char('_')) == 2 || r.size() == 2) {
        if (ParseHex(r.left(2), code)) {
            IDmask = 0xFF0000;
            IDbits = code << 16;
        } else
            matchesNone = true;
        consumed = 2;
    } else if (r.indexOf(QLatin1Char('_')) == 3 || r.size() == 3) {
        if (ParseHex(r.left(3), code) && code > 0) {
            IDmask = 0xFFF000;
            IDbits = code << 12;
        } else
            matchesNone = true;
        consumed = 3;
    }
    if (matchesNone) {
        // No 24-bit ID has these bits, so the picture shows no device.
        IDmask = 0xFFFFFF;
        IDbits = -1;
    }
    // Text left over after the code makes the key invalid unless it is one of the fixed keys.
    // "K5_B4_3" gets here with "_3" unread and then covers IDs with top byte 0xB4 and last digit
    // 3, whatever lies between.
    if (consumed < r.size()) {
        sysLevel = -1;
        for (const TFixedKey &fk : FixedKeys) {
            if (key == QLatin1String(fk.key)) {
                IDbits = fk.bits;
                IDmask = 0xFF000F;
                FWvar = -1;
                sysLevel = RankVariant;
                break;
            }
        }
        if (sysLevel < 0)
            return;
    }
    // The first button families share their pictures with their later twins (top bytes 0x6n).
    if (IDmask == 0xFF0000 && ((IDbits >> 16) & 0xFF) >= 0x40 && ((IDbits >> 16) & 0xFF) <= 0x47)
        IDmask = 0xDF0000;
}

bool TZRF8DeviceImage::setImageFileName(const QString &nFileName, bool checkExist, bool autoLoad)
{
    if (!iImageFile.isEmpty() && nFileName == iImageFile)
        return true;
    // The index and the pixels belong to the old name, so both are dropped and made again on
    // demand. The old picture's entry in the image list is not removed.
    img128index = -1;
    origBitMap.reset();
    // With the key emptied, ParseKey leaves a record that matches no device.
    if (LeavesFolder(nFileName)) {
        iImageFile.clear();
        iImageKEY.clear();
        ParseKey();
        return false;
    }
    iImageFile = nFileName;
    iImageKEY = GenerateImageKey(nFileName);
    ParseKey();
    if (sysLevel < 0)
        return false;
    if (autoLoad)
        return LoadImage(false) > 0;
    if (checkExist)
        return QFileInfo::exists(iImageFile);
    return true;
}

// Returns -1 for no match, else the rank with bit 8 set when the name gives exactly the device's
// variant, or bit 1 when it names none. The variant is the third byte of the word: 0x020103 has
// variant 2. A device reporting variant 0 matches pictures for variant 0 or for any variant, not
// those for another one.
int32_t TZRF8DeviceImage::CompareID(int32_t aDevID, uint32_t aVarVerBuild) const
{
    if ((aDevID & IDmask) != IDbits)
        return -1;
    const int32_t v = int32_t((aVarVerBuild >> 16) & 0xFF);
    if (v != 0) {
        if (FWvar == -1)
            return sysLevel | 1;
        if (FWvar == v)
            return sysLevel | 8;
        return -1;
    }
    if (FWvar == 0)
        return sysLevel | 8;
    if (FWvar == -1)
        return sysLevel | 1;
    return -1;
}

// Returns 2 for a first load, 1 for a reload, 0 when the picture was already there and a negative
// code on failure. After any result of 0 or more origBitMap is set, which the callers rely on when
// they use it unchecked.
int32_t TZRF8DeviceImage::LoadImage(bool onlyIfMissing)
{
    if (iImageFile.isEmpty() || iImageKEY.isEmpty())
        return -3;
    if (origBitMap && onlyIfMissing)
        return 0;
    if (!QFileInfo::exists(iImageFile))
        return -2;
    const bool had = bool(origBitMap);
    QImage img;
    if (!img.load(iImageFile) || !HasUsableSize(img)) {
        origBitMap.reset();
        return -1;
    }
    // The format without alpha makes every pixel opaque, so the corner colours read later are
    // plain colours.
    origBitMap = std::make_unique<QImage>(img.convertToFormat(QImage::Format_RGB32));
    return had ? 1 : 2;
}

int32_t TZRF8DeviceImage::Width() { return LoadImage(true) >= 0 ? origBitMap->width() : 0; }

int32_t TZRF8DeviceImage::Height() { return LoadImage(true) >= 0 ? origBitMap->height() : 0; }

int32_t TZRF8DeviceImage::AspectRation()
{
    // A picture that cannot be loaded counts as square, since the result is the width in percent
    // of the height.
    if (LoadImage(true) < 0 || origBitMap->height() == 0)
        return 100;
    return int32_t(int64_t(origBitMap->width()) * 100 / origBitMap->height());
}

// Fits the picture into the asked size without distorting it. R is the picture's width to height
// ratio times 1000 and T the target's. A side of 0 or less is derived from the other one, and with
// both missing the picture keeps its own size.
QImage TZRF8DeviceImage::CreateBitmap(int32_t nWidth, int32_t nHeight)
{
    if (LoadImage(true) < 0)
        return {};
    const QImage &pic = *origBitMap;
    const int64_t pw = pic.width();
    const int64_t ph = pic.height();
    const int64_t R = pw * 1000 / ph; // at least 1: LoadImage refuses anything else
    int64_t w = nWidth;
    int64_t h = nHeight;
    int64_t T;
    if (w <= 0 && h <= 0) {
        w = pw;
        h = ph;
        T = R;
    } else if (w <= 0) {
        w = h * R / 1000;
        T = R;
    } else if (h <= 0) {
        h = (w * 1000 + 500) / R;
        T = R;
    } else {
        T = w * 1000 / h;
    }
    // A derived side can round down to 0: width 1 with R = 4000 gives (1000 + 500) / 4000 = 0. The
    // upper limit also keeps the conversions to int below in range.
    if (w <= 0 || h <= 0 || w > MaxBitmapSide || h > MaxBitmapSide)
        return {};

    const QRgb background = pic.pixel(0, 0);
    QImage out(int(w), int(h), QImage::Format_RGB32);
    if (out.isNull())
        return {};
    // With equal ratios the picture fills the target, so no background bands are needed.
    if (T == R) {
        out = pic.scaled(int(w), int(h), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                  .convertToFormat(QImage::Format_RGB32);
    } else {
        out.fill(background);
        QPainter p(&out);
        // The picture is narrower than the target: it takes the full height and is centred between
        // side bands.
        if (R < T) {
            const int64_t b = h * R / 1000;
            if (b > 0)
                p.drawImage(QPoint(int((w - b) / 2), 0),
                            pic.scaled(int(b), int(h), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        } else {
            // The picture is wider than the target, so the bands go above and below. For 320 x 240
            // in 128 x 128, R is 1333 and T is 1000; b is 128500 / 1333 = 96, drawn from row 16.
            const int64_t b = (w * 1000 + 500) / R;
            if (b > 0)
                p.drawImage(QPoint(0, int((h - b) / 2)),
                            pic.scaled(int(w), int(b), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        }
    }
    // The list's transparent colour is taken from the top-left pixel: keep it the background.
    out.setPixel(0, 0, background);
    out.setPixel(0, int(h) - 1, pic.pixel(0, int(ph) - 1));
    return out;
}

int32_t TZRF8DeviceImage::GetImg128index(bool onlyExist)
{
    // Only success is remembered; after a failure the next call tries to load and add the picture
    // again.
    if (img128index >= 0)
        return img128index;
    if (onlyExist)
        return -1;
    TZRF8ImageList &list = GetImgList128();
    // Asking for the list's own size is what makes the result pass the size check in AddMasked.
    const QImage bmp = CreateBitmap(list.Width(), list.Height());
    if (bmp.isNull())
        return -1;
    img128index = list.AddMasked(bmp, bmp.pixel(0, 0));
    return img128index;
}

// ---------------------------------------------------------------- the picture list

TZRF8ImageList &TZRF8DeviceImage::GetImgList128()
{
    static TZRF8ImageList list(128, 128);
    return list;
}

QStringList TZRF8DeviceImage::ImageFolders()
{
    const QString program = AppPaths::ProgramFolder();
    // The order matters: later folders come later in the chain, and the search prefers the later
    // of two equal scores, so a picture in the data folder beats an equal one of the program
    // folder.
    return {program + QStringLiteral("/Img/ID"), program + QStringLiteral("/Img"),
            AppPaths::DataFolder() + QStringLiteral("/Img")};
}

int32_t TZRF8DeviceImage::InitDeviceImages(bool onlyOnce) { return InitDeviceImages(onlyOnce, ImageFolders()); }

int32_t TZRF8DeviceImage::InitDeviceImages(bool onlyOnce, const QStringList &folders)
{
    // Rebuilding discards the present records, so pointers from earlier searches must not be kept
    // across this call. With onlyOnce a list that holds anything stays as it is.
    if (!onlyOnce)
        FreeDeviceImages();
    if (!gFirstImage)
        for (const QString &f : folders)
            ScanImgDirectory(f, Images());
    return DeviceImageCount();
}

TZRF8DeviceImage *&TZRF8DeviceImageLinks::Next(TZRF8DeviceImage *node) { return node->Next; }

TZRF8DeviceImageList &TZRF8DeviceImage::Images()
{
    static TZRF8DeviceImageList list(gFirstImage);
    return list;
}

TZRF8DeviceImage *TZRF8DeviceImage::ScanImgDirectory(const QString &aImgDir, TZRF8DeviceImageList &list)
{
    if (aImgDir.isEmpty())
        return nullptr;
    QDir dir(aImgDir);
    if (!dir.exists())
        return nullptr;
    const QStringList files = dir.entryList({QStringLiteral("?*_*.bmp")}, QDir::Files | QDir::Readable, QDir::Name);
    // Starting from the tail puts each folder's pictures behind those already scanned, which the
    // search's tie rule depends on.
    TZRF8DeviceImage *last = list.First();
    while (last && last->Next)
        last = last->Next;
    TZRF8DeviceImage *first = nullptr;
    for (const QString &f : files) {
        // The constructor only parses the name, so scanning a large folder reads no pixels.
        auto img = std::make_unique<TZRF8DeviceImage>(dir.filePath(f));
        if (img->sysLevel <= 0)
            continue;
        last = list.InsertAfter(last, std::move(img));
        if (!first)
            first = last;
    }
    return first;
}

TZRF8DeviceImage *TZRF8DeviceImage::SearchDeviceImage(int32_t aDevID, uint32_t aVarVerBuild)
{
    TZRF8DeviceImage *best = nullptr;
    int32_t bestScore = -1;
    for (TZRF8DeviceImage *p = gFirstImage; p; p = p->Next) {
        const int32_t s = p->CompareID(aDevID, aVarVerBuild);
        // Using >= lets the last of several equally good pictures win; with no match the result
        // stays null.
        if (s >= 0 && s >= bestScore) {
            best = p;
            bestScore = s;
        }
    }
    return best;
}

TZRF8DeviceImage *TZRF8DeviceImage::FirstDeviceImage() { return gFirstImage; }

int32_t TZRF8DeviceImage::DeviceImageCount() { return int32_t(Images().Size()); }

void TZRF8DeviceImage::FreeArray(TZRF8DeviceImageList &list) { list.Clear(); }

void TZRF8DeviceImage::FreeDeviceImages() { FreeArray(Images()); }
