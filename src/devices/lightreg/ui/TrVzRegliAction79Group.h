// The special functions of a regulator link on the screen (actions 0x79 and 0x7A): the special
// group (transmit requests, motion coupling and second-output offset, or on the first-generation
// sensor the eight plain bits), the execution condition, the special mode with its three timers
// and its preset button, the configuration write (parameter, value list with its slider and
// preset button, apply box), and for 0x7A the off side's group. Every widget edits the
// TTrVzRegliSpecial it is given and then reports Changed; the window calls Refresh after every
// change of the action, the layout or the sender.
#pragma once

#include "devices/lightreg/TrVzRegliAction79.h"

#include <QWidget>

#include <array>
#include <memory>

namespace Ui {
class TTrVzRegliSpecialGroup;
}

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QSlider;
class QToolButton;

class TTrVzRegliSpecialGroup : public QWidget {
    Q_OBJECT
public:
    TTrVzRegliSpecialGroup(TTrVzRegliSpecial &special, QWidget *parent = nullptr);
    ~TTrVzRegliSpecialGroup() override;

    // Shows the controls the action (0x79 or 0x7A) and the layout use and loads them from the
    // special state; another action hides everything.
    void Refresh(int32_t fnc, TTrVzRegliSpecial::TLayout layout);

    QComboBox *ParamCombo() const;
    QComboBox *ValueCombo() const;
    QSlider *ValueBar() const;

signals:
    void Changed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void SetTexts();
    void FillLists();
    void ConnectBits();
    void Connect();
    void RefreshConfig();
    void Edited();

    std::unique_ptr<Ui::TTrVzRegliSpecialGroup> ui_;
    TTrVzRegliSpecial &special_;
    int32_t fnc_ = 0;
    TTrVzRegliSpecial::TLayout layout_ = TTrVzRegliSpecial::TLayout::Second;
    bool refreshing_ = false;
    bool debugLabel_ = false; // the parameter label shows the raw write after a double click

    std::array<QCheckBox *, 6> plainBits_{}; // bits 5-0 of the older 0x79 (developers)
    std::array<QCheckBox *, 4> offBits_{};   // bits 7, 6, 5, 4 of the off side
};
