// The drawing of a line chart, which the chart module makes: the charting library is loaded with
// that module when the first chart is shown, not with the program at every start.
#pragma once

#include <QList>
#include <QPen>
#include <QPointF>
#include <QString>

class QWidget;

struct TLineChartAxes {
    QString xTitle, yTitle;
    double xMin = 0, xMax = 1, yMin = 0, yMax = 1;
    bool xLog = false; // a base-10 logarithmic horizontal axis
};

class TLineChartDrawing {
public:
    virtual ~TLineChartDrawing() = default;
    // The widget that shows the chart (its parent was given to the maker).
    virtual QWidget *Widget() = 0;
    virtual void Clear() = 0;
    virtual void AddSeries(const QString &name, const QPen &pen) = 0;
    // The points as they are drawn (on a logarithmic axis those above 0 only).
    virtual void SetPoints(int series, const QList<QPointF> &points) = 0;
    // Fresh axes, every series on them.
    virtual void SetAxes(const TLineChartAxes &axes) = 0;
};

// The module's maker, by this name: a drawing whose widget is a child of parent.
using TLineChartDrawingMaker = TLineChartDrawing *(*)(QWidget *parent);
inline constexpr char kLineChartDrawingMaker[] = "FendralMakeLineChartDrawing";
// The module's file beside the program.
inline constexpr char kLineChartModuleFile[] = "fendral_charts.so";
