// The line chart view: drawn by the chart module found beside the program, keeping what it shows
// for its readers; a module that cannot be loaded leaves the window working and says why in the
// chart's place.
#include "app/AppStart.h"
#include "base/LanguageTexts.h"
#include "base/ui/LineChartView.h"

#include <QImage>
#include <QLabel>

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

// The English texts for the note, and the module beside the program again at the end.
class LineChartView : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(LngLoad(LNG_CODE_EN, TLngFolders{QStringLiteral(FENDRAL_SOURCE_DIR "/lang"), QString()}),
                  LNG_CODE_EN);
    }
    void TearDown() override
    {
        TLineChartView::SetModuleFile(QString());
        LngSetDocument(nullptr);
    }
};

// Whether the picture has a pixel of about this colour.
bool HasColour(const QImage &img, QColor c)
{
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor p = img.pixelColor(x, y);
            if (std::abs(p.red() - c.red()) < 40 && std::abs(p.green() - c.green()) < 40 &&
                std::abs(p.blue() - c.blue()) < 40)
                return true;
        }
    return false;
}

} // namespace

TEST_F(LineChartView, DrawnByTheModuleBesideTheProgram)
{
    TLineChartView view;
    view.resize(400, 300);
    ASSERT_TRUE(view.Drawn());
    EXPECT_EQ(view.UnavailableNote(), nullptr);
    EXPECT_NE(view.findChild<QWidget *>(QStringLiteral("ChartView")), nullptr);
    const QImage empty = view.grab().toImage();
    EXPECT_FALSE(HasColour(empty, Qt::blue));

    view.SetLines({{QStringLiteral("up"), {{0, 0}, {10, 10}}}, {QStringLiteral("down"), {{0, 10}, {10, 0}}}}, 0, 0);
    ASSERT_EQ(view.LineCount(), 2);
    EXPECT_EQ(view.LineTitle(1), QStringLiteral("down"));
    EXPECT_EQ(view.LinePoints(0), (std::vector<QPointF>{{0, 0}, {10, 10}}));
    // The first line in the chart's first colour, the second in its second.
    const QImage drawn = view.grab().toImage();
    EXPECT_TRUE(HasColour(drawn, Qt::blue));
    EXPECT_TRUE(HasColour(drawn, Qt::red));

    // On a logarithmic axis the points at or below 0 are not drawn, and not reported as drawn.
    view.Clear();
    view.SetXAxis(QStringLiteral("lx"), 1, 1000, true);
    const int s = view.AddSeries(QStringLiteral("curve"), Qt::darkGreen);
    view.SetPoints(s, {{0, 5}, {1, 10}, {100, 20}});
    EXPECT_EQ(view.Points(s), (QList<QPointF>{{1, 10}, {100, 20}}));
    EXPECT_TRUE(view.XLogarithmic());
}

TEST_F(LineChartView, AModuleThatCannotBeLoadedIsToldWithItsReason)
{
    const QString missing = QStringLiteral("/nonexistent/fendral_charts.so");
    TLineChartView::SetModuleFile(missing);
    TLineChartView view;
    EXPECT_FALSE(view.Drawn());
    QLabel *note = view.UnavailableNote();
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->text().startsWith(QStringLiteral("The chart cannot be shown: "))) << note->text().toStdString();
    EXPECT_TRUE(note->text().contains(missing)) << note->text().toStdString();
    // The window's own use of the chart goes on: what it was given is kept.
    view.SetLines({{QStringLiteral("only"), {{1, 2}, {3, 4}}}}, 0, 10);
    EXPECT_EQ(view.LineTitle(0), QStringLiteral("only"));
    EXPECT_EQ(view.LinePoints(0), (std::vector<QPointF>{{1, 2}, {3, 4}}));
    EXPECT_DOUBLE_EQ(view.XMax(), 10);

    // Pointed back beside the program, the next chart is drawn.
    TLineChartView::SetModuleFile(QString());
    TLineChartView again;
    EXPECT_TRUE(again.Drawn());
}
