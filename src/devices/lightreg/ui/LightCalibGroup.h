// The light calibration assistant's controls in the light-sensor setup windows' light page: the
// start/stop button, the output list, the internal and floor light edits, "-" and "+", and the
// table with its popup ("Clear", "Export CSV"), a view over TLIGHTCALIB, laid out in
// LightCalibGroup.ui. The light page creates it in its calibration group at the first click of
// its "Calib" button and calls Init each time it shows the group.
//
// The assistant steps on the group's own timer at the setup windows' state-drawing period while
// the group is shown or a measurement runs; each tick runs one step of the cycle and redraws the
// controls. Texts are written only when they differ, so a tick that finds nothing changed sets no
// widget. The group goes with its window; a measurement running then is stopped on the device.
#pragma once

#include "devices/lightreg/LightCalib.h"

#include <QWidget>
#include <memory>

namespace Ui {
class TLightCalibGroup;
}

class QComboBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableWidget;
class QTimer;
class QToolButton;
class TZRF8Element;

class TLightCalibGroup : public QWidget {
    Q_OBJECT
public:
    TLightCalibGroup(TZRF8Element *Prvek, QWidget *parent);
    // The window closes: a run still going hands its stop sequence to the command engine.
    ~TLightCalibGroup() override;

    // Prepares the lists, the grid and the values, and empties the table (each showing).
    void Init();
    // Redraws the controls (utool) and the grid (ugrid).
    void Update(bool utool, bool ugrid);
    // One tick of the timer: a step of the cycle, then the controls redrawn.
    void Tick();

    TLIGHTCALIB &Calib() { return calib_; }
    const TLIGHTCALIB &Calib() const { return calib_; }
    QTableWidget *Grid() const { return cGrid; }
    QMenu *Popup() const { return popup_; }

    // The grid's popup items.
    void ClearTable();
    void TabelToClipboard();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void OnClick(QObject *sender);
    void FloorEdited(const QString &text);
    void SetText(QLineEdit *edit, const QString &text);
    void SetBase(QLineEdit *edit, const QColor &colour);

    std::unique_ptr<Ui::TLightCalibGroup> ui_;
    TLIGHTCALIB calib_;
    bool updateNow_ = false;
    // Short names for the form's controls.
    QPushButton *cStartBtn = nullptr;
    QComboBox *cOutCombo = nullptr;
    QLineEdit *cIntLight = nullptr;
    QLineEdit *cExtLight = nullptr;
    QToolButton *cAddPlus = nullptr;
    QToolButton *cAddMinus = nullptr;
    QTableWidget *cGrid = nullptr;
    QMenu *popup_ = nullptr;
    QTimer *timer_ = nullptr;
};
