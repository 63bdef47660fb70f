/*
 * Shows and edits the analog input channels of one device through model_, with a tab for each
 * channel and, where there are several, one more for the live states. Channel() reads the channel
 * from the current tab, and a negative number means no channel. A typed number waits in
 * changeEditPointer_ until StoreTyped moves it into the model: after a pause, on leaving the edit,
 * or before an action that needs it. updateWidgets copies the model back into the controls with
 * filling_ set. stateTimer_ redraws the states from the device objects' memory, and WriteSettings
 * ends the work with Apply.
 */
#include "devices/sensors/ui/TAnalogSetupForm.h"

#include "devconfig/DeviceWindows.h"
#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "base/ValueFormat.h"
#include "base/ui/ControlHelpers.h"
#include "devconfig/ui/SetupWidgets.h"
#include "devices/sensors/ui/TAnalogCalibForm.h"
#include "devices/sensors/ui/TAnalogTabelForm.h"
#include "model/AppSetup.h"
#include "model/DeviceWork.h"
#include "model/Element.h"
#include "model/Object.h"
#include "ui_TAnalogSetupForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

using namespace AnalogInput;

// The position in this table is the period's code: the combos store it times 16, so "30 s" at
// index 3 has item data 48. Reordering the texts would change what a stored code means.
const char *const kPeriods[16] = {"5 s",   "10 s",  "20 s",  "30 s",  "40 s",  "50 s",  " 1:00", " 1:30",
                                  " 2:00", " 2:30", " 3:00", " 5:00", " 6:40", " 8:00", "10:00", "15:00"};

// Picks the item by its data, not its position. A value with no item gives index -1, which leaves
// the combo blank rather than showing a wrong choice.
void Select(QComboBox *c, int32_t value)
{
    const QSignalBlocker block(c);
    c->setCurrentIndex(c->findData(value));
}

// A typed number: "." and "," both taken as the decimal separator.
// A typed value as the 32-bit float the device stores; false for text that is no number and for
// a number such a float cannot hold (infinite, not a number, or beyond its largest value), which
// stays red and is not stored like any other text that is no number.
bool ParseFloat(const QString &text, float &v)
{
    // " 1,5 " becomes "1.5" and passes. "1,234.5" turns into "1.234.5" and fails, so separators
    // for thousands are not taken.
    bool ok = false;
    const double d = QString(text).trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    // The range is checked on the double, before the cast, because converting a double beyond the
    // float range is undefined. "1e39" is a good double but stops here. On failure v keeps its old
    // value.
    if (!ok || !std::isfinite(d) || std::fabs(d) > double(std::numeric_limits<float>::max()))
        return false;
    v = float(d);
    return true;
}

// Eight significant digits hide the noise of the float: 0.1 held as a float prints as 0.1, where
// nine digits would give 0.100000001. ValueTyped compares these texts, so both sides must be made
// here.
QString FloatText(float v) { return QString::number(double(v), 'g', 8); }

} // namespace

TTAnalogSetupForm::TTAnalogSetupForm(TZRF8Element *Prvek, bool Online, QWidget *parent)
    : TDeviceDialog(parent), ui_(std::make_unique<Ui::TTAnalogSetupForm>()), model_(Prvek, Online)
{
    ui_->setupUi(this);
    GuardElement(Prvek);
    // Nested dialogs and the preset question go through these function members, and the handlers
    // call the members rather than the dialogs themselves. They must be set before a control can
    // be used.
    RunDialog = [](QDialog &d) { return d.exec(); };
    // No is the default answer, and anything other than Yes leaves the settings as they are.
    AskPreset = [this](const QString &text) {
        return Prompt().Ask(TPromptKind::Question, windowTitle(), text, TPromptAnswer::No) == TPromptAnswer::Yes;
    };
    OpenCalibration = [this](TZRF8Element &e, int32_t c, const QString &name) {
        return OpenAnalogCalibration(e, this, c, name);
    };
    // Single shot, and started again by ValueTyped at each keystroke, so a value is stored five
    // seconds after the last key and not in the middle of typing.
    processTimer_ = new QTimer(this);
    processTimer_->setObjectName(QStringLiteral("ProcessTimer"));
    processTimer_->setSingleShot(true);
    processTimer_->setInterval(5000);
    connect(processTimer_, &QTimer::timeout, this, [this] { StoreTyped(); });
    stateTimer_ = new QTimer(this);
    stateTimer_->setObjectName(QStringLiteral("StateGrafikaTimer"));
    stateTimer_->setInterval(200);
    connect(stateTimer_, &QTimer::timeout, this, [this] { StateGrafikaTimerTimer(); });

    // The order matters: the combos need their items before updateWidgets can select by data, and
    // the handlers must be connected before the click on the read button below.
    SetTexts();
    FillCombos();
    BuildTabs();
    ConnectControls();
    InitDialog();
    stateTimer_->start();
    // click() works on a hidden button too, so the first reading is asked for even though a
    // channel tab, where this button is hidden, may be in front.
    if (Online)
        ui_->ReadAllStateButton->click();
}

TTAnalogSetupForm::~TTAnalogSetupForm() = default;

QString TTAnalogSetupForm::T(const char *path) const { return LngText(QLatin1String(path)); }

void TTAnalogSetupForm::SetTexts()
{
    // The element may be missing; then the window keeps the title from the form, and the other
    // texts are still set.
    TZRF8Element *e = model_.Prvek();
    if (e)
        setWindowTitle(SetupWindowTitle(*e));
    GrNameInit(model_.Base, -1, ui_->ElementLabel, ui_->LabelEdit0, false);
    ui_->ElementBox->setTitle(T("Config/Element"));
    GrBaseEnManInit(model_.Base, ui_->ManualBox, ui_->ManProgBox, ui_->ManControlBox);
    ui_->ManControlBox->hide();
    GrBaseEnSearchInit(model_.Base, ui_->SearchBox, ui_->SearchModeLabel, ui_->SearchCombo);
    GrRetrInitCombo(model_.Base, ui_->RetrGroup, ui_->RetrActiveBox, ui_->RetrGroupCombo);
    ui_->ChannelLabel->setText(T("Config/Label"));
    ui_->ChInputTypeLabel->setText(T("TANALOG/Analog/Config/InputType"));
    ui_->ChInputTypePreset->setText(T("TANALOG/Analog/Config/InputPreset"));
    ui_->ChCalibrateButton->setText(T("TANALOG/Analog/Config/Calibrate"));
    ui_->ChOutTransformLabel->setText(T("TANALOG/Analog/Config/Transform"));
    ui_->ChOutParamALabel->setText(T("TANALOG/Analog/Config/MultiplierA"));
    ui_->ChOutParamBLabel->setText(T("TANALOG/Analog/Config/AddendB"));
    ui_->ChOutTabEditButton->setText(T("TANALOG/Analog/Config/EditTable"));
    ui_->ChOutOffsetLabel->setText(T("TANALOG/Analog/Config/OutputCorrection"));
    ui_->ChOutUnitLabel->setText(T("TANALOG/Analog/Config/OutputUnit"));
    ui_->ChOutTxModeLabel->setText(T("Config/TxMode"));
    ui_->ChOutTxPeriodCombo->setToolTip(T("TANALOG/Analog/Config/TxPeriodHint"));
    ui_->ChPercTxPeriodCombo->setToolTip(T("TANALOG/Analog/Config/TxPeriodHint"));
    ui_->ChOutTxHysteresisLabel->setText(T("Config/TxHysteresis"));
    ui_->ChOutTxHysteresisEdit->setToolTip(T("TANALOG/Analog/Config/TxHystHint"));
    ui_->ChOutStableTimeLabel->hide();
    ui_->ChOutStableTimeEdit->hide();
    ui_->ChCmpGroup->setTitle(T("Config/CmpTitle"));
    ui_->ChCmpLowLevelLabel->setText(T("Config/CmpLowLevel"));
    ui_->ChCmpHighLevelLabel->setText(T("Config/CmpHighLevel"));
    ui_->ChCmpInvertBox->setText(T("Config/CmpInvert"));
    ui_->ChPercGroup->setTitle(T("Config/PercTitle"));
    ui_->ChPercLowLevelLabel->setText(T("Config/PercLowLevel"));
    ui_->ChPercTopLevelLabel->setText(T("Config/PercTopLevel"));
    ui_->ChPercTxModeLabel->setText(T("Config/TxMode"));
    ui_->ChannelGroup->setTitle(T("Config/Setting"));
    ui_->ReadAllStateButton->setText(T("Base/State/ReadBtn"));
    ui_->ReadAllStateButton->setToolTip(T("Buttons/Read"));
    ui_->ReadAllRepeatBox->setText(T("TANALOG/Analog/State/AutoRead"));
    // The two state groups share one layout and their labels are found by tag: 14, 16, 18, 10 and
    // 20 are captions, while StateGrafikaTimerTimer fills the value labels 15, 17, 19, 12 and 21.
    // A caption the form does not have is skipped.
    for (int32_t k = 0; k < 2; ++k) {
        QGroupBox *g = k == 0 ? ui_->ChStateGroup0 : ui_->ChStateGroup1;
        g->setTitle(T("Base/Config/StateCh") + QString::number(k + 1));
        static const std::pair<int, const char *> kLabels[] = {{14, "Config/Label"},
                                                               {16, "Analog/State/OutputVal"},
                                                               {18, "Analog/State/CompareResult"},
                                                               {10, "Analog/State/PercValue"},
                                                               {20, "Analog/State/Status"}};
        for (const auto &[tag, path] : kLabels)
            if (auto *l = qobject_cast<QLabel *>(FindControlByTag(g, tag, 2)))
                l->setText(T(path));
    }
    SetBitBtnGlyph(ui_->OKButton, QStringLiteral("BTN_OK"), 1, QStringLiteral("Buttons/OK"));
    SetBitBtnGlyph(ui_->CancelButton, QStringLiteral("BTN_CANCEL"), 1, QStringLiteral("Buttons/Cancel"));
    ui_->AdvanceBitBtn->setText(T("Buttons/Advance"));
    // Offered when the first channel is a value object and, besides that, either bit 2 of DbgFcnEn
    // or the debug mode is on.
    ui_->AdvanceBitBtn->setVisible(model_.NastaveniKanalu[0][0] == ValueObjType &&
                                   ((AppSetup.DbgFcnEn & 2) != 0 || AppSetup.DbgMode));
}

void TTAnalogSetupForm::FillCombos()
{
    const std::pair<int32_t, const char *> types[] = {
        {TypeNone, "TANALOG/Analog/Config/InputTypeNone"},    {TypeTest, "TANALOG/Analog/Config/InputTypeTest"},
        {TypeU10V, "TANALOG/Analog/Config/InputTypeU10V"},    {TypeU3V, "TANALOG/Analog/Config/InputTypeU3V"},
        {TypeI20mA, "TANALOG/Analog/Config/InputTypeI20mA"},  {TypeR10k, "TANALOG/Analog/Config/InputTypeR10k"},
        {TypeR2k, "TANALOG/Analog/Config/InputTypeR2k"},      {TypePT1000, "TANALOG/Analog/Config/InputTypePT1000"},
        {TypeNI1000, "TANALOG/Analog/Config/InputTypeNI1000"}};
    // The test type is listed in debug mode alone. A device that already holds a type without an
    // item still gets one, added by updateWidgets.
    for (const auto &[code, path] : types)
        if (code != TypeTest || AppSetup.DbgMode)
            ui_->ChInputTypeCombo->addItem(T(path), code);
    const std::pair<int32_t, const char *> modes[] = {{TxNone, "TANALOG/Analog/Config/TxModeNone"},
                                                      {TxAsync, "TANALOG/Analog/Config/TxModeAsync"},
                                                      {TxSync, "TANALOG/Analog/Config/TxModeSync"},
                                                      {TxStatic, "TANALOG/Analog/Config/TxModeStatic"}};
    for (QComboBox *c : {ui_->ChOutTxModeCombo, ui_->ChPercTxModeCombo})
        for (const auto &[code, path] : modes)
            c->addItem(T(path), code);
    // The item data is the code shifted up by four bits; the handlers in ConnectControls shift it
    // back before they call the model.
    for (QComboBox *c : {ui_->ChOutTxPeriodCombo, ui_->ChPercTxPeriodCombo})
        for (int32_t i = 0; i < 16; ++i)
            c->addItem(QLatin1String(kPeriods[i]), i * 16);
    // No prefix and no unit have no symbol: their items say so rather than showing an empty box.
    ui_->ChOutTxPrefixUnitCombo->addItem(T("TANALOG/Analog/Config/UnitPrefixNone"), 0);
    // A unit byte holds the prefix in its top three bits and the unit in the low five. Prefix
    // items therefore carry 0x20 to 0xE0 in steps of 32, and unit items 1 to 31.
    for (int32_t i = 1; i < 8; ++i)
        ui_->ChOutTxPrefixUnitCombo->addItem(UnitCodeToStr(uint8_t(i * 32), 2), i * 32);
    ui_->ChOutTxUnitCombo->addItem(T("TANALOG/Analog/Config/UnitNone"), 0);
    // Stops at the first code without a text, so the known units must follow one another from 1;
    // one placed after a gap would not be offered.
    for (int32_t i = 1; i < 32; ++i) {
        const QString text = UnitCodeToStr(uint8_t(i), 1);
        if (text.isEmpty())
            break;
        ui_->ChOutTxUnitCombo->addItem(text, i);
    }
}

void TTAnalogSetupForm::BuildTabs()
{
    const std::vector<int32_t> channels = model_.Channels();
    for (int32_t c : channels) {
        const int tab = ui_->KanalTabControl->addTab(T("Config/Input") + QLatin1Char(' ') + QString::number(c + 1));
        // The channel travels as the tab's data, not in its (translated) caption.
        ui_->KanalTabControl->setTabData(tab, c);
    }
    // The extra tab carries -1, which Channel() returns as it is, and the handlers take any
    // negative channel as the overview. With a single channel there is no such tab.
    if (channels.size() > 1)
        ui_->KanalTabControl->setTabData(ui_->KanalTabControl->addTab(T("Dimm/Config/AllState")), -1);
    ui_->KanalTabControl->setCurrentIndex(0);
    // Connected after the tabs are added and the first one selected, so building the bar does not
    // set off a store and a refresh.
    connect(ui_->KanalTabControl, &QTabBar::currentChanged, this, [this] {
        StoreTyped();
        Changed();
    });
}

// An empty tab bar gives -1 as well, so callers need one test for both "no tab" and "the
// overview".
int32_t TTAnalogSetupForm::Channel() const
{
    const int i = ui_->KanalTabControl->currentIndex();
    return i < 0 ? -1 : ui_->KanalTabControl->tabData(i).toInt();
}

// Searches by the tab's data, since tab positions need not equal channel numbers. A channel
// without a tab leaves the selection alone, and -1 picks the overview where it exists.
void TTAnalogSetupForm::SelectChannel(int32_t c)
{
    for (int i = 0; i < ui_->KanalTabControl->count(); ++i)
        if (ui_->KanalTabControl->tabData(i).toInt() == c)
            ui_->KanalTabControl->setCurrentIndex(i);
}

void TTAnalogSetupForm::ConnectControls()
{
    // Common handler for the combos that write one value to the model. The connection copies set,
    // because the function passed in is gone once ConnectControls returns. Changed runs after the
    // write, so the refresh sees the new value.
    const auto combo = [this](QComboBox *c, std::function<void(int32_t, int32_t)> set) {
        connect(c, &QComboBox::activated, this, [this, c, set](int) {
            if (filling_ || Channel() < 0)
                return;
            set(Channel(), c->currentData().toInt());
            Changed();
        });
    };
    connect(ui_->ChInputTypeCombo, &QComboBox::activated, this, [this](int) { InputTypeChosen(); });
    connect(ui_->ChInputTypePreset, &QPushButton::clicked, this, [this] {
        const int32_t c = Channel();
        // Tested again at the click: the overview and input types without a preset have nothing to
        // apply, so the question is not asked.
        if (c < 0 || !TAnalogSetupModel::PresetOf(model_.KnownInputType(c)))
            return;
        if (AskPreset(T("Analog/Config/InputQuery")))
            model_.ApplyInputPreset(c);
        Changed();
    });
    combo(ui_->ChOutTransformCombo, [this](int32_t c, int32_t v) { model_.SetTransformation(c, v); });
    combo(ui_->ChOutTxPrefixUnitCombo, [this](int32_t c, int32_t v) { model_.SetUnitPrefix(c, v); });
    combo(ui_->ChOutTxUnitCombo, [this](int32_t c, int32_t v) { model_.SetUnit(c, v); });
    combo(ui_->ChOutTxModeCombo, [this](int32_t c, int32_t v) { model_.SetTxMode(c, v); });
    // Undoes the factor of 16 in the item data: "30 s" has 48, and 48 >> 4 gives period code 3.
    combo(ui_->ChOutTxPeriodCombo, [this](int32_t c, int32_t v) { model_.SetTxPeriod(c, v >> 4); });
    combo(ui_->ChPercTxModeCombo, [this](int32_t c, int32_t v) { model_.SetPercTxMode(c, v); });
    combo(ui_->ChPercTxPeriodCombo, [this](int32_t c, int32_t v) { model_.SetPercTxPeriod(c, v >> 4); });
    // clicked comes from the user alone; setChecked in updateWidgets does not emit it, so a
    // refresh cannot write back to the model.
    connect(ui_->ChCmpInvertBox, &QCheckBox::clicked, this, [this](bool on) {
        if (Channel() >= 0)
            model_.SetCompareInverted(Channel(), on);
        Changed();
    });
    for (QLineEdit *e :
         {ui_->ChOutParamAEdit, ui_->ChOutParamBEdit, ui_->ChOutOffsetEdit, ui_->ChOutTxHysteresisEdit,
          ui_->ChCmpLowLevelEdit, ui_->ChCmpHighLevelEdit, ui_->ChPercLowLevelEdit, ui_->ChPercTopLevelEdit}) {
        // textEdited is not emitted by setText, so values that ShowFloat writes are not taken for
        // typing.
        connect(e, &QLineEdit::textEdited, this, [this, e] { ValueTyped(e); });
        // editingFinished also comes when the user merely passes through an edit. The comparison
        // with changeEditPointer_ lets just the edit with a typed value be stored.
        connect(e, &QLineEdit::editingFinished, this, [this, e] {
            if (changeEditPointer_ == e)
                StoreTyped();
        });
    }
    // The name goes to the model with each keystroke; it needs no parsing, so it takes no part in
    // the delayed storing of the numbers.
    connect(ui_->ChannelLabelEdit, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (Channel() >= 0)
            model_.Base.SetShadowName(Channel(), text);
    });
    connect(ui_->ChOutTabEditButton, &QPushButton::clicked, this, [this] { OpenTable(); });
    // Advance mode: the calibration and repeated reading, for a device the program reaches.
    connect(ui_->AdvanceBitBtn, &QPushButton::clicked, this, [this] {
        // One way for the life of the dialog: the button hides itself and nothing brings it back.
        // The debug label must be shown before updateWidgets, which fills it only when it is not
        // hidden.
        Unfold();
        ui_->AdvanceBitBtn->hide();
        ui_->ChCalibrateButton->setVisible(model_.Online);
        ui_->ReadAllRepeatBox->setVisible(model_.Online);
        ui_->ChDebugLabel->show();
        updateWidgets();
    });
    // The debug label's double click hands out the preset line of its hint for copying, then
    // moves on to the next of the three.
    ui_->ChDebugLabel->installEventFilter(this);
    connect(ui_->ChCalibrateButton, &QPushButton::clicked, this, [this] {
        const int32_t c = Channel();
        if (c < 0 || !model_.Prvek())
            return;
        // Stores a pending number first, so that the timer cannot change the model while the
        // calibration window is open. Changed afterwards refreshes this dialog whatever the result
        // was.
        StoreTyped();
        OpenCalibration(*model_.Prvek(), c, ui_->ChannelLabelEdit->text());
        Changed();
    });
    connect(ui_->ChOutTxModeHintBtn, &QToolButton::clicked, this, [this] { ShowTxModeHelp(); });
    connect(ui_->ReadAllStateButton, &QPushButton::clicked, this, [this] { ReadAllStates(); });
}

// The transmission modes with what each does, in a message.
void TTAnalogSetupForm::ShowTxModeHelp()
{
    // Lines are joined with a carriage return: each mode's name comes first, then its hints,
    // indented under it.
    QString text = T("Config/TxMode") + QStringLiteral(":\r");
    const std::pair<const char *, std::vector<const char *>> help[] = {
        {"TANALOG/Analog/Config/TxModeNone", {"TANALOG/Analog/Config/TxModeNoneHint"}},
        {"TANALOG/Analog/Config/TxModeAsync",
         {"TANALOG/Analog/Config/TxModeAsyncHint1", "TANALOG/Analog/Config/TxModeAsyncHint2"}},
        {"TANALOG/Analog/Config/TxModeSync",
         {"TANALOG/Analog/Config/TxModeSyncHint1", "TANALOG/Analog/Config/TxModeSyncHint2"}},
        {"TANALOG/Analog/Config/TxModeStatic", {"TANALOG/Analog/Config/TxModeStaticHint"}}};
    QStringList lines;
    for (const auto &[mode, hints] : help) {
        lines << T(mode);
        for (const char *h : hints)
            lines << QStringLiteral("   - ") + T(h);
    }
    text += lines.join(QLatin1Char('\r'));
    Prompt().Ask(TPromptKind::Information, windowTitle(), text, TPromptAnswer::Ok);
}

// Every channel's state read again, a lost command session started anew.
void TTAnalogSetupForm::ReadAllStates()
{
    TZRF8Element *e = model_.Prvek();
    if (!e || !model_.Online)
        return;
    // Reading is only requested here: the objects are marked and the answer arrives later in
    // MemState, where the state timer picks it up. Indexes without an object are skipped.
    for (int32_t i = 0; i < 4; ++i)
        if (TZRF8Object *o = e->ObjectOfIndex(i))
            o->MemStateState = MemState::ReadRequested;
    // Only a lost session and one left in the menu go back to stCMDIOff; any other state stays, so
    // a session in progress is not broken off.
    if (e->CMDIState == stCMDILost || e->CMDIState == stCMDIActiveMenu)
        e->CMDIState = stCMDIOff;
    DeviceWork::Left();
}

// Colours the edit while the user types: red for text that is no number, the tool tip colour for a
// value that differs from the stored one, the normal base colour otherwise. Comparing FloatText
// and not the raw text means that "1,50" over a stored "1.5" does not count as a change.
void TTAnalogSetupForm::ValueTyped(QLineEdit *edit)
{
    float v = 0;
    QPalette pal = edit->palette();
    QColor colour = palette().color(QPalette::Base);
    if (!ParseFloat(edit->text(), v))
        colour = QColor(Qt::red);
    else if (FloatText(v) != edit->property("stored").toString())
        colour = palette().color(QPalette::ToolTipBase);
    pal.setColor(QPalette::Base, colour);
    edit->setPalette(pal);
    // There is one pending edit at a time; this pointer also keeps ShowFloat from overwriting the
    // text under the user's hands.
    changeEditPointer_ = edit;
    processTimer_->start();
}

// Safe to call at any time: with nothing pending it just stops the timer. The pointer is cleared
// before the value is stored, because ShowFloat skips the edit it points to, and the refresh could
// not write the stored form back.
void TTAnalogSetupForm::StoreTyped()
{
    processTimer_->stop();
    if (QLineEdit *e = changeEditPointer_) {
        changeEditPointer_ = nullptr;
        StoreValue(e);
        Changed();
    }
}

void TTAnalogSetupForm::StoreValue(QLineEdit *edit)
{
    const int32_t c = Channel();
    // The overview has no channel to store into, so the value is dropped without a note.
    if (c < 0)
        return;
    // The device takes any number these fields hold: what was stored (as the device's 32-bit
    // float holds it), or that nothing was, is told on the hint line, so a slip of the keyboard
    // does not go to the device unseen.
    const QString field =
        T("Config/Input") + QLatin1Char(' ') + QString::number(c + 1) + QStringLiteral(" - ") + StoredFieldName(edit);
    float v = 0;
    if (!ParseFloat(edit->text(), v)) {
        // not a number: it stays red and nothing is stored
        SetNote(T("TANALOG/Analog/Config/NotStored")
                    .replace(QLatin1String("%f"), field)
                    .replace(QLatin1String("%t"), edit->text().trimmed()));
        return;
    }
    // The note shows the number after parsing and rounding to a float, not the typed text, so
    // "1,50" is reported as 1.5.
    SetNote(T("TANALOG/Analog/Config/Stored")
                .replace(QLatin1String("%f"), field)
                .replace(QLatin1String("%v"), FloatText(v)));
    if (edit == ui_->ChOutOffsetEdit)
        model_.SetCorrection(c, v);
    else if (edit == ui_->ChOutParamAEdit && model_.Transformation(c) == TrFcn)
        model_.SetParam(c, ParamA, v);
    else if (edit == ui_->ChOutParamBEdit && model_.Transformation(c) == TrFcn)
        model_.SetParam(c, ParamB, v);
    else if (edit == ui_->ChOutTxHysteresisEdit)
        model_.SetParam(c, ParamHyst, v);
    else if (edit == ui_->ChCmpLowLevelEdit)
        model_.SetParam(c, ParamLow, v);
    else if (edit == ui_->ChCmpHighLevelEdit)
        model_.SetParam(c, ParamHigh, v);
    else if (edit == ui_->ChPercLowLevelEdit)
        model_.SetPercLevel(c, false, v);
    else if (edit == ui_->ChPercTopLevelEdit)
        model_.SetPercLevel(c, true, v);
}

// Lists the same eight edits that ConnectControls connects; a new number field has to be added in
// both places and in StoreValue. An edit not listed gives an empty name.
QString TTAnalogSetupForm::StoredFieldName(const QLineEdit *edit) const
{
    const struct {
        const QLineEdit *edit;
        const char *text;
    } names[] = {
        {ui_->ChOutOffsetEdit, "TANALOG/Analog/Config/OutputCorrection"},
        {ui_->ChOutParamAEdit, "TANALOG/Analog/Config/MultiplierA"},
        {ui_->ChOutParamBEdit, "TANALOG/Analog/Config/AddendB"},
        {ui_->ChOutTxHysteresisEdit, "Config/TxHysteresis"},
        {ui_->ChCmpLowLevelEdit, "Config/CmpLowLevel"},
        {ui_->ChCmpHighLevelEdit, "Config/CmpHighLevel"},
        {ui_->ChPercLowLevelEdit, "Config/PercLowLevel"},
        {ui_->ChPercTopLevelEdit, "Config/PercTopLevel"},
    };
    for (const auto &n : names)
        if (n.edit == edit)
            return T(n.text);
    return QString();
}

void TTAnalogSetupForm::ShowFloat(QLineEdit *edit, float value)
{
    if (edit == changeEditPointer_)
        return; // being typed
    const QString text = FloatText(value);
    // ValueTyped compares against this property, so it must hold exactly the text that is shown.
    // Resetting the palette removes the red or the changed colour left from typing.
    edit->setProperty("stored", text);
    edit->setText(text);
    edit->setPalette(palette());
}

void TTAnalogSetupForm::InputTypeChosen()
{
    const int32_t c = Channel();
    if (c < 0 || filling_)
        return;
    // The type is set first, because KnownInputType must already see the new one when the preset
    // is looked up. The question is asked only if that type has a preset; after a No the new type
    // stays without it.
    model_.SetInputType(c, ui_->ChInputTypeCombo->currentData().toInt());
    if (TAnalogSetupModel::PresetOf(model_.KnownInputType(c)) && AskPreset(T("Analog/Config/InputQuery")))
        model_.ApplyInputPreset(c);
    Changed();
}

// The table dialog works on the same model, so a pending number is stored before it opens. Its
// result is not looked at, and the refresh runs either way.
void TTAnalogSetupForm::OpenTable()
{
    const int32_t c = Channel();
    if (c < 0)
        return;
    StoreTyped();
    TTAnalogTabelForm table(model_, c, this);
    RunDialog(table);
    Changed();
}

// Copies the model into the controls of the current tab. The overview shows the state groups of
// the channels present; a channel tab shows the settings group instead.
void TTAnalogSetupForm::updateWidgets()
{
    // While this is set, the combo handlers return at once, so filling the controls cannot be
    // taken for the user's choice.
    filling_ = true;
    const int32_t c = Channel();
    const bool overview = c < 0;
    ui_->ChannelGroup->setVisible(!overview);
    ui_->ChStateGroup0->setVisible(overview ? model_.Present(0) : false);
    ui_->ChStateGroup1->setVisible(overview ? model_.Present(1) : false);
    ui_->ReadAllStateButton->setVisible(overview && model_.Online);
    if (!overview) {
        {
            const QSignalBlocker block(ui_->ChannelLabelEdit);
            ui_->ChannelLabelEdit->setText(model_.Base.ShadowNameOf(c));
        }
        const bool value = model_.NastaveniKanalu[size_t(c)][0] == ValueObjType;
        // A channel that is not a value object keeps just its name editable. This loop must come
        // before the lines below that disable the preset button and the transformation combo on
        // their own conditions, as it would enable them again.
        for (QWidget *w : ui_->ChannelGroup->findChildren<QWidget *>())
            if (w != ui_->ChannelLabelEdit && w != ui_->ChannelLabel)
                w->setEnabled(value);
        if (value) {
            // Input type: the exact code, else the low byte, else an item of its own.
            const int32_t code = model_.InputTypeCode(c);
            // For example, code 0x107 without an item is tried as 0x07; if that fails too, an item
            // ending in "(0x07)" is added. It carries the full code as data, so the next refresh
            // finds it and does not add another.
            int item = ui_->ChInputTypeCombo->findData(code);
            if (item < 0)
                item = ui_->ChInputTypeCombo->findData(code & 0xFF);
            if (item < 0) {
                ui_->ChInputTypeCombo->addItem(T("TANALOG/Analog/Config/InputTypeOther") +
                                                   QStringLiteral("(0x%1)").arg(code & 0xFF, 2, 16, QLatin1Char('0')),
                                               code);
                item = ui_->ChInputTypeCombo->count() - 1;
            }
            ui_->ChInputTypeCombo->setCurrentIndex(item);
            ui_->ChInputTypePreset->setEnabled(TAnalogSetupModel::PresetOf(model_.KnownInputType(c)) != nullptr);
            // Transformations offered for this input.
            static const char *const kTr[6] = {
                "TANALOG/Analog/Config/TransformNone",   "TANALOG/Analog/Config/TransformPT1000",
                "TANALOG/Analog/Config/TransformNI1000", "TANALOG/Analog/Config/TransformFcn",
                "TANALOG/Analog/Config/TransformTable1", "TANALOG/Analog/Config/TransformTable2"};
            // Rebuilt at each refresh, since the list depends on the input type. The numbers from
            // TransformItems index kTr and so must lie between 0 and 5.
            ui_->ChOutTransformCombo->clear();
            for (int32_t t : model_.TransformItems(c))
                ui_->ChOutTransformCombo->addItem(T(kTr[t]), t);
            const int32_t tr = model_.Transformation(c);
            // A stored transformation that this input does not offer gets an item with its number,
            // so the dialog shows what the device holds instead of a blank box.
            if (ui_->ChOutTransformCombo->findData(tr) < 0)
                ui_->ChOutTransformCombo->addItem(
                    T("TANALOG/Analog/Config/TransformOther") + QStringLiteral("(%1)").arg(tr), tr);
            ui_->ChOutTransformCombo->setCurrentIndex(ui_->ChOutTransformCombo->findData(tr));
            ui_->ChOutTransformCombo->setEnabled(!model_.TransformFixed(c));
            const bool fcn = tr == TrFcn, table = tr == TrTable1 || tr == TrTable2;
            for (QWidget *w :
                 {static_cast<QWidget *>(ui_->ChOutParamALabel), static_cast<QWidget *>(ui_->ChOutParamAEdit),
                  static_cast<QWidget *>(ui_->ChOutParamBLabel), static_cast<QWidget *>(ui_->ChOutParamBEdit)})
                w->setVisible(fcn);
            ui_->ChOutTabEditButton->setVisible(table);
            ShowFloat(ui_->ChOutParamAEdit, model_.Param(c, ParamA));
            ShowFloat(ui_->ChOutParamBEdit, model_.Param(c, ParamB));
            ShowFloat(ui_->ChOutOffsetEdit, model_.Correction(c));
            // Splits the unit byte along the masks used for the items: 0x43 selects prefix 0x40
            // and unit 3.
            Select(ui_->ChOutTxPrefixUnitCombo, model_.UnitByte(c) & 0xE0);
            Select(ui_->ChOutTxUnitCombo, model_.UnitByte(c) & 0x1F);
            const int32_t mode = model_.TxMode(c);
            Select(ui_->ChOutTxModeCombo, mode);
            Select(ui_->ChOutTxPeriodCombo, model_.TxPeriod(c) * 16);
            ui_->ChOutTxPeriodCombo->setVisible(mode > 0);
            // The hysteresis shows for modes with bit 0x1000 set and bit 0x04 clear: 0x1001 would
            // show it, 0x1005 would not.
            const bool hyst = (mode & 0x1000) && !(mode & 0x04);
            ui_->ChOutTxHysteresisEdit->setVisible(hyst);
            ui_->ChOutTxHysteresisLabel->setVisible(hyst);
            ShowFloat(ui_->ChOutTxHysteresisEdit, model_.Param(c, ParamHyst));
            ShowFloat(ui_->ChCmpLowLevelEdit, model_.Param(c, ParamLow));
            ShowFloat(ui_->ChCmpHighLevelEdit, model_.Param(c, ParamHigh));
            ui_->ChCmpInvertBox->setChecked(model_.CompareInverted(c));
            ShowFloat(ui_->ChPercLowLevelEdit, model_.PercLevel(c, false));
            ShowFloat(ui_->ChPercTopLevelEdit, model_.PercLevel(c, true));
            const int32_t perc = model_.PercTxMode(c);
            Select(ui_->ChPercTxModeCombo, perc);
            Select(ui_->ChPercTxPeriodCombo, model_.PercTxPeriod(c) * 16);
            ui_->ChPercTxPeriodCombo->setVisible(perc > 0);
        }
        // Asks isHidden and not isVisible, because a child of a dialog not yet on screen is never
        // visible. The tool tip holds the preset line that a double click hands out, chosen by the
        // label's tag.
        if (!ui_->ChDebugLabel->isHidden()) {
            ui_->ChDebugLabel->setText(model_.DebugText(c));
            ui_->ChDebugLabel->setToolTip(model_.DebugPresetLine(c, ControlTag(ui_->ChDebugLabel)));
        }
    }
    filling_ = false;
}

bool TTAnalogSetupForm::eventFilter(QObject *watched, QEvent *event)
{
    // Reacts on channel tabs only, as the line belongs to a channel. Other events go on to the
    // base class.
    if (watched == ui_->ChDebugLabel && event->type() == QEvent::MouseButtonDblClick && Channel() >= 0) {
        const QString line = ui_->ChDebugLabel->toolTip();
        if (ShowDebugLine)
            ShowDebugLine(line);
        else
            QInputDialog::getText(this, QStringLiteral("Makro pro debug"), QStringLiteral("Pouze debug"),
                                  QLineEdit::Normal, line);
        // The tag runs 0, 1, 2 and back to 0; updateWidgets then loads the tool tip with the line
        // for the new number, ready for the next double click.
        SetControlTag(ui_->ChDebugLabel, (ControlTag(ui_->ChDebugLabel) + 1) % 3);
        updateWidgets();
        return true;
    }
    return TDeviceDialog::eventFilter(watched, event);
}

// Runs every 200 ms. It counts down the automatic reading and redraws both state groups from what
// the objects hold now, whether or not the answer to the last request has come.
void TTAnalogSetupForm::StateGrafikaTimerTimer()
{
    TZRF8Element *e = model_.Prvek();
    if (!e)
        return;
    // Auto read: every 10 s the states are read again while the box is checked.
    QCheckBox *repeat = ui_->ReadAllRepeatBox;
    if (model_.Online && repeat->isChecked()) {
        // The box's tag keeps the milliseconds left and loses 200 at each tick; below zero it
        // starts again from 10000. The caption shows whole seconds, so 9800 reads as 9.
        int32_t left = ControlTag(repeat) - 200;
        if (left < 0) {
            left = 10000;
            // updateWidgets hides the read button on channel tabs, so the countdown goes on there
            // but no reading is started.
            if (ui_->ReadAllStateButton->isEnabled() && !ui_->ReadAllStateButton->isHidden())
                ui_->ReadAllStateButton->click();
        }
        SetControlTag(repeat, left);
        repeat->setText(T("TANALOG/Analog/State/AutoRead") + QStringLiteral(" (") + QString::number(left / 1000) +
                        QLatin1Char(')'));
    } else if (repeat->text() != T("TANALOG/Analog/State/AutoRead")) {
        repeat->setText(T("TANALOG/Analog/State/AutoRead"));
    }
    for (int32_t k = 0; k < 2; ++k) {
        QGroupBox *g = k == 0 ? ui_->ChStateGroup0 : ui_->ChStateGroup1;
        const TZRF8Object *o = e->ObjectOfIndex(k);
        auto label = [g](int tag) { return qobject_cast<QLabel *>(FindControlByTag(g, tag, 2)); };
        if (QLabel *name = label(15))
            name->setText(model_.Base.ShadowNameOf(k));
        // A missing object gives an empty array, which then takes the same path as a state not
        // read yet.
        const TBytes s = o ? o->MemState : TBytes{};
        QLabel *out = label(17), *cmp = label(19), *perc = label(12), *status = label(21);
        auto *bar = qobject_cast<QProgressBar *>(FindControlByTag(g, 30, 2));
        if (!out || !cmp || !perc || !status || !bar)
            continue;
        // The bytes up to s[7] are used below, so a shorter state shows dashes and an empty bar
        // instead of reading past its end.
        if (s.size() < 9) {
            out->setText(QStringLiteral("-"));
            cmp->setText(QStringLiteral("-"));
            status->setText(QStringLiteral("-"));
            perc->setText(QStringLiteral("? %"));
            bar->setValue(0);
            continue;
        }
        // The value is a float sent with its highest byte first: bytes 41 A0 00 00 give
        // 0x41A00000, which is 20. Building the word by shifts works on any byte order, and memcpy
        // moves the bits without breaking the aliasing rules.
        const uint32_t bits = (uint32_t(s[1]) << 24) | (uint32_t(s[2]) << 16) | (uint32_t(s[3]) << 8) | s[4];
        float value = 0;
        std::memcpy(&value, &bits, 4);
        out->setText(QString::number(double(value), 'g', 6) + QLatin1Char(' ') + UnitCodeToStr(s[5], 3));
        // Bits 2 and 3 of the first byte hold the comparison: 1 is off, 2 is on, and 0 or 3 show
        // as the other state. With 0x18 the result is 2, so on.
        const int32_t c = (s[0] >> 2) & 3;
        cmp->setText(T(c == 1   ? "Analog/State/CompareOff"
                       : c == 2 ? "Analog/State/CompareOn"
                                : "Analog/State/CompareOther"));
        // The byte counts half percents: 150 gives 75.0 %. The bar stops at 200, while the text is
        // not limited and 255 would read 127.5 %.
        bar->setValue(std::min<int>(s[7], 200));
        perc->setText(QString::number(s[7] * 0.5, 'f', 1) + QStringLiteral(" %"));
        // The order decides: a zero low nibble of s[6] means off whatever the flags say, then bit
        // 0x40 means calibration, and only then do bits 4 and 5 tell valid (1) from invalid.
        const char *st = (s[6] & 0x0F) == 0       ? "Analog/State/StatusOff"
                         : (s[0] & 0x40)          ? "Analog/State/StatusCal"
                         : ((s[0] >> 4) & 3) == 1 ? "Analog/State/StatusValid"
                                                  : "Analog/State/StatusInvalid";
        status->setText(T(st));
        // Any status other than valid greys the three values and turns the status red, so an old
        // number is not mistaken for a current one.
        const bool valid = std::strcmp(st, "Analog/State/StatusValid") == 0;
        const QColor grey(Qt::gray);
        for (QLabel *l : {out, cmp, perc}) {
            QPalette pal = l->palette();
            pal.setColor(QPalette::WindowText, valid ? palette().color(QPalette::WindowText) : grey);
            l->setPalette(pal);
        }
        QPalette pal = status->palette();
        pal.setColor(QPalette::WindowText, valid ? palette().color(QPalette::WindowText) : QColor(Qt::red));
        status->setPalette(pal);
    }
}

QString TTAnalogSetupForm::WriteSettings(const TWriteProgress &)
{
    // Takes in a number still being typed before Apply, so that pressing OK right after the last
    // key does not lose it.
    StoreTyped();
    stateTimer_->stop();
    if (!model_.Apply()) {
        // The dialog stays in use after a refusal, so the live states must run again. A text
        // returned is the reason for the failure; an empty string means success.
        stateTimer_->start();
        return T("TANALOG/Analog/Config/NotApplied");
    }
    return QString();
}

// The form lives on the stack for the length of the call. The result is 1 when accepted and 2 for
// any other way of closing it.
int32_t TTAnalogSetupForm::ShowModal(TZRF8Element &Prvek, bool Online, QWidget *parent)
{
    TTAnalogSetupForm form(&Prvek, Online, parent);
    return form.exec() == QDialog::Accepted ? 1 : 2;
}
