// The location drawing on images: the entity table, line geometry, hit tests, captions and the
// composition of the layers.
#include "rfrange/DeviceLocation.h"

#include <gtest/gtest.h>

namespace {

bool Drawn(const QImage &img, int x, int y, QRgb key = kLocTransparent)
{
    return (img.pixel(x, y) & 0xFFFFFF) != (key & 0xFFFFFF);
}

// Any pixel of the rectangle that is not the key colour.
bool AnyDrawn(const QImage &img, const QRect &r, QRgb key = kLocTransparent)
{
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (img.rect().contains(x, y) && Drawn(img, x, y, key))
                return true;
    return false;
}

// A 20 x 20 icon: a 10 x 10 blue square in the middle, the rest transparent.
TDeviceLocEntity Icon(QPoint at)
{
    TDeviceLocEntity e;
    e.Position = at;
    e.Bmp = QImage(20, 20, QImage::Format_RGB32);
    e.Bmp.fill(kLocTransparent);
    for (int y = 5; y < 15; ++y)
        for (int x = 5; x < 15; ++x)
            e.Bmp.setPixel(x, y, qRgb(0, 0, 255));
    e.Text.clear();
    return e;
}

} // namespace

TEST(DeviceLocation, EntityTableKeepsOneSlotPerEntityAndRefusesTheHundredAndFirst)
{
    TDeviceLocation loc(nullptr, 100, 100);
    std::vector<TDeviceLocEntity> entities(101);
    TDeviceLocEntity &first = entities[0];
    EXPECT_EQ(loc.AddEntite(&first), 0);
    EXPECT_EQ(loc.AddEntite(&first), 0);
    for (int i = 1; i < 100; ++i)
        ASSERT_EQ(loc.AddEntite(&entities[size_t(i)]), i);
    EXPECT_EQ(loc.AddEntite(&entities[100]), -1);
    EXPECT_EQ(loc.DeleteEntite(&entities[40]), 40);
    EXPECT_EQ(loc.DeleteEntite(&entities[40]), -1);
    // The freed slot is the first empty one.
    EXPECT_EQ(loc.AddEntite(&entities[100]), 40);
}

TEST(DeviceLocation, ResizeGivesDefaultsForEmptySizes)
{
    TDeviceLocation loc(nullptr, 0, 0);
    EXPECT_EQ(loc.LayerWidth, 500);
    EXPECT_EQ(loc.LayerHeight, 350);
    for (const QImage &layer : loc.LayerBmp) {
        EXPECT_EQ(layer.size(), QSize(500, 350));
        EXPECT_FALSE(AnyDrawn(layer, layer.rect()));
    }
    EXPECT_TRUE(loc.Active);
}

TEST(DeviceLocation, LineGeometryLeavesOutTheFirstFifthAndPlacesTheCaption)
{
    struct Case {
        QPoint begin, end;
        QPoint position;
        QSize size;
        QPoint startLocal;  // the 20 % point in bitmap coordinates: drawn
        QPoint beforeLocal; // half way to it from begin: not drawn
        QPoint textPos;     // 80 % caption anchor relative to the centre
    };
    const Case cases[] = {
        // begin -> end down to the right: origin (0, 0), 20 % of (100, 50) is (20, 10).
        {{10, 10}, {110, 60}, {60, 35}, {120, 70}, {30, 20}, {20, 15}, {96 - 60, 56 - 35}},
        // The same line the other way round: it starts near (110, 60).
        {{110, 60}, {10, 10}, {60, 35}, {120, 70}, {90, 50}, {100, 55}, {24 - 60, 14 - 35}},
        // Vertical, upwards (odd length: the midpoint rounds toward zero).
        {{50, 201}, {50, 100}, {50, 151}, {20, 121}, {10, 91}, {10, 101}, {4 - 10, 24 - 60}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.begin.x() << "," << c.begin.y() << " -> " << c.end.x() << ","
                                        << c.end.y());
        TDeviceLocEntity line;
        line.CreateLine(c.begin, c.end, 80, QStringLiteral("-70dBm"), Qt::red, QColor(), 1);
        EXPECT_EQ(line.Position, c.position);
        EXPECT_EQ(line.Bmp.size(), c.size);
        EXPECT_TRUE(Drawn(line.Bmp, c.startLocal.x(), c.startLocal.y()));
        EXPECT_FALSE(Drawn(line.Bmp, c.beforeLocal.x(), c.beforeLocal.y()));
        EXPECT_EQ(line.Text, QStringLiteral("-70dBm"));
        EXPECT_EQ(line.TextPos, c.textPos);
        // The drawn end lies at the end point (scene) and the line is hit there, not at begin.
        const QPoint nearEnd = c.end - (c.end - c.begin) / 10;
        EXPECT_TRUE(line.IsAtPosition(nearEnd));
        EXPECT_FALSE(line.IsAtPosition(c.begin));
    }
}

TEST(DeviceLocation, HitTestFollowsTheDrawnPixelsOfVisibleEntities)
{
    TDeviceLocEntity icon = Icon({100, 100}); // bitmap covers 90..109, square 95..104
    EXPECT_TRUE(icon.IsAtPosition({100, 100}));
    EXPECT_TRUE(icon.IsAtPosition({95, 104}));
    EXPECT_FALSE(icon.IsAtPosition({92, 92}));   // transparent corner of the bitmap
    EXPECT_FALSE(icon.IsAtPosition({200, 200})); // outside the bitmap
    EXPECT_EQ(icon.TopLeft(), QPoint(90, 90));
    EXPECT_EQ(icon.BottonRight(), QPoint(110, 110));
    EXPECT_EQ(icon.GlobalToLocal({95, 95}, false), QPoint(5, 5));
    EXPECT_EQ(icon.LocalToGlobal({5, 5}, false), QPoint(95, 95));
    icon.Visible = false;
    EXPECT_FALSE(icon.IsAtPosition({100, 100}));
    EXPECT_EQ(icon.TopLeft(), QPoint(100, 100));

    TDeviceLocEntity noBitmap;
    noBitmap.Position = {10, 10};
    EXPECT_FALSE(noBitmap.IsAtPosition({10, 10}));
}

TEST(DeviceLocation, LayersComposeTextsOverIconsOverLines)
{
    QImage shown;
    TDeviceLocation loc(&shown, 200, 300);
    int painted = 0;
    loc.OnPainted = [&] { ++painted; };
    TDeviceLocEntity line;
    line.LayerIndex = 3;
    line.CreateLine({0, 100}, {200, 100}, 50, QString(), QColor(255, 0, 0), QColor(), 3);
    TDeviceLocEntity icon = Icon({150, 100});
    loc.AddEntite(&icon); // added first: the order of slots does not decide what lies on top
    loc.AddEntite(&line);
    loc.SetActiveLayer(0xFFFFF);
    ASSERT_EQ(painted, 1);
    ASSERT_EQ(shown.size(), QSize(300, 200));
    EXPECT_EQ(shown.pixel(150, 100) & 0xFFFFFF, 0x0000FFu); // the icon over the line
    EXPECT_EQ(shown.pixel(120, 100) & 0xFFFFFF, 0xFF0000u); // the line alone
    EXPECT_EQ(shown.pixel(20, 20) & 0xFFFFFF, 0xFFFFFFu);   // the window colour, never maroon

    // An inactive layer is left out.
    loc.SetActiveLayer(0xFFFFF & ~(1u << 3));
    EXPECT_EQ(shown.pixel(120, 100) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(shown.pixel(150, 100) & 0xFFFFFF, 0x0000FFu);

    // A hidden line is gone after the next update.
    loc.SetActiveLayer(0xFFFFF);
    line.Visible = false;
    loc.Update(0xFFFF);
    loc.Paint();
    EXPECT_EQ(shown.pixel(120, 100) & 0xFFFFFF, 0xFFFFFFu);
}

TEST(DeviceLocation, CaptionModesAndMouseOver)
{
    TDeviceLocation loc(nullptr, 200, 300);
    TDeviceLocEntity icon = Icon({100, 100});
    icon.Text = QStringLiteral("Relay");
    icon.TextPos = {0, -20}; // centred 20 pixels above the centre
    loc.AddEntite(&icon);
    const QRect captionArea(70, 60, 60, 30);
    auto captionDrawn = [&] {
        loc.Update(0xFFFF);
        return AnyDrawn(loc.LayerBmp[5], captionArea);
    };
    loc.SetActiveLayer(0xFFFFF);

    struct Case {
        int mode;
        bool mouseOver;
        bool drawn;
    };
    for (const Case c : {Case{1, false, true}, Case{-1, true, false}, Case{0, false, false}}) {
        SCOPED_TRACE(c.mode);
        icon.TextVisibleMode = c.mode;
        icon.MouseOver = c.mouseOver;
        EXPECT_EQ(captionDrawn(), c.drawn);
    }

    // Mode 0: the mouse over the icon marks it; the caption shows at the next redraw only.
    icon.TextVisibleMode = 0;
    loc.ImageMouseMove(100, 100);
    EXPECT_TRUE(icon.MouseOver);
    EXPECT_FALSE(AnyDrawn(loc.LayerBmp[5], captionArea));
    EXPECT_TRUE(captionDrawn());
    loc.ImageMouseMove(92, 92); // over a transparent pixel of its bitmap
    EXPECT_FALSE(icon.MouseOver);
    EXPECT_FALSE(captionDrawn());

    // The background colour fills the caption's box; left-aligned captions start at the anchor.
    icon.TextVisibleMode = 1;
    icon.TextCenter = -1;
    icon.TextPos = {20, 0};
    icon.TextBackgroundColor = QColor(0xFF, 0xFF, 0xE1);
    loc.Update(0xFFFF);
    int background = 0;
    for (int x = 120; x < 130; ++x)
        background += (loc.LayerBmp[5].pixel(x, 100) & 0xFFFFFF) == 0xFFFFE1u;
    EXPECT_GT(background, 0);
    EXPECT_FALSE(AnyDrawn(loc.LayerBmp[5], QRect(100, 90, 19, 20)));
}
