// The transmitter input panel of the link windows (TUniSensGrafika): a group box inside the link
// window's host panel with the sender channel's name and picture and the controls of its kind.
// Every control maps one control record of the window-free panel model; a user action goes to
// the model, which edits its copy of the sender bytes, and the panel then shows the model again.
#pragma once

#include "model/SensPanelModel.h"
#include "model/ui/SensPanel.h"

#include <QGroupBox>
#include <QPointer>
#include <array>
#include <memory>

class QGroupBox;
class QWidget;

class TUniSensGrafika final : public TSensPanelBase {
public:
    // Create(PPanel, ASensObj, ATxRec): all controls made hidden inside the host panel.
    TUniSensGrafika(QWidget *PPanel, TZRF8Object *ASensObj, TZRF8TxRec *ATxRec);
    ~TUniSensGrafika() override;

    TSensPanelModel &Model() { return *model_; }
    int32_t SetSensType(uint32_t aSensType, const QString &aLngPath);
    // Loads the picture (an empty name is the program's "no picture" file): 1 shown, 0 not.
    int32_t LoadPicture(const QString &aFileName, int32_t aAspect100);
    int32_t Show();
    int32_t TxRecUpdate(TZRF8Object *aSensObj = nullptr, TZRF8TxRec *aTxRec = nullptr)
    {
        return model_->TxRecUpdate(aSensObj, aTxRec);
    }
    QString GetSensText(int32_t TextIndex) const { return model_->GetSensText(TextIndex); }
    QString TypedNote() const override { return model_->TypedNote(); }

    QGroupBox *Group() const { return group_; }
    QWidget *Control(TSensCtl ctl) const { return ctls_[size_t(ctl)]; }
    // Shows the model's state in the controls.
    void Refresh();

private:
    std::unique_ptr<TSensPanelModel> model_;
    QPointer<QWidget> host_;
    QPointer<QGroupBox> group_;
    std::array<QWidget *, scCtlCount> ctls_{};
    std::array<uint32_t, scCtlCount> revisions_{};
    bool refreshing_ = false;
};
