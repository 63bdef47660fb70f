/*
 * Builds the icons of the tree and caches them for the life of the program. TreePicture takes a
 * base picture from Loaded, which reads a file or falls back to Drawn, then paints a dot in the
 * colour StateColour gives. SignalPictures works apart from these and draws bar graphs anew on
 * each call.
 */
#include "trees/ui/TreePictures.h"

#include "base/AppPaths.h"
#include "model/DeviceRefusals.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QPainter>
#include <QPixmap>

namespace {

constexpr int kSize = 16;

QColor StateColour(int32_t state)
{
    switch (state) {
    case 0:
        return QColor(150, 150, 150); // not read
    case 2:
        return QColor(40, 160, 60); // read, in order
    case 3:
    case 14:
        return QColor(230, 180, 20); // to be read or written
    case 5:
        return QColor(220, 120, 20); // being transferred
    case 6:
    case 9:
    case 11:
    case kRefusedStateImage:
        return QColor(200, 40, 40); // lost, bad password, locked, refused
    case 10:
        return QColor(60, 110, 220); // menu active on the device
    default:
        // An invalid colour tells TreePicture to draw no dot.
        return QColor();
    }
}

// A drawn picture of the kind the index stands for.
QPixmap Drawn(int32_t image)
{
    QPixmap pm(kSize, kSize);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(60, 60, 60), 1));
    switch (image) {
    case 16: // place
        p.setBrush(QColor(120, 160, 220));
        p.drawPolygon(QPolygon({QPoint(2, 8), QPoint(8, 2), QPoint(14, 8), QPoint(14, 14), QPoint(2, 14)}));
        break;
    case 17: // unknown place or group
        p.setBrush(QColor(200, 200, 200));
        p.drawRect(3, 3, 10, 10);
        break;
    case 19: // device or type
        p.setBrush(QColor(90, 170, 110));
        p.drawRoundedRect(2, 3, 12, 10, 2, 2);
        p.drawLine(5, 6, 11, 6);
        break;
    case 41:
    case 42: // repeater
        p.setBrush(image == 42 ? QColor(90, 170, 110) : QColor(200, 200, 200));
        p.drawEllipse(5, 5, 6, 6);
        // Qt counts arc angles in sixteenths of a degree: the arc starts at 30 degrees and spans
        // 120, so it stands above the dot.
        p.drawArc(2, 2, 12, 12, 30 * 16, 120 * 16);
        break;
    default: // channels and the rest
        p.setBrush(image >= 32 && image <= 36 ? QColor(130, 130, 200) : QColor(240, 170, 60));
        p.drawEllipse(3, 3, 10, 10);
        break;
    }
    return pm;
}

QPixmap Loaded(int32_t image)
{
    static QHash<int32_t, QPixmap> cache;
    auto it = cache.find(image);
    if (it != cache.end())
        return *it;
    QPixmap pm;
    const QString file = QDir(AppPaths::ProgramFolder()).filePath(QStringLiteral("Img/Tree/%1.svg").arg(image));
    if (QFileInfo(file).isFile())
        pm = QIcon(file).pixmap(kSize, kSize);
    // Covers both a missing file and one that gives no picture.
    if (pm.isNull())
        pm = Drawn(image);
    // The drawn fallback is cached too, so a file added while the program runs is not picked up
    // for an index already asked for.
    cache.insert(image, pm);
    return pm;
}

} // namespace

QIcon TreePicture(int32_t image, int32_t state)
{
    static QHash<qint64, QIcon> icons;
    // Image in the upper half, state in the lower. The cast to unsigned keeps a negative state
    // from spreading its sign bits over the image half.
    const qint64 key = (qint64(image) << 32) | uint32_t(state);
    auto it = icons.find(key);
    if (it != icons.end())
        return *it;
    // The pixmap is a copy that shares its data with Loaded's cache; painting on it detaches it,
    // so the cached picture stays without a dot. A negative index gets an empty picture that can
    // still carry a dot.
    QPixmap pm = image >= 0 ? Loaded(image) : QPixmap(kSize, kSize);
    if (image < 0)
        pm.fill(Qt::transparent);
    const QColor c = StateColour(state);
    if (c.isValid()) {
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::white, 1));
        p.setBrush(c);
        p.drawEllipse(kSize - 8, kSize - 8, 7, 7);
        // Refused: a bar across the dot, as on a no-entry sign.
        if (state == kRefusedStateImage)
            p.fillRect(kSize - 7, kSize - 5, 5, 1, Qt::white);
    }
    QIcon icon(pm);
    icons.insert(key, icon);
    return icon;
}

QIcon SignalPictures(uint32_t word)
{
    // Each non-zero byte of the word is one picture, lowest byte first. The word 0x110D holds 13
    // and 17, so two pictures make a pixmap 24 wide.
    int n = 0;
    for (int b = 0; b < 4; ++b)
        if ((word >> (8 * b)) & 0xFF)
            ++n;
    if (n == 0)
        return QIcon();
    QPixmap pm(12 * n, kSize);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    int k = 0;
    for (int b = 0; b < 4; ++b) {
        const int image = int((word >> (8 * b)) & 0xFF);
        if (!image)
            continue;
        // Index 10 x slot + 10 .. + 14 fresh by class, + 15 .. + 19 old or missing.
        const int within = image % 10;
        // Only the last digit matters here: 13 gives three green bars, 17 two grey ones, 15 none,
        // and 10 is raised to one green bar.
        const bool fresh = within < 5;
        const int bars = fresh ? std::max(within, 1) : (within == 5 ? 0 : within - 5);
        const QColor colour = fresh ? QColor(40, 150, 60) : QColor(170, 170, 170);
        for (int i = 0; i < 4; ++i) {
            const int h = 3 + 3 * i;
            // Bars stand at x offsets 1, 4, 7 and 10 with heights 3, 6, 9 and 12. k counts drawn
            // pictures, not bytes, so a zero byte leaves no gap.
            p.fillRect(12 * k + 1 + 2 * i + (i > 0 ? i : 0), kSize - 1 - h, 2, h,
                       i < bars ? colour : QColor(225, 225, 225));
        }
        ++k;
    }
    return QIcon(pm);
}
