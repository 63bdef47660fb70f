#include "devices/datatrx/ui/TRDataSetupForm.h"

#include "base/Codings.h"
#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "base/ui/WidgetFunctions.h"
#include "devconfig/DeviceWindows.h"
#include "devconfig/ui/BaseSetupGroups.h"
#include "devices/datatrx/TRDataFrames.h"
#include "devices/datatrx/TRDataValues.h"
#include "devices/datatrx/ui/TRDataMsgEditForm.h"
#include "devices/datatrx/ui/TRDataVarSetupForm.h"
#include "devices/datatrx/ui/TRDataWizardForm.h"
#include "model/AppSetup.h"
#include "model/Element.h"
#include "model/Object.h"
#include "ui_TRDataSetupForm.h"

#include <QEvent>
#include <QHeaderView>
#include <QInputDialog>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>

#include <type_traits>

namespace {

constexpr int kStateMs = 200;   // the test page's state timer
constexpr int kEditMs = 3000;   // typed check-sum values and raw record edits
constexpr int kRecordKinds = 4; // variables, transmit and receive messages, raw

void SetTextKept(QLineEdit *edit, const QString &text)
{
    if (edit->text() != text)
        edit->setText(text);
}

void SetLabelKept(QLabel *label, const QString &text)
{
    if (label->text() != text)
        label->setText(text);
}

// Fills a combo with (value, text) entries when they differ from what it holds, then selects the
// entry of value (none when absent).
void FillCombo(QComboBox *box, const TTrDataSetupModel::TEntries &entries, int32_t value)
{
    bool same = box->count() == int(entries.size());
    for (int i = 0; same && i < box->count(); ++i)
        same = box->itemData(i).toInt() == entries[size_t(i)].first && box->itemText(i) == entries[size_t(i)].second;
    const QSignalBlocker block(box);
    if (!same) {
        box->clear();
        for (const auto &[v, text] : entries)
            box->addItem(text, v);
    }
    const int i = box->findData(value);
    if (box->currentIndex() != i)
        box->setCurrentIndex(i);
}

// Calls f with the signal's arguments when it takes them, else without (a button's click: its
// checked flag is of no use).
template <typename F, typename... A>
void CallWith(const F &f, const A &...a)
{
    if constexpr (std::is_invocable_v<const F &, const A &...>)
        f(a...);
    else
        f();
}

void SetVisibleKept(QWidget *w, bool visible)
{
    if (w->isVisibleTo(w->parentWidget()) != visible)
        w->setVisible(visible);
}

} // namespace

TTRDataSetupForm::TTRDataSetupForm(TZRF8Element *Prvek, bool Online, int32_t StartObjIndex, QWidget *parent)
    : TDeviceDialog(parent), ui_(std::make_unique<Ui::TTRDataSetupForm>()),
      model_(std::make_unique<TTrDataSetupModel>(Prvek, Online, StartObjIndex)),
      doc_(Prvek ? Prvek->lngSoubor : nullptr)
{
    ui_->setupUi(this);
    GuardElement(Prvek);
    RunDialog = [](QDialog &d) { return d.exec(); };
    dataCfgTimer_ = new QTimer(this);
    dataCfgTimer_->setObjectName(QStringLiteral("DataCfgTimer"));
    dataCfgTimer_->setSingleShot(true);
    dataCfgTimer_->setInterval(kEditMs);
    cfgRecTimer_ = new QTimer(this);
    cfgRecTimer_->setObjectName(QStringLiteral("CfgRecTimer"));
    cfgRecTimer_->setSingleShot(true);
    cfgRecTimer_->setInterval(kEditMs);
    for (int k = 0; k < kRecordKinds; ++k) {
        const auto kind = TTrDataRecordTable::TKind(k);
        tables_[k] = new TTrDataRecordTable(kind, *model_, doc_, this);
        QTableView *v = View(kind);
        v->setModel(tables_[k]);
        v->setSelectionBehavior(QAbstractItemView::SelectRows);
        v->setSelectionMode(QAbstractItemView::SingleSelection);
        v->setEditTriggers(QAbstractItemView::NoEditTriggers);
        v->verticalHeader()->hide();
        const std::vector<int> widths = tables_[k]->ColumnWidths();
        for (size_t c = 0; c < widths.size(); ++c)
            if (widths[c] > 0)
                v->setColumnWidth(int(c), widths[c]);
        v->horizontalHeader()->setStretchLastSection(true);
    }
    SetTexts();
    ConnectControls();
    ConnectTestPage();
    ConnectRecordPages();
    // The start page: online with a state index the test page (with a relay state query), a
    // DATA-Tx channel the transmit page, else the line configuration.
    const TTrDataSetupModel::TPage start = model_->StartPage();
    QWidget *startPage = start == TTrDataSetupModel::PageTest      ? ui_->TestSheet
                         : start == TTrDataSetupModel::PageTxSetup ? ui_->TxSetupSheet
                                                                   : ui_->ConfigSheet;
    ui_->PageControl->setCurrentWidget(startPage);
    InitDialog();
    if (OnTestPage()) {
        model_->Commands().QueryRelayStates();
        StartStatePoll(kStateMs);
    }
    for (const QString &text : model_->InvalidConfigs())
        Prompt().Ask(TPromptKind::Warning, windowTitle(), text, TPromptAnswer::Ok);
}

TTRDataSetupForm::~TTRDataSetupForm() = default;

QTableView *TTRDataSetupForm::View(TTrDataRecordTable::TKind kind) const
{
    switch (kind) {
    case TTrDataRecordTable::Variables:
        return ui_->VarTable;
    case TTrDataRecordTable::TxMessages:
        return ui_->TxMsgTable;
    case TTrDataRecordTable::RxMessages:
        return ui_->RxMsgTable;
    default:
        return ui_->RawTable;
    }
}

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
    wizardButton_->setAutoDefault(false);
    ui_->BtnsLayout->insertWidget(ui_->BtnsLayout->indexOf(ui_->OKButton), wizardButton_);
    ui_->AdvanceButton->setVisible(IsDbgModeEnabled());
    // Pages.
    auto tab = [this](QWidget *page, const QString &title) {
        ui_->PageControl->setTabText(ui_->PageControl->indexOf(page), title);
    };
    tab(ui_->ConfigSheet, l("ObjData/Config/Title"));
    tab(ui_->TxSetupSheet, l("Base/Config/TxSetup"));
    tab(ui_->VarSheet, l("ObjData/Variables/Title"));
    tab(ui_->TxMsgSheet, l("ObjData/Msgs/TxTitle"));
    tab(ui_->RxMsgSheet, l("ObjData/Msgs/RxTitle"));
    // Configuration page.
    ui_->WordGroup->setTitle(l("TRDATA/ObjData/Config/LineGroup"));
    ui_->FrameGroup->setTitle(l("TRDATA/ObjData/Config/FrameGroup"));
    ui_->CrcGroup->setTitle(l("TRDATA/ObjData/Config/CrcGroup"));
    ui_->ProtocolLabel->setText(l("ObjData/Config/Protocol"));
    ui_->UnlockButton->setText(l("ObjData/Config/ProtocolUnlock"));
    ui_->BaudLabel->setText(l("ObjData/Config/BaudRate"));
    ui_->WordLabel->setText(l("ObjData/Config/WordFormat"));
    ui_->ParityLabel->setText(l("ObjData/Config/Parity"));
    ui_->StopBitLabel->setText(l("ObjData/Config/StopBits"));
    ui_->BitOrderLabel->setText(l("ObjData/Config/BitOrder"));
    ui_->EndianLabel->setText(l("ObjData/Config/Endian"));
    ui_->StartDelimLabel->setText(l("ObjData/Config/StartDelim"));
    ui_->EndDelimLabel->setText(l("ObjData/Config/EndDelim"));
    ui_->StartCharLabel->setText(l("ObjData/Config/StartChar"));
    ui_->EndCharLabel->setText(l("ObjData/Config/EndChar"));
    ui_->IdleTimeLabel->setText(l("ObjData/Config/IdleTime"));
    ui_->TxBreakLabel->setText(l("ObjData/Config/TxBreak"));
    ui_->CrcTypeLabel->setText(l("ObjData/Config/CRCType"));
    ui_->CrcBitsLabel->setText(l("ObjData/Config/CRCBits"));
    ui_->CrcFormLabel->setText(l("ObjData/Config/CRCForm"));
    ui_->PolyLabel->setText(l("ObjData/Config/CRCPoly"));
    ui_->InitLabel->setText(l("ObjData/Config/CRCInit"));
    const QString parity = l("ObjData/Config/Parity");
    FillCombo(ui_->WordCombo, {{0, QStringLiteral("8")}, {6, "8 + " + parity}, {2, "7 + " + parity}}, -1);
    FillCombo(ui_->StopBitCombo,
              {{1, l("ObjData/Config/StopBit05")},
               {0, l("ObjData/Config/StopBit10")},
               {3, l("ObjData/Config/StopBit15")},
               {2, l("ObjData/Config/StopBit20")}},
              -1);
    FillCombo(ui_->BitOrderCombo, {{0, l("ObjData/Config/BitReverseNone")}, {1, l("ObjData/Config/BitReverseUse")}},
              -1);
    TTrDataSetupModel::TEntries endian{{0, l("ObjData/Config/EndianBig")}};
    if (model_->IsFw0112())
        endian.emplace_back(1, l("ObjData/Config/EndianLittle"));
    FillCombo(ui_->EndianCombo, endian, -1);
    TTrDataSetupModel::TEntries start, end, chars;
    for (int i = 0; i < 4; ++i) {
        start.emplace_back(i, LngText(doc_, QStringLiteral("ObjData/Config/StartDelim%1").arg(i)));
        end.emplace_back(i, LngText(doc_, QStringLiteral("ObjData/Config/EndDelim%1").arg(i)));
    }
    for (int c = 0; c < 256; ++c)
        chars.emplace_back(c, QString::number(c) + QStringLiteral(" - ") +
                                  QString::fromLatin1(EscapeCStr(QByteArray(1, char(c)), 254)));
    FillCombo(ui_->StartDelimCombo, start, -1);
    FillCombo(ui_->EndDelimCombo, end, -1);
    FillCombo(ui_->StartCharCombo, chars, -1);
    FillCombo(ui_->EndCharCombo, chars, -1);
    FillCombo(ui_->CrcTypeCombo,
              {{0, l("ObjData/Config/CRCTypeNone")},
               {1, l("ObjData/Config/CRCTypeSum")},
               {2, l("ObjData/Config/CRCTypeSumXor")},
               {3, l("ObjData/Config/CRCTypeCRC")},
               {4, l("ObjData/Config/CRCTypeCRCXor")},
               {5, l("ObjData/Config/CRCTypeCRCSwap")}},
              -1);
    FillCombo(ui_->CrcBitsCombo, {{0, l("ObjData/Config/CRCBits8")}, {1, l("ObjData/Config/CRCBits16")}}, -1);
    FillCombo(ui_->CrcFormCombo, {{0, l("ObjData/Config/CRCFormBin")}, {1, l("ObjData/Config/CRCFormHex")}}, -1);
    // Transmit channels.
    for (int ch = 0; ch < TTrDataSetupModel::ChannelSlots; ++ch) {
        findChild<QGroupBox *>(QStringLiteral("TxGroup%1").arg(ch))
            ->setTitle(l("Config/Channel") + QLatin1Char(' ') + QString::number(ch + 1) + QStringLiteral(" - ") +
                       l("ObjData/Config/TxSetup"));
        findChild<QLabel *>(QStringLiteral("TxNameLabel%1").arg(ch))->setText(l("Config/Label"));
        findChild<QLabel *>(QStringLiteral("TxConfigText%1").arg(ch))->setWordWrap(true);
        auto *onOff = findChild<QPushButton *>(QStringLiteral("TxOnOffButton%1").arg(ch));
        onOff->setCheckable(true);
        onOff->setProperty("tag", 21);
        findChild<QPushButton *>(QStringLiteral("TxSourceButton%1").arg(ch))->setProperty("tag", 32);
        findChild<QPushButton *>(QStringLiteral("TxCopyNameButton%1").arg(ch))->setProperty("tag", 12);
    }
    // Record pages.
    ui_->VarListGroup->setTitle(l("ObjData/Variables/List"));
    ui_->VarCountLabel->setText(l("ObjData/Variables/VarCount"));
    ui_->TxMsgListGroup->setTitle(l("ObjData/Msgs/TxList"));
    ui_->RxMsgListGroup->setTitle(l("ObjData/Msgs/RxList"));
    for (QPushButton *b : {ui_->TxMsgAddButton, ui_->RxMsgAddButton})
        b->setText(l("ObjData/Msgs/AddBtn"));
    for (QPushButton *b : {ui_->TxMsgCloneButton, ui_->RxMsgCloneButton})
        b->setText(l("ObjData/Msgs/CloneBtn"));
    for (QPushButton *b : {ui_->TxMsgDelButton, ui_->RxMsgDelButton})
        b->setText(l("ObjData/Msgs/DelBtn"));
    for (QPushButton *b : {ui_->VarEditButton, ui_->TxMsgEditButton, ui_->RxMsgEditButton})
        b->setText(l("ObjData/Variables/VarEditConfig"));
    ui_->RawAddCombo->addItem(LngText(QStringLiteral("WindowTexts/AddRecord")), -1);
    for (int t = 0; t < 8; ++t)
        ui_->RawAddCombo->addItem(TrDataRawTypeText(doc_, t), t);
    // Test page.
    ui_->VarGroup->setTitle(l("ObjData/Control/SetValue"));
    ui_->VarIndexLabel->setText(l("ObjData/Control/ValueIndex"));
    ui_->ReadValueLabel->setText(l("ObjData/Control/ReadValue"));
    ui_->NewValueLabel->setText(l("ObjData/Control/NewValue"));
    ui_->ReadVarButton->setText(l("State/ReadBtn"));
    ui_->WriteVarButton->setText(l("Buttons/Apply"));
    ui_->ReadAllGroup->setTitle(l("TRDATA/ObjData/Control/ReadAllGroup"));
    ui_->ReadAllList->setColumnCount(2);
    ui_->ReadAllList->horizontalHeader()->setStretchLastSection(true);
    ui_->ReadAllList->horizontalHeader()->hide();
    ui_->ReadAllList->verticalHeader()->hide();
    ui_->ReadAllList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ui_->ReadAllList->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui_->MsgGroup->setTitle(l("ObjData/Control/MsgSendSel"));
    ui_->MsgLabel->setText(l("ObjData/Control/MsgSend"));
    ui_->DelayLabel->setText(TrDataTxParamText(doc_, 2, -1, true));
    ui_->CountLabel->setText(TrDataTxParamText(doc_, 3, -1, true));
    ui_->RepeatLabel->setText(TrDataTxParamText(doc_, 4, -1, true));
    ui_->FrameLabel->setText(l("ObjData/Control/Frame"));
    ui_->SendMsgButton->setText(l("ObjData/Control/SendBtn"));
    ui_->StatGroup->setTitle(l("TRDATA/ObjData/State/StatGroup"));
    ui_->StatSendedLabel->setText(l("TRDATA/ObjData/State/StatSendedB"));
    ui_->StatReceivedLabel->setText(l("TRDATA/ObjData/State/StatReceivedB"));
    ui_->StatLastSendedLabel->setText(l("TRDATA/ObjData/State/StatLastSendedMsg"));
    ui_->StatLastReceivedLabel->setText(l("TRDATA/ObjData/State/StatLastReceivedMsg"));
    ui_->StatSendLockLabel->setText(l("TRDATA/ObjData/State/StatSendLock"));
    ui_->StatValidLabel->setText(l("TRDATA/ObjData/State/StatValid"));
    ui_->ResetCounterButton->setText(l("TRDATA/ObjData/State/ResetCounter"));
    ui_->StopAllSendingButton->setText(l("TRDATA/ObjData/State/StopAllSending"));
    ui_->StatReadButton->setText(l("State/ReadBtn"));
    ui_->RelayGroup->setTitle(l("ObjData/State/RelayState"));
    ui_->RelayReadButton->setText(l("State/ReadBtn"));
    for (QPushButton *b : {ui_->Relay1OnButton, ui_->Relay2OnButton})
        b->setText(l("Relay/State/SwitchOn"));
    for (QPushButton *b : {ui_->Relay1OffButton, ui_->Relay2OffButton})
        b->setText(l("Relay/State/SwitchOff"));
    ui_->DifferentSettingsPanel->setText(l("ObjData/State/DifferentSettings"));
    ui_->DifferentSettingsPanel->setStyleSheet(QStringLiteral("QLabel { background: #FFFF80; padding: 3px; }"));
    ui_->DebugGrid->setColumnCount(2);
    ui_->DebugGrid->horizontalHeader()->hide();
    ui_->DebugGrid->verticalHeader()->hide();
    ui_->DebugGrid->horizontalHeader()->setStretchLastSection(true);
    ui_->DebugGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void TTRDataSetupForm::ConnectControls()
{
    auto edited = [this](auto apply) {
        return [this, apply](auto... v) {
            if (StateInit())
                return;
            CallWith(apply, v...);
            Changed();
        };
    };
    connect(ui_->LabelEdit0, &QLineEdit::textEdited, this,
            edited([this](const QString &s) { model_->SetDeviceName(s); }));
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
        if (tester_) {
            delete tester_;
            return;
        }
        tester_ = new TFormDataTest(model_->DataObject, this);
        tester_->setAttribute(Qt::WA_DeleteOnClose);
        tester_->setWindowTitle(model_->TxWindowTitle(tester_->windowTitle()));
        tester_->show();
    });
    connect(this, &QDialog::finished, this, [this] { delete tester_; });
    connect(wizardButton_, &QPushButton::clicked, this, [this] {
        if (!StateInit())
            OpenPresets();
    });
    connect(ui_->PageControl, &QTabWidget::currentChanged, this, [this](int) {
        TakePending();
        if (OnTestPage())
            StartStatePoll(kStateMs);
        Changed();
    });
    // The configuration lists write their bits.
    const struct {
        QComboBox *box;
        TTrDataSetupModel::TField field;
    } fields[] = {
        {ui_->BaudCombo, TTrDataSetupModel::FBaud},           {ui_->WordCombo, TTrDataSetupModel::FWordFormat},
        {ui_->ParityCombo, TTrDataSetupModel::FParity},       {ui_->StopBitCombo, TTrDataSetupModel::FStopBits},
        {ui_->HandShakeCombo, TTrDataSetupModel::FHandshake}, {ui_->BitOrderCombo, TTrDataSetupModel::FBitOrder},
        {ui_->EndianCombo, TTrDataSetupModel::FEndian},       {ui_->StartDelimCombo, TTrDataSetupModel::FStartDelim},
        {ui_->EndDelimCombo, TTrDataSetupModel::FEndDelim},   {ui_->StartCharCombo, TTrDataSetupModel::FStartChar},
        {ui_->EndCharCombo, TTrDataSetupModel::FEndChar},     {ui_->IdleTimeCombo, TTrDataSetupModel::FIdleTime},
        {ui_->TxBreakCombo, TTrDataSetupModel::FTxBreak},     {ui_->CrcTypeCombo, TTrDataSetupModel::FCrcType},
        {ui_->CrcBitsCombo, TTrDataSetupModel::FCrcWidth},    {ui_->CrcFormCombo, TTrDataSetupModel::FCrcForm},
    };
    for (const auto &f : fields) {
        QComboBox *box = f.box;
        const TTrDataSetupModel::TField field = f.field;
        connect(box, &QComboBox::activated, this, edited([this, box, field](int) {
                    if (box->currentData().isValid())
                        model_->SetField(field, box->currentData().toInt());
                }));
    }
    connect(ui_->ProtocolCombo, &QComboBox::activated, this,
            edited([this](int) { model_->ChooseProtocol(ui_->ProtocolCombo->currentData().toInt()); }));
    connect(ui_->UnlockButton, &QPushButton::clicked, this, edited([this] { model_->Unlock(); }));
    // Check-sum values: typing restarts DataCfgTimer, leaving the edit takes the value at once.
    for (QLineEdit *e : {ui_->PolyEdit, ui_->InitEdit}) {
        connect(e, &QLineEdit::textEdited, this, [this, e] {
            if (dataCfgTimer_->isActive() && dataCfgEdit_ != e)
                TakePending();
            dataCfgEdit_ = e;
            dataCfgTimer_->start();
        });
        connect(e, &QLineEdit::editingFinished, this, [this] {
            if (dataCfgTimer_->isActive()) {
                TakePending();
                Changed();
            }
        });
    }
    connect(dataCfgTimer_, &QTimer::timeout, this, [this] {
        TakePending();
        Changed();
    });
    for (int ch = 0; ch < TTrDataSetupModel::ChannelSlots; ++ch) {
        connect(findChild<QLineEdit *>(QStringLiteral("TxNameEdit%1").arg(ch)), &QLineEdit::textEdited, this,
                edited([this, ch](const QString &s) { model_->SetChannelName(ch, s); }));
        // The dialog is modal: opened from the click, never from the state timer.
        connect(findChild<QPushButton *>(QStringLiteral("TxOnOffButton%1").arg(ch)), &QPushButton::clicked, this,
                edited([this, ch] { model_->TxOnOff(ch); }));
        connect(findChild<QPushButton *>(QStringLiteral("TxSourceButton%1").arg(ch)), &QPushButton::clicked, this,
                edited([this, ch] { model_->TxSource(ch); }));
        connect(findChild<QPushButton *>(QStringLiteral("TxCopyNameButton%1").arg(ch)), &QPushButton::clicked, this,
                edited([this, ch] { model_->TxCopySourceName(ch); }));
    }
    connect(this, &QDialog::finished, this, [this] {
        dataCfgTimer_->stop();
        cfgRecTimer_->stop();
    });
}

void TTRDataSetupForm::ConnectTestPage()
{
    TTrDataCommands &c = model_->Commands();
    auto act = [this](auto apply) {
        return [this, apply](auto... v) {
            if (StateInit())
                return;
            CallWith(apply, v...);
            // A command sent makes the device busy: the buttons wait for the next idle tick.
            idle_ = idle_ && model_->Commands().Idle();
            if (OnTestPage())
                StartStatePoll(kStateMs);
            Changed();
        };
    };
    connect(ui_->VarIndexCombo, &QComboBox::activated, this,
            act([this, &c](int) { c.SelectVar(ui_->VarIndexCombo->currentData().toInt()); }));
    connect(ui_->NewValueEdit, &QLineEdit::textEdited, this, act([&c](const QString &s) { c.SetNewValueText(s); }));
    connect(ui_->NewValueEdit, &QLineEdit::returnPressed, this, [this] {
        ui_->WriteVarButton->click();
        ui_->NewValueEdit->selectAll();
    });
    // The read value is for reading: entering it goes on to the new value.
    ui_->ReadValueEdit->installEventFilter(this);
    ui_->DataCfgDebugLabel->installEventFilter(this);
    connect(ui_->ReadVarButton, &QPushButton::clicked, this, act([&c] { c.ReadVar(); }));
    connect(ui_->WriteVarButton, &QPushButton::clicked, this, act([&c] { c.WriteVar(); }));
    connect(ui_->ReadAllButton, &QPushButton::clicked, this, act([&c] { c.StartReadAll(); }));
    connect(ui_->ReadAllStopButton, &QPushButton::clicked, this, act([&c] { c.StopReadAll(); }));
    connect(ui_->ReadSelButton, &QPushButton::clicked, this, act([this, &c] {
                const int row = ui_->ReadAllList->currentRow();
                if (row >= 0 && row < int(c.ReadAllRows().size())) {
                    c.SelectVar(c.ReadAllRows()[size_t(row)].Index);
                    c.ReadVar();
                }
            }));
    connect(ui_->ReadAllList, &QTableWidget::cellDoubleClicked, this, act([&c](int row, int) {
                if (row >= 0 && row < int(c.ReadAllRows().size()))
                    c.SelectVar(c.ReadAllRows()[size_t(row)].Index);
            }));
    connect(ui_->MsgCombo, &QComboBox::activated, this,
            act([this, &c](int) { c.SelectMsg(ui_->MsgCombo->currentData().toInt()); }));
    for (QComboBox *b : {ui_->DelayCombo, ui_->CountCombo, ui_->RepeatCombo})
        connect(b, &QComboBox::activated, this, act([this, &c](int) {
                    c.SetSendParams(ui_->DelayCombo->currentData().toInt(), ui_->CountCombo->currentData().toInt(),
                                    ui_->RepeatCombo->currentData().toInt());
                }));
    connect(ui_->FrameEdit, &QLineEdit::textEdited, this, act([&c](const QString &s) { c.SetFrameText(s); }));
    connect(ui_->SendMsgButton, &QPushButton::clicked, this, act([&c] { c.SendMsg(); }));
    connect(ui_->ResetCounterButton, &QPushButton::clicked, this,
            act([&c] { c.Control(TrDataControl::ResetCounters); }));
    connect(ui_->StopAllSendingButton, &QPushButton::clicked, this,
            act([&c] { c.Control(TrDataControl::StopAllSending); }));
    connect(ui_->FlushButton, &QPushButton::clicked, this, act([&c] { c.Control(TrDataControl::Flush); }));
    connect(ui_->StatReadButton, &QPushButton::clicked, this, act([&c] { c.QueryDataState(); }));
    connect(ui_->RelayReadButton, &QPushButton::clicked, this, act([&c] { c.QueryRelayStates(); }));
    const struct {
        QPushButton *button;
        int which;
        bool on;
    } relays[] = {{ui_->Relay1OnButton, 0, true},
                  {ui_->Relay1OffButton, 0, false},
                  {ui_->Relay2OnButton, 1, true},
                  {ui_->Relay2OffButton, 1, false}};
    for (const auto &r : relays)
        connect(r.button, &QPushButton::clicked, this,
                act([&c, which = r.which, on = r.on] { c.SwitchRelay(which, on); }));
}

// An editor of this window names the device it edits and shows its whole title.
void TTRDataSetupForm::TitleEditor(QDialog &form) const
{
    form.setWindowTitle(model_->TxWindowTitle(form.windowTitle()));
    form.adjustSize();
    KeepTitleWhole(form);
}

void TTRDataSetupForm::EditMsg(TTrDataRecordTable::TKind kind, TZRF8CfgRecord *rec)
{
    if (!rec)
        return;
    TakePending();
    TTrDataMsgEditModel edit(*rec, model_->CfgRec, model_->Limits(), doc_);
    TTRDataMsgEditForm form(edit, this);
    TitleEditor(form);
    if (RunDialog(form) != QDialog::Accepted)
        return;
    model_->RecordsChanged();
    tables_[kind]->Refresh();
    SelectRecord(kind, rec);
    Changed();
}

void TTRDataSetupForm::EditVar(TZRF8CfgRecord *rec)
{
    if (!rec)
        return;
    TakePending();
    TZRF8Element *e = model_->Prvek();
    TTrDataVarSetupModel edit(*rec, model_->Limits().MaxVarLen, e ? int32_t(e->FWVer) : 0, doc_);
    edit.MsgIdItems = TrDataMsgIdItems(doc_, model_->CfgRec, model_->Limits());
    TTRDataVarSetupForm form(edit, this);
    TitleEditor(form);
    if (RunDialog(form) != QDialog::Accepted)
        return;
    model_->RecordsChanged();
    tables_[TTrDataRecordTable::Variables]->Refresh();
    SelectRecord(TTrDataRecordTable::Variables, rec);
    Changed();
}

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
    model_->ChangeObjDATA = true;
    model_->RecordsChanged();
    for (TTrDataRecordTable *t : tables_)
        t->Refresh();
    Changed();
}

void TTRDataSetupForm::ConnectRecordPages()
{
    auto edited = [this](auto apply) {
        return [this, apply](auto... v) {
            if (StateInit())
                return;
            TakePending();
            CallWith(apply, v...);
            Changed();
        };
    };
    using K = TTrDataRecordTable;
    connect(ui_->VarAddButton, &QPushButton::clicked, this, edited([this] {
                if (TZRF8CfgRecord *rec = model_->AddVariable()) {
                    tables_[K::Variables]->Refresh();
                    SelectRecord(K::Variables, rec);
                    EditVar(rec);
                }
            }));
    connect(ui_->VarEditButton, &QPushButton::clicked, this, [this] {
        if (!StateInit())
            EditVar(SelectedRecord(K::Variables));
    });
    connect(ui_->VarTable, &QTableView::doubleClicked, this, [this](const QModelIndex &i) {
        if (!StateInit() && i.isValid())
            EditVar(SelectedRecord(K::Variables));
    });
    connect(ui_->VarDelButton, &QPushButton::clicked, this, edited([this] { model_->RemoveVariable(); }));
    const struct {
        K::TKind kind;
        int32_t type;
        QPushButton *add, *clone, *del, *edit;
    } msgs[] = {
        {K::TxMessages, TrDataRecType::TxMsg, ui_->TxMsgAddButton, ui_->TxMsgCloneButton, ui_->TxMsgDelButton,
         ui_->TxMsgEditButton},
        {K::RxMessages, TrDataRecType::RxMsg, ui_->RxMsgAddButton, ui_->RxMsgCloneButton, ui_->RxMsgDelButton,
         ui_->RxMsgEditButton},
    };
    for (const auto &m : msgs) {
        const K::TKind kind = m.kind;
        const int32_t type = m.type;
        auto add = [this, kind, type] {
            if (TZRF8CfgRecord *rec = model_->AddMsg(type)) {
                tables_[kind]->Refresh();
                SelectRecord(kind, rec);
                EditMsg(kind, rec);
            }
        };
        connect(m.add, &QPushButton::clicked, this, edited(add));
        connect(m.clone, &QPushButton::clicked, this, edited([this, kind] {
                    if (TZRF8CfgRecord *rec = model_->CloneMsg(SelectedRecord(kind))) {
                        tables_[kind]->Refresh();
                        SelectRecord(kind, rec);
                    }
                }));
        connect(m.del, &QPushButton::clicked, this, edited([this, kind] {
                    TZRF8CfgRecord *rec = SelectedRecord(kind);
                    model_->DeleteMsg(rec);
                }));
        connect(m.edit, &QPushButton::clicked, this, [this, kind] {
            if (!StateInit())
                EditMsg(kind, SelectedRecord(kind));
        });
        // A double click on a record edits it; where no record is selected it adds one.
        connect(View(kind), &QTableView::doubleClicked, this, [this, kind, add](const QModelIndex &i) {
            if (StateInit())
                return;
            TakePending();
            if (i.isValid() && SelectedRecord(kind)) {
                EditMsg(kind, SelectedRecord(kind));
                return;
            }
            add();
            Changed();
        });
    }
    // Raw records.
    connect(ui_->RawAddCombo, &QComboBox::activated, this, edited([this](int) {
                const int t = ui_->RawAddCombo->currentData().toInt();
                const QSignalBlocker block(ui_->RawAddCombo);
                ui_->RawAddCombo->setCurrentIndex(0);
                if (t < 0)
                    return;
                if (TZRF8CfgRecord *rec = model_->AddRaw(t)) {
                    tables_[K::Raw]->Refresh();
                    SelectRecord(K::Raw, rec);
                }
            }));
    connect(ui_->RawClearButton, &QPushButton::clicked, this,
            edited([this] { model_->ClearRaw(SelectedRecord(K::Raw)); }));
    connect(ui_->RawRemoveButton, &QPushButton::clicked, this, edited([this] {
                TZRF8CfgRecord *rec = SelectedRecord(K::Raw);
                model_->RemoveRaw(rec);
            }));
    connect(ui_->RawDisableBox, &QCheckBox::clicked, this,
            edited([this](bool on) { model_->SetRawDisabled(SelectedRecord(K::Raw), on); }));
    for (QLineEdit *e : {ui_->RawHeaderEdit, ui_->RawDataHexEdit, ui_->RawDataAsciiEdit}) {
        connect(e, &QLineEdit::textEdited, this, [this, e] {
            if (cfgRecTimer_->isActive() && cfgRecEdit_ != e)
                TakePending();
            cfgRecEdit_ = e;
            cfgRecTimer_->start();
        });
        connect(e, &QLineEdit::editingFinished, this, [this] {
            if (cfgRecTimer_->isActive()) {
                TakePending();
                Changed();
            }
        });
    }
    connect(cfgRecTimer_, &QTimer::timeout, this, [this] {
        TakePending();
        Changed();
    });
    for (int k = 0; k < kRecordKinds; ++k)
        connect(View(TTrDataRecordTable::TKind(k))->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this] {
                    if (!StateInit()) {
                        TakePending();
                        Changed();
                    }
                });
}

bool TTRDataSetupForm::eventFilter(QObject *watched, QEvent *event)
{
    // Developers copy the DATA configuration from a box, where a label's text cannot be selected
    // whole.
    if (watched == ui_->DataCfgDebugLabel && event->type() == QEvent::MouseButtonDblClick) {
        const QString text = ui_->DataCfgDebugLabel->text();
        if (ShowDebugText)
            ShowDebugText(text);
        else
            QInputDialog::getText(this, LngText(QStringLiteral("TRDATA/ObjData/Config/DebugCopy")),
                                  LngText(QStringLiteral("TRDATA/ObjData/Config/DebugCopyPrompt")), QLineEdit::Normal,
                                  text);
        return true;
    }
    if (watched == ui_->ReadValueEdit && event->type() == QEvent::FocusIn && ui_->NewValueEdit->isVisible()) {
        ui_->NewValueEdit->setFocus();
        return true;
    }
    return TDeviceDialog::eventFilter(watched, event);
}

TZRF8CfgRecord *TTRDataSetupForm::SelectedRecord(TTrDataRecordTable::TKind kind) const
{
    const QModelIndex i = View(kind)->currentIndex();
    return i.isValid() ? tables_[kind]->Record(i.row()) : nullptr;
}

void TTRDataSetupForm::SelectRecord(TTrDataRecordTable::TKind kind, const TZRF8CfgRecord *rec)
{
    const int row = tables_[kind]->RowOf(rec);
    if (row >= 0)
        View(kind)->setCurrentIndex(tables_[kind]->index(row, 0));
}

void TTRDataSetupForm::TakePending()
{
    if (dataCfgTimer_->isActive()) {
        dataCfgTimer_->stop();
        if (dataCfgEdit_ == ui_->PolyEdit)
            model_->CommitPoly(ui_->PolyEdit->text());
        else if (dataCfgEdit_ == ui_->InitEdit)
            model_->CommitInit(ui_->InitEdit->text());
    }
    if (cfgRecTimer_->isActive()) {
        cfgRecTimer_->stop();
        TZRF8CfgRecord *rec = SelectedRecord(TTrDataRecordTable::Raw);
        if (cfgRecEdit_ == ui_->RawHeaderEdit)
            model_->SetRawHeaderHex(rec, ui_->RawHeaderEdit->text());
        else if (cfgRecEdit_ == ui_->RawDataHexEdit)
            model_->SetRawDataHex(rec, ui_->RawDataHexEdit->text());
        else if (cfgRecEdit_ == ui_->RawDataAsciiEdit)
            model_->SetRawDataAscii(rec, ui_->RawDataAsciiEdit->text());
    }
}

void TTRDataSetupForm::SetAdvanced(bool on)
{
    advanced_ = on;
    Changed();
}

void TTRDataSetupForm::StateGrafikaTimerTimer() { ObjReadTimerTimer(); }

bool TTRDataSetupForm::PollStates()
{
    if (!OnTestPage())
        return true;
    idle_ = model_->Commands().Tick();
    return false; // followed for as long as the test page shows
}

void TTRDataSetupForm::updateWidgets()
{
    const TTrDataSetupModel &m = *model_;
    SetTextKept(ui_->LabelEdit0, m.DeviceName);
    ui_->BaseGroups->Show();
    // Pages shown.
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
        const bool visible = m.PageVisible(p.which, advanced_);
        if (ui_->PageControl->isTabVisible(i) != visible)
            ui_->PageControl->setTabVisible(i, visible);
    }
    SetVisibleKept(testerButton_, advanced_ || m.Online());
    SetVisibleKept(ui_->DebugGrid, advanced_);
    SetVisibleKept(ui_->DataCfgDebugLabel, advanced_);
    // Memory use.
    const TTrDataMemUse use = m.MemUse();
    const int size = std::max(use.Size, 1);
    if (ui_->MemGauge->maximum() != size)
        ui_->MemGauge->setMaximum(size);
    const int used = std::clamp(use.Used, 0, size);
    if (ui_->MemGauge->value() != used)
        ui_->MemGauge->setValue(used);
    UpdateConfigPage();
    for (int ch = 0; ch < TTrDataSetupModel::ChannelSlots; ++ch) {
        const bool exists = m.TxCfg(ch) != nullptr;
        SetVisibleKept(findChild<QGroupBox *>(QStringLiteral("TxGroup%1").arg(ch)), exists);
        if (!exists)
            continue;
        SetTextKept(findChild<QLineEdit *>(QStringLiteral("TxNameEdit%1").arg(ch)), m.ChannelName(ch));
        const TTrDataTxGroupView v = m.TxGroupView(ch);
        auto *onOff = findChild<QPushButton *>(QStringLiteral("TxOnOffButton%1").arg(ch));
        onOff->setChecked(v.On);
        const QString onText = LngText(doc_, v.On ? QStringLiteral("TRDATA/ObjData/Config/TxOn")
                                                  : QStringLiteral("TRDATA/ObjData/Config/TxOff"));
        if (onOff->text() != onText)
            onOff->setText(onText);
        auto *source = findChild<QPushButton *>(QStringLiteral("TxSourceButton%1").arg(ch));
        SetVisibleKept(source, v.SourceVisible);
        if (source->text() != v.VarName)
            source->setText(v.VarName);
        SetLabelKept(findChild<QLabel *>(QStringLiteral("TxConfigLabel%1").arg(ch)), v.VarLabel);
        SetLabelKept(findChild<QLabel *>(QStringLiteral("TxConfigText%1").arg(ch)), v.ConfigText);
        auto *copy = findChild<QPushButton *>(QStringLiteral("TxCopyNameButton%1").arg(ch));
        SetVisibleKept(copy, v.PresetVisible);
        copy->setToolTip(v.VarName);
    }
    UpdateRecordPages();
    UpdateTestPage();
    if (advanced_)
        UpdateDebug();
}

void TTRDataSetupForm::UpdateConfigPage()
{
    using M = TTrDataSetupModel;
    const M &m = *model_;
    // A code the list lacks stands in it as its own entry (with bit 7 set).
    const TTrDataSetupModel::TEntries protocols = m.ProtocolEntries(doc_);
    const bool listed =
        std::any_of(protocols.begin(), protocols.end(), [&](const auto &e) { return e.first == m.Protocol(); });
    FillCombo(ui_->ProtocolCombo, protocols, listed ? m.Protocol() : (m.Protocol() | 0x80));
    SetVisibleKept(ui_->UnlockButton, m.ProtocolLocked());
    FillCombo(ui_->BaudCombo, m.BaudEntries(doc_), m.Field(M::FBaud));
    ui_->WordCombo->setCurrentIndex(ui_->WordCombo->findData(m.Field(M::FWordFormat)));
    TTrDataSetupModel::TEntries parity;
    if (m.FieldEnabled(M::FParity)) {
        parity = {{2, LngText(doc_, QStringLiteral("ObjData/Config/ParityEven"))},
                  {3, LngText(doc_, QStringLiteral("ObjData/Config/ParityOdd"))}};
    } else {
        parity = {{0, LngText(doc_, QStringLiteral("ObjData/Config/ParityNone"))}};
    }
    FillCombo(ui_->ParityCombo, parity, m.FieldEnabled(M::FParity) ? m.Field(M::FParity) : 0);
    TTrDataSetupModel::TEntries hs;
    const QString hsBase = m.HasDriverEnable() ? QStringLiteral("ObjData/Config/LongDE%1") : QString();
    static const char *const handshake[4] = {"ObjData/Config/HandShakeNone", "ObjData/Config/HandShakeRTS",
                                             "ObjData/Config/HandShakeCTS", "ObjData/Config/HandShakeCTSRTS"};
    for (int i = 0; i < 4; ++i)
        hs.emplace_back(i, LngText(doc_, m.HasDriverEnable() ? hsBase.arg(i) : QLatin1String(handshake[i])));
    FillCombo(ui_->HandShakeCombo, hs, m.Field(M::FHandshake));
    SetLabelKept(ui_->HandShakeLabel, LngText(doc_, m.HasDriverEnable() ? QStringLiteral("ObjData/Config/LongDE")
                                                                        : QStringLiteral("ObjData/Config/HandShake")));
    ui_->HandShakeLabel->setToolTip(m.HasDriverEnable() ? LngText(doc_, QStringLiteral("ObjData/Config/LongDEHint"))
                                                        : QString());
    const struct {
        QComboBox *box;
        M::TField field;
    } plain[] = {{ui_->StopBitCombo, M::FStopBits},  {ui_->BitOrderCombo, M::FBitOrder},
                 {ui_->EndianCombo, M::FEndian},     {ui_->StartDelimCombo, M::FStartDelim},
                 {ui_->EndDelimCombo, M::FEndDelim}, {ui_->StartCharCombo, M::FStartChar},
                 {ui_->EndCharCombo, M::FEndChar},   {ui_->CrcTypeCombo, M::FCrcType},
                 {ui_->CrcBitsCombo, M::FCrcWidth},  {ui_->CrcFormCombo, M::FCrcForm}};
    for (const auto &p : plain) {
        const int i = p.box->findData(m.Field(p.field));
        if (p.box->currentIndex() != i) {
            const QSignalBlocker block(p.box);
            p.box->setCurrentIndex(i);
        }
    }
    FillCombo(ui_->IdleTimeCombo, m.IdleTimeEntries(), m.Field(M::FIdleTime));
    FillCombo(ui_->TxBreakCombo, m.TxBreakEntries(), m.Field(M::FTxBreak));
    const struct {
        QWidget *w;
        M::TField field;
    } enabled[] = {{ui_->BaudCombo, M::FBaud},           {ui_->WordCombo, M::FWordFormat},
                   {ui_->ParityCombo, M::FParity},       {ui_->StopBitCombo, M::FStopBits},
                   {ui_->HandShakeCombo, M::FHandshake}, {ui_->BitOrderCombo, M::FBitOrder},
                   {ui_->EndianCombo, M::FEndian},       {ui_->StartDelimCombo, M::FStartDelim},
                   {ui_->EndDelimCombo, M::FEndDelim},   {ui_->StartCharCombo, M::FStartChar},
                   {ui_->EndCharCombo, M::FEndChar},     {ui_->IdleTimeCombo, M::FIdleTime},
                   {ui_->TxBreakCombo, M::FTxBreak},     {ui_->CrcTypeCombo, M::FCrcType},
                   {ui_->CrcBitsCombo, M::FCrcWidth},    {ui_->CrcFormCombo, M::FCrcForm},
                   {ui_->PolyEdit, M::FCrcType},         {ui_->InitEdit, M::FCrcType}};
    for (const auto &e : enabled)
        if (e.w->isEnabled() != m.FieldEnabled(e.field))
            e.w->setEnabled(m.FieldEnabled(e.field));
    if (!(dataCfgTimer_->isActive() && dataCfgEdit_ == ui_->PolyEdit))
        SetTextKept(ui_->PolyEdit, m.PolyText());
    if (!(dataCfgTimer_->isActive() && dataCfgEdit_ == ui_->InitEdit))
        SetTextKept(ui_->InitEdit, m.InitText());
    SetLabelKept(ui_->DataCfgDebugLabel, m.DataCfgHex());
}

void TTRDataSetupForm::UpdateRecordPages()
{
    using K = TTrDataRecordTable;
    const TTrDataSetupModel &m = *model_;
    for (int k = 0; k < kRecordKinds; ++k) {
        QTableView *v = View(K::TKind(k));
        TZRF8CfgRecord *keep = SelectedRecord(K::TKind(k));
        tables_[k]->Refresh();
        // A rebuilt table keeps the record that was selected, where it still exists.
        const int row = tables_[k]->RowOf(keep);
        if (row >= 0 && v->currentIndex().row() != row)
            v->setCurrentIndex(tables_[k]->index(row, 0));
    }
    const int vars = m.VarCount();
    const QString varTitle = LngText(doc_, QStringLiteral("ObjData/Variables/Title")) +
                             (vars > 0 ? QStringLiteral(" (") + QString::number(vars) + QLatin1Char(')') : QString());
    if (ui_->PageControl->tabText(ui_->PageControl->indexOf(ui_->VarSheet)) != varTitle)
        ui_->PageControl->setTabText(ui_->PageControl->indexOf(ui_->VarSheet), varTitle);
    SetTextKept(ui_->VarCountEdit, QString::number(vars));
    ui_->VarDelButton->setEnabled(m.CanRemoveVar());
    ui_->VarAddButton->setEnabled(m.CanAddVar());
    SetVisibleKept(ui_->VarEditButton, SelectedRecord(K::Variables) != nullptr);
    const struct {
        K::TKind kind;
        int32_t type;
        QWidget *page;
        const char *title;
        QPushButton *add, *clone, *del, *edit;
    } msgs[] = {{K::TxMessages, TrDataRecType::TxMsg, ui_->TxMsgSheet, "ObjData/Msgs/TxTitle", ui_->TxMsgAddButton,
                 ui_->TxMsgCloneButton, ui_->TxMsgDelButton, ui_->TxMsgEditButton},
                {K::RxMessages, TrDataRecType::RxMsg, ui_->RxMsgSheet, "ObjData/Msgs/RxTitle", ui_->RxMsgAddButton,
                 ui_->RxMsgCloneButton, ui_->RxMsgDelButton, ui_->RxMsgEditButton}};
    for (const auto &g : msgs) {
        const int n = tables_[g.kind]->rowCount();
        const QString title = LngText(doc_, QLatin1String(g.title)) +
                              (n > 0 ? QStringLiteral(" (") + QString::number(n) + QLatin1Char(')') : QString());
        if (ui_->PageControl->tabText(ui_->PageControl->indexOf(g.page)) != title)
            ui_->PageControl->setTabText(ui_->PageControl->indexOf(g.page), title);
        const bool selected = SelectedRecord(g.kind) != nullptr;
        g.add->setEnabled(m.CanAddMsg(g.type));
        g.clone->setEnabled(selected && m.CanAddMsg(g.type));
        g.del->setEnabled(selected);
        g.edit->setEnabled(selected);
    }
    // The selected raw record.
    const TZRF8CfgRecord *rec = SelectedRecord(K::Raw);
    const bool locked = !rec || TTrDataSetupModel::RawLocked(rec);
    for (QWidget *w : std::initializer_list<QWidget *>{ui_->RawHeaderEdit, ui_->RawDataHexEdit, ui_->RawDataAsciiEdit,
                                                       ui_->RawDisableBox, ui_->RawClearButton, ui_->RawRemoveButton})
        if (w->isEnabled() != !locked)
            w->setEnabled(!locked);
    SetLabelKept(ui_->RawTypeText, rec ? TrDataRawTypeText(doc_, rec->GetRecType()) : QString());
    SetLabelKept(ui_->RawIndexText, rec ? QString::number(rec->Index) : QString());
    if (!cfgRecTimer_->isActive()) {
        SetTextKept(ui_->RawHeaderEdit,
                    rec ? BytesToHexStr(rec->iHeaderData.data(), int32_t(rec->iHeaderData.size()), QStringLiteral(" "))
                        : QString());
        SetTextKept(ui_->RawDataHexEdit,
                    rec ? BytesToHexStr(rec->iData.data(), int32_t(rec->iData.size()), QStringLiteral(" "))
                        : QString());
        SetTextKept(ui_->RawDataAsciiEdit, TTrDataSetupModel::RawAsciiText(rec));
    }
    const bool hasZero = rec && std::find(rec->iData.begin(), rec->iData.end(), 0) != rec->iData.end();
    ui_->RawDataAsciiEdit->setReadOnly(hasZero);
    ui_->RawDataAsciiEdit->setBackgroundRole(hasZero ? QPalette::ToolTipBase : QPalette::Base);
    ui_->RawDisableBox->setChecked(rec && (rec->iHeader & 0x80));
}

void TTRDataSetupForm::UpdateTestPage()
{
    const TTrDataCommands &c = model_->Commands();
    if (!listsFilled_) {
        listsFilled_ = true;
        FillCombo(ui_->DelayCombo, c.DelayEntries(), c.Delay());
        FillCombo(ui_->CountCombo, c.CountEntries(), c.Count());
        FillCombo(ui_->RepeatCombo, c.RepeatEntries(), c.Repeat());
    }
    FillCombo(ui_->VarIndexCombo, c.VarEntries(), c.SelectedVar());
    FillCombo(ui_->MsgCombo, c.MsgEntries(), c.SelectedMsg());
    const bool dev = IsDbgFcnEnabled();
    SetVisibleKept(ui_->DifferentSettingsPanel, model_->DifferentSettings());
    // Variable group.
    SetVisibleKept(ui_->NewValueEdit, c.VarDefined());
    SetVisibleKept(ui_->NewValueLabel, c.VarDefined());
    if (!ui_->NewValueEdit->hasFocus())
        SetTextKept(ui_->NewValueEdit, c.NewValueText());
    // A value the variable does not allow is not written: the line under the edit says why.
    SetLabelKept(ui_->NewValueHexLabel, c.RangeError().isEmpty() ? c.NewValueHex() : c.RangeError());
    const QColor valueLine =
        c.RangeError().isEmpty() ? palette().color(QPalette::WindowText) : QColor(0xC0, 0x00, 0x00);
    if (ui_->NewValueHexLabel->palette().color(QPalette::WindowText) != valueLine) {
        QPalette pal = ui_->NewValueHexLabel->palette();
        pal.setColor(QPalette::WindowText, valueLine);
        ui_->NewValueHexLabel->setPalette(pal);
    }
    SetTextKept(ui_->ReadValueEdit, c.ReadValueText());
    // Read all (developer functions).
    SetVisibleKept(ui_->ReadAllGroup, dev);
    if (dev) {
        const auto &rows = c.ReadAllRows();
        if (ui_->ReadAllList->rowCount() != int(rows.size()))
            ui_->ReadAllList->setRowCount(int(rows.size()));
        for (int r = 0; r < int(rows.size()); ++r)
            for (int col = 0; col < 2; ++col) {
                const QString &text = col == 0 ? rows[size_t(r)].Key : rows[size_t(r)].Value;
                QTableWidgetItem *item = ui_->ReadAllList->item(r, col);
                if (!item)
                    ui_->ReadAllList->setItem(r, col, new QTableWidgetItem(text));
                else if (item->text() != text)
                    item->setText(text);
            }
        if (c.ReadAllRow() >= 0 && ui_->ReadAllList->currentRow() != c.ReadAllRow()) {
            ui_->ReadAllList->setCurrentCell(c.ReadAllRow(), 0);
            ui_->ReadAllList->scrollToItem(ui_->ReadAllList->item(c.ReadAllRow(), 0));
        }
        SetVisibleKept(ui_->ReadAllStopButton, c.ReadAllState() > 100);
    }
    // Message group: the three lists for messages, the frame edit for direct frames.
    const bool direct = c.IsDirectEntry();
    for (QWidget *w : std::initializer_list<QWidget *>{ui_->DelayLabel, ui_->DelayCombo, ui_->CountLabel,
                                                       ui_->CountCombo, ui_->RepeatLabel, ui_->RepeatCombo})
        SetVisibleKept(w, !direct);
    for (QWidget *w :
         std::initializer_list<QWidget *>{ui_->FrameLabel, ui_->FrameEdit, ui_->FrameHexLabel, ui_->FrameReplyLabel})
        SetVisibleKept(w, direct);
    const QString skipped = TrDataHexSkippedText(doc_, c.FrameSkipped());
    SetLabelKept(ui_->FrameHexLabel, skipped.isEmpty() ? c.FrameHex() : c.FrameHex() + QLatin1Char('\n') + skipped);
    SetLabelKept(ui_->FrameReplyLabel, c.FrameReplyText());
    // Statistics.
    const TTrDataStateView &s = c.State();
    SetVisibleKept(ui_->StatGroup, model_->IsFw0112());
    SetLabelKept(ui_->StatSendedValue, s.TxCounter);
    SetLabelKept(ui_->StatReceivedValue, s.RxCounter);
    SetLabelKept(ui_->StatLastSendedValue, s.LastTx);
    SetLabelKept(ui_->StatLastReceivedValue, s.LastRx);
    SetLabelKept(ui_->StatSendLockValue, s.TxLockTime);
    SetLabelKept(ui_->StatValidValue, s.Valid);
    SetVisibleKept(ui_->FlushButton, dev);
    // Relays.
    const QLabel *shapes[2] = {ui_->Relay1Shape, ui_->Relay2Shape};
    // Each relay's widgets in an array that lives through the loop (the array behind an
    // initializer list chosen by ?: ends before a loop over it runs).
    QWidget *const relayWidgets[2][4] = {
        {ui_->Relay1Shape, ui_->Relay1Label, ui_->Relay1OnButton, ui_->Relay1OffButton},
        {ui_->Relay2Shape, ui_->Relay2Label, ui_->Relay2OnButton, ui_->Relay2OffButton}};
    for (int r = 0; r < 2; ++r) {
        QLabel *shape = const_cast<QLabel *>(shapes[r]);
        const bool exists = r < int(c.Relays().size());
        for (QWidget *w : relayWidgets[r])
            SetVisibleKept(w, exists);
        const int32_t st = c.RelayState(r);
        const QString text = st < 0    ? QStringLiteral("?")
                             : st == 1 ? LngText(doc_, QStringLiteral("State/RelayOn"))
                                       : LngText(doc_, QStringLiteral("State/RelayOff"));
        const QString style = QStringLiteral("QLabel { background: %1; padding: 2px 6px; }")
                                  .arg(st < 0    ? QStringLiteral("#C0C0C0")
                                       : st == 1 ? QStringLiteral("#FF4040")
                                                 : QStringLiteral("#00FF00"));
        SetLabelKept(shape, text);
        if (shape->styleSheet() != style)
            shape->setStyleSheet(style);
    }
    // Each relay by its name, else as its channel.
    QLabel *labels[2] = {ui_->Relay1Label, ui_->Relay2Label};
    for (size_t r = 0; r < std::min<size_t>(2, c.Relays().size()); ++r) {
        const int32_t index = c.Relays()[r]->Index;
        QString name = model_->Prvek()->Nazev(index, false);
        if (name.trimmed().isEmpty())
            name = LngText(doc_, QStringLiteral("Config/Channel")) + QLatin1Char(' ') + QString::number(index + 1);
        SetLabelKept(labels[r], name);
    }
    // The command buttons only while the device is idle.
    const bool enable = c.Online() && idle_;
    const bool writable = enable && c.RangeError().isEmpty();
    if (ui_->WriteVarButton->isEnabled() != writable)
        ui_->WriteVarButton->setEnabled(writable);
    for (QPushButton *b :
         {ui_->ReadVarButton, ui_->SendMsgButton, ui_->ResetCounterButton, ui_->StopAllSendingButton, ui_->FlushButton,
          ui_->StatReadButton, ui_->RelayReadButton, ui_->Relay1OnButton, ui_->Relay1OffButton, ui_->Relay2OnButton,
          ui_->Relay2OffButton, ui_->ReadAllButton, ui_->ReadSelButton})
        if (b->isEnabled() != enable)
            b->setEnabled(enable);
}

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
            QTableWidgetItem *item = ui_->DebugGrid->item(r, col);
            if (!item)
                ui_->DebugGrid->setItem(r, col, new QTableWidgetItem(text));
            else if (item->text() != text)
                item->setText(text);
        }
}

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

int32_t TTRDataSetupForm::ShowModal(TZRF8Element &Prvek, bool Online, int32_t StartObjIndex, QWidget *parent)
{
    TTRDataSetupForm form(&Prvek, Online, StartObjIndex, parent);
    return form.exec() == QDialog::Accepted ? 1 : 2;
}
