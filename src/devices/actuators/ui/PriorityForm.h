// The channel priority window: one group per output channel with the level read from the device
// (and a track bar whose selection shows it), the new level and its set button, and a read button
// for all channels. It sends nothing itself: TPriorityModel marks the requests, the command engine
// carries them out, and a 200 ms timer shows what came back. Requests stay when it closes.
#pragma once

#include "devconfig/ui/DeviceDialog.h"
#include "devices/actuators/PriorityModel.h"

#include <QSlider>
#include <array>
#include <memory>

namespace Ui {
class TPriorityForm;
}
class QGroupBox;
class QLabel;
class QSpinBox;
class QTimer;
class QToolButton;

// A track bar whose selection (from 0 to SelEnd) shows the level read; its handle is not drawn.
class TPriorityTrackBar : public QSlider {
    Q_OBJECT
public:
    explicit TPriorityTrackBar(QWidget *parent = nullptr);
    int SelEnd() const { return selEnd_; }
    void SetSelEnd(int v);

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    int selEnd_ = 0;
};

class TPriorityForm : public TDeviceDialog {
    Q_OBJECT
public:
    TPriorityForm(TZRF8Element *Prvek, bool Online, int32_t ObjIndex, QWidget *parent = nullptr);
    ~TPriorityForm() override;

    TPriorityModel &Model() { return *model_; }
    QTimer *RefreshTimer() const { return refresh_; }
    // The group of channel i (1-8), or the control with a tag (2-7) inside it.
    QWidget *FindChannelControl(int32_t channel, int32_t tag = 0) const;
    void RefreshChannel(int32_t channel);
    void RefreshTimerTimer();
    void ReadStateButtonClick();

protected:
    void updateWidgets() override;
    QString WriteSettings(const TWriteProgress &progress) override;

private:
    struct TGroup {
        QGroupBox *Box = nullptr;
        QLabel *Caption = nullptr;          // tag 2
        QLabel *Level = nullptr;            // tag 3
        TPriorityTrackBar *Track = nullptr; // tag 4
        QLabel *NewLabel = nullptr;         // tag 5
        QSpinBox *NewEdit = nullptr;        // tag 6
        QToolButton *Set = nullptr;         // tag 7
    };
    void BuildGroups();
    // NewValueChange: a control with tag 4, 6 or 7 of channel i changed.
    void NewValueChange(int32_t channel, int32_t tag);

    std::unique_ptr<Ui::TPriorityForm> ui_;
    std::unique_ptr<TPriorityModel> model_;
    std::array<TGroup, TPriorityModel::MaxChannels> groups_{};
    std::array<bool, TPriorityModel::MaxChannels> chLock_{};
    QTimer *refresh_ = nullptr;
};

// Opens the priority window of the element (ObjIndex: one channel, or -1 for all) modally over
// parent: 1 when a level was set in it, however it closed (the set was asked for at once), else 2.
int32_t ShowPriorityForm(TZRF8Element &Prvek, bool Online, int32_t ObjIndex, QWidget *parent);
