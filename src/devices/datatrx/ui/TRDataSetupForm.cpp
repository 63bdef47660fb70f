/*
 * Builds the setup window around one shared model and carries input between its pages and that
 * model. The constructor makes the pages, sets the texts, connects the signals, picks the start
 * page and hands over to InitDialog. A handler puts its input into the model and calls Changed(),
 * and updateWidgets writes the model's state back into the controls. Typed input that the
 * configuration and raw pages hold back for a pause goes in through TakePending, which runs before
 * an editor opens, on a page change and before the settings are written. State polling starts on
 * the test page and ends itself once that page is left.
 */
#include "devices/datatrx/ui/TRDataSetupForm.h"

#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "base/ui/WidgetFunctions.h"
#include "devconfig/DeviceWindows.h"
#include "devconfig/ui/BaseSetupGroups.h"
#include "devconfig/ui/LinkWindowBase.h"
#include "devices/datatrx/TRDataValues.h"
#include "devices/datatrx/ui/TRDataConfigPage.h"
#include "devices/datatrx/ui/TRDataMsgEditForm.h"
#include "devices/datatrx/ui/TRDataMsgPage.h"
#include "devices/datatrx/ui/TRDataRawPage.h"
#include "devices/datatrx/ui/TRDataTestPage.h"
#include "devices/datatrx/ui/TRDataTxSetupPage.h"
#include "devices/datatrx/ui/TRDataVarPage.h"
#include "devices/datatrx/ui/TRDataVarSetupForm.h"
#include "devices/datatrx/ui/TRDataWizardForm.h"
#include "model/AppSetup.h"
#include "model/Element.h"
#include "ui_TRDataSetupForm.h"

#include <QHeaderView>
#include <QInputDialog>
#include <QPushButton>
#include <QTimer>

using namespace TrDataPage;

namespace {
constexpr int kStateMs = 200; // the test page's state timer
} // namespace

// Prvek may be null: doc_ is then null too, and SetTexts leaves out the window title and the
// retransmission list, which both need the element.
TTRDataSetupForm::TTRDataSetupForm(TZRF8Element *Prvek, bool Online, int32_t StartObjIndex, QWidget *parent)
    : TDeviceDialog(parent), ui_(std::make_unique<Ui::TTRDataSetupForm>()),
      model_(std::make_unique<TTrDataSetupModel>(Prvek, Online, StartObjIndex)),
      doc_(Prvek ? Prvek->lngSoubor : nullptr)
{
    ui_->setupUi(this);
    GuardElement(Prvek);
    // EditMsg, EditVar and OpenPresets call RunDialog without testing it, so it has to hold a
    // function from the start; a replacement must not be empty either.
    RunDialog = [](QDialog &d) { return d.exec(); };
    // The order matters. ConnectPages needs the pages from HostPages, ConnectControls needs the
    // wizard button made in SetTexts, and the page change below already runs a handler that calls
    // into the configuration and raw pages.
    HostPages();
    SetTexts();
    ConnectControls();
    ConnectPages();
    // The start page: online with a state index the test page (with a relay state query), a
    // DATA-Tx channel the transmit page, else the line configuration.
    const TTrDataSetupModel::TPage start = model_->StartPage();
    QWidget *startPage = start == TTrDataSetupModel::PageTest      ? ui_->TestSheet
                         : start == TTrDataSetupModel::PageTxSetup ? ui_->TxSetupSheet
                                                                   : ui_->ConfigSheet;
    ui_->PageControl->setCurrentWidget(startPage);
    InitDialog();
    // Qt emits currentChanged only when the page really changes. If the test sheet was current
    // already, the handler in ConnectControls has not run, so the poll is started here as well.
    if (OnTestPage()) {
        model_->Commands().QueryRelayStates();
        StartStatePoll(kStateMs);
    }
    for (const QString &text : model_->InvalidConfigs())
        Prompt().Ask(TPromptKind::Warning, windowTitle(), text, TPromptAnswer::Ok);
}

// Defined here because the header only declares the Ui class, and unique_ptr needs the complete
// type to delete it.
TTRDataSetupForm::~TTRDataSetupForm() = default;

// Makes a page of type P and puts it in the sheet's layout, which must exist already. Extra
// arguments come first in the page's constructor: Host<TTRDataMsgPage>(sheet, TxMessages) calls
// TTRDataMsgPage(TxMessages, model, host, sheet). The page belongs to the sheet and is deleted
// with it.
template <typename P, typename... A>
P *TTRDataSetupForm::Host(QWidget *sheet, A... args)
{
    auto *page = new P(args..., *model_, static_cast<TTRDataPageHost &>(*this), sheet);
    sheet->layout()->addWidget(page);
    return page;
}

void TTRDataSetupForm::HostPages()
{
    testPage_ = Host<TTRDataTestPage>(ui_->TestSheet);
    configPage_ = Host<TTRDataConfigPage>(ui_->ConfigSheet);
    txSetupPage_ = Host<TTRDataTxSetupPage>(ui_->TxSetupSheet);
    varPage_ = Host<TTRDataVarPage>(ui_->VarSheet);
    txMsgPage_ = Host<TTRDataMsgPage>(ui_->TxMsgSheet, TTrDataRecordTable::TxMessages);
    rxMsgPage_ = Host<TTRDataMsgPage>(ui_->RxMsgSheet, TTrDataRecordTable::RxMessages);
    rawPage_ = Host<TTRDataRawPage>(ui_->RawSheet);
    // Table() and the refresh in OpenPresets use these entries without a null test, so a new
    // record kind needs both a larger array and its page entered here.
    records_[TTrDataRecordTable::Variables] = varPage_;
    records_[TTrDataRecordTable::TxMessages] = txMsgPage_;
    records_[TTrDataRecordTable::RxMessages] = rxMsgPage_;
    records_[TTrDataRecordTable::Raw] = rawPage_;
    // The keyboard goes through the pages (made after the window's form) before the window's own
    // controls, as it would had the form made them in its order.
    ChainTabOrder(
        {ui_->PageControl, ui_->DebugGrid, ui_->ElementBox, ui_->AdvanceButton, ui_->OKButton, ui_->CancelButton});
}

// The sheet alone is not enough: offline this is false even with the test sheet in front, so no
// poll is started or kept up.
bool TTRDataSetupForm::OnTestPage() const
{
    return ui_->PageControl->currentWidget() == ui_->TestSheet && model_->Online();
}

void TTRDataSetupForm::SetTexts()
{
    auto l = [this](const char *path) { return LngText(doc_, QLatin1String(path)); };
    if (TZRF8Element *e = model_->Prvek())
        setWindowTitle(SetupWindowTitle(*e));
    ui_->ElementBox->setTitle(l("Config/Element"));
    ui_->ElementLabel->setText(l("Config/Label"));
    ui_->BaseGroups->Bind(&model_->Base, doc_, true);
    // The retransmission as one 24-bit word: its list led by the device's factory word; a word no
    // item names is shown as "??" and its low 18 bits in five hexadecimal digits.
    if (TZRF8Element *e = model_->Prvek())
        ui_->BaseGroups->UseRetrWord(
            TZRF8Element::RetrConfigToStr(e->GetRetrID(true, -1), true) + QLatin1Char(' ') + l("RetrSens/Factory"),
            [](int32_t word) {
                return QStringLiteral("??%1??").arg(word & 0x3FFFF, 5, 16, QLatin1Char('0')).toUpper();
            });
    // The pages are tall: the device's groups take one row below them.
    ui_->BaseGroups->PlaceInOneRow();
    ui_->AdvanceButton->setText(l("Buttons/Advance"));
    wizardButton_ = new QPushButton(l("ObjData/Presets/PresetsButton"), this);
    wizardButton_->setObjectName(QStringLiteral("WizardButton"));
    // Push buttons in a QDialog are auto-default unless told otherwise, so Enter in a text field
    // could open the presets.
    wizardButton_->setAutoDefault(false);
    ui_->BtnsLayout->insertWidget(ui_->BtnsLayout->indexOf(ui_->OKButton), wizardButton_);
    ui_->AdvanceButton->setVisible(IsDbgModeEnabled());
    // Tabs are found by their sheet, not by a fixed index, so reordering them in the form does no
    // harm. The titles of the record sheets set here are replaced in UpdateRecordTitles, which
    // adds the counts.
    auto tab = [this](QWidget *page, const QString &title) {
        ui_->PageControl->setTabText(ui_->PageControl->indexOf(page), title);
    };
    tab(ui_->ConfigSheet, l("ObjData/Config/Title"));
    tab(ui_->TxSetupSheet, l("Base/Config/TxSetup"));
    tab(ui_->VarSheet, l("ObjData/Variables/Title"));
    tab(ui_->TxMsgSheet, l("ObjData/Msgs/TxTitle"));
    tab(ui_->RxMsgSheet, l("ObjData/Msgs/RxTitle"));
    ui_->DebugGrid->setColumnCount(2);
    ui_->DebugGrid->horizontalHeader()->hide();
    ui_->DebugGrid->verticalHeader()->hide();
    ui_->DebugGrid->horizontalHeader()->setStretchLastSection(true);
    ui_->DebugGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void TTRDataSetupForm::ConnectControls()
{
    // textEdited comes from the user's typing and not from setText, so the name written by
    // updateWidgets does not return here as an edit.
    connect(ui_->LabelEdit0, &QLineEdit::textEdited, this, [this](const QString &s) {
        if (StateInit())
            return;
        model_->SetDeviceName(s);
        Changed();
    });
    connect(ui_->BaseGroups, &TBaseSetupGroups::edited, this, [this] {
        if (!StateInit())
            Changed();
    });
    connect(ui_->AdvanceButton, &QPushButton::clicked, this, [this] { SetAdvanced(!advanced_); });
    // The tester runs beside the window without blocking it; the same button closes it.
    testerButton_ = new QPushButton(QStringLiteral("TESTER"), this);
    testerButton_->setObjectName(QStringLiteral("TesterButton"));
    ui_->BtnsLayout->insertWidget(ui_->BtnsLayout->indexOf(ui_->AdvanceButton), testerButton_);
    connect(testerButton_, &QPushButton::clicked, this, [this] {
        // tester_ is a QPointer and turns null when the tester is deleted, whether here or by its
        // own close through WA_DeleteOnClose. The next click therefore opens a new one.
        if (tester_) {
            delete tester_;
            return;
        }
        tester_ = new TFormDataTest(model_->DataObject, this);
        tester_->setAttribute(Qt::WA_DeleteOnClose);
        tester_->setWindowTitle(model_->TxWindowTitle(tester_->windowTitle()));
        tester_->show();
    });
    // The tester works on the model's DataObject, so it goes when the window finishes. Deleting a
    // null pointer does nothing if no tester is open.
    connect(this, &QDialog::finished, this, [this] { delete tester_; });
    connect(wizardButton_, &QPushButton::clicked, this, [this] {
        if (!StateInit())
            OpenPresets();
    });
    connect(ui_->PageControl, &QTabWidget::currentChanged, this, [this](int) {
        // Input typed on the page being left is taken before Changed(), so the new page is shown
        // from a model that includes it. Nothing stops the poll here; PollStates does that on its
        // next tick.
        TakePending();
        if (OnTestPage())
            StartStatePoll(kStateMs);
        Changed();
    });
    // Input still waiting when the window ends is discarded. On a write it has been taken already,
    // because WriteSettings starts with TakePending.
    connect(this, &QDialog::finished, this, [this] {
        configPage_->DropPending();
        rawPage_->DropPending();
    });
}

void TTRDataSetupForm::ConnectPages()
{
    connect(testPage_, &TTRDataTestPage::CommandSent, this, [this] {
        if (OnTestPage())
            StartStatePoll(kStateMs);
    });
    connect(configPage_, &TTRDataConfigPage::CopyRequested, this, &TTRDataSetupForm::CopyDebugText);
    connect(varPage_, &TTRDataRecordPage::EditRequested, this, &TTRDataSetupForm::EditVar);
    // The page is captured by value, since EditMsg has to refresh and reselect in the table that
    // asked, transmit or receive.
    for (TTRDataMsgPage *page : {txMsgPage_, rxMsgPage_})
        connect(page, &TTRDataRecordPage::EditRequested, this,
                [this, page](TZRF8CfgRecord *rec) { EditMsg(*page, rec); });
}

// Developers copy the DATA configuration from a box, where a label's text cannot be selected
// whole.
void TTRDataSetupForm::CopyDebugText(const QString &text)
{
    // The input box's result is ignored: it merely offers the text for copying, so changing it
    // there has no effect.
    if (ShowDebugText)
        ShowDebugText(text);
    else
        QInputDialog::getText(this, LngText(QStringLiteral("TRDATA/ObjData/Config/DebugCopy")),
                              LngText(QStringLiteral("TRDATA/ObjData/Config/DebugCopyPrompt")), QLineEdit::Normal,
                              text);
}

// The title is set first and KeepTitleWhole comes last, because adjustSize resizes the form and
// would undo a width chosen for the title.
void TTRDataSetupForm::TitleEditor(QDialog &form) const
{
    form.setWindowTitle(model_->TxWindowTitle(form.windowTitle()));
    form.adjustSize();
    KeepTitleWhole(form);
}

void TTRDataSetupForm::EditMsg(TTRDataMsgPage &page, TZRF8CfgRecord *rec)
{
    if (!rec)
        return;
    // Waiting input goes into the model before the editor is built, so the editor starts from the
    // current records.
    TakePending();
    TTrDataMsgEditModel edit(*rec, model_->CfgRec, model_->Limits(), doc_);
    TTRDataMsgEditForm form(edit, this);
    TitleEditor(form);
    if (RunDialog(form) != QDialog::Accepted)
        return;
    // Reached on OK only; a cancelled editor marks nothing as changed. The table is refreshed
    // before Select, which looks the record up by its row and does nothing if it has none.
    model_->RecordsChanged();
    page.Table().Refresh();
    page.Select(rec);
    Changed();
}

void TTRDataSetupForm::EditVar(TZRF8CfgRecord *rec)
{
    if (!rec)
        return;
    TakePending();
    TZRF8Element *e = model_->Prvek();
    // Without an element the firmware version is passed as 0.
    TTrDataVarSetupModel edit(*rec, model_->Limits().MaxVarLen, e ? int32_t(e->FWVer) : 0, doc_);
    // The message choices have to be in the edit model before the form is built over it. They come
    // from the current records and so include input just taken.
    edit.MsgIdItems = TrDataMsgIdItems(doc_, model_->CfgRec, model_->Limits());
    TTRDataVarSetupForm form(edit, this);
    TitleEditor(form);
    if (RunDialog(form) != QDialog::Accepted)
        return;
    model_->RecordsChanged();
    varPage_->Table().Refresh();
    varPage_->Select(rec);
    Changed();
}

// Runs the presets over the model's records and slot bytes. Slot bytes are copied back from
// presets.Rows after OK, so Cancel leaves NastaveniDATA as it was.
void TTRDataSetupForm::OpenPresets()
{
    TakePending();
    TTrDataWizardModel presets(model_->CfgRec, model_->NastaveniDATA, model_->ObjDataCount, model_->Limits(), doc_);
    TTRDataWizardForm form(presets, this);
    TitleEditor(form);
    if (RunDialog(form) != QDialog::Accepted)
        return;
    // The object type and the slot's length stay; the configuration bytes come back.
    for (size_t slot = 0; slot < presets.Rows.size(); ++slot)
        for (size_t b = 2; b < presets.Rows[slot].size(); ++b)
            model_->NastaveniDATA[slot][b] = presets.Rows[slot][b];
    // The bytes were written straight into the array, so the change has to be flagged by hand.
    model_->ChangeObjDATA = true;
    model_->RecordsChanged();
    // A preset may touch more than one kind of record, so the four tables are refreshed, where the
    // single editors refresh just their own.
    for (TTRDataRecordPage *p : records_)
        p->Table().Refresh();
    Changed();
}

// Only the configuration and raw pages hold typed input back. Changed() is left to the callers, so
// a new caller that alters what is shown must call it itself.
void TTRDataSetupForm::TakePending()
{
    configPage_->TakePending();
    rawPage_->TakePending();
}

void TTRDataSetupForm::SetAdvanced(bool on)
{
    // The two directions mirror each other: the window unfolds before advanced_ turns on and folds
    // after it has turned off and Changed() has run.
    if (on)
        Unfold();
    advanced_ = on;
    Changed();
    if (!on)
        Fold();
}

void TTRDataSetupForm::StateGrafikaTimerTimer() { ObjReadTimerTimer(); }

bool TTRDataSetupForm::PollStates()
{
    // Returning true ends the poll. No further Tick() is made once the user has left the test
    // page.
    if (!OnTestPage())
        return true;
    testPage_->SetIdle(model_->Commands().Tick());
    return false; // followed for as long as the test page shows
}

// Brings the controls in line with the model. Values are compared before they are set where a
// needless write could disturb the user, so the method can run after each edit.
void TTRDataSetupForm::updateWidgets()
{
    const TTrDataSetupModel &m = *model_;
    SetTextKept(ui_->LabelEdit0, m.DeviceName);
    ui_->BaseGroups->Show();
    ShowPages();
    SetVisibleKept(testerButton_, advanced_ || m.Online());
    SetVisibleKept(ui_->DebugGrid, advanced_);
    // Memory use.
    const TTrDataMemUse use = m.MemUse();
    // At least 1, so the gauge has a real range and the clamp below gets valid bounds even when
    // the model reports no memory.
    const int size = std::max(use.Size, 1);
    if (ui_->MemGauge->maximum() != size)
        ui_->MemGauge->setMaximum(size);
    // The gauge stops at its ends: 600 bytes used of 512 shows as 512, and a negative use as 0.
    // The maximum is set before the value because the value has to lie within it.
    const int used = std::clamp(use.Used, 0, size);
    if (ui_->MemGauge->value() != used)
        ui_->MemGauge->setValue(used);
    configPage_->Show(advanced_);
    txSetupPage_->Show();
    varPage_->Show();
    txMsgPage_->Show();
    rxMsgPage_->Show();
    rawPage_->Show();
    // Follows the pages' Show() because it reads the row counts of their message tables.
    UpdateRecordTitles();
    testPage_->Show();
    if (advanced_)
        UpdateDebug();
}

// The pages the model shows (the test page online, the raw page in the advanced view).
void TTRDataSetupForm::ShowPages()
{
    // The configuration and transmit setup sheets are not listed, so their tabs are left as they
    // are.
    const struct {
        QWidget *page;
        TTrDataSetupModel::TPage which;
    } pages[] = {{ui_->TestSheet, TTrDataSetupModel::PageTest},
                 {ui_->VarSheet, TTrDataSetupModel::PageVars},
                 {ui_->TxMsgSheet, TTrDataSetupModel::PageTxMsgs},
                 {ui_->RxMsgSheet, TTrDataSetupModel::PageRxMsgs},
                 {ui_->RawSheet, TTrDataSetupModel::PageRaw}};
    for (const auto &p : pages) {
        const int i = ui_->PageControl->indexOf(p.page);
        const bool visible = model_->PageVisible(p.which, advanced_);
        // Hiding the current tab, such as the raw page when the advanced view is left, makes Qt
        // move to another one, and that runs the currentChanged handler.
        if (ui_->PageControl->isTabVisible(i) != visible)
            ui_->PageControl->setTabVisible(i, visible);
    }
}

// The record pages' tabs name their count.
void TTRDataSetupForm::UpdateRecordTitles()
{
    const struct {
        QWidget *sheet;
        const char *title;
        int count;
    } titles[] = {{ui_->VarSheet, "ObjData/Variables/Title", model_->VarCount()},
                  {ui_->TxMsgSheet, "ObjData/Msgs/TxTitle", txMsgPage_->Table().rowCount()},
                  {ui_->RxMsgSheet, "ObjData/Msgs/RxTitle", rxMsgPage_->Table().rowCount()}};
    for (const auto &t : titles) {
        // A count of 3 adds " (3)" to the title; a count of zero leaves the title bare.
        const QString title =
            LngText(doc_, QLatin1String(t.title)) +
            (t.count > 0 ? QStringLiteral(" (") + QString::number(t.count) + QLatin1Char(')') : QString());
        const int i = ui_->PageControl->indexOf(t.sheet);
        if (ui_->PageControl->tabText(i) != title)
            ui_->PageControl->setTabText(i, title);
    }
}

// Fills the grid with name and value pairs. CfgMemUsed is not capped at the memory size as the
// gauge is, so an overfull configuration shows its real need here.
void TTRDataSetupForm::UpdateDebug()
{
    const TTrDataSetupModel &m = *model_;
    const TTrDataLimits &l = m.Limits();
    const TTrDataMemUse use = m.MemUse();
    const TTrDataStateView &s = m.Commands().State();
    const std::vector<std::pair<QString, QString>> rows = {
        {QStringLiteral("MaxTxMsg"), QString::number(l.MaxTxMsg)},
        {QStringLiteral("MaxRxMsg"), QString::number(l.MaxRxMsg)},
        {QStringLiteral("MaxVar"), QString::number(l.MaxVar)},
        {QStringLiteral("MaxFrameLen"), QString::number(l.MaxFrameLen)},
        {QStringLiteral("MaxParam"), QString::number(l.MaxParam)},
        {QStringLiteral("MaxVarLen"), QString::number(l.MaxVarLen)},
        {QStringLiteral("CfgMemSize"), QString::number(m.CfgMemSize())},
        {QStringLiteral("CfgMemUsed"), QString::number(std::max(use.Used, 0)) + QStringLiteral(" B")},
        {QStringLiteral("Data.State"), m.Commands().StateDebugText()},
        {QStringLiteral("Data.Cmd"), m.Commands().CmdDebugText()},
        {QStringLiteral("Relay1.State"), m.Commands().RelayDebugText(false)},
        {QStringLiteral("Relay.Cmd"), m.Commands().RelayDebugText(true)},
        {QStringLiteral("Valid"), s.Valid},
        {QStringLiteral("DataOBJ State"), s.DataObjState},
        {QStringLiteral("TX Buffer free"), s.TxBufferFree},
        {QStringLiteral("LastTxMsgID (timer)"), s.LastTx},
        {QStringLiteral("LastRxMsgID (timer)"), s.LastRx},
        {QStringLiteral("TXCounter"), s.TxCounter},
        {QStringLiteral("RXCounter"), s.RxCounter},
        {QStringLiteral("TxLockTime"), s.TxLockTime},
    };
    if (ui_->DebugGrid->rowCount() != int(rows.size()))
        ui_->DebugGrid->setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r)
        for (int col = 0; col < 2; ++col) {
            const QString &text = col == 0 ? rows[size_t(r)].first : rows[size_t(r)].second;
            // Cells are empty until their first fill, so item() returns null then. Later runs
            // reuse the items and set only changed texts, which keeps the selection and scroll
            // position.
            QTableWidgetItem *item = ui_->DebugGrid->item(r, col);
            if (!item)
                ui_->DebugGrid->setItem(r, col, new QTableWidgetItem(text));
            else if (item->text() != text)
                item->setText(text);
        }
}

// An empty string means success, a text is the reason for failure. Pending input is taken first so
// that a value typed just before OK is written too.
QString TTRDataSetupForm::WriteSettings(const TWriteProgress &)
{
    TakePending();
    const TTrDataSetupModel::TApplyResult r = model_->Apply();
    if (r.Ok)
        return QString();
    // Nothing was written: the records need more of the configuration memory than it has.
    return LngText(doc_, QStringLiteral("TRDATA/ObjData/Config/CfgMemFull"))
        .replace(QStringLiteral("%u"), QString::number(r.Use.Used))
        .replace(QStringLiteral("%s"), QString::number(r.Use.Size));
}

// Returns 1 when the dialog was accepted and 2 for every other ending, so a caller must not test
// the result as true or false.
int32_t TTRDataSetupForm::ShowModal(TZRF8Element &Prvek, bool Online, int32_t StartObjIndex, QWidget *parent)
{
    TTRDataSetupForm form(&Prvek, Online, StartObjIndex, parent);
    return form.exec() == QDialog::Accepted ? 1 : 2;
}
