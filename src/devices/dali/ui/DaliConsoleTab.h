// The DALI window's console tab (`tsDaliCmd`, shown in debug mode): an address and a command list,
// the direct arc power and DTR values with their sliders, the search address and the sequence,
// and the log of every frame sent. A view over TDaliConsole; frames go straight into the
// controller object's command buffer.
#pragma once

#include "devices/dali/DaliConsole.h"

#include <QWidget>

class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSlider;
class QSpinBox;
class TZRF8Object;

class TDaliConsoleTab : public QWidget {
    Q_OBJECT
public:
    TDaliConsoleTab(TZRF8Object *controller, QWidget *parent = nullptr);

    TDaliConsole &Console() { return console_; }
    // RcmDaliSend: 0 refreshes the hints, 1 sends the selected command, 2 DIRECT ARC POWER, 3 DTR0.
    void RcmDaliSend(int32_t action);

private:
    void pairValue(QSpinBox *spin, QSlider *slider, const QString &name);

    TDaliConsole console_;
    TZRF8Object *controller_;
    QListWidget *addresses_ = nullptr, *commands_ = nullptr;
    QSpinBox *arc_ = nullptr, *dtr_ = nullptr, *search_ = nullptr, *sequence_ = nullptr;
    QSlider *arcBar_ = nullptr, *dtrBar_ = nullptr;
    QPlainTextEdit *log_ = nullptr;
    QWidget *right_ = nullptr;
};
