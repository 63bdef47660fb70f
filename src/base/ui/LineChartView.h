// The one chart view of the program's windows: line series for display only (conversion
// tables, curves, diagnostic samples). The windows talk to this class alone, so the chart
// library behind it can be swapped.
#pragma once

#include <QPointF>
#include <QString>
#include <QWidget>

#include <vector>

class QChart;
class QChartView;
class QLineSeries;
class QValueAxis;

class TLineChartView : public QWidget {
    Q_OBJECT
public:
    struct TLine {
        QString Title;
        std::vector<QPointF> Points;
    };

    explicit TLineChartView(QWidget *parent = nullptr);

    // Replaces every line; the vertical axis fits the values, the horizontal one spans xMin..xMax
    // (the values' own range when xMin >= xMax).
    void SetLines(const std::vector<TLine> &lines, double xMin, double xMax);
    void Clear() { SetLines({}, 0, 0); }

    // What is drawn (for tests and the window's texts).
    int LineCount() const;
    QString LineTitle(int i) const;
    std::vector<QPointF> LinePoints(int i) const;
    double XMin() const;
    double XMax() const;

private:
    QChart *chart_ = nullptr;
    QChartView *view_ = nullptr;
    QValueAxis *x_ = nullptr;
    QValueAxis *y_ = nullptr;
    std::vector<QLineSeries *> series_;
};
