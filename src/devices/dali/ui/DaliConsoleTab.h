// The DALI window's console tab (`tsDaliCmd`, shown in debug mode): an address and a command list,
// the direct arc power and DTR values with their sliders, the search address and the sequence,
// and the log of every frame sent. A view over TDaliConsole, laid out in DaliConsoleTab.ui; frames
// go straight into the controller object's command buffer.
#pragma once

#include "devices/dali/DaliConsole.h"

#include <QWidget>
#include <memory>

namespace Ui {
class TDaliConsoleTab;
}
class QListWidget;
class QPushButton;
class QSlider;
class QSpinBox;
class TZRF8Object;

class TDaliConsoleTab : public QWidget {
    Q_OBJECT
public:
    TDaliConsoleTab(TZRF8Object *controller, QWidget *parent = nullptr);
    ~TDaliConsoleTab() override;

    TDaliConsole &Console() { return console_; }
    // RcmDaliSend: 0 refreshes the hints, 1 sends the selected command, 2 DIRECT ARC POWER, 3 DTR0.
    void RcmDaliSend(int32_t action);

private:
    void ConnectList(QListWidget *list);
    void ConnectButton(QPushButton *button);
    void pairValue(QSpinBox *spin, QSlider *slider, const QString &name);

    std::unique_ptr<Ui::TDaliConsoleTab> ui_;
    TDaliConsole console_;
    TZRF8Object *controller_;
};
