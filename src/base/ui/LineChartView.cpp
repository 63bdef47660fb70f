#include "base/ui/LineChartView.h"

#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

TLineChartView::TLineChartView(QWidget *parent) : QWidget(parent)
{
    chart_ = new QChart;
    chart_->legend()->setAlignment(Qt::AlignBottom);
    x_ = new QValueAxis(chart_);
    y_ = new QValueAxis(chart_);
    chart_->addAxis(x_, Qt::AlignBottom);
    chart_->addAxis(y_, Qt::AlignLeft);
    view_ = new QChartView(chart_, this); // takes the chart
    view_->setRenderHint(QPainter::Antialiasing);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
}

void TLineChartView::SetLines(const std::vector<TLine> &lines, double xMin, double xMax)
{
    for (QLineSeries *s : series_) {
        chart_->removeSeries(s);
        delete s;
    }
    series_.clear();
    double lo = std::numeric_limits<double>::max(), hi = std::numeric_limits<double>::lowest();
    double xlo = lo, xhi = hi;
    for (const TLine &l : lines) {
        auto *s = new QLineSeries;
        s->setName(l.Title);
        QList<QPointF> pts;
        pts.reserve(qsizetype(l.Points.size()));
        for (const QPointF &p : l.Points) {
            pts << p;
            lo = std::min(lo, p.y());
            hi = std::max(hi, p.y());
            xlo = std::min(xlo, p.x());
            xhi = std::max(xhi, p.x());
        }
        s->replace(pts);
        chart_->addSeries(s);
        s->attachAxis(x_);
        s->attachAxis(y_);
        series_.push_back(s);
    }
    if (xMin >= xMax) {
        xMin = xlo <= xhi ? xlo : 0;
        xMax = xlo < xhi ? xhi : xMin + 1;
    }
    x_->setRange(xMin, xMax);
    if (lo > hi) {
        lo = 0;
        hi = 1;
    } else if (lo == hi) {
        lo -= 1;
        hi += 1;
    }
    y_->setRange(lo, hi);
}

int TLineChartView::LineCount() const { return int(series_.size()); }

QString TLineChartView::LineTitle(int i) const
{
    return i >= 0 && i < LineCount() ? series_[size_t(i)]->name() : QString();
}

std::vector<QPointF> TLineChartView::LinePoints(int i) const
{
    if (i < 0 || i >= LineCount())
        return {};
    const QList<QPointF> pts = series_[size_t(i)]->points();
    return std::vector<QPointF>(pts.begin(), pts.end());
}

double TLineChartView::XMin() const { return x_->min(); }
double TLineChartView::XMax() const { return x_->max(); }
