/*
 * Shows the settings of a motion sensor and passes what the user changes on to the model. A
 * control's signal runs one cfg_ setter inside Edit, PirPageUpdate then takes a fresh view from
 * cfg_ and loads the controls from it, and ShadowsChanged goes out if regulator bytes changed.
 * Typed values go another way: they wait for a timer and are then applied together. The flag
 * updating_ keeps signals caused by loading from counting as edits, and view_ keeps what was last
 * shown, so StateShown can skip needless refreshes. Prepare fills captions and lists, and
 * PirPageUpdate has to follow it to select the stored values.
 */
#include "devices/lightreg/ui/TrVz2PirPage.h"

#include "base/LanguageTexts.h"
#include "base/ui/ControlHelpers.h"
#include "devices/lightreg/TrVz2Profiles.h"
#include "model/AppSetup.h"
#include "model/Element.h"
#include "ui_TrVz2PirPage.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr int kTypedMs = 1500; // a typed value is taken after this pause

// Returns the widget it was given, so a new object can be created, named and stored in one
// expression.
template <class W>
W *Named(W *w, const char *name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

void SetChecked(QCheckBox *box, bool on)
{
    if (box->isChecked() != on)
        box->setChecked(on);
}

// A trimmer crossed out: the time and threshold are not set on the device.
QPixmap TrimDisabledPicture()
{
    constexpr int kSize = 32;
    QPixmap pm(kSize, kSize);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(90, 90, 90), 2));
    p.setBrush(QColor(225, 225, 225));
    p.drawEllipse(5, 5, 22, 22);
    p.drawLine(11, 21, 21, 11); // the screwdriver slot
    p.setPen(QPen(QColor(200, 40, 40), 3));
    p.drawLine(4, 4, 28, 28);
    return pm;
}

// Selects the item of the value, or none (-1) when the value is -1 or has no item.
void SelectValue(QComboBox *combo, int32_t value)
{
    if (combo->view() && combo->view()->isVisible())
        return; // not while the user has the list open
    if (value < 0)
        combo->setCurrentIndex(-1);
    else
        ComboSelectObject(combo, value);
}
} // namespace

// doc_ is read once here and stays null when the model has no element; L then passes that null on
// to LngText.
TTrVz2PirPage::TTrVz2PirPage(TTrVz2SetupModel &model, QWidget *parent)
    : QWidget(parent), ui_(std::make_unique<Ui::TTrVz2PirPage>()), m_(model), cfg_(model),
      doc_(model.Prvek() ? model.Prvek()->lngSoubor : nullptr)
{
    ShowMessage = [this](const QString &text) { QMessageBox::warning(this, window()->windowTitle(), text); };
    // A null changeTimer_ also marks the window without typing: Connect, StateShown, PirPageUpdate
    // and eventFilter all test the pointer before they use it.
    if (!m_.DaliSensor) { // nothing is typed in the DALI light sensor's window
        changeTimer_ = new QTimer(this);
        changeTimer_->setObjectName(QStringLiteral("PirChangeTimer"));
        // Single shot, and each start() begins the interval anew, so only the last of several
        // quick changes leads to TakeTyped.
        changeTimer_->setSingleShot(true);
        changeTimer_->setInterval(kTypedMs);
    }
    Build();
    // Must follow Build, which creates the edits and fills the arrays of controls that are
    // connected here.
    Connect();
}

TTrVz2PirPage::~TTrVz2PirPage() = default;

QString TTrVz2PirPage::L(const QString &path) const { return LngText(doc_, path); }

QString TTrVz2PirPage::Caption() const { return L("Config/PresensSensor"); }

void TTrVz2PirPage::Build()
{
    ui_->setupUi(this);
    presets_ = {ui_->PirSensPreset1Btn, ui_->PirSensPreset2Btn, ui_->PirSensPreset3Btn, ui_->PirSensPreset4Btn};
    enBoxes_ = {ui_->PirEnabled0Box, ui_->PirEnabled1Box, ui_->PirEnabled2Box};
    // The initializers follow the field order of TActLists: five labels (mode, times, dimm, high,
    // low), then four lists (mode, dimm, high, low). Two swapped entries of the same type would
    // still compile but connect the wrong control.
    act_[0] = {ui_->PIROnLabel, ui_->PIROnTimeLabel,  ui_->DimmTimeOnLabel, ui_->HighTimeOnLabel, ui_->LowTimeOnLabel,
               ui_->PIROnCombo, ui_->DimmTimeOnCombo, ui_->HighTimeOnCombo, ui_->LowTimeOnCombo};
    act_[1] = {ui_->PIROffLabel,      ui_->PIROffTimeLabel,  ui_->DimmTimeOffLabel,
               ui_->HighTimeOffLabel, ui_->LowTimeOffLabel,  ui_->PIROffCombo,
               ui_->DimmTimeOffCombo, ui_->HighTimeOffCombo, ui_->LowTimeOffCombo};
    txGroup_ = ui_->PirTxGroup;
    // QLabel has no double-click signal, so eventFilter has to catch the event that switches the
    // raw sensitivity display.
    ui_->PirSensValueLabel->installEventFilter(this);
    // The hidden state of this label doubles as the switch for the raw display. It is read with
    // isHidden(), which reports the explicit hide() even while the whole page is not on screen;
    // isVisible() would be false then in either case.
    ui_->InsensLabel->hide();
    ui_->SensEdit->hide();
    // Base-memory byte 39: the off time of the motion LED and hiding it at start.
    ui_->DebugPirOffTimeLabel->setText(LngText(QStringLiteral("WindowTexts/PirOffTime")));
    ui_->DebugPirInitLEDHideBox->setText(LngText(QStringLiteral("WindowTexts/PirInitLedHide")));
    // The position in this list is itself the stored value: Prepare selects the item by the low
    // six bits of the byte, and the edit handler passes the current index back. The order must
    // therefore stay as delivered.
    const QStringList offTimes = cfg_.BM39OffTimeItems();
    for (int i = 0; i < offTimes.size(); ++i)
        ui_->DebugPirOffTimeCombo->addItem(offTimes[i], i);
    if (m_.DaliSensor) {
        AddTrimFrames();
        ArrangeForDali();
    } else {
        // The typed forms of time and threshold; the lists are what the user works with.
        timeEdit_ = new QLineEdit(ui_->PirSetupGroup);
        timeEdit_->setObjectName(QStringLiteral("TimeEdit"));
        lightEdit_ = new QLineEdit(ui_->PirSetupGroup);
        lightEdit_->setObjectName(QStringLiteral("LightEdit"));
        timeEdit_->hide();
        lightEdit_->hide();
    }
}

// The time and threshold set on the device's own controls, framed beside the lists; the picture
// of a disabled trimmer while the lists decide.
void TTrVz2PirPage::AddTrimFrames()
{
    // The label pointer is taken by reference, so the call stores the new label straight into the
    // member, while the frame comes back as the return value.
    auto trim = [this](const char *shape, const char *label, QLabel *&text, int row) {
        auto *frame = Named(new QFrame(ui_->PirSetupGroup), shape);
        frame->setFrameShape(QFrame::Box);
        auto *fl = new QHBoxLayout(frame);
        fl->setContentsMargins(4, 1, 4, 1);
        text = Named(new QLabel(frame), label);
        text->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Room for a full time text is reserved up front, so the column keeps its width when a
        // shorter or longer value arrives.
        text->setMinimumWidth(text->fontMetrics().horizontalAdvance(QStringLiteral("00:00:00.0")));
        fl->addWidget(text);
        ui_->PirSetupLayout->addWidget(frame, row, 3);
        return frame;
    };
    timeTrimShape_ = trim("PirTimeTrimShape", "PirTimeTrimLabel", timeTrimLabel_, 1);
    lightTrimShape_ = trim("PirLightTrimShape", "PirLightTrimLabel", lightTrimLabel_, 2);
    trimDisabledImage_ = Named(new QLabel(ui_->PirSetupGroup), "PirTrimDisabledImage");
    trimDisabledImage_->setPixmap(TrimDisabledPicture());
    trimDisabledImage_->setAlignment(Qt::AlignCenter);
    // The picture spans rows 1 and 2 of column 3, the same cells as the two frames. PirPageUpdate
    // therefore shows either the frames or the picture, never both.
    ui_->PirSetupLayout->addWidget(trimDisabledImage_, 1, 3, 2, 1);
}

// The DALI light sensor's window: the presets take two rows in its narrow middle panel, the
// transmit boxes stand in a panel at the end of the settings group, and since the window shows
// the settings group in its middle panel, the regulators' group goes into the one column left,
// under the developers' controls.
void TTrVz2PirPage::ArrangeForDali()
{
    // A widget holds one layout at a time, so the old one must go before the grid can be
    // installed. Deleting a layout leaves the buttons themselves alive. The pointer in ui_ is
    // cleared because it would dangle otherwise.
    delete ui_->PirSensPresetLayout;
    ui_->PirSensPresetLayout = nullptr;
    auto *twoRows = new QGridLayout(ui_->PirSensPresetRow);
    twoRows->setContentsMargins(0, 0, 0, 0);
    twoRows->setSpacing(2);
    // Two buttons a row: index 2 goes to row 1, column 0, and index 3 to row 1, column 1.
    for (size_t i = 0; i < presets_.size(); ++i)
        twoRows->addWidget(presets_[i], int(i) / 2, int(i) % 2);

    txPanel_ = Named(new QWidget(ui_->PirSetupGroup), "PirSetupTxPanel");
    txLabel_ = Named(new QLabel(txPanel_), "PirTxLabel");
    auto *tl = new QHBoxLayout(txPanel_);
    tl->setContentsMargins(0, 0, 0, 0);
    // Adding the boxes to this layout also makes them children of txPanel_. That has to happen
    // before the group is deleted below, since a deleted widget takes its children with it.
    for (QWidget *w : std::initializer_list<QWidget *>{txLabel_, ui_->PirTxBox, ui_->PirTxRepeatBox, ui_->PirTxACKBox})
        tl->addWidget(w);
    tl->addStretch(1);
    ui_->PirSetupLayout->addWidget(txPanel_, 9, 0, 1, 4);
    delete txGroup_;
    // Prepare and PirPageUpdate test txGroup_ and turn to txPanel_ and txLabel_ when it is null,
    // so both pointers are cleared together.
    txGroup_ = ui_->PirTxGroup = nullptr;

    ui_->PirRightLayout->removeWidget(ui_->RegControlGroup);
    // Position count() - 1 puts the group before the last item of the left column, which stays at
    // the end.
    ui_->PirLeftLayout->insertWidget(ui_->PirLeftLayout->count() - 1, ui_->RegControlGroup);
    ui_->PirPageLayout->setStretchFactor(ui_->PirRightLayout, 0);
}

void TTrVz2PirPage::Connect()
{
    using B = TTrVz2PirCfg::TBit;
    // The signal used is clicked, which setChecked does not emit, so loading a box in
    // PirPageUpdate never comes back as an edit. The inner lambda may capture by reference because
    // Edit runs it before returning.
    auto box = [this](QCheckBox *b, B bit) {
        connect(b, &QCheckBox::clicked, this, [this, bit](bool on) { Edit([&] { cfg_.SetBit(bit, on); }); });
    };
    box(ui_->PirTxBox, B::Tx);
    box(ui_->PirTxRepeatBox, B::TxRepeat);
    box(ui_->PirTxACKBox, B::TxAck);
    box(enBoxes_[0], B::En0);
    box(enBoxes_[1], B::En1);
    box(enBoxes_[2], B::En2);
    box(ui_->TrimBox, B::Trim);
    box(ui_->PirTCModeBox, B::SensTrim);
    box(ui_->PirPONBox, B::PowerOn);
    connect(ui_->PirTModeBox, &QCheckBox::clicked, this, [this](bool on) { Edit([&] { cfg_.SetTMode(on); }); });
    // The lists use activated, which is emitted for a choice by the user and not for
    // setCurrentIndex, so refreshing them causes no edit.
    connect(ui_->PirModeCombo, &QComboBox::activated, this,
            [this](int index) { Edit([&] { cfg_.SetModeItem(index); }); });
    connect(ui_->PirTimeCombo, &QComboBox::activated, this, [this] {
        // An added item in parentheses stands for a stored code the list does not offer.
        const int code = ComboGetObject(ui_->PirTimeCombo);
        Edit([&] { cfg_.SetTimeCode(code); });
    });
    connect(ui_->PirLightCombo, &QComboBox::activated, this, [this] {
        const int code = ComboGetObject(ui_->PirLightCombo);
        Edit([&] { cfg_.SetLightCode(code); });
    });
    // valueChanged covers dragging, keys and the wheel, but it is also emitted when setRange or
    // setValue moves the slider. Without the updating_ test the refresh would be taken for a
    // user's change.
    connect(ui_->PirSensTrack, &QSlider::valueChanged, this, [this](int pos) {
        if (!updating_ && ui_->PirSensTrack->isEnabled())
            Edit([&] { cfg_.SetSensTrack(pos); });
    });
    for (QPushButton *b : presets_)
        connect(b, &QPushButton::clicked, this, [this, b] {
            // The tag is stored by Prepare; before that the property is missing and toInt() gives
            // 0.
            const int tag = b->property("tag").toInt();
            Edit([&] { cfg_.SetSensPreset(tag); });
        });
    // Index 0 is the reaction when motion starts and index 1 the one when it ends. Each handler
    // captures its own list pointer and the flag by value, as the loop variables are gone when the
    // signal arrives.
    for (size_t k = 0; k < 2; ++k) {
        const bool off = k == 1;
        const TActLists &a = act_[k];
        connect(a.mode, &QComboBox::activated, this,
                [this, off, c = a.mode] { ReactionChanged(off, TPirReactField::Reaction, c); });
        connect(a.dimm, &QComboBox::activated, this,
                [this, off, c = a.dimm] { ReactionChanged(off, TPirReactField::DimmTime, c); });
        connect(a.high, &QComboBox::activated, this,
                [this, off, c = a.high] { ReactionChanged(off, TPirReactField::HighTime, c); });
        connect(a.low, &QComboBox::activated, this,
                [this, off, c = a.low] { ReactionChanged(off, TPirReactField::LowTime, c); });
    }
    // Adding, removing and selecting tabs in PirPageUpdate emits this signal too, and an emptied
    // bar reports -1, hence both tests. Changing the tab alters no setting, so the page is
    // refreshed directly and not through Edit.
    connect(ui_->RegControlTabSet, &QTabBar::currentChanged, this, [this](int index) {
        if (updating_ || index < 0)
            return;
        selectedTab_ = index;
        PirPageUpdate();
    });
    if (changeTimer_) {
        // Unlike textEdited, the spin box's valueChanged is also emitted for setValue, so
        // TypedChanged has to check updating_ itself.
        connect(ui_->SensEdit, &QSpinBox::valueChanged, this, [this] { TypedChanged(); });
        connect(timeEdit_, &QLineEdit::textEdited, this, [this] { TypedChanged(); });
        connect(lightEdit_, &QLineEdit::textEdited, this, [this] { TypedChanged(); });
        connect(changeTimer_, &QTimer::timeout, this, [this] { TakeTyped(); });
        for (QWidget *w : std::initializer_list<QWidget *>{ui_->SensEdit, timeEdit_, lightEdit_})
            w->installEventFilter(this);
    }
    auto bm39 = [this] {
        // While BM39 is negative nothing is written, and Prepare likewise leaves both controls
        // untouched. Otherwise both controls are combined into one byte, whichever of them was
        // used.
        if (updating_ || m_.BM39 < 0)
            return;
        m_.SetBM39(
            cfg_.BM39FromControls(ui_->DebugPirOffTimeCombo->currentIndex(), ui_->DebugPirInitLEDHideBox->isChecked()));
    };
    connect(ui_->DebugPirOffTimeCombo, &QComboBox::activated, this, bm39);
    connect(ui_->DebugPirInitLEDHideBox, &QCheckBox::clicked, this, bm39);
}

void TTrVz2PirPage::FillTimeList()
{
    // Clearing also drops the extra items that PirPageUpdate appended for stored codes without an
    // entry of their own.
    ui_->PirTimeCombo->clear();
    for (const auto &[text, code] : TTrVz2PirCfg::TimeItems(AppSetup.DbgMode))
        ui_->PirTimeCombo->addItem(text, code);
    // The tag marks the list as filled. PirPageUpdate looks for the same number and fills the list
    // itself if it is not there, so both places must agree.
    ui_->PirTimeCombo->setProperty("tag", 1547);
}

void TTrVz2PirPage::Prepare()
{
    // Held until the end, because refilling the controls can emit signals. Afterwards the lists
    // stand on whatever item Qt made current, not on the stored value, which is why PirPageUpdate
    // has to come next.
    updating_ = true;
    ui_->PirSetupGroup->setTitle(L("Config/Parameters"));
    ui_->PirPONBox->setText(L("RxPir/Config/PIRPOn"));
    ui_->TrimBox->setText(L("RxPir/Config/TrimSetup") + QStringLiteral(" (TIME,LIGHT)"));
    ui_->TrimBox->setVisible(cfg_.TrimBoxVisible());
    ui_->LightSetupLabel->setText(L("Config/PIRLight"));
    ui_->TimeSetupLabel->setText(L("Config/PIRTimer"));
    ui_->PirTCModeBox->setText(L("RxPir/Config/TrimSetup") + QStringLiteral(" (SENS)"));
    ui_->PirTCModeBox->setVisible(cfg_.SensTrimBoxVisible());
    ui_->InsensLabel->setText(L("RxPir/Config/PIRInsensitivity"));
    ui_->PirSensLabel->setText(L("RxPir/Config/PIRSensitivity"));
    ApplyTrackRange();

    // presets_ has four buttons, so Presets() must not deliver more than four entries.
    const auto presets = cfg_.Presets();
    for (size_t i = 0; i < presets.size(); ++i) {
        presets_[i]->setProperty("tag", presets[i].Tag);
        presets_[i]->setText(QString::number(presets[i].Number) + QStringLiteral(": ") + L(presets[i].Path));
        presets_[i]->setToolTip(LngTextDef(doc_, presets[i].Path + QStringLiteral("Hint"), QString()));
        // The buttons share one row in proportion to their captions (two rows share columns).
        if (auto *row = qobject_cast<QHBoxLayout *>(ui_->PirSensPresetRow->layout()))
            row->setStretch(int(i), int(presets_[i]->text().size()));
    }

    ui_->PirModeLabel->setText(L("Config/PIRMode"));
    ui_->PirModeCombo->clear();
    ui_->PirModeCombo->addItem(L("Config/PIRModeA"), 0);
    ui_->PirModeCombo->addItem(L("Config/PIRModeB"), 1);
    ui_->DebugPirBM39Panel->setVisible(cfg_.BM39PanelVisible());
    // For example 0x85 selects item 5 (0x85 & 0x3F) and checks the box, because bit 0x80 is set.
    // Bit 0x40 has no control here.
    if (m_.BM39 >= 0) {
        ui_->DebugPirOffTimeCombo->setCurrentIndex(m_.BM39 & 0x3F);
        SetChecked(ui_->DebugPirInitLEDHideBox, (m_.BM39 & 0x80) != 0);
    }

    ui_->RegControlGroup->setTitle(L("Config/RegControl"));
    ui_->PirTModeBox->setText(L("Config/PIRTM"));
    ui_->PirTModeBox->setVisible(cfg_.TModeAllowed());
    ui_->ActOnGroup->setTitle(L("Config/PIROn"));
    ui_->ActOffGroup->setTitle(L("Config/PIROff"));
    for (TActLists &a : act_) {
        a.modeLabel->setText(L("Control/RegliMode"));
        a.mode->clear();
        // The number that completes the text path is stored as the item's data as well, so
        // PirPageUpdate can find the item by the reaction value and ReactionChanged can read it
        // back.
        for (int i = 0; i <= 5; ++i)
            a.mode->addItem(L(QStringLiteral("Control/RegliMode%1").arg(i)), i);
        a.timesLabel->setText(L("Regli/Config/AutoTimes"));
        a.dimmLabel->setText(L("Control/SetDimmTime"));
        a.highLabel->setText(L("Control/SetHighTime"));
        a.lowLabel->setText(L("Control/SetLowTime"));
        for (QComboBox *c : {a.dimm, a.high, a.low}) {
            c->clear();
            for (int i = 0; i <= 2; ++i)
                c->addItem(L(QStringLiteral("Control/SetXXXTime%1").arg(i)), i);
        }
        // The label and its list are switched together, so neither stands alone when the dimming
        // time does not apply.
        a.dimmLabel->setVisible(cfg_.DimmTimeVisible());
        a.dimm->setVisible(cfg_.DimmTimeVisible());
    }
    if (txGroup_)
        txGroup_->setTitle(L("Base/Config/TxSetup"));
    else
        txLabel_->setText(L("Base/Config/TxSetup"));
    ui_->PirTxBox->setText(L("Base/Config/Tx"));
    ui_->PirTxRepeatBox->setText(L("Base/Config/Repeat"));
    ui_->PirTxACKBox->setText(L("Base/Config/Ack"));

    FillTimeList();
    ui_->PirLightCombo->clear();
    for (const auto &[text, code] : TTrVz2PirCfg::LightItems())
        ui_->PirLightCombo->addItem(text, code);
    ui_->DebugPirPanel->setVisible(IsDbgFcnEnabled());
    updating_ = false;
}

void TTrVz2PirPage::ApplyTrackRange()
{
    const TPirSensRange r = cfg_.SensTrackRange(!ui_->InsensLabel->isHidden());
    // The earlier value is put back instead of false, because Prepare calls this in the middle of
    // its own refresh. The flag is needed since a narrower range can force the slider to a new
    // position and emit valueChanged.
    const bool was = updating_;
    updating_ = true;
    ui_->PirSensTrack->setRange(r.Min, r.Max);
    // The tooltip gives the selectable limits, which come separately from the range the slider can
    // show.
    ui_->PirSensTrack->setToolTip(QStringLiteral("%1..%2").arg(r.SelMin).arg(r.SelMax));
    updating_ = was;
}

void TTrVz2PirPage::PirPageUpdate()
{
    updating_ = true;
    // selectedTab_ goes in as a request. The view answers with its own SelectedTab, taken over
    // further down, so a tab that no longer exists does not stay selected.
    view_ = cfg_.View(selectedTab_, !ui_->InsensLabel->isHidden());
    const TTrVz2PirView &v = view_;
    ui_->DebugPirCfgLabel->setText(v.DebugCfg);
    ui_->DebugRegCfgLabel->setText(cfg_.RegDebugTexts().join(QLatin1Char('\n')));

    if (ui_->PirTimeCombo->property("tag").toInt() != 1547)
        FillTimeList();
    SetChecked(ui_->TrimBox, v.Trim);
    // Text that already matches is not set again, because setText would move the cursor to the end
    // and drop the selection.
    if (timeEdit_ && timeEdit_->text() != v.TimeText)
        timeEdit_->setText(v.TimeText);
    if (lightEdit_ && lightEdit_->text() != v.LightText)
        lightEdit_->setText(v.LightText);
    if (timeTrimLabel_) {
        timeTrimLabel_->setText(v.TrimTimeText);
        lightTrimLabel_->setText(v.TrimLightText);
        // Exactly one of the two is shown, as they share the same grid cells.
        timeTrimShape_->setVisible(v.Trim);
        lightTrimShape_->setVisible(v.Trim);
        trimDisabledImage_->setVisible(!v.Trim);
    }
    // A stored code that the list lacks gets an item of its own, so the selection below can still
    // show it. A negative code stands for no selection and adds nothing.
    if (v.TimeCode >= 0 && ui_->PirTimeCombo->findData(v.TimeCode) < 0)
        ui_->PirTimeCombo->addItem(TTrVz2PirCfg::ExtraTimeText(v.TimeCode), v.TimeCode);
    SelectValue(ui_->PirTimeCombo, v.TimeCode);
    SelectValue(ui_->PirLightCombo, v.LightCode);
    for (QWidget *w : std::initializer_list<QWidget *>{ui_->TimeSetupLabel, ui_->PirTimeCombo, ui_->LightSetupLabel,
                                                       ui_->PirLightCombo})
        w->setEnabled(v.TimeLightEnabled);
    // Replaces the caption set by Prepare, as the text of this label depends on the current state.
    ui_->TimeSetupLabel->setText(L(v.TimeLabelPath));

    SetChecked(ui_->PirTCModeBox, v.SensTrim);
    ui_->PirTCModeBox->setVisible(v.SensTrimVisible);
    for (QWidget *w :
         std::initializer_list<QWidget *>{ui_->SensEdit, ui_->InsensLabel, ui_->PirSensLabel, ui_->PirSensTrack,
                                          ui_->PirSensValueLabel, presets_[0], presets_[1], presets_[2], presets_[3]})
        w->setEnabled(v.SensEnabled);
    if (ui_->SensEdit->value() != v.SensValue)
        ui_->SensEdit->setValue(v.SensValue);
    // The slider limits this to its range, so ApplyTrackRange must already have run for the
    // current display. The label takes the number from the view, so a position outside the range
    // is still shown as it is.
    ui_->PirSensTrack->setValue(v.SensPosition);
    ui_->PirSensValueLabel->setText(QString::number(v.SensPosition));
    const QString sensStyle = v.SensOutsideSelection ? QStringLiteral("color: red;") : QString();
    // Setting a style sheet makes Qt work out the widget's style again even if the text is the
    // same, so it is done only on a change.
    if (ui_->PirSensValueLabel->styleSheet() != sensStyle)
        ui_->PirSensValueLabel->setStyleSheet(sensStyle);

    // An open list keeps its selection, so a state tick does not move it while the user is
    // choosing.
    if (!ui_->PirModeCombo->view()->isVisible())
        ui_->PirModeCombo->setCurrentIndex(v.ModeItem);
    ui_->PirModeCombo->setEnabled(v.ModeEnabled);
    ui_->PirModeLabel->setEnabled(v.ModeEnabled);

    SetChecked(ui_->PirPONBox, v.PowerOn);
    ui_->PirPONBox->setVisible(v.PowerOnVisible);
    for (size_t i = 0; i < enBoxes_.size(); ++i)
        SetChecked(enBoxes_[i], v.PirEn[i]);

    (txGroup_ ? static_cast<QWidget *>(txGroup_) : txPanel_)->setVisible(v.TxVisible);
    SetChecked(ui_->PirTxBox, v.Tx);
    ui_->PirTxBox->setEnabled(v.TxEnabled);
    SetChecked(ui_->PirTxRepeatBox, v.TxRepeat);
    SetChecked(ui_->PirTxACKBox, v.TxAck);
    ui_->PirTxRepeatBox->setEnabled(v.TxFlagsEnabled);
    ui_->PirTxACKBox->setEnabled(v.TxFlagsEnabled);
    ui_->PirTxRepeatBox->setVisible(v.TxRepeatVisible);

    ui_->RegControlGroup->setVisible(v.RegControlVisible);
    SetChecked(ui_->PirTModeBox, v.TMode);
    ui_->PirTModeBox->setToolTip(v.TModeHint);
    ui_->PirTModeBox->setVisible(v.TModeVisible);
    ui_->PirTModeBox->setProperty("tag", v.TMode ? v.Mode : -1);

    // Tabs: all regulators (or the only one), then one per active regulator.
    for (int32_t t = 0; t < v.TabCount; ++t) {
        // The regulator tabs read as the window's regulator sheets do.
        const QString text = t == 0 && v.Tab0All ? L("TRVZ/RxPir/Config/RegControlAll")
                                                 : TrVz2Profiles::RegTabCaption(m_, std::max(t, 1) - 1, v.ActiveRegli);
        // In the caption above, std::max(t, 1) - 1 turns the tab into a regulator index. With a
        // common first tab, tab 1 means regulator 0 and tab 2 regulator 1; without it, tab 0 gives
        // regulator 0. Existing tabs are renamed in place, and only missing ones are added.
        if (t >= ui_->RegControlTabSet->count())
            ui_->RegControlTabSet->addTab(text);
        else if (ui_->RegControlTabSet->tabText(t) != text)
            ui_->RegControlTabSet->setTabText(t, text);
    }
    // Surplus tabs go from the end, so the remaining ones keep their index. Removing the current
    // tab emits currentChanged, which updating_ silences.
    while (ui_->RegControlTabSet->count() > v.TabCount)
        ui_->RegControlTabSet->removeTab(ui_->RegControlTabSet->count() - 1);
    ui_->RegControlTabSet->updateGeometry();
    selectedTab_ = v.SelectedTab;
    ui_->RegControlTabSet->setCurrentIndex(selectedTab_);
    ui_->RegControlTabSet->setProperty("tag", selectedTab_);

    for (size_t k = 0; k < 2; ++k) {
        const TPirReaction &r = k == 0 ? v.On : v.Off;
        const TActLists &a = act_[k];
        SelectValue(a.mode, r.Reaction);
        SelectValue(a.dimm, r.DimmTime);
        SelectValue(a.high, r.HighTime);
        SelectValue(a.low, r.LowTime);
    }
    ui_->ActOnGroup->setEnabled(v.ActOnEnabled);
    ui_->ActOffGroup->setVisible(v.ActOffVisible);
    ui_->ActOffGroup->setEnabled(v.ActOffEnabled);

    // The typed fields now hold the model's values again, so a pause still running has nothing
    // left to take.
    if (changeTimer_)
        changeTimer_->stop();
    updating_ = false;
}

void TTrVz2PirPage::StateShown()
{
    if (updating_ || (changeTimer_ && changeTimer_->isActive()))
        return;
    // Only what is part of the view counts as a change. The regulators' debug texts are fetched
    // separately in PirPageUpdate, so a difference in them alone does not cause a refresh.
    if (cfg_.View(selectedTab_, !ui_->InsensLabel->isHidden()) == view_)
        return;
    PirPageUpdate();
}

void TTrVz2PirPage::Edit(const std::function<void()> &change)
{
    if (updating_)
        return;
    // A copy taken before the change, to be compared afterwards. An edit that leaves the regulator
    // bytes as they were refreshes this page but does not notify the others.
    const auto before = m_.NastaveniRegLi;
    change();
    PirPageUpdate();
    if (m_.NastaveniRegLi != before)
        emit ShadowsChanged();
}

void TTrVz2PirPage::ReactionChanged(bool off, TPirReactField field, QComboBox *combo)
{
    // The item's data is the value to store; its position in the list does not matter. The
    // selected tab goes along, and cfg_ works out which regulators it stands for.
    const int32_t value = ComboGetObject(combo);
    const int32_t tab = selectedTab_;
    Edit([&] { cfg_.SetReaction(tab, off, field, value); });
}

void TTrVz2PirPage::TypedChanged()
{
    if (updating_)
        return;
    // The motion object is marked as changed with the first keystroke, before the value itself is
    // taken. StateShown leaves the page alone while the timer runs, so the typed text is not
    // overwritten.
    m_.ChangeObjPIR = true;
    changeTimer_->start();
}

void TTrVz2PirPage::TakeTyped()
{
    // The timer is stopped first because leaving a field gets here while it still runs. The
    // message box below runs its own event loop, and a running timer could call this method a
    // second time from there.
    changeTimer_->stop();
    // All three fields are handed over together, even if only one was edited; the others hold what
    // the last refresh put there. After a refusal the refresh below brings the model's values
    // back.
    if (!cfg_.ApplyTyped(lightEdit_->text(), timeEdit_->text(), ui_->SensEdit->value()))
        ShowMessage(LngText(doc_, QStringLiteral("RxPir/Config/InvalidValue")));
    PirPageUpdate();
}

void TTrVz2PirPage::ToggleRawSensitivity()
{
    // The label's hidden state is the switch, and the edit always follows it.
    const bool show = ui_->InsensLabel->isHidden();
    ui_->InsensLabel->setVisible(show);
    ui_->SensEdit->setVisible(show);
    if (m_.DaliSensor)
        return; // the raw value is only shown: the range and the page stay as they are
    // The new range must be set before the refresh, since the slider would otherwise limit the new
    // position to the old range.
    ApplyTrackRange();
    PirPageUpdate();
}

bool TTrVz2PirPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui_->PirSensValueLabel && event->type() == QEvent::MouseButtonDblClick) {
        ToggleRawSensitivity();
        // The double click is used up here and does not reach the label.
        return true;
    }
    // Leaving a typed field while its pause runs takes the value at once.
    if (event->type() == QEvent::FocusOut && changeTimer_ && changeTimer_->isActive() &&
        (watched == ui_->SensEdit || watched == timeEdit_ || watched == lightEdit_))
        TakeTyped();
    // The focus event is passed on even after the value was taken, because the field still has to
    // handle losing the focus itself.
    return QWidget::eventFilter(watched, event);
}
