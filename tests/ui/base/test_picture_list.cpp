// The picture list: the program's own SVG files load, and a missing or broken file, or an index
// outside the list, gives the drawn placeholder instead of a blank or a crash.
#include "base/AppPaths.h"
#include "base/ui/PictureList.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Whether the picture has any pixel that is not fully transparent.
bool Drawn(const QPixmap &pm)
{
    const QImage img = pm.toImage();
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(img.pixel(x, y)) != 0)
                return true;
    return false;
}

QImage Image(const QPixmap &pm) { return pm.toImage().convertToFormat(QImage::Format_ARGB32); }

TEST(PictureList, TheProgramsToolPicturesLoadFromItsPictureFolder)
{
    // The build copies img/ beside the program as "Img".
    AppPaths::SetProgramFolder(QStringLiteral(FENDRAL_BIN_DIR));
    const QStringList names{"new",  "open",  "save",     "saveas",     "setup",
                            "read", "write", "writeall", "disconnect", "connect"};
    const TPictureList list(PictureListFolder(QStringLiteral("Tool")), names, QSize(24, 24));
    ASSERT_EQ(list.Count(), names.size());
    for (int i = 0; i < list.Count(); ++i) {
        SCOPED_TRACE(list.FilePath(i).toStdString());
        EXPECT_TRUE(list.Loaded(i));
        const QPixmap pm = list.Pixmap(i);
        EXPECT_EQ(pm.size(), QSize(24, 24));
        EXPECT_TRUE(Drawn(pm));
        // The placeholder is not what a loaded picture shows.
        EXPECT_NE(Image(pm), Image(TPictureList::Placeholder(QSize(24, 24))));
    }
    AppPaths::SetProgramFolder(QString());
}

TEST(PictureList, MissingBrokenAndOutOfRangePicturesGiveThePlaceholder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto write = [&](const char *name, const QByteArray &text) {
        QFile f(QDir(dir.path()).filePath(QLatin1String(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    write(
        "good.svg",
        R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 8 8"><rect width="8" height="8" fill="#00f"/></svg>)");
    write("broken.svg", "<svg this is not");
    write("empty.svg", "");
    const TPictureList list(dir.path(), {"good", "broken", "missing", "empty"}, QSize(16, 16));
    const QImage placeholder = Image(TPictureList::Placeholder(QSize(16, 16)));

    EXPECT_TRUE(list.Loaded(0));
    EXPECT_EQ(Image(list.Pixmap(0)).pixelColor(8, 8), QColor(0, 0, 255));
    for (int i : {1, 2, 3, -1, 4, 1000}) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(list.Loaded(i));
        EXPECT_FALSE(list.Icon(i).isNull());
        EXPECT_EQ(Image(list.Pixmap(i)), placeholder);
    }
    EXPECT_TRUE(Drawn(TPictureList::Placeholder(QSize(16, 16))));
    EXPECT_EQ(list.FilePath(7), QString());
}

TEST(PictureList, APictureIsReadWhenFirstUsedAndThenKept)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto write = [&](const char *name, const QByteArray &color) {
        QFile f(QDir(dir.path()).filePath(QLatin1String(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 8 8"><rect width="8" height="8" fill=")" +
                color + R"("/></svg>)");
    };
    write("a.svg", "#f00");
    write("b.svg", "#f00");
    const TPictureList list(dir.path(), {"a", "b", "late"}, QSize(16, 16));
    const QIcon a = list.Icon(0); // handed out before anything was drawn
    // The files change after the list was made and before the pictures are used.
    write("a.svg", "#0f0");
    write("late.svg", "#00f");
    ASSERT_TRUE(QFile::remove(QDir(dir.path()).filePath("b.svg")));
    EXPECT_EQ(Image(a.pixmap(16, 16)).pixelColor(8, 8), QColor(0, 255, 0));
    EXPECT_FALSE(list.Loaded(1));
    EXPECT_TRUE(list.Loaded(2));
    EXPECT_EQ(Image(list.Pixmap(2)).pixelColor(8, 8), QColor(0, 0, 255));
    // Once drawn, a picture stays as it was drawn, in every copy of its icon.
    write("a.svg", "#000");
    EXPECT_EQ(Image(list.Pixmap(0)).pixelColor(8, 8), QColor(0, 255, 0));
    EXPECT_EQ(Image(a.pixmap(32, 32)).pixelColor(16, 16), QColor(0, 255, 0));
    // A screen that scales asks for twice the size, drawn then: from the file as it was first read.
    write("late.svg", "#000");
    const QPixmap sharp = list.Icon(2).pixmap(QSize(16, 16), 2.0);
    EXPECT_EQ(sharp.size(), QSize(32, 32));
    EXPECT_EQ(sharp.devicePixelRatio(), 2.0);
    EXPECT_EQ(Image(sharp).pixelColor(16, 16), QColor(0, 0, 255));
}

} // namespace
