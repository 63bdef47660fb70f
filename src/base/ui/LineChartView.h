// The line charts of the program (conversion tables, curves, samples) behind one small class, so
// the charting library stays in one place. Display only: series of points as lines, a value or
// logarithmic X axis and a value Y axis. The view keeps what it shows; the drawing comes from the
// chart module, loaded beside the program when the first chart is made (the charting library
// and its graphics libraries are then not loaded at every start). Where the module cannot be
// loaded the view says so, with the reason, in place of the chart.
#pragma once

#include "base/ui/LineChartDrawing.h"

#include <QColor>
#include <QList>
#include <QPointF>
#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

class QLabel;

class TLineChartView : public QWidget {
    Q_OBJECT
public:
    explicit TLineChartView(QWidget *parent = nullptr);
    ~TLineChartView() override;

    void Clear();
    // A new empty series; its index.
    int AddSeries(const QString &name, const QColor &color, qreal width = 2, Qt::PenStyle style = Qt::SolidLine);
    // A logarithmic axis leaves out points at or below 0.
    void SetPoints(int series, const QList<QPointF> &points);
    void SetXAxis(const QString &title, double min, double max, bool logarithmic);
    void SetYAxis(const QString &title, double min, double max);

    int SeriesCount() const;
    QList<QPointF> Points(int series) const;
    bool XLogarithmic() const { return axes_.xLog; }

    // Whole lines at once: every line replaced, drawn in the chart's own colours; the vertical
    // axis fits the values, the horizontal one spans xMin..xMax (the values' own range when
    // xMin >= xMax).
    struct TLine {
        QString Title;
        std::vector<QPointF> Points;
    };
    void SetLines(const std::vector<TLine> &lines, double xMin, double xMax);
    // What is drawn (for tests and the window's texts).
    int LineCount() const { return SeriesCount(); }
    QString LineTitle(int i) const;
    std::vector<QPointF> LinePoints(int i) const;
    double XMin() const { return axes_.xMin; }
    double XMax() const { return axes_.xMax; }
    // Whether the chart is drawn (false: the module could not be loaded, UnavailableNote() says
    // why).
    bool Drawn() const { return drawing_ != nullptr; }
    QLabel *UnavailableNote() const { return note_; }

    // The chart module's file (tests point it elsewhere; empty: the one beside the program).
    // Charts made from then on load that file.
    static void SetModuleFile(const QString &file);

private:
    struct TSeries {
        QString name;
        QList<QPointF> points; // as drawn
    };
    void attach();
    std::unique_ptr<TLineChartDrawing> drawing_;
    QLabel *note_ = nullptr;
    std::vector<TSeries> series_;
    TLineChartAxes axes_;
};
