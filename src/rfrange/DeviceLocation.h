// The location drawing: a small scene of positioned icons and lines with captions, each drawn on
// one of seven layers that are composed into one picture. Bitmaps are opaque images in which
// one colour (maroon unless changed) stands for "transparent", so what lies on a layer and
// whether a point hits an entity are exact pixel questions, with no blending at the edges.
//
// The scene is a fixed table of up to 100 entities that the owner makes, positions and keeps;
// the drawing only refers to them. Update() clears the chosen layers and lets every entity
// paint itself again, Paint() composes the active layers into the owner's picture.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QString>

#include <array>
#include <functional>

class TDeviceLocation;

// The transparent colour of every bitmap of the drawing (maroon).
constexpr QRgb kLocTransparent = 0x800000;

class TDeviceLocEntity {
public:
    // The caption font starts as a copy of the given (the window's) font.
    explicit TDeviceLocEntity(const QFont &font = QFont());

    int EntityType = 0;     // 0 icon, 1 line
    void *Parent = nullptr; // free for the owner
    TDeviceLocEntity *Dalsi = nullptr;
    bool Visible = true; // invisible entities are neither drawn nor hit
    QPoint Position;     // centre of the bitmap in scene coordinates
    QImage Bmp;          // RGB32; a null image is "no bitmap"
    QRgb BmpTransparentColor = kLocTransparent;
    int LayerIndex = 0; // 0 draws on layer 4
    QString Text;
    QPoint TextPos; // caption anchor relative to Position
    QFont TextFont;
    QColor TextBackgroundColor; // invalid: no background
    int TextCenter = 0;         // < 0 starts at the anchor, 0 centred, > 0 ends at it
    int TextVisibleMode = 1;    // < 0 never, 0 while the mouse is over it, > 0 always
    QString Hint;
    bool MouseOver = false;

    void SetText(const QString &text, const QColor &background);
    void MoveTo(const QPoint &p) { Position = p; }
    QPoint HalfSize() const;
    QPoint TopLeft() const;
    QPoint BottonRight() const;
    QPoint GlobalToLocal(const QPoint &p, bool centre) const;
    QPoint LocalToGlobal(const QPoint &p, bool centre) const;
    QPoint LocalToLocal(const QPoint &p, bool toCentre) const;
    // True when the point lies on a drawn (not transparent) pixel of the visible bitmap.
    bool IsAtPosition(const QPoint &p, int radius = 1) const;
    // Remakes the bitmap as a line from begin towards end (scene coordinates) that leaves out
    // the first 20 % next to begin; the caption sits textPercent along the line.
    void CreateLine(const QPoint &begin, const QPoint &end, int textPercent, const QString &text, const QColor &colour,
                    const QColor &border, int width);
    // Draws the bitmap and the caption into the drawing's layers.
    void Paint(TDeviceLocation &location, uint32_t mask = 0xFFFFFFFF) const;
};

class TDeviceLocation {
public:
    static constexpr int kLayers = 7;
    static constexpr int kEntities = 100;

    // The drawing's picture goes to *image (may be null; LayerFinal holds it anyway).
    TDeviceLocation(QImage *image, int height, int width);
    ~TDeviceLocation();
    TDeviceLocation(const TDeviceLocation &) = delete;
    TDeviceLocation &operator=(const TDeviceLocation &) = delete;

    int LayerWidth = 0;
    int LayerHeight = 0;
    bool Active = false;
    QImage *MainImage = nullptr;
    QRgb TransparentColor = kLocTransparent;
    QColor WindowColor = Qt::white; // background of the composed picture
    std::array<bool, kLayers> LayerActive{};
    std::array<bool, kLayers> LayerInvalid{};
    std::array<QImage, kLayers> LayerBmp;
    QImage LayerFinal;
    std::array<TDeviceLocEntity *, kEntities> Entity{};
    // Called after Paint has put a new picture into MainImage (the window shows it).
    std::function<void()> OnPainted;

    int AddEntite(TDeviceLocEntity *entity);
    int DeleteEntite(TDeviceLocEntity *entity);
    void Resize(int width, int height);
    int SetActiveLayer(uint32_t mask);
    void Update(uint32_t mask);
    void Paint();
    // Marks the entities under the mouse; nothing is redrawn until the owner's next refresh.
    void ImageMouseMove(int x, int y);
};

// Copies the pixels of src that are not the key colour onto dst with src's top-left at at.
void DrawTransparent(QImage &dst, const QPoint &at, const QImage &src, QRgb key);
