// Device pictures: the picture files found in the picture folders, which device IDs and firmware
// variants each file shows (told by its name), the choice of the best picture for a device, and
// the shared list of pictures fitted into 128 x 128 pixels for list views.
//
// Headless: pictures are QImage; the window layer turns list entries into icons.
#pragma once

#include "base/OwnedChain.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

// The shared list of 128 x 128 pictures. Each entry is drawn transparently: pixels of its mask
// colour (the picture's background) are see-through.
class TZRF8ImageList {
public:
    TZRF8ImageList(int32_t width, int32_t height) : width_(width), height_(height) {}
    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    int32_t Count() const { return int32_t(items_.size()); }
    // Adds a picture masked with maskColor; returns its index, -1 for a picture of another size.
    int32_t AddMasked(const QImage &image, QRgb maskColor);
    // The entry as 32-bit colour with alpha (mask-coloured pixels transparent); null when absent.
    QImage Image(int32_t index) const;
    QRgb MaskColor(int32_t index) const;
    void Clear() { items_.clear(); }

private:
    struct Item {
        QImage image;
        QRgb mask;
    };
    int32_t width_;
    int32_t height_;
    std::vector<Item> items_;
};

class TZRF8DeviceImage;
// The picture chain's link is Next.
struct TZRF8DeviceImageLinks {
    static TZRF8DeviceImage *&Next(TZRF8DeviceImage *node);
};
// An owning list of pictures (TOwnedChain): it keeps the Next links and the first picture.
using TZRF8DeviceImageList = TOwnedChain<TZRF8DeviceImage, TZRF8DeviceImageLinks>;

class TZRF8DeviceImage {
public:
    explicit TZRF8DeviceImage(const QString &nFileName);
    ~TZRF8DeviceImage();
    TZRF8DeviceImage(const TZRF8DeviceImage &) = delete;
    TZRF8DeviceImage &operator=(const TZRF8DeviceImage &) = delete;

    // Fields in the order of the model.
    QString iImageFile;               // full path of the picture file
    QString iImageKEY;                // file name without folder, upper case, cut at its first "."
    int32_t img128index = -1;         // index in the shared 128-pixel list, -1 while not added
    TZRF8DeviceImage *Next = nullptr; // next picture of the list (kept by the list)
    int32_t IDbits = 0;               // the picture shows IDs with (ID and IDmask) = IDbits
    int32_t IDmask = 0xFFFFFF;
    int32_t FWvar = -1;                 // firmware variant shown, -1 = any variant
    int32_t sysLevel = 0;               // rank; -1 = unusable
    std::unique_ptr<QImage> origBitMap; // the loaded picture, null until loaded

    // Ranks told by the key's prefix.
    static constexpr int32_t RankGeneric = 16;  // "W5_"
    static constexpr int32_t RankVariant = 32;  // "K5_"
    static constexpr int32_t RankVariant2 = 48; // "J5_"
    static constexpr int32_t RankDeviceID = 128;

    // The seven fixed keys of the glass touch transmitter pictures; each shows the variant told
    // by the low nibble of the ID (bits 0xB4000n under mask 0xFF000F).
    struct TFixedKey {
        const char *key;
        int32_t bits;
    };
    static const TFixedKey FixedKeys[7];

    // The same name changes nothing and gives true; otherwise the name, key and ID filter are set
    // from the file name and the old bitmap and list index dropped. False for an unusable picture;
    // with autoLoad whether loading worked, with checkExist whether the file exists, else true.
    bool setImageFileName(const QString &nFileName, bool checkExist, bool autoLoad);
    // Score of this picture for a device: -1 when it does not show the device (see the .cpp).
    int32_t CompareID(int32_t aDevID, uint32_t aVarVerBuild) const;
    bool CheckImageKey(const QString &aImageKey) const { return iImageKEY == aImageKey; }

    // Size of the loaded picture, 0 when it cannot be loaded.
    int32_t Width();
    int32_t Height();
    // Width x 100 div height; 100 when the picture cannot be loaded.
    int32_t AspectRation();
    // A new picture of the asked size with this picture fitted in on its background colour; a null
    // image when the picture cannot be loaded or the result would be empty.
    QImage CreateBitmap(int32_t nWidth, int32_t nHeight);
    // Index in the shared 128-pixel list, adding the picture on first use; -1 when it cannot be
    // loaded (or, with onlyExist, when it is not in the list yet).
    int32_t GetImg128index(bool onlyExist);

    // --- the picture list of the program
    // Scans the picture folders (first call, or always without onlyOnce); returns the count.
    static int32_t InitDeviceImages(bool onlyOnce);
    // The same over the given folders, in order (used by the call above and by tests).
    static int32_t InitDeviceImages(bool onlyOnce, const QStringList &folders);
    // The folders scanned by InitDeviceImages: program folder's "Img/ID", program folder's "Img",
    // data folder's "Img" (see base/AppPaths.h).
    static QStringList ImageFolders();
    // Every "?*_*.bmp" file of the folder becomes a picture appended to the list (the program's
    // picture list below, or the caller's own); unusable ones are dropped. Returns the first
    // picture appended, nil when none.
    static TZRF8DeviceImage *ScanImgDirectory(const QString &aImgDir, TZRF8DeviceImageList &list);
    static TZRF8DeviceImage *SearchDeviceImage(int32_t aDevID, uint32_t aVarVerBuild);
    static TZRF8DeviceImage *FirstDeviceImage();
    static int32_t DeviceImageCount();
    static TZRF8ImageList &GetImgList128();
    // Frees every picture of the list.
    static void FreeArray(TZRF8DeviceImageList &list);
    static void FreeDeviceImages();
    // The program's picture list, owning its pictures; FirstDeviceImage is its first.
    static TZRF8DeviceImageList &Images();
    static QString GenerateImageKey(const QString &aImageFile);

private:
    // -3 no name, 0 already loaded (onlyIfMissing), -2 no file, 2 loaded now, 1 reloaded,
    // -1 loading failed or the picture has no usable size.
    int32_t LoadImage(bool onlyIfMissing);
    void ParseKey();
};
