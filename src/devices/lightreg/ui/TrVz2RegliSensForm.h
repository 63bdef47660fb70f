// The regulator link window of the second-generation light sensors: the sender's input panel
// above; below it the regulator actions with their pictures and the regulator boxes; beside them
// the on and off groups (mode, dimm, normal-level and low-level timers, the link's level), the
// allowed commands in the off group's place, the level rows (light set-point, initial level with
// its list, slider and "<"), the rewrite box, the light-value radios, the first layout's motion
// coupling and output offset, the special functions' groups of actions 0x79 and 0x7A, and the
// link's flags. The rules are TTrVz2RegliSensModel's and, for the special functions,
// TTrVzRegliSpecial's. The fixed form is TrVz2RegliSensForm.ui; the actions, the outputs, the
// special functions' groups and the flags are placed in it in code, and the first generation's
// typed times and initial level are removed from it on the second.
#pragma once

#include "devconfig/ui/DeviceDialog.h"
#include "devconfig/ui/LinkWindowBase.h"
#include "devices/lightreg/TrVzRegliSensModel.h"

#include <array>
#include <memory>
#include <vector>

namespace Ui {
class TTrVz2RegliSensForm;
}
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSlider;
class QTimer;
class QToolButton;
class TTrVzRegliSpecialGroup;

class TTrVz2RegliSensForm : public TLinkWindowBase {
    Q_OBJECT
public:
    TTrVz2RegliSensForm(TZRF8Element *Prvek, TZRF8TxRec *TxRec, TZRF8Object *SensObj, QWidget *parent = nullptr);
    ~TTrVz2RegliSensForm() override;
    static int32_t ShowModal(TZRF8Element &Prvek, TZRF8TxRec &TxRec, TZRF8Object &SensObj, QWidget *parent);

    TTrVz2RegliSensModel &Model() { return *model_; }
    QTimer *ParamTimer() const { return paramTimer_; }
    // The sender panel's report (SensOnChange).
    void SensInputChanged(uint32_t ASensInputType, uint32_t ABtnMask);

protected:
    // The window of a sensor generation under its own name (the first generation's window has
    // typed times and initial level, one regulator and the older 0x79).
    TTrVz2RegliSensForm(TrVzRegli::TGeneration generation, const char *name, TZRF8Element *Prvek, TZRF8TxRec *TxRec,
                        TZRF8Object *SensObj, QWidget *parent);
    void updateWidgets() override;
    QString LinkBlocker() const override;
    bool TakeTypedInput() override;
    bool WriteRecord() override;
    void RecordWritten() override;

private:
    // The widgets of the on or the off group.
    struct TSide {
        QGroupBox *Group = nullptr;
        QComboBox *Mode = nullptr, *Dimm = nullptr, *Normal = nullptr, *Low = nullptr;
        QLabel *ModeLabel = nullptr, *DimmLabel = nullptr, *NormalLabel = nullptr, *LowLabel = nullptr,
               *AutoLabel = nullptr;
        QCheckBox *Level = nullptr;
    };
    // The form's controls with their texts and lists, the actions, outputs, special functions
    // and flags placed in it.
    void Build();
    void BuildActions();
    void BuildSides();
    void BuildTimes();
    void BuildLevels();
    void BuildRest();
    void SetupSide(TSide &side, bool on);
    void Connect();
    void ConnectSide(TSide &side, bool on);
    void ShowSide(TSide &side, const TRegliSideState &state, bool dimmRows);
    // A set-point typed and waiting for the parameter timer is taken now.
    void TakeTyped();
    void TakeTypedTexts();

    std::unique_ptr<Ui::TTrVz2RegliSensForm> ui_;
    TTrVzRegliSpecialPart *specialPart_; // owned by the model
    std::unique_ptr<TTrVz2RegliSensModel> model_;
    TSenderPanelHost panel_;
    std::vector<QCheckBox *> outputs_;
    QWidget *sensPanel_ = nullptr;
    QGroupBox *actionGroup_ = nullptr, *allowedGroup_ = nullptr, *levelGroup_ = nullptr, *couplingGroup_ = nullptr,
              *offsetGroup_ = nullptr;
    TSide on_, off_;
    std::array<QCheckBox *, 5> allowed_{};
    QLabel *lightLabel_ = nullptr, *lightUnit_ = nullptr, *initLabel_ = nullptr;
    QLineEdit *lightEdit_ = nullptr;
    QToolButton *lightUp_ = nullptr, *lightDown_ = nullptr, *initBtn_ = nullptr;
    QComboBox *initCombo_ = nullptr, *couplingCombo_ = nullptr, *offsetCombo_ = nullptr;
    QSlider *initTrack_ = nullptr;
    QRadioButton *useAV32b_ = nullptr, *useLCV_ = nullptr;
    QCheckBox *rewriteBox_ = nullptr;
    QLabel *readOnlyLabel_ = nullptr;
    TTrVzRegliSpecialGroup *special_ = nullptr; // actions 0x79 and 0x7A
    TLinkFlagBoxes flagBoxes_;
    // First generation only (null on the second).
    QGroupBox *timeGroup_ = nullptr;
    QLabel *highTimeLabel_ = nullptr, *lowTimeLabel_ = nullptr, *initUnit_ = nullptr;
    QLineEdit *highTimeEdit_ = nullptr, *lowTimeEdit_ = nullptr, *initEdit_ = nullptr;
    QToolButton *highTimeUp_ = nullptr, *highTimeDown_ = nullptr, *lowTimeUp_ = nullptr, *lowTimeDown_ = nullptr,
                *initUp_ = nullptr, *initDown_ = nullptr;
    QTimer *paramTimer_ = nullptr; // a typed set-point is taken after a pause
};

// The regulator link window of the first-generation light sensors: the same window with twelve
// actions, one regulator, the timers' actions in lists with their times typed beside them, the
// typed initial level and the older special function 0x79.
class TTrVzRegliSensForm : public TTrVz2RegliSensForm {
    Q_OBJECT
public:
    TTrVzRegliSensForm(TZRF8Element *Prvek, TZRF8TxRec *TxRec, TZRF8Object *SensObj, QWidget *parent = nullptr);
    static int32_t ShowModal(TZRF8Element &Prvek, TZRF8TxRec &TxRec, TZRF8Object &SensObj, QWidget *parent);
};
