// A picture list: the pictures of one list of the program (tool buttons, tree states, action
// pictures), by index, each a small SVG file of one folder drawn at the list's size. A picture
// whose file is missing or unreadable, and any index outside the list, gives a drawn
// placeholder (a framed cross), so a broken installation shows where a picture is missing
// instead of failing. A picture's file is read and drawn when the picture is first used (most
// pictures of a window's menus are not on screen when it first shows).
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class TPictureList {
public:
    // folder: where the files are; names: the file names without ".svg", by index; size: the
    // size in device-independent pixels.
    TPictureList(const QString &folder, const QStringList &names, QSize size);

    int Count() const { return int(pictures_.size()); }
    QSize Size() const { return size_; }
    // The file of a picture ("" outside the list).
    QString FilePath(int index) const;
    // Whether the picture came from its file (false: the placeholder is drawn).
    bool Loaded(int index) const;
    // The picture at the list's size, and twice that for screens that scale (drawn only when a use
    // asks for it).
    QIcon Icon(int index) const;
    QPixmap Pixmap(int index) const;

    // The placeholder picture.
    static QPixmap Placeholder(QSize size);

    // A picture as drawn so far (shared by its icon's copies).
    struct TDrawn;

private:
    struct TPicture {
        std::shared_ptr<TDrawn> drawn;
        QIcon icon; // draws through drawn when first used
    };
    QSize size_;
    std::vector<TPicture> pictures_;
};

// The folder of the program's pictures of one list: the program folder's "Img/" + list.
QString PictureListFolder(const QString &list);
