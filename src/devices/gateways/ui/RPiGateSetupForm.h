// The single-board gateway's setup window: the project's channels the gateway publishes and the
// devices that listen to it, the channel list with each channel's PID slots, an advanced view
// (developer detail) that refines a PID, its logging and export option and its item, the free
// items and the sitemap, and the export of the gateway's two files. A view over TRPiGateSetupModel,
// which lives as long as the window; OK keeps only the gateway's name in the project.
#pragma once

#include "devconfig/ui/DeviceDialog.h"

#include <functional>
#include <memory>

namespace Ui {
class TRPiGateSetupForm;
}
class QListWidget;
class TRPIGATEK5CH;
class TRPIGATEPID;
class TRPiGateSetupModel;
class TZRF8Element;

class TRPiGateSetupForm : public TDeviceDialog {
    Q_OBJECT
public:
    explicit TRPiGateSetupForm(TZRF8Element &Prvek, QWidget *parent = nullptr);
    ~TRPiGateSetupForm() override;
    // The window over the gateway, modal; 1 for OK, 2 for Cancel.
    static int32_t ShowModal(TZRF8Element &Prvek, QWidget *parent);

    TRPiGateSetupModel &Model() { return *model_; }
    // The name asked for a new free item (the program asks with an input box; tests answer).
    std::function<bool(const QString &caption, const QString &prompt, QString &text)> InputQuery;

    void SetAdvancedView(bool advanced, bool showPanel);
    void chAddButtonClick();
    void TSVExportButtonClick();

protected:
    void updateWidgets() override;
    QString WriteSettings(const TWriteProgress &progress) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Captions();
    void FillCombos();
    void FillChannelAddCombo();
    void FillChannelViewList();
    void chViewListClick();
    void chSelPIDsListClick();
    void ShowPID(TRPIGATEPID *pid);
    void chSelPIDWriteClick();
    void chSelPIDsetBtnClick();
    void chSelPIDOHIWriteClick();
    void OHItemAddComboChange(int index);
    void FillFreeItems();
    void FillSiteMapList();
    TRPIGATEK5CH *SelectedChannel() const;
    TRPIGATEPID *SelectedPID() const;
    QString T(const char *path) const;

    TZRF8Element &prvek_;
    std::unique_ptr<Ui::TRPiGateSetupForm> ui_;
    std::unique_ptr<TRPiGateSetupModel> model_;
    bool advanced_ = false;
    bool showPanel_ = false;
};
