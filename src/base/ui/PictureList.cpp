// A picture list over small SVG files.
#include "base/ui/PictureList.h"

#include "base/AppPaths.h"
#include "base/ui/DeferredIcons.h"

#include <QDir>
#include <QFileInfo>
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

TPictureList::TPictureList(const QString &folder, const QStringList &names, QSize size) : size_(size)
{
    const QDir dir(folder);
    pictures_.reserve(size_t(names.size()));
    for (const QString &name : names) {
        TPicture p;
        p.file = dir.filePath(name + QStringLiteral(".svg"));
        p.drawn = std::make_shared<TDrawn>();
        // Never empty: a picture that cannot be drawn gives the placeholder.
        p.icon = DeferredIcon([file = p.file, size, drawn = p.drawn] { return Draw(file, size, *drawn).icon; }, true);
        pictures_.push_back(std::move(p));
    }
}

const TPictureList::TDrawn &TPictureList::Draw(const QString &file, QSize size, TDrawn &drawn)
{
    if (drawn.done)
        return drawn;
    drawn.done = true;
    // The file is read and parsed once for both sizes.
    if (QFileInfo(file).isFile()) {
        QSvgRenderer svg(file);
        if (svg.isValid()) {
            for (int scale : {1, 2})
                drawn.icon.addPixmap(Render(svg, size * scale));
            drawn.loaded = true;
        }
    }
    if (!drawn.loaded) {
        drawn.icon = QIcon();
        drawn.icon.addPixmap(Placeholder(size));
        drawn.icon.addPixmap(Placeholder(size * 2));
    }
    return drawn;
}

QString TPictureList::FilePath(int index) const
{
    return index >= 0 && index < Count() ? pictures_[size_t(index)].file : QString();
}

bool TPictureList::Loaded(int index) const
{
    if (index < 0 || index >= Count())
        return false;
    const TPicture &p = pictures_[size_t(index)];
    return Draw(p.file, size_, *p.drawn).loaded;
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
