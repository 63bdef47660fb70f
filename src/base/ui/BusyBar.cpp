/*
 * Paints a framed bar with a block that steps across and back. The timer runs from showEvent to
 * hideEvent; each tick raises step_ and asks for a repaint, and paintEvent works out the block's
 * place from step_ alone. A bar that is shown again therefore goes on from where it stopped.
 */
#include "BusyBar.h"

#include <QFontMetrics>
#include <QHideEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QShowEvent>
#include <QTimerEvent>

#include <algorithm>

TBusyBar::TBusyBar(QWidget *parent) : QWidget(parent)
{
    // The bar paints every pixel of itself: what lies beneath needs no paint at its steps.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize TBusyBar::sizeHint() const { return {120, fontMetrics().height() + 4}; }

QSize TBusyBar::minimumSizeHint() const { return {40, fontMetrics().height() + 4}; }

void TBusyBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QPalette &pal = palette();
    const QRect all = rect();
    p.fillRect(all, pal.color(QPalette::Base));
    p.setPen(pal.color(QPalette::Mid));
    p.drawRect(all.adjusted(0, 0, -1, -1));
    // Across and back: places 0 .. kPlaces-1, then back down to 1.
    const int round = 2 * (kPlaces - 1);
    // With six places a round is 10 steps: step 5 stands at the right end, step 7 at place 3 on
    // the way back, and step 10 at the left end again.
    const int at = step_ % round;
    const int place = at < kPlaces ? at : round - at;
    const QRect inner = all.adjusted(2, 2, -2, -2);
    const int block = std::max(inner.width() / 4, 4);
    const int room = std::max(inner.width() - block, 0);
    const int x = inner.left() + room * place / (kPlaces - 1);
    p.fillRect(QRect(x, inner.top(), block, inner.height()), pal.color(QPalette::Highlight));
}

void TBusyBar::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    timer_.start(kStepMs, Qt::CoarseTimer, this);
}

void TBusyBar::hideEvent(QHideEvent *event)
{
    timer_.stop();
    QWidget::hideEvent(event);
}

void TBusyBar::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != timer_.timerId()) {
        QWidget::timerEvent(event);
        return;
    }
    ++step_;
    update();
}
