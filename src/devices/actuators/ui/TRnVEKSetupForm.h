// The contact module's setup window: a state page (each input's live state, its picture and the
// channel state it sends) and a settings page (name, manual operation, search, retransmission,
// the input analyser's four times and one row per input with its mode, events, transmission and
// name). Every edit goes to the setup model's shadows (TZRF8ElementSetupTRnVE); one input is
// edited in TObjContactCfgForm, the analyser word in TInpAnalyseCfgForm; OK applies the shadows.
#pragma once

#include "devconfig/ui/DeviceDialog.h"
#include "devices/actuators/TRnVEKSetupModel.h"

#include <QString>
#include <array>
#include <functional>
#include <memory>

namespace Ui {
class TTRnVEKSetupForm;
}
class QAbstractButton;
class QDialog;
class QFrame;
class QLabel;
class QLineEdit;
class QTimer;
class QToolButton;
class TShape;
class TPictureList;

class TTRnVEKSetupForm : public TDeviceDialog {
    Q_OBJECT
public:
    TTRnVEKSetupForm(TZRF8Element *Prvek, bool Online, int32_t StartObjIndex, QWidget *parent = nullptr);
    ~TTRnVEKSetupForm() override;

    TZRF8ElementSetupTRnVE &Model() { return model_; }
    QTimer *StateTimer() const { return stateTimer_; }
    // How the input and analyser dialogs are shown: exec() unless a test works them.
    std::function<int(QDialog &)> RunDialog;

    // The dialogs as the row and analyser buttons open them.
    void ObjXCfgClick(int32_t index);
    void InpCfgBtnClick();
    void StateTimerTimer();
    // The pictures of the input kinds (by InputTypeIndex) and states (by stInputImgIndex).
    static const TPictureList &KindPictures();
    static const TPictureList &StatePictures();
    static const TPictureList &FilterPictures();

    static int32_t ShowModal(TZRF8Element &Prvek, bool Online, int32_t StartObjIndex, QWidget *parent);

protected:
    void updateWidgets() override;
    QString WriteSettings(const TWriteProgress &progress) override;

private:
    // The controls of one input's two rows (names "Obj<i>" + the control's part).
    struct TInputRow {
        uint32_t StateWord = 0;
        QFrame *CfgBevel = nullptr;
        QLabel *CfgInLabel = nullptr;
        QToolButton *CfgTypeBtn = nullptr, *CfgICSTypeBtn = nullptr, *CfgTxTypeBtn = nullptr;
        QLineEdit *NameEdit = nullptr;
        QFrame *stBevel = nullptr;
        TShape *stInputStateShape = nullptr, *stInputStatusShape = nullptr, *stOutShape = nullptr;
        QLabel *stTypeImage = nullptr, *stInputIndexLabel = nullptr, *stInputStatusLabel = nullptr,
               *stNameLabel = nullptr, *stOutLabel = nullptr;
        int32_t ImageIndex = -1;
    };

    void SetTexts();
    void grInputsInit();
    void UpdateAnalyserButtons();
    void CfgUpdate();
    void InputStateUpdate();
    void AdvanceBitBtnClick(QAbstractButton *sender);

    std::unique_ptr<Ui::TTRnVEKSetupForm> ui_;
    TZRF8ElementSetupTRnVE model_;
    std::array<TInputRow, TZRF8ElementSetup::MaxObjects> rows_;
    QTimer *stateTimer_ = nullptr;
    bool inStateTick_ = false;
    bool shown_ = false;
};
