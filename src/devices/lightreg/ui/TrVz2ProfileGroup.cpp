#include "devices/lightreg/ui/TrVz2ProfileGroup.h"

#include "base/LanguageTexts.h"
#include "base/ui/ControlHelpers.h"
#include "devices/lightreg/TrVz2Profiles.h"
#include "devices/lightreg/TrVz2SetupModel.h"
#include "model/AppSetup.h"
#include "model/Element.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

using namespace TrVz2Profiles;

bool DroppedDown(const QComboBox *combo) { return combo->view() && combo->view()->isVisible(); }

// Item index set to the word's text and value (added past the end); -1 while the list is open.
int32_t RegliProfileItemSet(QComboBox *combo, int32_t index, const TItem &item)
{
    if (DroppedDown(combo))
        return -1;
    if (index < combo->count()) {
        if (combo->itemText(index) != item.Text)
            combo->setItemText(index, item.Text);
        if (combo->itemData(index).toUInt() != item.Value || !combo->itemData(index).isValid())
            combo->setItemData(index, QVariant::fromValue(item.Value));
        return index;
    }
    combo->addItem(item.Text, QVariant::fromValue(item.Value));
    return combo->count() - 1;
}

void SetItems(QComboBox *combo, const std::vector<TItem> &items)
{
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

QWidget *Row(QWidget *parent, const QString &name, QLabel *&label, QComboBox *&combo)
{
    auto *panel = new QWidget(parent);
    panel->setObjectName(name);
    auto *lay = new QHBoxLayout(panel);
    lay->setContentsMargins(0, 0, 0, 0);
    label = new QLabel(panel);
    label->setMinimumWidth(90);
    combo = new QComboBox(panel);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(24);
    lay->addWidget(label);
    lay->addWidget(combo, 1);
    return panel;
}

} // namespace

uint32_t FillRegliProfileCombo(const TTrVz2SetupModel &m, int32_t n, QComboBox *combo, bool templateCombo)
{
    const std::vector<uint32_t> words = RegliProfileWords(m, n, IsDbgModeEnabled());
    const uint32_t word = words.front();
    if (!combo || DroppedDown(combo))
        return word;
    const QSignalBlocker block(combo);
    int32_t index = 0;
    for (size_t i = 0; i < words.size(); ++i)
        if (RegliProfileItemSet(combo, index, RegliProfileItem(m, words[i], templateCombo && i == 0)) >= 0)
            ++index;
    while (combo->count() > index)
        combo->removeItem(combo->count() - 1);
    combo->setCurrentIndex(0);
    return word;
}

TTrVz2ProfileGroup::TTrVz2ProfileGroup(QWidget *parent) : QGroupBox(parent)
{
    setObjectName(QStringLiteral("DevProfileGroup"));
    Build();
}

QString TTrVz2ProfileGroup::L(const char *path) const
{
    return LngText(m_ && m_->Prvek() ? m_->Prvek()->lngSoubor : nullptr, QLatin1String(path));
}

void TTrVz2ProfileGroup::Build()
{
    auto *lay = new QVBoxLayout(this);

    // The motion-sensor part.
    pirGroup_ = new QGroupBox(this);
    pirGroup_->setObjectName(QStringLiteral("DevProfilePirGroup"));
    auto *pirLay = new QVBoxLayout(pirGroup_);
    QWidget *pirTop = Row(pirGroup_, QStringLiteral("DevProfilePirTopPanel"), pirLabel_, pirCombo_);
    pirLabel_->setObjectName(QStringLiteral("DevProfilePirLabel"));
    pirCombo_->setObjectName(QStringLiteral("DevProfilePirCombo"));
    pirLay->addWidget(pirTop);
    for (int32_t n = 0; n < 4; ++n) {
        pirRegPanel_[size_t(n)] = Row(pirGroup_, QStringLiteral("DevProfilePirReg%1Panel").arg(n),
                                      pirRegLabel_[size_t(n)], pirRegCombo_[size_t(n)]);
        pirRegLabel_[size_t(n)]->setObjectName(QStringLiteral("DevProfilePirReg%1Label").arg(n));
        pirRegCombo_[size_t(n)]->setObjectName(QStringLiteral("DevProfilePirReg%1Combo").arg(n));
        pirLay->addWidget(pirRegPanel_[size_t(n)]);
        connect(pirRegCombo_[size_t(n)], &QComboBox::activated, this, [this, n] { PirComboChosen(n); });
    }
    connect(pirCombo_, &QComboBox::activated, this, [this] { PirComboChosen(-1); });
    lay->addWidget(pirGroup_);

    // The regulator part.
    regGroup_ = new QGroupBox(this);
    regGroup_->setObjectName(QStringLiteral("DevProfileRegGroup"));
    auto *regLay = new QVBoxLayout(regGroup_);
    auto *countRow = new QHBoxLayout;
    countLabel_ = new QLabel(regGroup_);
    countLabel_->setObjectName(QStringLiteral("DevProfileRegCountLabel"));
    countRow->addWidget(countLabel_);
    for (int32_t k = 0; k <= 4; ++k) {
        auto *box = new QRadioButton(QString::number(k), regGroup_);
        box->setObjectName(QStringLiteral("DevProfileRegCount%1Box").arg(k));
        SetControlTag(box, k);
        countBox_[size_t(k)] = box;
        countRow->addWidget(box);
        connect(box, &QRadioButton::clicked, this, [this, k] { CountChosen(k); });
    }
    decBtn_ = new QPushButton(QStringLiteral("-"), regGroup_);
    decBtn_->setObjectName(QStringLiteral("DevProfileRegCountDecBtn"));
    incBtn_ = new QPushButton(QStringLiteral("+"), regGroup_);
    incBtn_->setObjectName(QStringLiteral("DevProfileRegCountIncBtn"));
    for (QPushButton *b : {decBtn_, incBtn_})
        countRow->addWidget(b);
    countRow->addStretch(1);
    connect(decBtn_, &QPushButton::clicked, this, [this] { CountChosen(m_ ? m_->ActiveRegliCount() - 1 : -1); });
    connect(incBtn_, &QPushButton::clicked, this, [this] { CountChosen(m_ ? m_->ActiveRegliCount() + 1 : -1); });
    regLay->addLayout(countRow);
    for (int32_t n = 0; n < 4; ++n) {
        modePanel_[size_t(n)] = Row(regGroup_, QStringLiteral("DevProfileReg%1ModePanel").arg(n), modeLabel_[size_t(n)],
                                    modeCombo_[size_t(n)]);
        modeLabel_[size_t(n)]->setObjectName(QStringLiteral("DevProfileReg%1ModeLabel").arg(n));
        modeCombo_[size_t(n)]->setObjectName(QStringLiteral("DevProfileReg%1ModeCombo").arg(n));
        regLay->addWidget(modePanel_[size_t(n)]);
        connect(modeCombo_[size_t(n)], &QComboBox::activated, this, [this, n] { ModeComboChosen(n); });
    }
    lay->addWidget(regGroup_);

    // The overall mode of the device: kept hidden; a choice only marks the base bytes changed.
    topPanel_ = new QWidget(this);
    topPanel_->setObjectName(QStringLiteral("DevProfileTopPanel"));
    auto *topLay = new QHBoxLayout(topPanel_);
    topLay->setContentsMargins(0, 0, 0, 0);
    devProfileCombo_ = new QComboBox(topPanel_);
    devProfileCombo_->setObjectName(QStringLiteral("DevProfileCombo"));
    devProfileCombo_->addItems({QStringLiteral("Users full config"), QStringLiteral("Only move detect"),
                                QStringLiteral("Only regulator"), QStringLiteral("Only curve regulator")});
    topLay->addWidget(devProfileCombo_);
    topPanel_->hide();
    connect(devProfileCombo_, &QComboBox::activated, this, [this] {
        if (m_)
            m_->ChangeConfig = true;
    });
    lay->addWidget(topPanel_);
    lay->addStretch(1);
}

void TTrVz2ProfileGroup::Bind(TTrVz2SetupModel *model) { m_ = model; }

void TTrVz2ProfileGroup::SetCaptions()
{
    setTitle(L("Base/Config/OperationMode"));
    pirGroup_->setTitle(L("TRVZ/RxPir/Config/PresensSensor"));
    pirLabel_->setText(L("Base/Config/ConfigProfile"));
    regGroup_->setTitle(L("TRVZ/Info/ObjTypeRegli"));
    countLabel_->setText(L("Base/Config/Quantity"));
    for (int32_t n = 0; n < 4; ++n) {
        const QString k = QString::number(n + 1);
        pirRegLabel_[size_t(n)]->setText(L("TRVZ/RxPir/Config/RegControlX").replace(QLatin1Char('%'), k));
        modeLabel_[size_t(n)]->setText(L("TRVZ/Regli/Config/ProfileForControllerX").replace(QLatin1Char('%'), k));
    }
    regGroup_->setVisible(m_ && m_->PocetRegli > 0);
}

void TTrVz2ProfileGroup::DevProfilePirUpdate()
{
    if (!m_ || pirRefreshing_)
        return;
    pirRefreshing_ = true;
    const uint32_t w = PirProfileWord(*m_);
    if (!pirItemsBuilt_) {
        pirItemsBuilt_ = true;
        SetItems(pirCombo_, PirProfileItems(*m_));
    }
    std::vector<TItem> items;
    for (int i = 0; i < pirCombo_->count(); ++i)
        items.push_back({pirCombo_->itemText(i), pirCombo_->itemData(i).toUInt()});
    Select(pirCombo_, PirProfileSelection(items, w));

    const bool pirOn = PirUsable(*m_) && (m_->NastaveniPIR[2] & 0x80);
    for (int32_t n = 0; n < 4; ++n) {
        const auto k = size_t(n);
        pirRegPanel_[k]->setVisible(modePanelShown_[k] && pirOn);
        const uint32_t c = PirControlWord(*m_, n);
        std::vector<TItem> regItems;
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
    pirGroup_->setVisible(m_->HasFeature(1));
    pirRefreshing_ = false;
}

void TTrVz2ProfileGroup::DevProfileRegPartUpdate(int32_t A)
{
    if (!m_ || regRefreshing_)
        return;
    regRefreshing_ = true;
    for (int32_t k = 0; k <= 4; ++k) {
        QRadioButton *box = countBox_[size_t(k)];
        box->setVisible(k == 0 || m_->PocetRegli >= k);
        if (box->isChecked() != (A == k)) {
            const QSignalBlocker block(box);
            box->setAutoExclusive(false);
            box->setChecked(A == k);
            box->setAutoExclusive(true);
        }
    }
    decBtn_->setVisible(m_->PocetRegli > 0);
    incBtn_->setVisible(m_->PocetRegli > 0);
    decBtn_->setEnabled(A > 0);
    incBtn_->setEnabled(A < m_->PocetRegli);
    for (int32_t n = 0; n < 4; ++n) {
        const uint32_t word = FillRegliProfileCombo(*m_, n, modeCombo_[size_t(n)]);
        modePanelShown_[size_t(n)] = n < A || (word & 0x40);
        modePanel_[size_t(n)]->setVisible(modePanelShown_[size_t(n)]);
    }
    regRefreshing_ = false;
    DevProfilePirUpdate();
}

void TTrVz2ProfileGroup::PirComboChosen(int32_t which)
{
    if (!m_ || pirRefreshing_)
        return;
    QComboBox *combo = which < 0 ? pirCombo_ : pirRegCombo_[size_t(which)];
    if (combo->currentIndex() < 0)
        return;
    const uint32_t v = combo->currentData().toUInt();
    const bool changed = which < 0 ? ChoosePirProfile(*m_, v) : ChoosePirRegProfile(*m_, which, v);
    if (changed)
        emit ShadowsChanged();
}

void TTrVz2ProfileGroup::ModeComboChosen(int32_t n)
{
    if (!m_ || regRefreshing_)
        return;
    QComboBox *combo = modeCombo_[size_t(n)];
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
