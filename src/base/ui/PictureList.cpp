// A picture list over small SVG files.
#include "base/ui/PictureList.h"

#include "base/AppPaths.h"

#include <QDir>
#include <QFileInfo>
#include <QIconEngine>
#include <QPainter>
#include <QSvgRenderer>

namespace {

// Renders a parsed picture at the given pixel size.
QPixmap Render(QSvgRenderer &svg, QSize pixels)
{
    QPixmap pm(pixels);
    pm.fill(Qt::transparent);
    QPainter painter(&pm);
    svg.render(&painter, QRectF(QPointF(0, 0), QSizeF(pixels)));
    return pm;
}

} // namespace

// A picture's icon: its list size drawn at the first use, twice that size (for screens that
// scale) only when a use asks for more than the list size. Both are drawn from the file as it
// was read at the first use. Until then nothing is read; the icon is never empty.
struct TPictureList::TDrawn {
    QString file;
    QSize size;
    bool loaded = false;
    bool once = false, twice = false;  // which sizes are in the icon
    std::unique_ptr<QSvgRenderer> svg; // kept for the larger size until that is drawn
    QIcon icon;

    // Draws what a use of the given size in device pixels needs.
    void Need(QSize pixels)
    {
        if (!once) {
            once = true;
            if (QFileInfo(file).isFile()) {
                svg = std::make_unique<QSvgRenderer>(file);
                loaded = svg->isValid();
            }
            icon.addPixmap(loaded ? Render(*svg, size) : Placeholder(size));
            if (!loaded)
                svg.reset();
        }
        if (!twice && (pixels.width() > size.width() || pixels.height() > size.height())) {
            twice = true;
            icon.addPixmap(loaded ? Render(*svg, size * 2) : Placeholder(size * 2));
            svg.reset();
        }
    }
};

namespace {

class TPictureEngine final : public QIconEngine {
public:
    explicit TPictureEngine(std::shared_ptr<TPictureList::TDrawn> drawn) : drawn_(std::move(drawn)) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : qreal(1);
        drawn_->Need((QSizeF(rect.size()) * ratio).toSize());
        drawn_->icon.paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        drawn_->Need(size);
        return drawn_->icon.actualSize(size, mode, state);
    }
    // The size is in device pixels here, as the icon takes it at ratio 1.
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        drawn_->Need(size);
        return drawn_->icon.pixmap(size, qreal(1), mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return {drawn_->size, drawn_->size * 2}; }
    // What is added goes into this icon only: it leaves the shared picture for a copy of its own.
    void addPixmap(const QPixmap &pixmap, QIcon::Mode mode, QIcon::State state) override
    {
        Own().addPixmap(pixmap, mode, state);
    }
    void addFile(const QString &fileName, const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        Own().addFile(fileName, size, mode, state);
    }
    QString key() const override { return QStringLiteral("TPictureEngine"); }
    QIconEngine *clone() const override { return new TPictureEngine(drawn_); }
    bool isNull() override { return false; }

private:
    QIcon &Own()
    {
        drawn_->Need(drawn_->size * 2);
        auto own = std::make_shared<TPictureList::TDrawn>();
        own->size = drawn_->size;
        own->loaded = drawn_->loaded;
        own->once = own->twice = true;
        own->icon = drawn_->icon;
        drawn_ = std::move(own);
        return drawn_->icon;
    }

    std::shared_ptr<TPictureList::TDrawn> drawn_;
};

} // namespace

TPictureList::TPictureList(const QString &folder, const QStringList &names, QSize size) : size_(size)
{
    const QDir dir(folder);
    pictures_.reserve(size_t(names.size()));
    for (const QString &name : names) {
        TPicture p;
        p.drawn = std::make_shared<TDrawn>();
        p.drawn->file = dir.filePath(name + QStringLiteral(".svg"));
        p.drawn->size = size;
        p.icon = QIcon(new TPictureEngine(p.drawn));
        pictures_.push_back(std::move(p));
    }
}

QString TPictureList::FilePath(int index) const
{
    return index >= 0 && index < Count() ? pictures_[size_t(index)].drawn->file : QString();
}

bool TPictureList::Loaded(int index) const
{
    if (index < 0 || index >= Count())
        return false;
    TDrawn &drawn = *pictures_[size_t(index)].drawn;
    drawn.Need(size_);
    return drawn.loaded;
}

QIcon TPictureList::Icon(int index) const
{
    if (index >= 0 && index < Count())
        return pictures_[size_t(index)].icon;
    QIcon icon;
    icon.addPixmap(Placeholder(size_));
    return icon;
}

QPixmap TPictureList::Pixmap(int index) const { return Icon(index).pixmap(size_); }

QPixmap TPictureList::Placeholder(QSize size)
{
    QPixmap pm(size.expandedTo(QSize(4, 4)));
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(pm.rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    p.setPen(QPen(QColor(0x80, 0x80, 0x80), 1.5));
    p.setBrush(QColor(0xF0, 0xF0, 0xF0));
    p.drawRoundedRect(r, 2, 2);
    p.setPen(QPen(QColor(0xC0, 0x30, 0x30), 1.5));
    const QRectF x = r.adjusted(r.width() / 4, r.height() / 4, -r.width() / 4, -r.height() / 4);
    p.drawLine(x.topLeft(), x.bottomRight());
    p.drawLine(x.topRight(), x.bottomLeft());
    return pm;
}

QString PictureListFolder(const QString &list)
{
    return QDir(AppPaths::ProgramFolder()).filePath(QStringLiteral("Img/") + list);
}
