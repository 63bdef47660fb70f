#include "catalogue/DevicePictures.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

constexpr QRgb Blue = 0xFF0000FFu;
constexpr QRgb Red = 0xFFFF0000u;
constexpr QRgb Green = 0xFF00FF00u;

// A picture of one colour with its own top-left (background) and bottom-left colours.
QString WritePicture(const QDir &dir, const QString &name, int w, int h, QRgb body = Red, QRgb topLeft = Blue,
                     QRgb bottomLeft = Green)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(body);
    img.setPixel(0, 0, topLeft);
    img.setPixel(0, h - 1, bottomLeft);
    const QString path = dir.filePath(name);
    EXPECT_TRUE(img.save(path, "BMP")) << name.toStdString();
    return path;
}

// A BMP whose header says height 0: no image library writes one, so the bytes are made here.
QString WriteZeroHeightBmp(const QDir &dir, const QString &name)
{
    QByteArray b;
    QDataStream s(&b, QIODevice::WriteOnly);
    s.setByteOrder(QDataStream::LittleEndian);
    s << quint8('B') << quint8('M') << quint32(54) << quint16(0) << quint16(0) << quint32(54);
    s << quint32(40) << qint32(10) << qint32(0) << quint16(1) << quint16(24) << quint32(0) << quint32(0) << qint32(2835)
      << qint32(2835) << quint32(0) << quint32(0);
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(b);
    return path;
}

struct PictureList {
    ~PictureList() { TZRF8DeviceImage::FreeDeviceImages(); }
};

} // namespace

TEST(DeviceImage, FileNameTellsIdsVariantAndRank)
{
    struct Case {
        const char *file;
        int32_t rank; // -1 = unusable
        int32_t mask;
        int32_t bits;
        int32_t fwvar;
    };
    const Case cases[] = {
        {"/p/W5_80.bmp", 16, 0xFF0000, 0x800000, -1},
        {"/p/K5_80V02.bmp", 32, 0xFF0000, 0x800000, 2},
        {"/p/j5_9e1v01.bmp", 48, 0xFFF000, 0x9E1000, 1}, // key is upper-cased
        {"/p/K5_123.bmp", 32, 0xFFF000, 0x123000, -1},
        {"/p/K5_12_.bmp", -1, 0, 0, 0}, // remainder "_" is no fixed key
        {"/p/K5_12_FOO.bmp", -1, 0, 0, 0},
        {"/p/W5_00.bmp", 16, 0xFF0000, 0x000000, -1},    // the default picture
        {"/p/W5_44.bmp", 16, 0xDF0000, 0x440000, -1},    // serves 0x64 too
        {"/p/W5_80VZZ.bmp", 16, 0xFF0000, 0x800000, -1}, // variant not hex: any variant
        {"/p/W5_ZZ.bmp", 16, 0xFFFFFF, -1, -1},          // code not hex: shows no device
        {"/p/W5_00V01.bmp", 16, 0xFFFFFF, -1, 1},        // a V-form code must be above 0
        {"/p/X5_80.bmp", -1, 0, 0, 0},                   // unknown prefix
        {"/p/W5_1234.bmp", -1, 0, 0, 0},                 // no type-code form fits
        {"/p/K5_B4_3.bmp", 32, 0xFF000F, 0xB40003, -1},  // a fixed key of the glass panels
        {"/p/K5_B4_F.bmp", 32, 0xFF000F, 0xB4000F, -1},
        {"/p/W5_B4_3.bmp", -1, 0, 0, 0},  // fixed keys are whole keys
        {"/p/../W5_80.bmp", -1, 0, 0, 0}, // climbs out of its folder
        {"C:\\p\\..\\W5_80.bmp", -1, 0, 0, 0},
    };
    for (const Case &c : cases) {
        TZRF8DeviceImage img(QString::fromUtf8(c.file));
        SCOPED_TRACE(c.file);
        if (c.rank < 0) {
            EXPECT_LT(img.sysLevel, 0);
            continue;
        }
        EXPECT_EQ(img.sysLevel, c.rank);
        EXPECT_EQ(img.IDmask, c.mask);
        EXPECT_EQ(img.IDbits, c.bits);
        EXPECT_EQ(img.FWvar, c.fwvar);
    }
    EXPECT_EQ(TZRF8DeviceImage::GenerateImageKey("/a/b.c/k5_80v02.x.bmp"), "K5_80V02");
}

TEST(DeviceImage, CompareIdPrefersVariantPictureAndFallsBackToGeneric)
{
    TZRF8DeviceImage generic("/p/W5_80.bmp");
    TZRF8DeviceImage variant("/p/K5_80V02.bmp");
    TZRF8DeviceImage variant0("/p/K5_80V00.bmp");
    EXPECT_EQ(generic.CompareID(0x801234, 0x020105), 17);
    EXPECT_EQ(variant.CompareID(0x801234, 0x020105), 40);
    EXPECT_EQ(variant.CompareID(0x801234, 0x030105), -1);
    EXPECT_EQ(generic.CompareID(0x801234, 0x030105), 17);
    EXPECT_EQ(generic.CompareID(0x811234, 0x020105), -1);
    // Variant 0 asks for a variant-0 picture first, then any variant.
    EXPECT_EQ(variant0.CompareID(0x801234, 0x000105), 40);
    EXPECT_EQ(generic.CompareID(0x801234, 0x000105), 17);
    EXPECT_EQ(variant.CompareID(0x801234, 0x000105), -1);
    TZRF8DeviceImage buttons("/p/W5_44.bmp");
    EXPECT_EQ(buttons.CompareID(0x641234, 0), 17);
    EXPECT_EQ(buttons.CompareID(0x451234, 0), -1);
}

TEST(DeviceImage, ScanKeepsUsablePicturesAndSearchPicksTheBest)
{
    PictureList guard;
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    QDir root(tmp.path());
    root.mkpath("Img/ID");
    root.mkpath("data/Img");
    QDir img(root.filePath("Img"));
    WritePicture(img, "W5_80.bmp", 20, 10);
    WritePicture(img, "K5_80V02.bmp", 20, 10);
    WritePicture(img, "K5_12_FOO.bmp", 20, 10);
    WritePicture(img, "X5_10.bmp", 20, 10);
    WritePicture(img, "W5_81.png", 20, 10);
    WritePicture(QDir(root.filePath("data/Img")), "W5_00.bmp", 20, 10);

    const QStringList folders{root.filePath("Img/ID"), root.filePath("Img"), root.filePath("nowhere"),
                              root.filePath("data/Img")};
    EXPECT_EQ(TZRF8DeviceImage::InitDeviceImages(true, folders), 3);
    // Built once: a second call with onlyOnce keeps the list.
    EXPECT_EQ(TZRF8DeviceImage::InitDeviceImages(true, {}), 3);

    TZRF8DeviceImage *best = TZRF8DeviceImage::SearchDeviceImage(0x801234, 0x020105);
    ASSERT_NE(best, nullptr);
    EXPECT_EQ(best->iImageKEY, "K5_80V02");
    best = TZRF8DeviceImage::SearchDeviceImage(0x801234, 0x030105);
    ASSERT_NE(best, nullptr);
    EXPECT_EQ(best->iImageKEY, "W5_80");
    best = TZRF8DeviceImage::SearchDeviceImage(0, 0);
    ASSERT_NE(best, nullptr);
    EXPECT_EQ(best->iImageKEY, "W5_00");
    EXPECT_EQ(TZRF8DeviceImage::SearchDeviceImage(0x121234, 0), nullptr);

    // Without onlyOnce the list is built again.
    EXPECT_EQ(TZRF8DeviceImage::InitDeviceImages(false, {root.filePath("data/Img")}), 1);
}

TEST(DeviceImage, EqualScoresGoToTheLaterPicture)
{
    PictureList guard;
    QTemporaryDir tmp;
    QDir a(tmp.path());
    a.mkpath("a");
    a.mkpath("b");
    WritePicture(QDir(a.filePath("a")), "W5_80.bmp", 4, 4);
    WritePicture(QDir(a.filePath("b")), "W5_80.bmp", 4, 4);
    TZRF8DeviceImage::InitDeviceImages(false, {a.filePath("a"), a.filePath("b")});
    TZRF8DeviceImage *best = TZRF8DeviceImage::SearchDeviceImage(0x800001, 0);
    ASSERT_NE(best, nullptr);
    EXPECT_TRUE(best->iImageFile.startsWith(a.filePath("b")));
}

// A folder scanned into a list of the caller's own is that list's: the program's picture list
// stays as it was, and freeing one list leaves the other's pictures alive (the sanitizer build
// checks the frees).
TEST(DeviceImage, ScannedPicturesBelongToTheListTheyWereScannedInto)
{
    PictureList guard;
    QTemporaryDir tmp;
    QDir dir(tmp.path());
    WritePicture(dir, "W5_80.bmp", 4, 4);
    WritePicture(dir, "K5_80V02.bmp", 4, 4);
    WritePicture(dir, "X5_10.bmp", 4, 4); // unusable: dropped and freed at once
    EXPECT_EQ(TZRF8DeviceImage::InitDeviceImages(false, {tmp.path()}), 2);
    TZRF8DeviceImage *programFirst = TZRF8DeviceImage::FirstDeviceImage();

    TZRF8DeviceImage *first = nullptr;
    {
        TZRF8DeviceImageList own(first);
        TZRF8DeviceImage *scanned = TZRF8DeviceImage::ScanImgDirectory(tmp.path(), own);
        ASSERT_NE(scanned, nullptr);
        EXPECT_EQ(scanned, first);
        EXPECT_EQ(own.Size(), 2u);
        TZRF8DeviceImage *again = TZRF8DeviceImage::ScanImgDirectory(tmp.path(), own);
        EXPECT_EQ(own.Size(), 4u); // a second scan appends
        EXPECT_EQ(again, first->Next->Next);
        EXPECT_EQ(TZRF8DeviceImage::DeviceImageCount(), 2);
        TZRF8DeviceImage::FreeArray(own);
        EXPECT_EQ(first, nullptr);
    }
    EXPECT_EQ(TZRF8DeviceImage::FirstDeviceImage(), programFirst);
    EXPECT_EQ(programFirst->iImageKEY, "K5_80V02");
    EXPECT_EQ(TZRF8DeviceImage::ScanImgDirectory(tmp.path() + "/none", TZRF8DeviceImage::Images()), nullptr);
    TZRF8DeviceImage::FreeDeviceImages();
    EXPECT_EQ(TZRF8DeviceImage::FirstDeviceImage(), nullptr);
    EXPECT_EQ(TZRF8DeviceImage::DeviceImageCount(), 0);
}

TEST(DeviceImage, FittingCentresThePictureOnItsBackground)
{
    QTemporaryDir tmp;
    QDir dir(tmp.path());

    // Wider than the target: full width, centred vertically.
    TZRF8DeviceImage wide(WritePicture(dir, "W5_80.bmp", 200, 100));
    EXPECT_EQ(wide.Width(), 200);
    EXPECT_EQ(wide.Height(), 100);
    EXPECT_EQ(wide.AspectRation(), 200);
    QImage b = wide.CreateBitmap(128, 128);
    ASSERT_EQ(b.size(), QSize(128, 128));
    EXPECT_EQ(b.pixel(64, 31), Blue);
    EXPECT_EQ(b.pixel(64, 32), Red);
    EXPECT_EQ(b.pixel(64, 95), Red);
    EXPECT_EQ(b.pixel(64, 96), Blue);
    EXPECT_EQ(b.pixel(0, 0), Blue);
    EXPECT_EQ(b.pixel(0, 127), Green); // the picture's bottom-left colour

    // Narrower: full height, centred horizontally (b = 128 x 500 div 1000 = 64 at x 32).
    TZRF8DeviceImage tall(WritePicture(dir, "W5_81.bmp", 100, 200));
    b = tall.CreateBitmap(128, 128);
    ASSERT_EQ(b.size(), QSize(128, 128));
    EXPECT_EQ(b.pixel(31, 64), Blue);
    EXPECT_EQ(b.pixel(32, 64), Red);
    EXPECT_EQ(b.pixel(95, 64), Red);
    EXPECT_EQ(b.pixel(96, 64), Blue);

    // Same ratio: stretched over the whole bitmap.
    b = wide.CreateBitmap(64, 32);
    ASSERT_EQ(b.size(), QSize(64, 32));
    EXPECT_EQ(b.pixel(32, 1), Red);
    EXPECT_EQ(b.pixel(63, 16), Red);

    // One side given: the other follows the picture's ratio.
    EXPECT_EQ(wide.CreateBitmap(0, 50).size(), QSize(100, 50));
    EXPECT_EQ(wide.CreateBitmap(100, 0).size(), QSize(100, 50));
    EXPECT_EQ(wide.CreateBitmap(0, 0).size(), QSize(200, 100));
}

TEST(DeviceImage, PicturesWithoutUsableSizeAreNotLoadable)
{
    QTemporaryDir tmp;
    QDir dir(tmp.path());
    QFile bad(dir.filePath("W5_83.bmp"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a picture");
    bad.close();
    const QString files[] = {
        WriteZeroHeightBmp(dir, "W5_80.bmp"), WritePicture(dir, "W5_81.bmp", 1, 1200), // ratio 1 x 1000 div 1200 = 0
        dir.filePath("W5_82.bmp"),                                                     // missing
        dir.filePath("W5_83.bmp"),                                                     // not a picture
    };
    for (const QString &f : files) {
        SCOPED_TRACE(f.toStdString());
        TZRF8DeviceImage img(f);
        EXPECT_GT(img.sysLevel, 0); // the name is fine, the picture is not
        EXPECT_FALSE(img.setImageFileName(f + "x", false, true));
        ASSERT_TRUE(img.setImageFileName(f, false, false));
        EXPECT_EQ(img.Width(), 0);
        EXPECT_EQ(img.Height(), 0);
        EXPECT_EQ(img.AspectRation(), 100);
        EXPECT_TRUE(img.CreateBitmap(128, 128).isNull());
        EXPECT_TRUE(img.CreateBitmap(0, 0).isNull());
        EXPECT_EQ(img.GetImg128index(false), -1);
    }
    // A very thin picture that still has a ratio can be fitted; a side that comes out 0 gives none.
    TZRF8DeviceImage thin(WritePicture(dir, "W5_84.bmp", 1, 1000));
    EXPECT_EQ(thin.CreateBitmap(128, 128).size(), QSize(128, 128));
    EXPECT_TRUE(thin.CreateBitmap(0, 100).isNull());
}

TEST(DeviceImage, ListEntryIsMadeOnceAndMasksTheBackground)
{
    QTemporaryDir tmp;
    QDir dir(tmp.path());
    TZRF8DeviceImage img(WritePicture(dir, "W5_80.bmp", 200, 100));
    EXPECT_EQ(img.GetImg128index(true), -1);
    const int32_t before = TZRF8DeviceImage::GetImgList128().Count();
    const int32_t idx = img.GetImg128index(false);
    ASSERT_EQ(idx, before);
    EXPECT_EQ(img.GetImg128index(false), idx);
    EXPECT_EQ(img.GetImg128index(true), idx);
    EXPECT_EQ(TZRF8DeviceImage::GetImgList128().Count(), before + 1);
    const QImage e = TZRF8DeviceImage::GetImgList128().Image(idx);
    ASSERT_EQ(e.size(), QSize(128, 128));
    EXPECT_EQ(qAlpha(e.pixel(64, 10)), 0); // background: see-through
    EXPECT_EQ(e.pixel(64, 64), Red);       // picture: opaque
    EXPECT_EQ(TZRF8DeviceImage::GetImgList128().MaskColor(idx) | 0xFF000000u, Blue);

    // Renaming drops the index; the same name keeps it.
    EXPECT_TRUE(img.setImageFileName(img.iImageFile, true, false));
    EXPECT_EQ(img.img128index, idx);
    EXPECT_TRUE(img.setImageFileName(WritePicture(dir, "W5_81.bmp", 10, 10), true, false));
    EXPECT_EQ(img.img128index, -1);
    EXPECT_FALSE(img.setImageFileName(dir.filePath("W5_82.bmp"), true, false));
}
