// The regulator page of the first-generation light sensor's setup window: the wanted light levels
// (normal, low and switch-off, each typed or on its bar) with the switch-off time, the hysteresis,
// step and transmit periods, the power-on state, the outputs' minimum, offset and initial level,
// the dimming ramps, the automatic mode's times and its transmission. A view over
// TTrVzSetupModel's regulator page (Show); typed values are taken after a pause
// (RegliChangeTimer), on leaving their edit, and before any other choice on the page.
#pragma once

#include "devices/lightreg/TrVzSetupModel.h"

#include <QWidget>
#include <memory>

namespace Ui {
class TTrVzRegliPage;
}
class QLineEdit;
class QTimer;
class QToolButton;

class TTrVzRegliPage : public QWidget {
    Q_OBJECT
public:
    explicit TTrVzRegliPage(TTrVzSetupModel &model, QWidget *parent = nullptr);
    ~TTrVzRegliPage() override;

    QTimer *ChangeTimer() const { return timer_; }
    void Show();
    // The pause ended: the typed values are taken.
    void ChangeTimerTimer();

signals:
    // An edit changed the shadows.
    void Edited();

private:
    void SetTexts();
    void Connect();
    // A typed value's row: its edit takes the pause, its arrows step configuration byte cfgByte
    // (5 the initial level; a time or a light code).
    void ConnectEditRow(QLineEdit *edit, QToolButton *down, QToolButton *up, int32_t cfgByte, bool time);
    void BoxClick();
    TTrVzSetupModel::TRegliEdits Edits() const;
    QString L(const char *path) const;

    std::unique_ptr<Ui::TTrVzRegliPage> ui_;
    TTrVzSetupModel &m_;
    QTimer *timer_ = nullptr;
    int loading_ = 0; // the controls are being loaded: their signals are not edits
};
