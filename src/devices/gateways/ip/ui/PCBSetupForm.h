// The IP gateway's setup window: the Modbus TCP link and the gateway's application on its first
// page, one page per gateway object type that stands for project devices, the listened
// transmitters and destinations of the PLC mode, and the communication log with the service
// register access for developers. A view over TPCBSetupModel; OK keeps the state in the project.
#pragma once

#include "devconfig/ui/DeviceDialog.h"

#include <memory>
#include <vector>

namespace Ui {
class TPCBSetupForm;
}
class QGroupBox;
class QTabWidget;
class QTableView;
class TGwChannelPage;
class TGwCurvePage;
class TGwDayPlanPage;
class TGwExportPage;
class TGwDestPage;
class TGwKbdPanel;
class TGwListenPage;
class TGwLogPage;
class TGwPlcExportPage;
class TGwGridPage;
class TGwZonePage;
class TZRF8HUVVariant;
class TPCBSetupModel;
class TZRF8Element;

class TPCBSetupForm : public TDeviceDialog {
    Q_OBJECT
public:
    TPCBSetupForm(TZRF8Element &Prvek, QWidget *parent = nullptr);
    ~TPCBSetupForm() override;
    static int32_t ShowModal(TZRF8Element &Prvek, QWidget *parent);

    TPCBSetupModel &Model() { return *model_; }
    TGwGridPage *GridPage(int32_t gwType) const;
    // The value panel of the transmitted-data page.
    TZRF8HUVVariant *TDataVar() const;
    TGwChannelPage *EPercPage() const { return tsEPercent_; }
    TGwDayPlanPage *DayPlanPage() const { return dayPlanPage_; }
    TGwZonePage *ZonePage() const { return zonePage_; }
    TGwCurvePage *CurvePage() const { return curvePage_; }

protected:
    void updateWidgets() override;
    QString OkBlocker() const override;
    QString WriteSettings(const TWriteProgress &progress) override;
    // The window stays while a transfer runs: a write cut off would leave the gateway's
    // application suspended.
    void done(int r) override;
    // A double click on the Modbus group shows the communication log; one on the log empties it.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildPages();
    void BuildEmulatorPages();
    void BuildLightPages();
    void BuildPlcListPages();
    void BuildExportPages();
    void BuildLogPage();
    void Captions();
    void Connect();
    void SetPageVisible(QWidget *page, bool visible);
    void ShowTransferControls();
    void ShowClock();
    void ShowApplication();
    void ShowPages();
    void AdvanceBitBtnClick();
    void UIDSetClick();

    TZRF8Element &prvek_;
    std::unique_ptr<Ui::TPCBSetupForm> ui_;
    std::unique_ptr<TPCBSetupModel> model_;
    std::vector<TGwGridPage *> gridPages_;
    TGwListenPage *tsListen_ = nullptr;
    TGwDestPage *tsDEST_ = nullptr;
    QWidget *tsKB_ = nullptr;
    QTableView *kbdGrid_ = nullptr;
    TGwKbdPanel *kbdPanel_ = nullptr;
    TGwChannelPage *tsEPercent_ = nullptr;
    TGwChannelPage *tsTData_ = nullptr;
    TGwCurvePage *curvePage_ = nullptr;
    TGwZonePage *zonePage_ = nullptr;
    TGwDayPlanPage *dayPlanPage_ = nullptr;
    int32_t shownLightVersion_ = -1;
    TGwExportPage *tsExportCSV_ = nullptr;
    TGwPlcExportPage *tsExport_ = nullptr;
    TGwLogPage *logPage_ = nullptr;
    bool logShown_ = false; // shown by a double click on the Modbus group
    bool changeLabels_ = false;
    QString shownVariantHint_;
};
