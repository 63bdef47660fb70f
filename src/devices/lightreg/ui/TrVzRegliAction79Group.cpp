/*
 * Edits the special state of a regulator link that the owner holds and shares by reference. A
 * control's handler writes its value into that state and calls Edited, which reloads the controls
 * with the last action and layout and then emits Changed. Refresh decides what is visible and
 * loads it, leaving the configuration write to RefreshConfig. While refreshing_ is set, the
 * handlers take signals for loading and not for edits. The state must outlive this widget.
 */
#include "devices/lightreg/ui/TrVzRegliAction79Group.h"

#include "base/LanguageTexts.h"
#include "model/AppSetup.h"
#include "ui_TrVzRegliAction79Group.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

using namespace RegliSpecial;
using TLayout = TTrVzRegliSpecial::TLayout;

namespace {

QString Text(const char *path) { return LngText(QLatin1String(path)); }

// Fills a list only when its items changed, then selects the value (nothing when it is missing).
void fill(QComboBox *combo, const TRegliItems &items, int32_t value)
{
    const QSignalBlocker block(combo);
    // Both value and text are compared, so a list is rebuilt when another parameter brings other
    // items with the same numbers.
    bool same = combo->count() == int(items.size());
    for (int i = 0; same && i < combo->count(); ++i)
        same = combo->itemData(i).toInt() == items[size_t(i)].second && combo->itemText(i) == items[size_t(i)].first;
    if (!same) {
        combo->clear();
        for (const auto &[text, v] : items)
            combo->addItem(text, v);
    }
    combo->setCurrentIndex(combo->findData(value));
}

// Builds the values 0, 1 and 2 with the texts found under path plus the digit. A value of 3 would
// match no item, and fill would then leave the list without a selection.
TRegliItems TwoBitItems(const char *path)
{
    TRegliItems items;
    for (int32_t i = 0; i <= 2; ++i)
        items.emplace_back(LngText(QLatin1String(path) + QString::number(i)), i);
    return items;
}

// Pads with zeros to the given width and uses capitals: 0x1a with 8 digits becomes "0000001A".
QString Hex(uint32_t v, int digits) { return QStringLiteral("%1").arg(v, digits, 16, QLatin1Char('0')).toUpper(); }

} // namespace

TTrVzRegliSpecialGroup::TTrVzRegliSpecialGroup(TTrVzRegliSpecial &special, QWidget *parent)
    : QWidget(parent), ui_(std::make_unique<Ui::TTrVzRegliSpecialGroup>()), special_(special)
{
    ui_->setupUi(this);
    // Highest bit first: index i stands for bit 5 - i. ConnectBits and Refresh both compute the
    // mask from the index, so reordering the boxes here would make them edit the wrong bits.
    plainBits_ = {ui_->SpecialOlderBit5Box, ui_->SpecialOlderBit4Box, ui_->SpecialOlderBit3Box,
                  ui_->SpecialOlderBit2Box, ui_->SpecialOlderBit1Box, ui_->SpecialOlderBit0Box};
    // Also highest first: index i stands for 0x80 >> i, that is 0x80, 0x40, 0x20 and 0x10.
    offBits_ = {ui_->SpecialOffBit7RqTxRegBox, ui_->SpecialOffBit6RqTxLightBox, ui_->SpecialOffBit5Box,
                ui_->SpecialOffBit4Box};
    // QLabel has no double click signal, so the event is caught in eventFilter.
    ui_->SpecialConfigParamNameLabel->installEventFilter(this);
    SetTexts();
    FillLists();
    Connect();
    // Action 0 is not one of the special functions, so the group starts hidden until the owner
    // calls Refresh with a real action.
    Refresh(0, TLayout::Second);
}

TTrVzRegliSpecialGroup::~TTrVzRegliSpecialGroup() = default;

QComboBox *TTrVzRegliSpecialGroup::ParamCombo() const { return ui_->SpecialConfigParamNameCombo; }

QComboBox *TTrVzRegliSpecialGroup::ValueCombo() const { return ui_->SpecialConfigNewValCombo; }

QSlider *TTrVzRegliSpecialGroup::ValueBar() const { return ui_->SpecialConfigNewValBar; }

void TTrVzRegliSpecialGroup::SetTexts()
{
    ui_->SpecialGroup->setTitle(Text("Regli/Control/SpecialGroup"));
    const QString txReg = Text("Regli/Control/SpecialTxRegli"), txLight = Text("Regli/Control/SpecialTxLight");
    ui_->SpecialBit7RqTxRegBox->setText(txReg);
    ui_->SpecialBit7RqTxRegBox->setToolTip(txReg);
    ui_->SpecialBit6RqTxLightBox->setText(txLight);
    ui_->SpecialOffBit7RqTxRegBox->setText(txReg);
    ui_->SpecialOffBit6RqTxLightBox->setText(txLight);
    for (QLabel *l : {ui_->SOnPirRegDisabledLabel, ui_->SOffPirRegDisabledLabel})
        l->setText(Text("Regli/Control/PirAction"));
    for (QLabel *l : {ui_->SOnOffsetDisabledLabel, ui_->SOffOffsetDisabledLabel})
        l->setText(Text("Regli/Control/OutputOffset"));
    ui_->SpecialCSLabel->setText(Text("Regli/Control/ExecuteFunction"));
    ui_->SpecialModeLabel->setText(SpecialModeText(-1));
    ui_->SpecialConfigLabel->setText(Text("Regli/Control/SpecialWriteCfg/ChangeConfig"));
    ui_->SpecialBit4Box->setText(Text("Regli/Control/SpecialWriteCfg/ChangeConfig"));
    ui_->SpecialConfigParamNameLabel->setText(Text("Regli/Control/SpecialWriteCfg/ParamName"));
    ui_->SpecialConfigNewValLabel->setText(Text("Regli/Control/SpecialWriteCfg/WriteValue"));
    ui_->SpecialConfigApplyBox->setText(Text("Regli/Control/SpecialWriteCfg/ApplyNewValue"));
}

// The fixed lists: motion coupling and offset of both sides, the special mode and its timers.
void TTrVzRegliSpecialGroup::FillLists()
{
    fill(ui_->SOnPirRegDisabledCombo, TwoBitItems("Regli/Control/PirAction"), 0);
    fill(ui_->SOnOffsetDisabledCombo, TwoBitItems("Regli/Control/OutputOffset"), 0);
    fill(ui_->SpecialSetModeCombo, TTrVzRegliSpecial::ModeItems(), 0);
    fill(ui_->SpecialDimmTimeCombo, TTrVzRegliSpecial::ModeTimerItems(8), 0);
    // The argument is the lowest bit of the timer's two-bit field in the mode word: 8 goes with
    // mask 0x300, 6 with 0xC0 and 4 with 0x30. Refresh and Connect use the same masks, so the
    // three places must change together.
    fill(ui_->SpecialHighTimeCombo, TTrVzRegliSpecial::ModeTimerItems(6), 0);
    fill(ui_->SpecialLowTimeCombo, TTrVzRegliSpecial::ModeTimerItems(4), 0);
    fill(ui_->SOffPirRegDisabledCombo, TwoBitItems("Regli/Control/PirAction"), 0);
    fill(ui_->SOffOffsetDisabledCombo, TwoBitItems("Regli/Control/OutputOffset"), 0);
}

// The bits: 5-0 of the older on side, the on side's transmit requests (7, 6) and 7-4 of the off
// side.
void TTrVzRegliSpecialGroup::ConnectBits()
{
    auto bitBox = [this](QCheckBox *box, uint8_t bit, bool off) {
        connect(box, &QCheckBox::toggled, this, [this, bit, off](bool c) {
            // toggled also fires on setChecked. Without this test a Refresh would write
            // half-loaded boxes back into the state and call itself again through Edited.
            if (refreshing_)
                return;
            if (off)
                special_.SetOffBit(bit, c);
            else
                special_.SetOnBit(bit, c);
            Edited();
        });
    };
    // Index 0 gives 1 << 5 = 0x20 and index 5 gives 1 << 0 = 0x01.
    for (int32_t i = 0; i < 6; ++i)
        bitBox(plainBits_[size_t(i)], uint8_t(1 << (5 - i)), false);
    bitBox(ui_->SpecialBit7RqTxRegBox, 0x80, false);
    bitBox(ui_->SpecialBit6RqTxLightBox, 0x40, false);
    for (int32_t i = 0; i < 4; ++i)
        bitBox(offBits_[size_t(i)], uint8_t(0x80 >> i), true);
}

void TTrVzRegliSpecialGroup::Connect()
{
    ConnectBits();
    auto onCombo = [this](QComboBox *combo, auto apply) {
        connect(combo, &QComboBox::activated, this, [this, combo, apply](int index) {
            if (refreshing_ || index < 0)
                return;
            // The item's data is passed on, not its position, since the values need not run from
            // 0: the mode timers, for example, carry shifted bits.
            apply(combo->itemData(index).toInt());
            Edited();
        });
    };
    onCombo(ui_->SOnPirRegDisabledCombo, [this](int32_t v) { special_.SetOnPir(v); });
    onCombo(ui_->SOnOffsetDisabledCombo, [this](int32_t v) { special_.SetOnOffset(v); });
    onCombo(ui_->SOffPirRegDisabledCombo, [this](int32_t v) { special_.SetOffPir(v); });
    onCombo(ui_->SOffOffsetDisabledCombo, [this](int32_t v) { special_.SetOffOffset(v); });
    onCombo(ui_->SpecialCSCombo, [this](int32_t v) { special_.SetCondition(v); });
    onCombo(ui_->SpecialSetModeCombo, [this](int32_t v) { special_.SetModeRegli(v); });
    // The mask names the field to replace. The item's value is already in the field's place, as
    // Refresh selects it with the same mask and no shift.
    onCombo(ui_->SpecialDimmTimeCombo, [this](int32_t v) { special_.SetModeTimer(0x300, v); });
    onCombo(ui_->SpecialHighTimeCombo, [this](int32_t v) { special_.SetModeTimer(0xC0, v); });
    onCombo(ui_->SpecialLowTimeCombo, [this](int32_t v) { special_.SetModeTimer(0x30, v); });
    // Parameter keys are unsigned but travel through the list as int32_t; the cast here undoes the
    // one in RefreshConfig.
    onCombo(ui_->SpecialConfigParamNameCombo, [this](int32_t v) { special_.ChooseParam(uint32_t(v)); });
    onCombo(ui_->SpecialConfigNewValCombo, [this](int32_t v) { special_.ChooseValue(v); });
    connect(ui_->SpecialSetModeBtn, &QToolButton::clicked, this, [this] {
        special_.ModePresetClick();
        Edited();
    });
    // Both boxes are sent together. Refresh sets them one after the other, so without the guard
    // the first setChecked would store the second box's old state.
    auto kindBoxes = [this] {
        if (refreshing_)
            return;
        special_.SetKindBoxes(ui_->SpecialBit4Box->isChecked(), ui_->SpecialBit5Box->isChecked());
        Edited();
    };
    connect(ui_->SpecialBit4Box, &QCheckBox::toggled, this, kindBoxes);
    connect(ui_->SpecialBit5Box, &QCheckBox::toggled, this, kindBoxes);
    connect(ui_->SpecialConfigNewValBar, &QSlider::valueChanged, this, [this](int position) {
        if (refreshing_)
            return;
        // The slider runs against the list, with the first item at the top end. With five values,
        // position 4 is index 0 and position 0 is index 4. RefreshConfig uses the same formula the
        // other way round.
        const int index = ui_->SpecialConfigNewValCombo->count() - 1 - position;
        // An empty list gives 0 - 1 - 0 = -1, which must not reach itemData.
        if (index < 0 || index >= ui_->SpecialConfigNewValCombo->count())
            return;
        special_.ChooseValue(ui_->SpecialConfigNewValCombo->itemData(index).toInt());
        Edited();
    });
    connect(ui_->SpecialConfigNewValBtn, &QToolButton::clicked, this, [this] {
        const TRegliItems items = special_.ValueItems();
        // The target is an index into the items just fetched. The list's current index fits them
        // because RefreshConfig filled the list from the same call; a negative target means there
        // is nothing to choose.
        const int32_t target = special_.PresetTarget(items, ui_->SpecialConfigNewValCombo->currentIndex());
        if (target < 0)
            return;
        special_.ChooseValue(items[size_t(target)].second);
        Edited();
    });
    connect(ui_->SpecialConfigApplyBox, &QCheckBox::toggled, this, [this](bool c) {
        // A box that is not offered must not set the apply state. isVisibleTo asks about the box
        // within this group, so the answer does not depend on whether the window itself is shown.
        if (refreshing_ || !ui_->SpecialConfigApplyBox->isVisibleTo(this))
            return;
        special_.SetApply(c);
        Edited();
    });
}

bool TTrVzRegliSpecialGroup::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui_->SpecialConfigParamNameLabel && event->type() == QEvent::MouseButtonDblClick) {
        // Nothing in this class clears the flag again, so the raw display stays for the life of
        // the widget. Only the configuration part needs reloading, as the state has not changed.
        debugLabel_ = true;
        RefreshConfig();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TTrVzRegliSpecialGroup::Edited()
{
    // Reloading comes before the signal because RefreshConfig may still clear the apply state; a
    // listener to Changed then reads the final values.
    Refresh(fnc_, layout_);
    emit Changed();
}

void TTrVzRegliSpecialGroup::Refresh(int32_t fnc, TLayout layout)
{
    // Remembered so that Edited can reload with the same action and layout after a user's change.
    fnc_ = fnc;
    layout_ = layout;
    refreshing_ = true;
    const bool special = fnc == FncSpecial || fnc == FncSpecialOnOff;
    const bool onOff = fnc == FncSpecialOnOff;
    const bool older = layout == TLayout::Older;
    const bool debug = IsDbgModeEnabled();
    // The rest is loaded even when the group is hidden, so the controls match the state whenever
    // it appears.
    setVisible(special);

    // On side.
    const QString title = Text("Regli/Control/SpecialGroup");
    ui_->SpecialGroup->setTitle(onOff ? title + QStringLiteral(" - ") + Text("Regli/Control/SetOn") : title);
    ui_->SpecialBit7RqTxRegBox->setChecked(special_.On & 0x80);
    ui_->SpecialBit6RqTxLightBox->setChecked(special_.On & 0x40);
    for (int32_t i = 0; i < 6; ++i) {
        // Hidden boxes still get their bits, so turning the developer mode on shows correct values
        // at the next Refresh.
        plainBits_[size_t(i)]->setVisible(older && debug);
        plainBits_[size_t(i)]->setChecked(special_.On & (1 << (5 - i)));
    }
    for (QWidget *w :
         {static_cast<QWidget *>(ui_->SOnPirRegDisabledLabel), static_cast<QWidget *>(ui_->SOnPirRegDisabledCombo),
          static_cast<QWidget *>(ui_->SOnOffsetDisabledLabel), static_cast<QWidget *>(ui_->SOnOffsetDisabledCombo)})
        w->setVisible(!older);
    fill(ui_->SOnPirRegDisabledCombo, TwoBitItems("Regli/Control/PirAction"), special_.OnPir());
    fill(ui_->SOnOffsetDisabledCombo, TwoBitItems("Regli/Control/OutputOffset"), special_.OnOffset());

    // Condition and special mode: 0x79 of the second layout on newer regulators.
    const bool full = fnc == FncSpecial && layout == TLayout::Second && special_.Context.Version >= 2;
    // The condition needs more than the mode controls do: the state itself must also say that it
    // is shown.
    const bool csShown = full && special_.ConditionShown();
    ui_->SpecialCSLabel->setVisible(csShown);
    ui_->SpecialCSCombo->setVisible(csShown);
    if (csShown) {
        QPalette pal = ui_->SpecialCSLabel->palette();
        // The normal colour is taken from this widget and not from the label, whose palette may
        // still hold the red of an earlier warning.
        pal.setColor(QPalette::WindowText,
                     special_.ConditionWarning() ? QColor(Qt::red) : palette().color(QPalette::WindowText));
        ui_->SpecialCSLabel->setPalette(pal);
        fill(ui_->SpecialCSCombo, special_.ConditionItems(), special_.Condition());
    }
    for (QWidget *w :
         {static_cast<QWidget *>(ui_->SpecialModeLabel), static_cast<QWidget *>(ui_->SpecialSetModeCombo),
          static_cast<QWidget *>(ui_->SpecialDimmTimeCombo), static_cast<QWidget *>(ui_->SpecialHighTimeCombo),
          static_cast<QWidget *>(ui_->SpecialLowTimeCombo), static_cast<QWidget *>(ui_->SpecialSetModeBtn)})
        w->setVisible(full);
    fill(ui_->SpecialSetModeCombo, TTrVzRegliSpecial::ModeItems(), special_.ModeRegli());
    // Masked but not shifted, as the items hold their bits in place. A mode word of 0x2D0 selects
    // 0x200 here, 0xC0 for the high time and 0x10 for the low time.
    fill(ui_->SpecialDimmTimeCombo, TTrVzRegliSpecial::ModeTimerItems(8), special_.Mode & 0x300);
    fill(ui_->SpecialHighTimeCombo, TTrVzRegliSpecial::ModeTimerItems(6), special_.Mode & 0xC0);
    fill(ui_->SpecialLowTimeCombo, TTrVzRegliSpecial::ModeTimerItems(4), special_.Mode & 0x30);

    // Configuration write.
    const bool kindRow = full;
    ui_->SpecialConfigLabel->setVisible(kindRow);
    ui_->SpecialBit4Box->setVisible(false);
    ui_->SpecialBit5Box->setVisible(kindRow && debug);
    // This box stays hidden, yet it must carry its bit: a click on the other box sends both, and a
    // stale state here would change 0x10000000 unseen.
    ui_->SpecialBit4Box->setChecked(special_.WriteCfg & 0x10000000);
    ui_->SpecialBit5Box->setChecked(special_.WriteCfg & 0x20000000);
    ui_->SpecialConfigGroup->setVisible(fnc == FncSpecial && layout == TLayout::Second && special_.Context.Version > 0);
    // isVisible would be false while the window is not yet shown, and the lists would then stay
    // unloaded; isVisibleTo looks no further than this group.
    if (ui_->SpecialConfigGroup->isVisibleTo(this))
        RefreshConfig();

    // Off side.
    ui_->SpecialOffGroup->setVisible(onOff);
    ui_->SpecialOffGroup->setTitle(title + QStringLiteral(" - ") + Text("Regli/Control/SetOff"));
    for (int32_t i = 0; i < 4; ++i) {
        // The two transmit requests are shown to everyone, bits 5 and 4 only in the developer
        // mode.
        offBits_[size_t(i)]->setVisible(i < 2 || debug);
        offBits_[size_t(i)]->setChecked(special_.Off & (0x80 >> i));
    }
    fill(ui_->SOffPirRegDisabledCombo, TwoBitItems("Regli/Control/PirAction"), special_.OffPir());
    fill(ui_->SOffOffsetDisabledCombo, TwoBitItems("Regli/Control/OutputOffset"), special_.OffOffset());
    refreshing_ = false;
    // Hiding and showing rows changes the size this widget asks for, so the surrounding layout is
    // told to measure it again.
    updateGeometry();
}

void TTrVzRegliSpecialGroup::RefreshConfig()
{
    // Called from inside Refresh and also alone after a double click. Restoring the old value
    // keeps the guard up for the off side, which Refresh loads after this call.
    const bool was = refreshing_;
    refreshing_ = true;
    const uint32_t key = special_.CurrentKey();
    fill(ui_->SpecialConfigParamNameCombo, special_.ParamItems(), int32_t(key));
    // The raw form shows the write word with 8 digits and its value with 2, for example "DBG:
    // 1000001A/05".
    ui_->SpecialConfigParamNameLabel->setText(debugLabel_ ? QStringLiteral("DBG: ") + Hex(special_.WriteCfg, 8) +
                                                                QLatin1Char('/') + Hex(special_.WriteCfgValue, 2)
                                                          : Text("Regli/Control/SpecialWriteCfg/ParamName"));
    const bool applyOffered = special_.ApplyOffered();
    // A write whose parameter offers no apply box never asks for it.
    if (!applyOffered && special_.Apply())
        special_.SetApply(false);
    ui_->SpecialConfigApplyBox->setVisible(applyOffered);
    ui_->SpecialConfigApplyBox->setChecked(special_.Apply());
    // Key 0 means that no parameter is chosen: the values are not asked for, and the row of value
    // controls is hidden.
    const TRegliItems values = key ? special_.ValueItems() : TRegliItems{};
    const bool valuesShown = key != 0 && !values.empty();
    for (QWidget *w :
         {static_cast<QWidget *>(ui_->SpecialConfigNewValLabel), static_cast<QWidget *>(ui_->SpecialConfigNewValCombo),
          static_cast<QWidget *>(ui_->SpecialConfigNewValBar), static_cast<QWidget *>(ui_->SpecialConfigNewValBtn)})
        w->setVisible(valuesShown);
    fill(ui_->SpecialConfigNewValCombo, values, special_.CurrentValue());
    {
        const QSignalBlocker block(ui_->SpecialConfigNewValBar);
        const int count = ui_->SpecialConfigNewValCombo->count();
        // Positions run from 0 to count - 1. An empty list gets the range 0 to 0, and the -1
        // computed for its value is clamped to 0 by the slider.
        ui_->SpecialConfigNewValBar->setRange(0, std::max(0, count - 1));
        // With five values and index 1 selected the slider stands at 3. A list without a selection
        // is shown as if its first item were selected.
        ui_->SpecialConfigNewValBar->setValue(count - 1 - std::max(0, ui_->SpecialConfigNewValCombo->currentIndex()));
    }
    refreshing_ = was;
}
