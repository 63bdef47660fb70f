// A bar that shows work going on without a measure of how far it is: a block that moves across
// the bar and back in steps, a few steps a second. A style's own busy bar is animated at the
// display's rate and repaints many times a second for as long as the work lasts, and a pass over
// devices out of reach lasts many minutes; a person sees no more in the smooth motion than in
// these steps.
#pragma once

#include <QBasicTimer>
#include <QWidget>

class TBusyBar final : public QWidget {
    Q_OBJECT

public:
    // The time between two steps, and the places the block takes across the bar.
    static constexpr int kStepMs = 250;
    static constexpr int kPlaces = 6;

    explicit TBusyBar(QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The steps taken since the bar was made (the block's place follows from it).
    int Step() const { return step_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    QBasicTimer timer_;
    int step_ = 0;
};
