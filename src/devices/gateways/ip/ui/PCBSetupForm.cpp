/*
 * Builds the gateway dialog's tabs, ties its controls to the window model and draws them from the
 * model's state. A control hands its edit to the model or starts one of its transfers;
 * updateWidgets then brings the transfer controls, the clock, the application data and the pages
 * in line with the model. Because drawing can happen at any time, the handlers tell the user's
 * edits from the form's own, and costly controls are set only when their content differs.
 * WriteSettings finally has the model apply itself and stores the name if it was edited.
 */
#include "devices/gateways/ip/ui/PCBSetupForm.h"

#include "base/LanguageTexts.h"
#include "devices/gateways/ip/PCBSetupModel.h"
#include "devices/gateways/ip/ui/GwChannelPage.h"
#include "devices/gateways/ip/ui/GwCurvePage.h"
#include "devices/gateways/ip/ui/GwDayPlanPage.h"
#include "devices/gateways/ip/ui/GwExportPage.h"
#include "devices/gateways/ip/ui/GwGridPage.h"
#include "devices/gateways/ip/ui/GwKbdPanel.h"
#include "devices/gateways/ip/ui/GwLogPage.h"
#include "devices/gateways/ip/ui/GwPlcListPages.h"
#include "devices/gateways/ip/ui/GwValuePanelView.h"
#include "devices/gateways/ip/ui/GwZonePage.h"
#include "model/AppSetup.h"
#include "model/Element.h"
#include "model/ElementList.h"
#include "ui_PCBSetupForm.h"
#include "model/WindowTitle.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Describes one object grid page: the object type, the object names of page and grid, and the text
// key of the title. prefix goes after the title in the page's caption; the tab shows the title
// alone.
struct TGridPageDef {
    int32_t type;
    const char *page;
    const char *grid;
    const char *title;
    const char *prefix;
};
// The order here is the order of the tabs. A type added to this table also needs a case in
// PageOfType.
constexpr TGridPageDef kGridPages[] = {
    {1, "tsModbusRelay", "RelayStringGrid", "RelayTitle", " (K5R8_)"},
    {2, "tsModbusRoll", "RollStringGrid", "RollTitle", " (K5Roll_)"},
    {3, "tsModbusDimm", "DimmStringGrid", "DimmTitle", " (K5Dimm_)"},
    {4, "tsModbusButton", "ButtonStringGrid", "ButtonTitle", " (K5T_Btn_)"},
    {5, "tsModbusContact", "ContactStringGrid", "ContactTitle", " (K5T_C_)"},
    {6, "tsModbusPercent", "PercentStringGrid", "PercentTitle", " (K5T_P_)"},
    {7, "tsModbusAV", "AVStringGrid", "AVTitle", " (K5T_AV_)"},
    {18, "tsModbusRData", "RDataStringGrid", "RDataTitle", " (K5R_Data_)"},
};

// Type 18 has no case of its own and takes the default. Any other type without a case would be
// shown and hidden together with the RData page.
TGwPage PageOfType(int32_t t)
{
    switch (t) {
    case 1:
        return TGwPage::Relay;
    case 2:
        return TGwPage::Roll;
    case 3:
        return TGwPage::Dimm;
    case 4:
        return TGwPage::Button;
    case 5:
        return TGwPage::Contact;
    case 6:
        return TGwPage::Percent;
    case 7:
        return TGwPage::AnalogValue;
    default:
        return TGwPage::RData;
    }
}

QString L(const char *path) { return LngText(QString::fromLatin1(path)); }
QString MS(const char *key) { return LngText(QStringLiteral("TRIP/Config/ModbusSheet/") + QString::fromLatin1(key)); }

// The application's description and the objects its map names (with their registers in the
// detailed debug mode).
QString AppMemoText(const TK5TRIPCfgRegMap &map)
{
    QStringList memo;
    if (!map.VariantDesc.isEmpty())
        memo << map.VariantDesc << QString();
    // Bit value 2 of the debug mask decides: masks 2 and 3 turn the detail on, mask 1 does not.
    const bool detail = (AppSetup.DbgFcnEn & 2) != 0;
    for (int32_t t = 1; t <= GwObjTypeMax; ++t) {
        const TK5TRIPMBECfg &b = map.MBObj(t);
        if (b.Count <= 0)
            continue;
        QString line = QString::number(b.Count) + QStringLiteral(" x ") + b.DSObjName;
        // With count 8, configuration offset 100 and step 2, data offset 200 and step 1, the line
        // ends in "(100/2, 200/1)" after "8 x" and the object's name.
        if (detail)
            line += QStringLiteral(" (%1/%2, %3/%4)")
                        .arg(b.ConfigOffset)
                        .arg(b.ConfigStep)
                        .arg(b.DataOffset)
                        .arg(b.DataStep);
        memo << line;
    }
    return memo.join(QLatin1Char('\n'));
}

// For edits that are redrawn while the user may be in them. setText moves the cursor to the end
// and drops the undo history, so an edit with the focus or with the right text already is left
// alone.
void SetTextIfOther(QLineEdit *e, const QString &t)
{
    if (!e->hasFocus() && e->text() != t)
        e->setText(t);
}

} // namespace

TPCBSetupForm::TPCBSetupForm(TZRF8Element &Prvek, QWidget *parent)
    : TDeviceDialog(parent), prvek_(Prvek), ui_(std::make_unique<Ui::TPCBSetupForm>()),
      model_(std::make_unique<TPCBSetupModel>(Prvek, Prvek.OwnerList))
{
    ui_->setupUi(this);
    GuardElement(&Prvek);
    // The pages come first because the steps after them rely on them: the log handler made in
    // Connect writes to logPage_, and updateWidgets uses the page pointers without checks.
    BuildPages();
    Captions();
    model_->FormShow();
    // The external device-detection tool has no counterpart on this system.
    ui_->ModbusIPSetupButton->hide();
    ui_->AdvanceCombo->hide();
    ui_->VirtualConnectCombo->hide();
    // Tied after FormShow, so this form's handlers for the model's changed and logLine signals do
    // not see what FormShow may emit.
    Connect();
    InitDialog();
}

// Members are destroyed before the QWidget base deletes its children, so without these deletes the
// pages would outlive model_. Deleting a page also takes it out of its parent, so it is not
// deleted twice; kbdGrid_ and kbdPanel_ go with tsKB_, their parent.
TPCBSetupForm::~TPCBSetupForm()
{
    // The grid and emulator pages view the model's grids and rows: they go before the model does.
    for (TGwGridPage *p : gridPages_)
        delete p;
    gridPages_.clear();
    delete tsKB_;
    delete tsEPercent_;
    delete tsTData_;
    delete curvePage_;
    delete zonePage_;
    delete dayPlanPage_;
    delete tsExportCSV_;
    delete tsExport_;
    delete tsListen_;
    delete tsDEST_;
    delete logPage_;
}

// Gives 1 when the dialog was accepted and 2 for any other end. The form lives on the stack, so
// its pages and model are gone when the call returns.
int32_t TPCBSetupForm::ShowModal(TZRF8Element &Prvek, QWidget *parent)
{
    TPCBSetupForm form(Prvek, parent);
    return form.exec() == QDialog::Accepted ? 1 : 2;
}

// Null for a type without a grid page, such as 8, so a caller has to check the result.
TGwGridPage *TPCBSetupForm::GridPage(int32_t gwType) const
{
    for (TGwGridPage *p : gridPages_)
        if (p->GwType() == gwType)
            return p;
    return nullptr;
}

void TPCBSetupForm::BuildPages()
{
    for (const TGridPageDef &d : kGridPages) {
        auto *p = new TGwGridPage(*model_, d.type, QString::fromLatin1(d.grid), ui_->PageControl1);
        p->setObjectName(QString::fromLatin1(d.page));
        p->Caption()->setText(MS(d.title) + QString::fromLatin1(d.prefix));
        ui_->PageControl1->addTab(p, MS(d.title));
        connect(p, &TGwGridPage::edited, this, [this] { Changed(); });
        gridPages_.push_back(p);
    }
    BuildEmulatorPages();
    BuildLightPages();
    BuildPlcListPages();
    BuildExportPages();
    BuildLogPage();
}

// The lighting pages: curves, zones and day plans.
void TPCBSetupForm::BuildLightPages()
{
    curvePage_ = new TGwCurvePage(*model_, ui_->PageControl1);
    // The tab takes its text from the page's own caption label. findChild gives null for an
    // unknown name, so the name here has to match the one in the page's form; the same goes for
    // the next two pages.
    ui_->PageControl1->addTab(curvePage_, curvePage_->findChild<QLabel *>(QStringLiteral("CurveCaption"))->text());
    connect(curvePage_, &TGwCurvePage::edited, this, [this] { Changed(); });
    zonePage_ = new TGwZonePage(*model_, ui_->PageControl1);
    ui_->PageControl1->addTab(zonePage_, zonePage_->findChild<QLabel *>(QStringLiteral("ZoneCaption"))->text());
    connect(zonePage_, &TGwZonePage::edited, this, [this] { Changed(); });
    dayPlanPage_ = new TGwDayPlanPage(*model_, ui_->PageControl1);
    ui_->PageControl1->addTab(dayPlanPage_,
                              dayPlanPage_->findChild<QLabel *>(QStringLiteral("DayPlanCaption"))->text());
    connect(dayPlanPage_, &TGwDayPlanPage::edited, this, [this] { Changed(); });
}

// The PLC mode's lists: the transmitters the gateway listens to and the devices it drives.
void TPCBSetupForm::BuildPlcListPages()
{
    tsListen_ = new TGwListenPage(*model_, ui_->PageControl1);
    ui_->PageControl1->addTab(tsListen_, L("TRIP/Config/ListenSheet/Title"));
    tsDEST_ = new TGwDestPage(*model_, ui_->PageControl1);
    ui_->PageControl1->addTab(tsDEST_, L("TRIP/Config/DestSheet/Title"));
}

void TPCBSetupForm::BuildExportPages()
{
    // The register list for the integrator; prepared the first time it is shown.
    tsExportCSV_ = new TGwExportPage(*model_, ui_->PageControl1);
    tsExportCSV_->setObjectName(QStringLiteral("tsExportCSV"));
    ui_->PageControl1->addTab(tsExportCSV_, L("TRIP/Config/ExpSheet/Title"));
    // Runs at each tab change and calls Init whenever the register list becomes the current page,
    // so Init has to bear repeated calls. With no tab left the index is -1 and widget gives null,
    // which matches nothing.
    connect(ui_->PageControl1, &QTabWidget::currentChanged, this, [this](int i) {
        if (ui_->PageControl1->widget(i) == tsExportCSV_)
            tsExportCSV_->Init();
    });

    // The PLC mode's description of the gateway for the PLC's studio.
    tsExport_ = new TGwPlcExportPage(*model_, ui_->PageControl1);
    tsExport_->setObjectName(QStringLiteral("tsExport"));
    ui_->PageControl1->addTab(tsExport_, L("TRIP/Config/ExpSheet/Title"));
}

// The communication log with the service register access, for developers.
void TPCBSetupForm::BuildLogPage()
{
    logPage_ = new TGwLogPage(*model_, ui_->PageControl1);
    ui_->PageControl1->addTab(logPage_, MS("CommLog"));
    // Lets eventFilter see a double click on this group, which opens the log page when the debug
    // mask keeps it hidden.
    ui_->ModbusCommGroup->installEventFilter(this);
}

// The gateway's own senders: its keyboard channels and its transmitted-data objects with the
// value panel of the chosen one.
void TPCBSetupForm::BuildEmulatorPages()
{
    tsKB_ = new QWidget(ui_->PageControl1);
    tsKB_->setObjectName(QStringLiteral("tsKB"));
    kbdGrid_ = new QTableView(tsKB_);
    kbdGrid_->setObjectName(QStringLiteral("SubChGrid"));
    // The grid is the parent of its model, so the two go together when tsKB_ is deleted.
    kbdGrid_->setModel(new TGwKbdGridModel(model_->Kbd, kbdGrid_));
    kbdGrid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    kbdGrid_->setSelectionMode(QAbstractItemView::SingleSelection);
    kbdGrid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    kbdGrid_->verticalHeader()->hide();
    // Column 3 is left out because it stretches over the width the fixed columns leave.
    for (int c : {0, 1, 2, 4})
        kbdGrid_->setColumnWidth(c, 60);
    kbdGrid_->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    auto *kl = new QVBoxLayout(tsKB_);
    kl->addWidget(kbdGrid_, 1);
    kbdPanel_ = new TGwKbdPanel(*model_, kbdGrid_, tsKB_);
    kbdPanel_->setObjectName(QStringLiteral("KbdPanel"));
    kl->addWidget(kbdPanel_);
    ui_->PageControl1->addTab(tsKB_, L("TRIP/Config/KBSheet/Title"));

    // The virtual channels: the percent emulator's and the transmitted-data objects.
    tsEPercent_ = new TGwChannelPage(*model_, kGwEPercKind, ui_->PageControl1);
    ui_->PageControl1->addTab(tsEPercent_, L("TRIP/Config/EPSheet/Title"));
    tsTData_ = new TGwChannelPage(*model_, kGwTDataKind, ui_->PageControl1);
    ui_->PageControl1->addTab(tsTData_, L("TRIP/Config/TDataSheet/Title"));
    for (TGwChannelPage *page : {tsEPercent_, tsTData_})
        connect(page, &TGwChannelPage::edited, this, [this] { Changed(); });
}

TZRF8HUVVariant *TPCBSetupForm::TDataVar() const { return tsTData_->ValuePanel(); }

void TPCBSetupForm::Captions()
{
    setWindowTitle(DeviceWindowTitle(prvek_, L("Config/Setting")));
    ui_->ElementLabel->setText(L("Config/Label"));
    ui_->LabelEdit0->setText(prvek_.Nazev(-1, false));
    // Tab 0 comes from the form; the built pages were added behind it and got their texts there.
    ui_->PageControl1->setTabText(0, L("TRIP/Config/Intro"));
    ui_->AdvanceBitBtn->setText(L("Buttons/Advance"));
    ui_->ModbusCommGroup->setTitle(MS("ModbusTCPTitle"));
    ui_->ModbusIPLabel->setText(MS("ModbusIP"));
    ui_->ModbusUIDLabel->setText(MS("ModbusUID"));
    ui_->ModbusCheckButton->setText(MS("ModbusTCPCheck"));
    ui_->ModbusCheckReadButton->setText(MS("ModbusTCPCheck"));
    ui_->ModbusReadButton->setText(MS("ModbusTCPRead"));
    ui_->ModbusWriteButton->setText(MS("ModbusTCPWrite"));
    ui_->ModbusIPSetupButton->setText(MS("ModbusTCPSetup"));
    ui_->ModbusUIDSetButton->setText(MS("ModbusUIDSet"));
    ui_->ModbusAppSetupGroup->setTitle(MS("ModbusAppSetup"));
    ui_->AppPages->setTabText(0, MS("ModbusAppDescTab"));
    ui_->AppPages->setTabText(1, MS("ModbusAppRegMap"));
    ui_->SearchLabel->setText(L("Config/SearchMode"));
    // The items' positions are the values of VisibilityIndex, so their order must not change. The
    // texts come from the keys SearchMode0 to SearchMode2.
    for (int i = 0; i < 3; ++i)
        ui_->SearchCombo->addItem(LngText(QStringLiteral("Config/SearchMode") + QString::number(i)));
    ui_->ModbusAppVariantCaption->setText(MS("ModbusAppVariant"));
    ui_->ModbusAppVersionCaption->setText(MS("ModbusAppVersion"));
    ui_->ModbusAppRFIDCaption->setText(MS("ModbusAppRFID"));
    ui_->DayPlanReadWriteCheck->setText(L("TRIP/Config/DayPlanSheet/DPRWEnabled"));
    ui_->RTCLabel->setText(MS("ModbusRTC"));
    ui_->RTCResetButton->setText(MS("ModbusRTCSetBtn"));
    ui_->RTCResetButton->setToolTip(MS("ModbusRTCSetBtnHint"));
    ui_->RTCReadButton->setText(MS("ModbusTCPRead"));
}

void TPCBSetupForm::Connect()
{
    TPCBSetupModel &m = *model_;
    connect(&m, &TPCBSetupModel::changed, this, [this] { Changed(); });
    connect(&m, &TPCBSetupModel::logLine, this, [this](const QString &l) { logPage_->Memo()->appendPlainText(l); });
    // textEdited comes from typing alone, so the texts updateWidgets puts into these edits are not
    // sent back to the model.
    connect(ui_->ModbusIPAddressEdit, &QLineEdit::textEdited, this,
            [this](const QString &t) { model_->IPAddressText = t; });
    // Unlike the address, the unit ID calls Changed at each keystroke: its validity decides the
    // edit's colour, the transfer buttons and OkBlocker.
    connect(ui_->ModbusUnitIDEdit, &QLineEdit::textEdited, this, [this](const QString &t) {
        model_->UnitIDText = t;
        Changed();
    });
    // Typing only sets a mark; the text itself is fetched in WriteSettings.
    connect(ui_->LabelEdit0, &QLineEdit::textEdited, this, [this] { changeLabels_ = true; });
    connect(ui_->ModbusCheckButton, &QPushButton::clicked, this, [this] { model_->StartCheckConnection(); });
    connect(ui_->ModbusCheckReadButton, &QPushButton::clicked, this, [this] { model_->StartCheckConnection(); });
    connect(ui_->ModbusReadButton, &QPushButton::clicked, this, [this] { model_->StartRead(); });
    connect(ui_->ModbusWriteButton, &QPushButton::clicked, this, [this] { model_->StartWrite(); });
    connect(ui_->RTCReadButton, &QPushButton::clicked, this, [this] { model_->StartRTCRead(); });
    connect(ui_->RTCResetButton, &QPushButton::clicked, this, [this] { model_->StartRTCSet(); });
    connect(ui_->ModbusUIDSetButton, &QPushButton::clicked, this, &TPCBSetupForm::UIDSetClick);
    connect(ui_->SearchCombo, qOverload<int>(&QComboBox::activated), this, [this](int i) {
        model_->VisibilityIndex = i;
        // Word 94 holds the choice counted from 1, so item 0 is stored as 1 and item 2 as 3.
        model_->ModbusTemp[94] = uint16_t(i + 1);
        Changed();
    });
    // toggled also fires when updateWidgets sets the box, so a change that comes while StateInit()
    // holds is not taken for the user's.
    connect(ui_->DayPlanReadWriteCheck, &QCheckBox::toggled, this, [this](bool on) {
        if (!StateInit())
            model_->DayPlanReadWrite = on;
    });
    // One radio button is enough to watch: toggled fires when it is switched off too, and that
    // stands for the PLC mode.
    auto mode = [this] {
        if (StateInit())
            return;
        model_->ModbusMode = ui_->ModbusRadioButton->isChecked();
        Changed();
    };
    connect(ui_->ModbusRadioButton, &QRadioButton::toggled, this, mode);
    connect(ui_->AdvanceBitBtn, &QPushButton::clicked, this, &TPCBSetupForm::AdvanceBitBtnClick);
    connect(ui_->AdvanceCombo, qOverload<int>(&QComboBox::activated), this, [this](int i) {
        // The item's stored code is passed, not its position, so the presets can be reordered
        // freely.
        model_->AdvanceComboChange(ui_->AdvanceCombo->itemData(i).toInt());
        ui_->AdvanceCombo->setCurrentIndex(0);
    });
    connect(ui_->VirtualConnectCombo, qOverload<int>(&QComboBox::activated), this,
            [this](int i) { model_->SetVirtualUnit(ui_->VirtualConnectCombo->itemData(i).toUInt()); });
}

void TPCBSetupForm::AdvanceBitBtnClick()
{
    Unfold();
    ui_->AdvanceBitBtn->hide();
    // Emptied first, so the list is not doubled if it is ever filled again.
    ui_->AdvanceCombo->clear();
    // The list is a menu of actions: its first line names it and runs nothing (code 0), so the
    // combo never shows an empty box and shows the name again after each preset has run.
    ui_->AdvanceCombo->addItem(MS("ServicePresets"), 0);
    for (const TGwPreset &p : GwServicePresets())
        ui_->AdvanceCombo->addItem(LngText(QString::fromLatin1(p.Caption)), p.Code);
    ui_->AdvanceCombo->setCurrentIndex(0);
    ui_->AdvanceCombo->show();
    if (IsDbgFcnEnabled()) {
        ui_->VirtualConnectCombo->clear();
        // The first line carries 0, which SetVirtualUnit receives when the user goes back from a
        // virtual unit to the real connection.
        ui_->VirtualConnectCombo->addItem(QStringLiteral("-- Real TCP/IP ModBus ---"), 0u);
        for (const TGwVirtualUnit &u : GwVirtualUnits())
            ui_->VirtualConnectCombo->addItem(u.Caption(), u.Value());
        ui_->VirtualConnectCombo->setCurrentIndex(0);
        ui_->VirtualConnectCombo->show();
    }
}

void TPCBSetupForm::UIDSetClick()
{
    bool ok = false;
    const QString t = QInputDialog::getText(this, ui_->ModbusRadioButton->text(), MS("NewUID"), QLineEdit::Normal,
                                            ui_->ModbusUnitIDEdit->text(), &ok);
    // Cancelling leaves ok false and starts nothing. Otherwise the text is passed on just as it
    // was typed, even when empty.
    if (ok)
        model_->StartUIDChange(t);
}

// A page that is not in the tab widget has index -1 and is skipped. The comparison spares the tab
// bar needless changes, as this runs for each page at every redraw.
void TPCBSetupForm::SetPageVisible(QWidget *page, bool visible)
{
    const int i = ui_->PageControl1->indexOf(page);
    if (i >= 0 && ui_->PageControl1->isTabVisible(i) != visible)
        ui_->PageControl1->setTabVisible(i, visible);
}

// Draws the whole window from the model and may run at any moment, also while the user types, so
// its parts must not disturb an edit in progress. The controls come before the pages, but the
// parts do not depend on each other's results.
void TPCBSetupForm::updateWidgets()
{
    TPCBSetupModel &m = *model_;
    SetTextIfOther(ui_->ModbusIPAddressEdit, m.IPAddressText);
    SetTextIfOther(ui_->ModbusUnitIDEdit, m.UnitIDText);
    if (ui_->SearchCombo->currentIndex() != m.VisibilityIndex)
        ui_->SearchCombo->setCurrentIndex(m.VisibilityIndex);
    ui_->DayPlanReadWriteCheck->setChecked(m.DayPlanReadWrite);
    ShowTransferControls();
    ShowClock();
    ShowApplication();
    ShowPages();
}

// Transfer buttons: the frame's own, then those that need a good status read; writing also
// needs a register map that fits the gateway's application.
void TPCBSetupForm::ShowTransferControls()
{
    const TPCBSetupModel &m = *model_;
    // A unit ID no gateway can have: nothing is sent until it is put right.
    const bool uid = m.UnitIDValid();
    // The sheet is compared first because setting it makes Qt style the edit anew. The tooltip
    // changes along with it, so the colour and its explanation stay together.
    if (const QString sheet = uid ? QString() : QStringLiteral("background-color: #ffc8c8");
        ui_->ModbusUnitIDEdit->styleSheet() != sheet) {
        ui_->ModbusUnitIDEdit->setStyleSheet(sheet);
        ui_->ModbusUnitIDEdit->setToolTip(uid ? QString() : MS("InvalidUID"));
    }
    const bool en = m.ButtonsEnabled && !m.Busy() && uid;
    // These three are locked by a running transfer alone. An invalid unit ID leaves them usable,
    // so the user can still cancel the window.
    ui_->VirtualConnectCombo->setEnabled(!m.Busy());
    ui_->CancelButton->setEnabled(!m.Busy());
    ui_->AdvanceCombo->setEnabled(!m.Busy());
    ui_->ModbusCheckButton->setEnabled(en);
    ui_->ModbusCheckReadButton->setEnabled(en);
    // The second check button and the group of read, write and first check replace each other, so
    // just one check button is visible at a time.
    ui_->ModbusCheckReadButton->setVisible(m.SecondCheckVisible);
    ui_->ModbusReadButton->setVisible(!m.SecondCheckVisible);
    ui_->ModbusWriteButton->setVisible(!m.SecondCheckVisible);
    ui_->ModbusCheckButton->setVisible(!m.SecondCheckVisible);
    const bool transfer = en && m.TransferEnabled();
    ui_->ModbusReadButton->setEnabled(transfer);
    // The map has to fit as well, since a write with the wrong map would put values into registers
    // of another meaning; reading stays possible.
    ui_->ModbusWriteButton->setEnabled(transfer && m.MapFits());
    ui_->ModbusWriteButton->setToolTip(m.MapFits() ? QString() : MS("WriteBlocked"));
    ui_->ModbusUIDSetButton->setEnabled(transfer);
    ui_->RTCReadButton->setEnabled(transfer);
    ui_->RTCResetButton->setEnabled(transfer);
    logPage_->Refresh();
    // The maximum is set before the value. QProgressBar ignores a value above its range, so the
    // position is capped: 12 with a maximum of 10 is shown as 10.
    ui_->ModbusProgress->setMaximum(m.ProgressMax);
    ui_->ModbusProgress->setValue(std::min(m.ProgressPos, m.ProgressMax));
    ui_->ModbusProgress->setStyleSheet(m.ProgressError ? QStringLiteral("QProgressBar::chunk { background: red; }")
                                                       : QString());

    // The change frame around the read and write buttons.
    ui_->ModbusChangePanel->setFrameShape(m.ChangeFrameVisible ? QFrame::Box : QFrame::NoFrame);
    ui_->ModbusChangePanel->setLineWidth(m.ChangeFrameVisible ? 2 : 0);
}

// The gateway's clock against the PC's.
void TPCBSetupForm::ShowClock()
{
    // Taken once, so the time shown, the difference and the visible buttons come from the same
    // answer.
    const TGwRtcView rtc = model_->Rtc();
    ui_->RTCLabel->setVisible(rtc.Available);
    ui_->RTCDateTimePicker->setVisible(rtc.Available);
    ui_->RTCReadButton->setVisible(rtc.Available);
    ui_->RTCDateTimePicker->setText(rtc.PickerText);
    ui_->RTCDiffLabel->setVisible(rtc.DiffVisible);
    ui_->RTCDiffLabel->setText(rtc.DiffText);
    // Colour code 2 gives red and 1 gives blue; any other code leaves the label in its normal
    // colour.
    ui_->RTCDiffLabel->setStyleSheet(rtc.DiffColour == 2   ? QStringLiteral("color: red")
                                     : rtc.DiffColour == 1 ? QStringLiteral("color: blue")
                                                           : QString());
    ui_->RTCResetButton->setVisible(rtc.SetButtonVisible);
}

// The application the gateway runs: its state, battery, variant, version and radio ID, the
// objects its map names, its picture and register table.
void TPCBSetupForm::ShowApplication()
{
    const TPCBSetupModel &m = *model_;
    ui_->ModbusUnlockPanel->setVisible(m.ModbusAppRunState > 0);
    ui_->ModbusUnlockPanel->setText(m.RunStateHint());
    ui_->BattLevelImage->setVisible(m.BattIcon != 0);
    ui_->BattLevelImage->setText(m.BattHint);
    ui_->BattLevelImage->setStyleSheet(m.BattIcon >= 2 ? QStringLiteral("color: red") : QString());
    // A code below 1 means that the map does not fit the reported variant and version; both labels
    // then turn red, with VariantHint as their tooltip.
    const bool fits = m.Map.VarVerValidCode(m.ModbusAppVariant, m.ModbusAppVersion) >= 1;
    const QString red = fits ? QString() : QStringLiteral("color: red");
    // A variant without a name in the map is shown by its number. A negative number hides the
    // label and its caption, and a version below 1 is shown as "?".
    ui_->ModbusAppVariantLabel->setText(m.Map.VariantName.isEmpty() ? QString::number(m.ModbusAppVariant)
                                                                    : m.Map.VariantName);
    ui_->ModbusAppVariantLabel->setVisible(m.ModbusAppVariant >= 0);
    ui_->ModbusAppVariantCaption->setVisible(m.ModbusAppVariant >= 0);
    ui_->ModbusAppVersionLabel->setText(m.ModbusAppVersion < 1 ? QStringLiteral("?")
                                                               : GwVersionText(m.ModbusAppVersion));
    ui_->ModbusAppVariantLabel->setStyleSheet(red);
    ui_->ModbusAppVersionLabel->setStyleSheet(red);
    ui_->ModbusAppVariantLabel->setToolTip(m.VariantHint);
    ui_->ModbusAppVersionLabel->setToolTip(m.VariantHint);
    ui_->ModbusAppRFIDLabel->setText(m.RFIDText());
    ui_->ModbusAppRFIDLabel->setStyleSheet(m.RFIDMismatch ? QStringLiteral("color: red") : QString());
    ui_->ModbusAppRFIDLabel->setVisible(m.ModbusDeviceID > 0);
    ui_->ModbusAppRFIDCaption->setVisible(m.ModbusDeviceID > 0);
    const QString memoText = AppMemoText(m.Map);
    // Setting the text again would lose the reader's selection and scroll position, so it is
    // replaced only when it differs.
    if (ui_->ModbusAppMemo->toPlainText() != memoText)
        ui_->ModbusAppMemo->setPlainText(memoText);
    ui_->ModbusAppImage->setVisible(!m.Map.ImageFile.isEmpty());
    // The name of the loaded file is kept on the label as the property "file", so the picture is
    // read and scaled again only when the map names another one.
    if (!m.Map.ImageFile.isEmpty() && ui_->ModbusAppImage->property("file").toString() != m.Map.ImageFile) {
        ui_->ModbusAppImage->setPixmap(QPixmap(m.Map.ImageFile).scaledToWidth(240, Qt::SmoothTransformation));
        ui_->ModbusAppImage->setProperty("file", m.Map.ImageFile);
    }
    const int regMap = ui_->AppPages->indexOf(ui_->tsModbusRegMap);
    if (ui_->AppPages->isTabVisible(regMap) != !m.Map.TabFile.isEmpty()) {
        ui_->AppPages->setTabVisible(regMap, !m.Map.TabFile.isEmpty());
        if (!m.Map.TabFile.isEmpty())
            ui_->ModbusBrowser->setSource(QUrl::fromLocalFile(m.Map.TabFile));
    }
}

// Pages by the map and the mode.
void TPCBSetupForm::ShowPages()
{
    TPCBSetupModel &m = *model_;
    const bool detail = (AppSetup.DbgFcnEn & 2) != 0;
    const bool modbus = m.ModbusMode;
    ui_->ModbusCommGroup->setVisible(modbus);
    ui_->ModbusAppSetupGroup->setVisible(modbus);
    // Each grid page's type is turned into a TGwPage, and the model decides whether that page is
    // shown.
    for (TGwGridPage *p : gridPages_)
        SetPageVisible(p, m.PageVisible(PageOfType(p->GwType())));
    SetPageVisible(tsKB_, m.PageVisible(TGwPage::Keyboard));
    kbdPanel_->Refresh();
    // The keyboard's registers are the Modbus gateway's: the PLC mode has none.
    kbdGrid_->setColumnHidden(4, !modbus);
    SetPageVisible(tsEPercent_, m.PageVisible(TGwPage::PercentEmulator));
    tsEPercent_->Refresh();
    SetPageVisible(tsTData_, m.PageVisible(TGwPage::TData));
    tsTData_->Refresh();
    SetPageVisible(curvePage_, m.PageVisible(TGwPage::Curves));
    SetPageVisible(zonePage_, m.PageVisible(TGwPage::Zones));
    SetPageVisible(dayPlanPage_, m.PageVisible(TGwPage::DayPlan));
    // Refreshing the zone page withdraws its override list and write button, so the three lighting
    // pages are redrawn only when the model's row version has moved on, not at each update.
    if (shownLightVersion_ != m.LightRowsVersion) {
        shownLightVersion_ = m.LightRowsVersion;
        curvePage_->Refresh();
        zonePage_->Refresh();
        dayPlanPage_->Refresh();
    }
    SetPageVisible(tsExportCSV_, m.PageVisible(TGwPage::ExportCSV));
    tsExportCSV_->Refresh();
    SetPageVisible(tsExport_, m.PageVisible(TGwPage::ExportPLC));
    tsExport_->Refresh();
    // These two lists belong to the PLC mode and are the reverse of the Modbus groups above; the
    // form decides it here without asking the model.
    SetPageVisible(tsListen_, !modbus);
    SetPageVisible(tsDEST_, !modbus);
    // Either the debug bit or an earlier double click on the communication group is enough.
    SetPageVisible(logPage_, detail || logShown_);
}

bool TPCBSetupForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick && watched == ui_->ModbusCommGroup) {
        // The order matters: the flag makes updateWidgets show the tab, and only then can it
        // become the current one.
        logShown_ = true;
        updateWidgets();
        ui_->PageControl1->setCurrentWidget(logPage_);
        return true;
    }
    return TDeviceDialog::eventFilter(watched, event);
}

QString TPCBSetupForm::OkBlocker() const
{
    // A running transfer is named before a bad unit ID, so the user sees one reason at a time; an
    // empty text means that neither applies.
    if (model_->Busy())
        return MS("Busy");
    return model_->UnitIDValid() ? QString() : MS("InvalidUID");
}

// QDialog brings accept, reject and the close button through done, so ignoring it here keeps the
// window and its model alive until a running transfer has ended.
void TPCBSetupForm::done(int r)
{
    if (model_->Busy())
        return;
    TDeviceDialog::done(r);
}

QString TPCBSetupForm::WriteSettings(const TWriteProgress &)
{
    // The model is applied whether or not anything was edited, whereas the name is stored only if
    // the user typed in its edit. The empty result reports no error.
    model_->Apply();
    if (changeLabels_)
        prvek_.NastavNazev(-1, ui_->LabelEdit0->text());
    return QString();
}
