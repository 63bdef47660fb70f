/*
 * Draws a scene of keyed bitmaps on stacked layers and composes them into one picture. An entity
 * keeps a bitmap centred on its Position and copies it into its layer by colour key; its caption
 * goes to layer 5. TDeviceLocation::Update clears the chosen active layers and has the entities
 * paint themselves, then Paint lays the active layers over the window colour in rising order, so a
 * change shows after Update followed by Paint. The entity table holds plain pointers it does not
 * own: take an entity out before destroying it while the drawing is in use.
 */
#include "rfrange/DeviceLocation.h"

#include "model/AppSetup.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cstdlib>

namespace {

QImage MakeBitmap(int width, int height, QRgb fill)
{
    QImage img(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32);
    img.fill(fill);
    return img;
}

// Painting on the keyed bitmaps must not blend with the transparent colour: no anti-aliasing
// for lines nor for text.
void PrepareKeyedPainter(QPainter &p)
{
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, false);
}

QFont NoAntialias(QFont f)
{
    f.setStyleStrategy(QFont::NoAntialias);
    return f;
}

} // namespace

void DrawTransparent(QImage &dst, const QPoint &at, const QImage &src, QRgb key)
{
    if (dst.isNull() || src.isNull())
        return;
    const QImage s = src.format() == QImage::Format_RGB32 ? src : src.convertToFormat(QImage::Format_RGB32);
    if (dst.format() != QImage::Format_RGB32)
        dst = dst.convertToFormat(QImage::Format_RGB32);
    // RGB32 pixels read back with 0xFF in the top byte while 0x800000 has 0 there, so key and
    // pixel are compared on their lower 24 bits.
    key &= 0xFFFFFF;
    // Clips the copy to dst. With at.x = -5, a source 20 wide and a target 40 wide, x runs from 5
    // to 19 and lands on columns 0 to 14.
    const int x0 = std::max(0, -at.x()), y0 = std::max(0, -at.y());
    const int x1 = std::min(s.width(), dst.width() - at.x()), y1 = std::min(s.height(), dst.height() - at.y());
    for (int y = y0; y < y1; ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(s.constScanLine(y));
        auto *out = reinterpret_cast<QRgb *>(dst.scanLine(y + at.y()));
        for (int x = x0; x < x1; ++x)
            if ((in[x] & 0xFFFFFF) != key)
                out[x + at.x()] = in[x];
    }
}

// ---------------------------------------------------------------------------------------------
// Entity

TDeviceLocEntity::TDeviceLocEntity(const QFont &font) : TextFont(font) {}

void TDeviceLocEntity::SetText(const QString &text, const QColor &background)
{
    Text = text;
    TextBackgroundColor = background;
}

QPoint TDeviceLocEntity::HalfSize() const
{
    return Bmp.isNull() ? QPoint() : QPoint(Bmp.width() / 2, Bmp.height() / 2);
}

// An invisible entity, or one without a bitmap, shrinks to the point Position in both corner
// methods.
QPoint TDeviceLocEntity::TopLeft() const { return !Visible || Bmp.isNull() ? Position : Position - HalfSize(); }

QPoint TDeviceLocEntity::BottonRight() const { return !Visible || Bmp.isNull() ? Position : Position + HalfSize(); }

// With centre set the result counts from Position, otherwise from the bitmap's top-left corner:
// for Position.x 50 and a width of 40, x = 55 gives 5 or 25. LocalToGlobal is the inverse.
QPoint TDeviceLocEntity::GlobalToLocal(const QPoint &p, bool centre) const
{
    QPoint r = p - Position;
    if (!centre)
        r += HalfSize();
    return r;
}

QPoint TDeviceLocEntity::LocalToGlobal(const QPoint &p, bool centre) const
{
    QPoint r = p + Position;
    if (!centre)
        r -= HalfSize();
    return r;
}

QPoint TDeviceLocEntity::LocalToLocal(const QPoint &p, bool toCentre) const
{
    return toCentre ? p - HalfSize() : p + HalfSize();
}

// Uses the same origin as Paint, Position minus HalfSize, so a hit matches the drawn pixels; the
// radius has no effect.
bool TDeviceLocEntity::IsAtPosition(const QPoint &p, int /*radius*/) const
{
    if (!Visible || Bmp.isNull())
        return false;
    const QPoint local = p - Position + HalfSize();
    if (!Bmp.rect().contains(local))
        return false;
    return (Bmp.pixel(local) & 0xFFFFFF) != (BmpTransparentColor & 0xFFFFFF);
}

void TDeviceLocEntity::CreateLine(const QPoint &begin, const QPoint &end, int textPercent, const QString &text,
                                  const QColor &colour, const QColor & /*border*/, int width)
{
    const int dx = end.x() - begin.x(), dy = end.y() - begin.y();
    // Integer division truncates toward zero, as the midpoint and the 20 % point ask.
    Position = QPoint(begin.x() + dx / 2, begin.y() + dy / 2);
    // The 10-pixel margin on each side leaves room for the pen width. From (50,50) to (150,50) the
    // bitmap is 120 x 20, begin lies at (10,10) in it, and its centre falls on Position (100,50).
    const QPoint origin(std::min(begin.x(), end.x()) - 10, std::min(begin.y(), end.y()) - 10);
    const QPoint b = begin - origin, e = end - origin;
    Bmp = MakeBitmap(std::abs(dx) + 20, std::abs(dy) + 20, BmpTransparentColor);
    {
        QPainter p(&Bmp);
        PrepareKeyedPainter(p);
        QPen pen(colour);
        pen.setWidth(std::max(width, 1));
        pen.setCapStyle(Qt::SquareCap);
        p.setPen(pen);
        const QPoint start(b.x() + dx * 20 / 100, b.y() + dy * 20 / 100);
        p.drawLine(start, e);
    }
    Text = text;
    const int pc = std::clamp(textPercent, 0, 100);
    // The percentage runs along the line, so a line going left or up counts from the other side of
    // the bitmap. At 80 % and a width of 120, dx = 100 gives 96 and dx = -100 gives 24; from the
    // centre that is 36 or -36.
    const int ax = (dx >= 1 ? pc : 100 - pc) * Bmp.width() / 100;
    const int ay = (dy >= 1 ? pc : 100 - pc) * Bmp.height() / 100;
    TextPos = LocalToLocal(QPoint(ax, ay), true);
}

void TDeviceLocEntity::Paint(TDeviceLocation &location, uint32_t /*mask*/) const
{
    if (!Visible || Bmp.isNull())
        return;
    // An index outside 1 to 6 draws no bitmap, yet the caption below is still handled.
    const int layer = LayerIndex == 0 ? 4 : LayerIndex;
    if (layer > 0 && layer < TDeviceLocation::kLayers)
        DrawTransparent(location.LayerBmp[size_t(layer)], Position - HalfSize(), Bmp, BmpTransparentColor);
    const bool showText = !Text.isEmpty() && (TextVisibleMode > 0 || (TextVisibleMode == 0 && MouseOver));
    if (!showText)
        return;
    QImage &target = location.LayerBmp[5];
    if (target.isNull())
        return;
    QPainter p(&target);
    PrepareKeyedPainter(p);
    const QFont font = NoAntialias(TextFont);
    p.setFont(font);
    const QFontMetrics fm(font);
    const int w = fm.horizontalAdvance(Text), h = fm.height();
    int x = Position.x() + TextPos.x();
    const int y = Position.y() + TextPos.y() - h / 2;
    if (TextCenter == 0)
        x -= w / 2;
    else if (TextCenter > 0)
        x -= w;
    const QRect r(x, y, w, h);
    if (TextBackgroundColor.isValid() && TextBackgroundColor.alpha() > 0)
        p.fillRect(r, TextBackgroundColor);
    p.setPen(Qt::black);
    p.drawText(r, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, Text);
}

// ---------------------------------------------------------------------------------------------
// Drawing

TDeviceLocation::TDeviceLocation(QImage *image, int height, int width) : MainImage(image)
{
    // Resize takes the width first, the constructor the height. No layer is active yet, so Paint
    // shows the bare window colour until SetActiveLayer is called.
    Resize(width, height);
    Active = true;
}

TDeviceLocation::~TDeviceLocation() { Active = false; }

// An entity already in the table keeps its slot; null or a full table gives -1. Slot order is
// paint order, so on a shared layer a later slot covers an earlier one.
int TDeviceLocation::AddEntite(TDeviceLocEntity *entity)
{
    if (!entity)
        return -1;
    for (int i = 0; i < kEntities; ++i)
        if (Entity[size_t(i)] == entity)
            return i;
    for (int i = 0; i < kEntities; ++i)
        if (!Entity[size_t(i)]) {
            Entity[size_t(i)] = entity;
            return i;
        }
    return -1;
}

int TDeviceLocation::DeleteEntite(TDeviceLocEntity *entity)
{
    if (!entity)
        return -1;
    for (int i = 0; i < kEntities; ++i)
        if (Entity[size_t(i)] == entity) {
            Entity[size_t(i)] = nullptr;
            return i;
        }
    return -1;
}

// A change of size drops all layer contents, so Update and Paint must follow; the same size
// returns early and keeps them.
void TDeviceLocation::Resize(int width, int height)
{
    if (width < 1)
        width = 500;
    if (height < 1)
        height = 350;
    if (width == LayerWidth && height == LayerHeight && !LayerFinal.isNull())
        return;
    LayerWidth = width;
    LayerHeight = height;
    // Layer 0 is the opaque base; the others start as copies of it, all transparent colour.
    for (int i = 0; i < kLayers; ++i) {
        LayerBmp[size_t(i)] = MakeBitmap(width, height, TransparentColor);
        LayerInvalid[size_t(i)] = true;
    }
    LayerFinal = LayerBmp[0].copy();
}

// Bit i stands for layer i and bit 0 is ignored. Passing the same mask to Update clears and
// redraws the layers just switched on before they are composed.
int TDeviceLocation::SetActiveLayer(uint32_t mask)
{
    for (int i = 1; i < kLayers; ++i)
        LayerActive[size_t(i)] = (mask >> i) & 1;
    Update(mask);
    Paint();
    return 0;
}

void TDeviceLocation::Update(uint32_t mask)
{
    for (int i = 1; i < kLayers; ++i) {
        if (!LayerActive[size_t(i)] || !((mask >> i) & 1))
            continue;
        QImage &layer = LayerBmp[size_t(i)];
        layer.fill(TransparentColor);
        LayerInvalid[size_t(i)] = false;
        if (AppSetup.DbgFcnEn & DBGFCN_DEVELOPER) {
            QPainter p(&layer);
            PrepareKeyedPainter(p);
            p.setFont(NoAntialias(QFont()));
            p.setPen(Qt::black);
            const QFontMetrics fm(p.font());
            p.drawText(QPoint(20 * i, fm.ascent()), QString::number(i));
        }
    }
    for (TDeviceLocEntity *e : Entity)
        if (e)
            e->Paint(*this);
}

void TDeviceLocation::Paint()
{
    if (!Active)
        return;
    LayerFinal.fill(WindowColor);
    for (int i = 1; i < kLayers; ++i)
        if (LayerActive[size_t(i)])
            DrawTransparent(LayerFinal, QPoint(0, 0), LayerBmp[size_t(i)], TransparentColor);
    if (MainImage) {
        // An owner's picture of another size or format, a null one included, is replaced;
        // otherwise it is drawn over in place.
        if (MainImage->size() != LayerFinal.size() || MainImage->format() != LayerFinal.format()) {
            *MainImage = LayerFinal.copy();
        } else {
            QPainter p(MainImage);
            p.drawImage(0, 0, LayerFinal);
        }
    }
    if (OnPainted)
        OnPainted();
}

void TDeviceLocation::ImageMouseMove(int x, int y)
{
    // Overlapping entities are all marked, not just the topmost one.
    for (TDeviceLocEntity *e : Entity)
        if (e)
            e->MouseOver = e->IsAtPosition(QPoint(x, y), 1);
}
