// The chart module: line charts drawn with Qt Charts.
#include "base/ui/LineChartDrawing.h"

#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QLogValueAxis>
#include <QValueAxis>

#include <algorithm>

namespace {

// Holds one chart and the view that shows it. SetPoints finds a series by the order of the
// AddSeries calls since the last Clear. SetAxes ties the new axes only to the series present at
// that moment, so a series added later stays without axes until SetAxes runs again.
class TQtLineChartDrawing final : public TLineChartDrawing {
public:
    explicit TQtLineChartDrawing(QWidget *parent) : chart_(new QChart())
    {
        chart_->legend()->setAlignment(Qt::AlignBottom);
        chart_->setMargins(QMargins(2, 2, 2, 2));
        view_ = new QChartView(chart_, parent);
        view_->setRenderHint(QPainter::Antialiasing);
        view_->setObjectName(QStringLiteral("ChartView"));
    }
    // The view, and with it the chart, belongs to the parent widget.
    ~TQtLineChartDrawing() override = default;

    QWidget *Widget() override { return view_; }

    void Clear() override { chart_->removeAllSeries(); }

    void AddSeries(const QString &name, const QPen &pen) override
    {
        auto *s = new QLineSeries();
        s->setName(name);
        s->setPen(pen);
        // The chart takes ownership of the series here, so Clear deletes it and no pointer to it
        // is kept.
        chart_->addSeries(s);
    }

    void SetPoints(int series, const QList<QPointF> &points) override
    {
        const auto all = chart_->series();
        // An index outside the series list is ignored. The cast holds because AddSeries puts
        // nothing but line series into this chart.
        if (series >= 0 && series < all.size())
            static_cast<QLineSeries *>(all[series])->replace(points);
    }

    void SetAxes(const TLineChartAxes &axes) override
    {
        // A removed axis is the caller's again: it is deleted, or every redraw would leave one
        // behind.
        for (QAbstractAxis *a : chart_->axes()) {
            chart_->removeAxis(a);
            delete a;
        }
        QAbstractAxis *x = nullptr;
        if (axes.xLog) {
            auto *lx = new QLogValueAxis();
            lx->setBase(10);
            lx->setLabelFormat(QStringLiteral("%g"));
            lx->setMinorTickCount(-1);
            // A logarithmic axis cannot start at zero, so the lower end is at least 0.001. The
            // upper end is at least ten times xMin: a range of 20 to 50 is shown as 20 to 200.
            lx->setRange(std::max(axes.xMin, 1e-3), std::max(axes.xMax, axes.xMin * 10));
            x = lx;
        } else {
            auto *vx = new QValueAxis();
            vx->setRange(axes.xMin, axes.xMax);
            vx->setLabelFormat(QStringLiteral("%g"));
            x = vx;
        }
        x->setTitleText(axes.xTitle);
        auto *y = new QValueAxis();
        y->setRange(axes.yMin, axes.yMax);
        y->setLabelFormat(QStringLiteral("%g"));
        y->setTitleText(axes.yTitle);
        chart_->addAxis(x, Qt::AlignBottom);
        chart_->addAxis(y, Qt::AlignLeft);
        // Qt Charts attaches a series only to an axis its chart already holds, so this loop has to
        // follow both addAxis calls.
        for (QAbstractSeries *s : chart_->series()) {
            s->attachAxis(x);
            s->attachAxis(y);
        }
    }

private:
    QChart *chart_;
    QChartView *view_ = nullptr;
};

} // namespace

extern "C" Q_DECL_EXPORT TLineChartDrawing *FendralMakeLineChartDrawing(QWidget *parent)
{
    return new TQtLineChartDrawing(parent);
}
