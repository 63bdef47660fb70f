// The line chart view.
#include "base/ui/LineChartView.h"

#include "base/LanguageTexts.h"
#include "base/OnDemandModule.h"

#include <QLabel>
#include <QPen>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace {
// One file name shared by all views: SetModuleFile writes through the returned reference and each
// constructor reads it.
QString &ModuleFile()
{
    static QString file = QLatin1String(kLineChartModuleFile);
    return file;
}
} // namespace

void TLineChartView::SetModuleFile(const QString &file)
{
    ModuleFile() = file.isEmpty() ? QLatin1String(kLineChartModuleFile) : file;
}

// Ends with either drawing_ or note_ in the layout, never both. The drawing's widget becomes a
// child of this view, while the drawing itself belongs to drawing_, which is destroyed before the
// QWidget base deletes its children.
TLineChartView::TLineChartView(QWidget *parent) : QWidget(parent)
{
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    QString error;
    if (auto make =
            reinterpret_cast<TLineChartDrawingMaker>(OnDemandSymbol(ModuleFile(), kLineChartDrawingMaker, error)))
        drawing_.reset(make(this));
    if (drawing_) {
        lay->addWidget(drawing_->Widget());
        return;
    }
    note_ = new QLabel(LngText(QStringLiteral("Base/Chart/Unavailable")).arg(error), this);
    note_->setObjectName(QStringLiteral("ChartUnavailableNote"));
    note_->setWordWrap(true);
    note_->setAlignment(Qt::AlignCenter);
    lay->addWidget(note_);
}

TLineChartView::~TLineChartView() = default;

// The axes stay as they were, so a series added afterwards is shown on the earlier ranges.
void TLineChartView::Clear()
{
    series_.clear();
    if (drawing_)
        drawing_->Clear();
}

int TLineChartView::AddSeries(const QString &name, const QColor &color, qreal width, Qt::PenStyle style)
{
    // Kept and drawn series are added in step, so one index serves for both. Without a drawing the
    // kept ones still answer Points() and LineTitle().
    series_.push_back({name, {}});
    if (drawing_) {
        QPen pen(color);
        pen.setWidthF(width);
        pen.setStyle(style);
        drawing_->AddSeries(name, pen);
    }
    attach();
    return int(series_.size()) - 1;
}

// Filters by the axis kind set at the time of the call, and the points left out are not kept:
// choose the axis with SetXAxis first.
void TLineChartView::SetPoints(int series, const QList<QPointF> &points)
{
    if (series < 0 || series >= SeriesCount())
        return;
    QList<QPointF> shown;
    for (const QPointF &p : points)
        if (!axes_.xLog || p.x() > 0)
            shown.append(p);
    if (drawing_)
        drawing_->SetPoints(series, shown);
    series_[size_t(series)].points = std::move(shown);
}

void TLineChartView::SetXAxis(const QString &title, double min, double max, bool logarithmic)
{
    axes_.xTitle = title;
    axes_.xMin = min;
    axes_.xMax = max;
    axes_.xLog = logarithmic;
    attach();
}

void TLineChartView::SetYAxis(const QString &title, double min, double max)
{
    axes_.yTitle = title;
    axes_.yMin = min;
    axes_.yMax = max;
    attach();
}

int TLineChartView::SeriesCount() const { return int(series_.size()); }

QList<QPointF> TLineChartView::Points(int series) const
{
    return series >= 0 && series < SeriesCount() ? series_[size_t(series)].points : QList<QPointF>();
}

// Puts fresh axes on the chart and every series on them.
void TLineChartView::attach()
{
    if (drawing_)
        drawing_->SetAxes(axes_);
}

void TLineChartView::SetLines(const std::vector<TLine> &lines, double xMin, double xMax)
{
    static const QColor colours[] = {Qt::blue, Qt::red, Qt::darkGreen, Qt::magenta, Qt::darkCyan, Qt::darkYellow};
    Clear();
    // Starting values the wrong way round: if lo is still above hi after the loop, there were no
    // points.
    double lo = std::numeric_limits<double>::max(), hi = std::numeric_limits<double>::lowest();
    double xlo = lo, xhi = hi;
    for (const TLine &l : lines)
        for (const QPointF &p : l.Points) {
            lo = std::min(lo, p.y());
            hi = std::max(hi, p.y());
            xlo = std::min(xlo, p.x());
            xhi = std::max(xhi, p.x());
        }
    // Points from x 2 to 8 give 2..8, a single x of 3 gives 3..4, and no points give 0..1.
    if (xMin >= xMax) {
        xMin = xlo <= xhi ? xlo : 0;
        xMax = xlo < xhi ? xhi : xMin + 1;
    }
    // A flat line gets some height: all values 5 give 4..6.
    if (lo > hi) {
        lo = 0;
        hi = 1;
    } else if (lo == hi) {
        lo -= 1;
        hi += 1;
    }
    axes_.xMin = xMin;
    axes_.xMax = xMax;
    // Must be off before SetPoints below, which would otherwise drop points at or below 0.
    axes_.xLog = false;
    axes_.yMin = lo;
    axes_.yMax = hi;
    for (size_t i = 0; i < lines.size(); ++i) {
        // The colours repeat after the sixth line: the seventh is blue again.
        const int s = AddSeries(lines[i].Title, colours[i % std::size(colours)], 1.5);
        SetPoints(s, QList<QPointF>(lines[i].Points.begin(), lines[i].Points.end()));
    }
    // With no lines AddSeries was never called, so this alone brings the new ranges to the
    // drawing.
    attach();
}

QString TLineChartView::LineTitle(int i) const
{
    return i >= 0 && i < SeriesCount() ? series_[size_t(i)].name : QString();
}

std::vector<QPointF> TLineChartView::LinePoints(int i) const
{
    const QList<QPointF> pts = Points(i);
    return std::vector<QPointF>(pts.begin(), pts.end());
}
