/*
 * Shows the operation profiles of a device, for motion and for up to four regulators, and applies
 * the ones the user picks. A choice goes to the functions of TrVz2Profiles, which work on the
 * bound model, and ShadowsChanged then tells the owner. The group does not reload itself after a
 * choice; that takes a call to DevProfileRegPartUpdate, which ends by calling DevProfilePirUpdate.
 * The order matters, because the first decides which regulator panels are shown and the second
 * relies on it. Two flags mark a running refresh, so that nothing is taken for a choice meanwhile.
 * Until Bind supplies a model, updates and choices do nothing.
 */
#include "devices/lightreg/ui/TrVz2ProfileGroup.h"

#include "base/LanguageTexts.h"
#include "base/ui/ControlHelpers.h"
#include "devices/lightreg/TrVz2Profiles.h"
#include "devices/lightreg/TrVz2SetupModel.h"
#include "model/AppSetup.h"
#include "model/Element.h"
#include "ui_TrVz2ProfileGroup.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace {

using namespace TrVz2Profiles;

// The fill and select helpers ask this first and leave an open list alone, so its items do not
// change while the user is choosing.
bool DroppedDown(const QComboBox *combo) { return combo->view() && combo->view()->isVisible(); }

// Item index set to the word's text and value (added past the end); -1 while the list is open.
int32_t RegliProfileItemSet(QComboBox *combo, int32_t index, const TItem &item)
{
    if (DroppedDown(combo))
        return -1;
    if (index < combo->count()) {
        if (combo->itemText(index) != item.Text)
            combo->setItemText(index, item.Text);
        // An item without data reads as 0 and would pass for one with the value 0. The isValid()
        // test makes sure such an item still gets its data.
        if (combo->itemData(index).toUInt() != item.Value || !combo->itemData(index).isValid())
            combo->setItemData(index, QVariant::fromValue(item.Value));
        return index;
    }
    // The item lands at the end whatever index was asked for, so callers must go up one at a time;
    // the returned position is the real one.
    combo->addItem(item.Text, QVariant::fromValue(item.Value));
    return combo->count() - 1;
}

void SetItems(QComboBox *combo, const std::vector<TItem> &items)
{
    // Clearing and filling change the current index, and the blocker keeps that from being
    // signalled. Afterwards the first item is current, so a Select has to follow to show the true
    // state.
    const QSignalBlocker block(combo);
    combo->clear();
    for (const TItem &i : items)
        combo->addItem(i.Text, QVariant::fromValue(i.Value));
}

// Selects the item (-1: none) unless it is selected already or the list is open.
void Select(QComboBox *combo, int32_t index)
{
    if (combo->currentIndex() == index || DroppedDown(combo))
        return;
    const QSignalBlocker block(combo);
    combo->setCurrentIndex(index);
}

} // namespace

uint32_t FillRegliProfileCombo(const TTrVz2SetupModel &m, int32_t n, QComboBox *combo, bool templateCombo)
{
    // The list must not be empty, as front() is read without a check. The first word is the one
    // shown as selected and returned.
    const std::vector<uint32_t> words = RegliProfileWords(m, n, IsDbgModeEnabled());
    const uint32_t word = words.front();
    // The word is returned even without a list or with an open one, because
    // DevProfileRegPartUpdate needs it to decide on the panel.
    if (!combo || DroppedDown(combo))
        return word;
    const QSignalBlocker block(combo);
    int32_t index = 0;
    // Items are overwritten in place instead of being cleared. Only the first one is built with
    // the templateCombo option.
    for (size_t i = 0; i < words.size(); ++i)
        if (RegliProfileItemSet(combo, index, RegliProfileItem(m, words[i], templateCombo && i == 0)) >= 0)
            ++index;
    // Leftovers of a longer list go from the end: with five items and three words, items 4 and 3
    // are removed.
    while (combo->count() > index)
        combo->removeItem(combo->count() - 1);
    combo->setCurrentIndex(0);
    return word;
}

TTrVz2ProfileGroup::TTrVz2ProfileGroup(QWidget *parent)
    : QGroupBox(parent), ui_(std::make_unique<Ui::TTrVz2ProfileGroup>())
{
    Build();
    Connect();
}

TTrVz2ProfileGroup::~TTrVz2ProfileGroup() = default;

QString TTrVz2ProfileGroup::L(const char *path) const
{
    // The text source is looked up on every call, so it follows the model bound at the time;
    // without a model or element it is null.
    return LngText(m_ && m_->Prvek() ? m_->Prvek()->lngSoubor : nullptr, QLatin1String(path));
}

void TTrVz2ProfileGroup::Build()
{
    ui_->setupUi(this);
    pirRegPanel_ = {ui_->DevProfilePirReg0Panel, ui_->DevProfilePirReg1Panel, ui_->DevProfilePirReg2Panel,
                    ui_->DevProfilePirReg3Panel};
    pirRegLabel_ = {ui_->DevProfilePirReg0Label, ui_->DevProfilePirReg1Label, ui_->DevProfilePirReg2Label,
                    ui_->DevProfilePirReg3Label};
    pirRegCombo_ = {ui_->DevProfilePirReg0Combo, ui_->DevProfilePirReg1Combo, ui_->DevProfilePirReg2Combo,
                    ui_->DevProfilePirReg3Combo};
    modePanel_ = {ui_->DevProfileReg0ModePanel, ui_->DevProfileReg1ModePanel, ui_->DevProfileReg2ModePanel,
                  ui_->DevProfileReg3ModePanel};
    modeLabel_ = {ui_->DevProfileReg0ModeLabel, ui_->DevProfileReg1ModeLabel, ui_->DevProfileReg2ModeLabel,
                  ui_->DevProfileReg3ModeLabel};
    modeCombo_ = {ui_->DevProfileReg0ModeCombo, ui_->DevProfileReg1ModeCombo, ui_->DevProfileReg2ModeCombo,
                  ui_->DevProfileReg3ModeCombo};
    countBox_ = {ui_->DevProfileRegCount0Box, ui_->DevProfileRegCount1Box, ui_->DevProfileRegCount2Box,
                 ui_->DevProfileRegCount3Box, ui_->DevProfileRegCount4Box};
    for (int32_t k = 0; k <= 4; ++k)
        SetControlTag(countBox_[size_t(k)], k);
    // The overall mode of the device: kept hidden; a choice only marks the base bytes changed.
    ui_->DevProfileTopPanel->hide();
    // A combination of the device's bits that no profile names selects no item: the list says
    // so with a question mark instead of standing empty.
    for (QComboBox *c : {ui_->DevProfilePirCombo, pirRegCombo_[0], pirRegCombo_[1], pirRegCombo_[2], pirRegCombo_[3],
                         modeCombo_[0], modeCombo_[1], modeCombo_[2], modeCombo_[3]})
        c->setPlaceholderText(QStringLiteral("?"));
}

void TTrVz2ProfileGroup::Connect()
{
    // -1 stands for the overall motion profile, 0 to 3 for the list of one regulator.
    connect(ui_->DevProfilePirCombo, &QComboBox::activated, this, [this] { PirComboChosen(-1); });
    for (int32_t n = 0; n < 4; ++n) {
        connect(pirRegCombo_[size_t(n)], &QComboBox::activated, this, [this, n] { PirComboChosen(n); });
        connect(modeCombo_[size_t(n)], &QComboBox::activated, this, [this, n] { ModeComboChosen(n); });
    }
    for (int32_t k = 0; k <= 4; ++k)
        connect(countBox_[size_t(k)], &QRadioButton::clicked, this, [this, k] { CountChosen(k); });
    // The new number starts from the model's count at the moment of the click, not from the radio
    // buttons. With two active regulators the buttons ask for one and three.
    connect(ui_->DevProfileRegCountDecBtn, &QPushButton::clicked, this,
            [this] { CountChosen(m_ ? m_->ActiveRegliCount() - 1 : -1); });
    connect(ui_->DevProfileRegCountIncBtn, &QPushButton::clicked, this,
            [this] { CountChosen(m_ ? m_->ActiveRegliCount() + 1 : -1); });
    // A choice here only sets the flag in the model; the chosen item is not read and no signal
    // follows.
    connect(ui_->DevProfileCombo, &QComboBox::activated, this, [this] {
        if (m_)
            m_->ChangeConfig = true;
    });
}

// The model is not owned and has to outlive its use here. Nothing is redrawn, so captions and
// updates must be called afterwards.
void TTrVz2ProfileGroup::Bind(TTrVz2SetupModel *model) { m_ = model; }

void TTrVz2ProfileGroup::SetCaptions()
{
    setTitle(L("Base/Config/OperationMode"));
    ui_->DevProfilePirGroup->setTitle(L("TRVZ/RxPir/Config/PresensSensor"));
    ui_->DevProfilePirLabel->setText(L("Base/Config/ConfigProfile"));
    ui_->DevProfileRegGroup->setTitle(L("TRVZ/Info/ObjTypeRegli"));
    ui_->DevProfileRegCountLabel->setText(L("Base/Config/Quantity"));
    for (int32_t n = 0; n < 4; ++n) {
        // Captions count from 1 while the arrays count from 0: for n = 0 each % in the text
        // becomes 1.
        const QString k = QString::number(n + 1);
        pirRegLabel_[size_t(n)]->setText(L("TRVZ/RxPir/Config/RegControlX").replace(QLatin1Char('%'), k));
        modeLabel_[size_t(n)]->setText(L("TRVZ/Regli/Config/ProfileForControllerX").replace(QLatin1Char('%'), k));
    }
    ui_->DevProfileRegGroup->setVisible(m_ && m_->PocetRegli > 0);
}

void TTrVz2ProfileGroup::DevProfilePirUpdate()
{
    if (!m_ || pirRefreshing_)
        return;
    pirRefreshing_ = true;
    const uint32_t w = PirProfileWord(*m_);
    // The motion profiles are put in the list once; later refreshes only move the selection.
    if (!pirItemsBuilt_) {
        pirItemsBuilt_ = true;
        SetItems(ui_->DevProfilePirCombo, PirProfileItems(*m_));
    }
    // The list itself serves as the store of the profiles, so its items are read back to find the
    // one that matches the word. With no match nothing is selected and the question mark appears.
    std::vector<TItem> items;
    for (int i = 0; i < ui_->DevProfilePirCombo->count(); ++i)
        items.push_back({ui_->DevProfilePirCombo->itemText(i), ui_->DevProfilePirCombo->itemData(i).toUInt()});
    Select(ui_->DevProfilePirCombo, PirProfileSelection(items, w));

    const bool pirOn = PirUsable(*m_) && (m_->NastaveniPIR[2] & 0x80);
    for (int32_t n = 0; n < 4; ++n) {
        const auto k = size_t(n);
        // Two conditions meet here: the regulator's mode panel is shown, as
        // DevProfileRegPartUpdate last decided, and motion is usable with bit 0x80 of its byte 2
        // set.
        pirRegPanel_[k]->setVisible(modePanelShown_[k] && pirOn);
        const uint32_t c = PirControlWord(*m_, n);
        std::vector<TItem> regItems;
        // The choices are rebuilt only when one of the bits in 0x2900 changes. Going from 0x2105
        // to 0x2107 keeps the list, as both give 0x2100; 0x0905 gives 0x0900 and rebuilds it.
        if ((c & 0x2900) != (pirRegItemsFor_[k] & 0x2900)) {
            pirRegItemsFor_[k] = c & 0x2900;
            regItems = PirRegItems(*m_, n, c);
            SetItems(pirRegCombo_[k], regItems);
        } else {
            for (int i = 0; i < pirRegCombo_[k]->count(); ++i)
                regItems.push_back({pirRegCombo_[k]->itemText(i), pirRegCombo_[k]->itemData(i).toUInt()});
        }
        Select(pirRegCombo_[k], PirRegSelection(regItems, c));
    }
    ui_->DevProfilePirGroup->setVisible(m_->HasFeature(1));
    pirRefreshing_ = false;
}

void TTrVz2ProfileGroup::DevProfileRegPartUpdate(int32_t A)
{
    if (!m_ || regRefreshing_)
        return;
    regRefreshing_ = true;
    for (int32_t k = 0; k <= 4; ++k) {
        QRadioButton *box = countBox_[size_t(k)];
        // With two regulators present the buttons 0, 1 and 2 are shown; 0 is there even without
        // any.
        box->setVisible(k == 0 || m_->PocetRegli >= k);
        if (box->isChecked() != (A == k)) {
            const QSignalBlocker block(box);
            // Qt does not let the checked button of an exclusive group be unchecked directly, so
            // exclusiveness is lifted for the moment of the change. The buttons can then be set
            // one by one in any order.
            box->setAutoExclusive(false);
            box->setChecked(A == k);
            box->setAutoExclusive(true);
        }
    }
    ui_->DevProfileRegCountDecBtn->setVisible(m_->PocetRegli > 0);
    ui_->DevProfileRegCountIncBtn->setVisible(m_->PocetRegli > 0);
    ui_->DevProfileRegCountDecBtn->setEnabled(A > 0);
    ui_->DevProfileRegCountIncBtn->setEnabled(A < m_->PocetRegli);
    for (int32_t n = 0; n < 4; ++n) {
        const uint32_t word = FillRegliProfileCombo(*m_, n, modeCombo_[size_t(n)]);
        // A regulator beyond the active count still gets its panel if bit 0x40 of its word is set.
        // With A = 1, panel 0 is shown in any case and panel 1 only with that bit.
        modePanelShown_[size_t(n)] = n < A || (word & 0x40);
        modePanel_[size_t(n)]->setVisible(modePanelShown_[size_t(n)]);
    }
    regRefreshing_ = false;
    // Comes last because it reads modePanelShown_, which the loop above has just set.
    DevProfilePirUpdate();
}

void TTrVz2ProfileGroup::PirComboChosen(int32_t which)
{
    if (!m_ || pirRefreshing_)
        return;
    QComboBox *combo = which < 0 ? ui_->DevProfilePirCombo : pirRegCombo_[size_t(which)];
    // With no item selected there is no value to apply, and currentData() would read as 0.
    if (combo->currentIndex() < 0)
        return;
    const uint32_t v = combo->currentData().toUInt();
    const bool changed = which < 0 ? ChoosePirProfile(*m_, v) : ChoosePirRegProfile(*m_, which, v);
    // Sent only when the model reports a real change, unlike the two handlers below.
    if (changed)
        emit ShadowsChanged();
}

void TTrVz2ProfileGroup::ModeComboChosen(int32_t n)
{
    if (!m_ || regRefreshing_)
        return;
    QComboBox *combo = modeCombo_[size_t(n)];
    // The profile is applied only to a regulator the device has, but the signal goes out either
    // way, so the owner can bring the list back in line with the model.
    if (combo->currentIndex() >= 0 && n < m_->PocetRegli)
        ApplyRegliProfile(*m_, n, combo->currentData().toUInt());
    emit ShadowsChanged();
}

void TTrVz2ProfileGroup::CountChosen(int32_t N)
{
    if (!m_ || regRefreshing_)
        return;
    SetRegliCount(*m_, N);
    // Also a number out of range or unchanged refreshes, so the radio buttons show the truth.
    emit ShadowsChanged();
}
