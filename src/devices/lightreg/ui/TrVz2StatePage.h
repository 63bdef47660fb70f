// The state page of the second-generation light sensor's setup window (StateSheet): what the
// motion sensor, the light sensor and each active regulator report, the warning bar, the Read
// button, identification and the motion sensor's test telegram, and the manual control of each
// regulator through the regulator command composer. A view over TTrVz2StateFollow and the state
// views of TrVz2State.h; the window's 200 ms poll calls StateGrafikaTimerTimer.
//
// The page edits no shadow. It reports each light reading (LightMeasured) for the light page's
// balance and each redraw of the motion sensor's state (PirStateShown) for the motion page, which
// shows the trimmers and MODE the device reports.
//
// In the DALI light sensor's window (model.DaliSensor) the motion-sensor and light-sensor state
// and the identification stand in one group, DeviceStateGroup ("Config/StateControl"), which the
// window places beside its pages; the regulator columns stay here. Identification there takes its
// time from IdentTimeCombo, the light is not reported (that window has no light balance) and the
// developers' Read button shows with the window's developer panel.
#pragma once

#include "devices/lightreg/TrVz2State.h"

#include <QWidget>
#include <array>
#include <functional>
#include <memory>

namespace pugi {
class xml_document;
}
namespace Ui {
class TTrVz2StatePage;
}
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;
class TTRVZ2CmdForm;
class TTrVz2SetupModel;

class TTrVz2StatePage : public QWidget {
    Q_OBJECT
public:
    TTrVz2StatePage(TTrVz2SetupModel &model, QWidget *parent = nullptr);
    ~TTrVz2StatePage() override;

    // Captions and what depends on the window being online (the window's showing).
    void Prepare();
    // Redraws the page from the objects' states.
    void ShowDeviceState();
    // Regulator n (0-3) into grid column `column`.
    void DrawRegliStateColumn(int32_t n, int32_t column);
    // The identification time chosen (seconds).
    int32_t IdentSeconds() const;
    // The state timer's tick: redraw, settle the reads, enable the buttons.
    void StateGrafikaTimerTimer();
    void ReadStateButtonClick();
    // Regulator n's control button: the composer, and its command on OK.
    void ControlGoButtonClick(int32_t n);

    // One row of the developers' light grid (rows 1-18; the light page writes its own rows too).
    void DebugLightGridSet(int32_t row, const QString &name, const QString &value);

    TTrVz2StateFollow &Follow() { return follow_; }
    TTRVZ2CmdForm &CmdForm();
    // How the composer is shown: modally by default (1 when a command was chosen); tests work it.
    std::function<int32_t(TTRVZ2CmdForm &)> RunComposer;

signals:
    void ShadowsChanged();
    void LightMeasured(float ls0, float ls1, float ls2, float actual);
    void PirStateShown();

private:
    void Build();
    void SetUpGrids();
    void ArrangeForDali();
    void Connect();
    void ShowPir(const TBytes &state);
    void ShowLight(const TBytes &state, int32_t pirNoSensor);
    void ShowWarningBar();
    void LayoutRegGrid(int32_t columns);
    void FitControlButtons();
    void UpdateButtons();
    void Sent();
    QString L(const char *path) const;

    std::unique_ptr<Ui::TTrVz2StatePage> ui_;
    TTrVz2SetupModel &m_;
    TTrVz2StateFollow follow_;
    const pugi::xml_document *doc_ = nullptr;
    std::unique_ptr<TTRVZ2CmdForm> cmdForm_;
    bool drawing_ = false;
    int32_t gridRows_ = -1;

    // The DALI light sensor's window: the group of the device's own state with its captions, and
    // the identification time from a list; the other window: the spin box and the LED test.
    QGroupBox *deviceStateGroup_ = nullptr;
    QLabel *statePirLabel_ = nullptr, *stateLightLabel_ = nullptr;
    QComboBox *identTimeCombo_ = nullptr;
    QSpinBox *identTime_ = nullptr;
    QLabel *pirLed_ = nullptr;
    std::array<QLabel *, 3> pirErr_{};
    std::array<QPushButton *, 4> controlGo_{};
};
