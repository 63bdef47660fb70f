// The line chart view.
#include "base/ui/LineChartView.h"

#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QLogValueAxis>
#include <QPen>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

TLineChartView::TLineChartView(QWidget *parent) : QWidget(parent), chart_(new QChart()), view_(nullptr)
{
    chart_->legend()->setAlignment(Qt::AlignBottom);
    chart_->setMargins(QMargins(2, 2, 2, 2));
    view_ = new QChartView(chart_, this);
    view_->setRenderHint(QPainter::Antialiasing);
    view_->setObjectName(QStringLiteral("ChartView"));
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(view_);
}

void TLineChartView::Clear() { chart_->removeAllSeries(); }

int TLineChartView::AddSeries(const QString &name, const QColor &color, qreal width, Qt::PenStyle style)
{
    auto *s = new QLineSeries();
    s->setName(name);
    QPen pen(color);
    pen.setWidthF(width);
    pen.setStyle(style);
    s->setPen(pen);
    chart_->addSeries(s);
    attach();
    return int(chart_->series().size()) - 1;
}

void TLineChartView::SetPoints(int series, const QList<QPointF> &points)
{
    const auto all = chart_->series();
    if (series < 0 || series >= all.size())
        return;
    auto *s = static_cast<QLineSeries *>(all[series]);
    QList<QPointF> shown;
    for (const QPointF &p : points)
        if (!xLog_ || p.x() > 0)
            shown.append(p);
    s->replace(shown);
}

void TLineChartView::SetXAxis(const QString &title, double min, double max, bool logarithmic)
{
    xTitle_ = title;
    xMin_ = min;
    xMax_ = max;
    xLog_ = logarithmic;
    attach();
}

void TLineChartView::SetYAxis(const QString &title, double min, double max)
{
    yTitle_ = title;
    yMin_ = min;
    yMax_ = max;
    attach();
}

int TLineChartView::SeriesCount() const { return int(chart_->series().size()); }

QList<QPointF> TLineChartView::Points(int series) const
{
    const auto all = chart_->series();
    if (series < 0 || series >= all.size())
        return {};
    return static_cast<QLineSeries *>(all[series])->points();
}

// Puts fresh axes on the chart and every series on them.
void TLineChartView::attach()
{
    // A removed axis is the caller's again: it is deleted, or every redraw would leave one behind.
    for (QAbstractAxis *a : chart_->axes()) {
        chart_->removeAxis(a);
        delete a;
    }
    QAbstractAxis *x = nullptr;
    if (xLog_) {
        auto *lx = new QLogValueAxis();
        lx->setBase(10);
        lx->setLabelFormat(QStringLiteral("%g"));
        lx->setMinorTickCount(-1);
        lx->setRange(std::max(xMin_, 1e-3), std::max(xMax_, xMin_ * 10));
        x = lx;
    } else {
        auto *vx = new QValueAxis();
        vx->setRange(xMin_, xMax_);
        vx->setLabelFormat(QStringLiteral("%g"));
        x = vx;
    }
    x->setTitleText(xTitle_);
    auto *y = new QValueAxis();
    y->setRange(yMin_, yMax_);
    y->setLabelFormat(QStringLiteral("%g"));
    y->setTitleText(yTitle_);
    chart_->addAxis(x, Qt::AlignBottom);
    chart_->addAxis(y, Qt::AlignLeft);
    for (QAbstractSeries *s : chart_->series()) {
        s->attachAxis(x);
        s->attachAxis(y);
    }
}

void TLineChartView::SetLines(const std::vector<TLine> &lines, double xMin, double xMax)
{
    static const QColor colours[] = {Qt::blue, Qt::red, Qt::darkGreen, Qt::magenta, Qt::darkCyan, Qt::darkYellow};
    Clear();
    double lo = std::numeric_limits<double>::max(), hi = std::numeric_limits<double>::lowest();
    double xlo = lo, xhi = hi;
    for (const TLine &l : lines)
        for (const QPointF &p : l.Points) {
            lo = std::min(lo, p.y());
            hi = std::max(hi, p.y());
            xlo = std::min(xlo, p.x());
            xhi = std::max(xhi, p.x());
        }
    if (xMin >= xMax) {
        xMin = xlo <= xhi ? xlo : 0;
        xMax = xlo < xhi ? xhi : xMin + 1;
    }
    if (lo > hi) {
        lo = 0;
        hi = 1;
    } else if (lo == hi) {
        lo -= 1;
        hi += 1;
    }
    xMin_ = xMin;
    xMax_ = xMax;
    xLog_ = false;
    yMin_ = lo;
    yMax_ = hi;
    for (size_t i = 0; i < lines.size(); ++i) {
        const int s = AddSeries(lines[i].Title, colours[i % std::size(colours)], 1.5);
        SetPoints(s, QList<QPointF>(lines[i].Points.begin(), lines[i].Points.end()));
    }
    attach();
}

QString TLineChartView::LineTitle(int i) const
{
    const auto all = chart_->series();
    return i >= 0 && i < all.size() ? all[i]->name() : QString();
}

std::vector<QPointF> TLineChartView::LinePoints(int i) const
{
    const QList<QPointF> pts = Points(i);
    return std::vector<QPointF>(pts.begin(), pts.end());
}
