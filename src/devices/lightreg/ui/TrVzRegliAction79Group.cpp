#include "devices/lightreg/ui/TrVzRegliAction79Group.h"

#include "base/LanguageTexts.h"
#include "model/AppSetup.h"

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

template <class T>
T *named(T *w, const char *name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

QString Text(const char *path) { return LngText(QLatin1String(path)); }

// Fills a list only when its items changed, then selects the value (nothing when it is missing).
void fill(QComboBox *combo, const TRegliItems &items, int32_t value)
{
    const QSignalBlocker block(combo);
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

TRegliItems TwoBitItems(const char *path)
{
    TRegliItems items;
    for (int32_t i = 0; i <= 2; ++i)
        items.emplace_back(LngText(QLatin1String(path) + QString::number(i)), i);
    return items;
}

QString Hex(uint32_t v, int digits) { return QStringLiteral("%1").arg(v, digits, 16, QLatin1Char('0')).toUpper(); }

// A list that shows its long texts when open and keeps the group narrow when closed.
QComboBox *list(const char *name, int chars)
{
    auto *c = named(new QComboBox, name);
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    c->setMinimumContentsLength(chars);
    c->setMaxVisibleItems(20);
    return c;
}

} // namespace

TTrVzRegliSpecialGroup::TTrVzRegliSpecialGroup(TTrVzRegliSpecial &special, QWidget *parent)
    : QWidget(parent), special_(special)
{
    setObjectName(QStringLiteral("SpecialPanel"));
    Build();
    Refresh(0, TLayout::Second);
}

void TTrVzRegliSpecialGroup::Build()
{
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);

    // ---- on side ----
    onGroup_ = named(new QGroupBox(Text("Regli/Control/SpecialGroup")), "SpecialGroup");
    auto *on = new QGridLayout(onGroup_);
    txRegBox_ = named(new QCheckBox(Text("Regli/Control/SpecialTxRegli")), "SpecialBit7RqTxRegBox");
    txRegBox_->setToolTip(txRegBox_->text());
    txLightBox_ = named(new QCheckBox(Text("Regli/Control/SpecialTxLight")), "SpecialBit6RqTxLightBox");
    on->addWidget(txRegBox_, 0, 0, 1, 3);
    on->addWidget(txLightBox_, 1, 0, 1, 3);
    auto *bits = new QHBoxLayout;
    for (int32_t i = 0; i < 6; ++i) {
        const int32_t bit = 5 - i;
        auto *box = new QCheckBox(QString::number(bit));
        box->setObjectName(QStringLiteral("SpecialOlderBit%1Box").arg(bit));
        plainBits_[size_t(i)] = box;
        bits->addWidget(box);
        connect(box, &QCheckBox::toggled, this, [this, bit](bool c) {
            if (refreshing_)
                return;
            special_.SetOnBit(uint8_t(1 << bit), c);
            Edited();
        });
    }
    bits->addStretch(1);
    on->addLayout(bits, 2, 0, 1, 3);
    onPirLabel_ = named(new QLabel(Text("Regli/Control/PirAction")), "SOnPirRegDisabledLabel");
    onPirCombo_ = list("SOnPirRegDisabledCombo", 12);
    onOffsetLabel_ = named(new QLabel(Text("Regli/Control/OutputOffset")), "SOnOffsetDisabledLabel");
    onOffsetCombo_ = list("SOnOffsetDisabledCombo", 12);
    fill(onPirCombo_, TwoBitItems("Regli/Control/PirAction"), 0);
    fill(onOffsetCombo_, TwoBitItems("Regli/Control/OutputOffset"), 0);
    on->addWidget(onPirLabel_, 3, 0);
    on->addWidget(onPirCombo_, 3, 1, 1, 2);
    on->addWidget(onOffsetLabel_, 4, 0);
    on->addWidget(onOffsetCombo_, 4, 1, 1, 2);

    // Condition.
    csLabel_ = named(new QLabel(Text("Regli/Control/ExecuteFunction")), "SpecialCSLabel");
    csCombo_ = list("SpecialCSCombo", 24);
    on->addWidget(csLabel_, 5, 0);
    on->addWidget(csCombo_, 5, 1, 1, 2);

    // Special mode: the caption names the four lists below it.
    modeLabel_ = named(new QLabel(SpecialModeText(-1)), "SpecialModeLabel");
    modeLabel_->setWordWrap(true);
    on->addWidget(modeLabel_, 6, 0, 1, 3);
    auto *mode = new QHBoxLayout;
    modeCombo_ = list("SpecialSetModeCombo", 12);
    dimmTimeCombo_ = list("SpecialDimmTimeCombo", 6);
    highTimeCombo_ = list("SpecialHighTimeCombo", 6);
    lowTimeCombo_ = list("SpecialLowTimeCombo", 6);
    fill(modeCombo_, TTrVzRegliSpecial::ModeItems(), 0);
    fill(dimmTimeCombo_, TTrVzRegliSpecial::ModeTimerItems(8), 0);
    fill(highTimeCombo_, TTrVzRegliSpecial::ModeTimerItems(6), 0);
    fill(lowTimeCombo_, TTrVzRegliSpecial::ModeTimerItems(4), 0);
    modeBtn_ = named(new QToolButton, "SpecialSetModeBtn");
    modeBtn_->setText(QStringLiteral("<"));
    mode->addWidget(modeCombo_, 2);
    mode->addWidget(dimmTimeCombo_, 1);
    mode->addWidget(highTimeCombo_, 1);
    mode->addWidget(lowTimeCombo_, 1);
    mode->addWidget(modeBtn_);
    on->addLayout(mode, 7, 0, 1, 3);

    // Configuration write.
    configPanel_ = named(new QWidget, "SpecialConfigGroup");
    auto *cfg = new QGridLayout(configPanel_);
    cfg->setContentsMargins(0, 0, 0, 0);
    configLabel_ = named(new QLabel(Text("Regli/Control/SpecialWriteCfg/ChangeConfig")), "SpecialConfigLabel");
    kind1Box_ = named(new QCheckBox(Text("Regli/Control/SpecialWriteCfg/ChangeConfig")), "SpecialBit4Box");
    kind2Box_ = named(new QCheckBox(QStringLiteral("2")), "SpecialBit5Box");
    auto *kinds = new QHBoxLayout;
    kinds->addWidget(configLabel_);
    kinds->addWidget(kind1Box_);
    kinds->addWidget(kind2Box_);
    kinds->addStretch(1);
    cfg->addLayout(kinds, 0, 0, 1, 3);
    paramLabel_ = named(new QLabel(Text("Regli/Control/SpecialWriteCfg/ParamName")), "SpecialConfigParamNameLabel");
    paramLabel_->installEventFilter(this);
    paramCombo_ = list("SpecialConfigParamNameCombo", 24);
    cfg->addWidget(paramLabel_, 1, 0);
    cfg->addWidget(paramCombo_, 1, 1, 1, 2);
    valueLabel_ = named(new QLabel(Text("Regli/Control/SpecialWriteCfg/WriteValue")), "SpecialConfigNewValLabel");
    valueCombo_ = list("SpecialConfigNewValCombo", 20);
    valueBtn_ = named(new QToolButton, "SpecialConfigNewValBtn");
    valueBtn_->setText(QStringLiteral("<"));
    cfg->addWidget(valueLabel_, 2, 0);
    cfg->addWidget(valueCombo_, 2, 1);
    cfg->addWidget(valueBtn_, 2, 2);
    valueBar_ = named(new QSlider(Qt::Horizontal), "SpecialConfigNewValBar");
    cfg->addWidget(valueBar_, 3, 1, 1, 2);
    applyBox_ = named(new QCheckBox(Text("Regli/Control/SpecialWriteCfg/ApplyNewValue")), "SpecialConfigApplyBox");
    cfg->addWidget(applyBox_, 4, 1, 1, 2);
    cfg->setColumnStretch(1, 1);
    on->addWidget(configPanel_, 8, 0, 1, 3);
    on->setColumnStretch(1, 1);
    root->addWidget(onGroup_);

    // ---- off side (0x7A) ----
    offGroup_ = named(new QGroupBox, "SpecialOffGroup");
    auto *off = new QGridLayout(offGroup_);
    static const char *const offNames[4] = {"SpecialOffBit7RqTxRegBox", "SpecialOffBit6RqTxLightBox",
                                            "SpecialOffBit5Box", "SpecialOffBit4Box"};
    const QString offTexts[4] = {txRegBox_->text(), txLightBox_->text(), QStringLiteral("5"), QStringLiteral("4")};
    for (int32_t i = 0; i < 4; ++i) {
        auto *box = named(new QCheckBox(offTexts[i]), offNames[i]);
        offBits_[size_t(i)] = box;
        off->addWidget(box, i, 0, 1, 3);
        const uint8_t bit = uint8_t(0x80 >> i);
        connect(box, &QCheckBox::toggled, this, [this, bit](bool c) {
            if (refreshing_)
                return;
            special_.SetOffBit(bit, c);
            Edited();
        });
    }
    offPirLabel_ = named(new QLabel(Text("Regli/Control/PirAction")), "SOffPirRegDisabledLabel");
    offPirCombo_ = list("SOffPirRegDisabledCombo", 12);
    offOffsetLabel_ = named(new QLabel(Text("Regli/Control/OutputOffset")), "SOffOffsetDisabledLabel");
    offOffsetCombo_ = list("SOffOffsetDisabledCombo", 12);
    fill(offPirCombo_, TwoBitItems("Regli/Control/PirAction"), 0);
    fill(offOffsetCombo_, TwoBitItems("Regli/Control/OutputOffset"), 0);
    off->addWidget(offPirLabel_, 4, 0);
    off->addWidget(offPirCombo_, 4, 1, 1, 2);
    off->addWidget(offOffsetLabel_, 5, 0);
    off->addWidget(offOffsetCombo_, 5, 1, 1, 2);
    off->setColumnStretch(1, 1);
    root->addWidget(offGroup_);

    // ---- edits ----
    auto onBox = [this](QCheckBox *box, uint8_t bit) {
        connect(box, &QCheckBox::toggled, this, [this, bit](bool c) {
            if (refreshing_)
                return;
            special_.SetOnBit(bit, c);
            Edited();
        });
    };
    onBox(txRegBox_, 0x80);
    onBox(txLightBox_, 0x40);
    auto onCombo = [this](QComboBox *combo, auto apply) {
        connect(combo, &QComboBox::activated, this, [this, combo, apply](int index) {
            if (refreshing_ || index < 0)
                return;
            apply(combo->itemData(index).toInt());
            Edited();
        });
    };
    onCombo(onPirCombo_, [this](int32_t v) { special_.SetOnPir(v); });
    onCombo(onOffsetCombo_, [this](int32_t v) { special_.SetOnOffset(v); });
    onCombo(offPirCombo_, [this](int32_t v) { special_.SetOffPir(v); });
    onCombo(offOffsetCombo_, [this](int32_t v) { special_.SetOffOffset(v); });
    onCombo(csCombo_, [this](int32_t v) { special_.SetCondition(v); });
    onCombo(modeCombo_, [this](int32_t v) { special_.SetModeRegli(v); });
    onCombo(dimmTimeCombo_, [this](int32_t v) { special_.SetModeTimer(0x300, v); });
    onCombo(highTimeCombo_, [this](int32_t v) { special_.SetModeTimer(0xC0, v); });
    onCombo(lowTimeCombo_, [this](int32_t v) { special_.SetModeTimer(0x30, v); });
    onCombo(paramCombo_, [this](int32_t v) { special_.ChooseParam(uint32_t(v)); });
    onCombo(valueCombo_, [this](int32_t v) { special_.ChooseValue(v); });
    connect(modeBtn_, &QToolButton::clicked, this, [this] {
        special_.ModePresetClick();
        Edited();
    });
    auto kindBoxes = [this] {
        if (refreshing_)
            return;
        special_.SetKindBoxes(kind1Box_->isChecked(), kind2Box_->isChecked());
        Edited();
    };
    connect(kind1Box_, &QCheckBox::toggled, this, kindBoxes);
    connect(kind2Box_, &QCheckBox::toggled, this, kindBoxes);
    connect(valueBar_, &QSlider::valueChanged, this, [this](int position) {
        if (refreshing_)
            return;
        const int index = valueCombo_->count() - 1 - position;
        if (index < 0 || index >= valueCombo_->count())
            return;
        special_.ChooseValue(valueCombo_->itemData(index).toInt());
        Edited();
    });
    connect(valueBtn_, &QToolButton::clicked, this, [this] {
        const TRegliItems items = special_.ValueItems();
        const int32_t target = special_.PresetTarget(items, valueCombo_->currentIndex());
        if (target < 0)
            return;
        special_.ChooseValue(items[size_t(target)].second);
        Edited();
    });
    connect(applyBox_, &QCheckBox::toggled, this, [this](bool c) {
        if (refreshing_ || !applyBox_->isVisibleTo(this))
            return;
        special_.SetApply(c);
        Edited();
    });
}

bool TTrVzRegliSpecialGroup::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == paramLabel_ && event->type() == QEvent::MouseButtonDblClick) {
        debugLabel_ = true;
        RefreshConfig();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TTrVzRegliSpecialGroup::Edited()
{
    Refresh(fnc_, layout_);
    emit Changed();
}

void TTrVzRegliSpecialGroup::Refresh(int32_t fnc, TLayout layout)
{
    fnc_ = fnc;
    layout_ = layout;
    refreshing_ = true;
    const bool special = fnc == FncSpecial || fnc == FncSpecialOnOff;
    const bool onOff = fnc == FncSpecialOnOff;
    const bool older = layout == TLayout::Older;
    const bool debug = IsDbgModeEnabled();
    setVisible(special);

    // On side.
    const QString title = Text("Regli/Control/SpecialGroup");
    onGroup_->setTitle(onOff ? title + QStringLiteral(" - ") + Text("Regli/Control/SetOn") : title);
    txRegBox_->setChecked(special_.On & 0x80);
    txLightBox_->setChecked(special_.On & 0x40);
    for (int32_t i = 0; i < 6; ++i) {
        plainBits_[size_t(i)]->setVisible(older && debug);
        plainBits_[size_t(i)]->setChecked(special_.On & (1 << (5 - i)));
    }
    for (QWidget *w : {static_cast<QWidget *>(onPirLabel_), static_cast<QWidget *>(onPirCombo_),
                       static_cast<QWidget *>(onOffsetLabel_), static_cast<QWidget *>(onOffsetCombo_)})
        w->setVisible(!older);
    fill(onPirCombo_, TwoBitItems("Regli/Control/PirAction"), special_.OnPir());
    fill(onOffsetCombo_, TwoBitItems("Regli/Control/OutputOffset"), special_.OnOffset());

    // Condition and special mode: 0x79 of the second layout on newer regulators.
    const bool full = fnc == FncSpecial && layout == TLayout::Second && special_.Context.Version >= 2;
    const bool csShown = full && special_.ConditionShown();
    csLabel_->setVisible(csShown);
    csCombo_->setVisible(csShown);
    if (csShown) {
        QPalette pal = csLabel_->palette();
        pal.setColor(QPalette::WindowText,
                     special_.ConditionWarning() ? QColor(Qt::red) : palette().color(QPalette::WindowText));
        csLabel_->setPalette(pal);
        fill(csCombo_, special_.ConditionItems(), special_.Condition());
    }
    for (QWidget *w : {static_cast<QWidget *>(modeLabel_), static_cast<QWidget *>(modeCombo_),
                       static_cast<QWidget *>(dimmTimeCombo_), static_cast<QWidget *>(highTimeCombo_),
                       static_cast<QWidget *>(lowTimeCombo_), static_cast<QWidget *>(modeBtn_)})
        w->setVisible(full);
    fill(modeCombo_, TTrVzRegliSpecial::ModeItems(), special_.ModeRegli());
    fill(dimmTimeCombo_, TTrVzRegliSpecial::ModeTimerItems(8), special_.Mode & 0x300);
    fill(highTimeCombo_, TTrVzRegliSpecial::ModeTimerItems(6), special_.Mode & 0xC0);
    fill(lowTimeCombo_, TTrVzRegliSpecial::ModeTimerItems(4), special_.Mode & 0x30);

    // Configuration write.
    const bool kindRow = full;
    configLabel_->setVisible(kindRow);
    kind1Box_->setVisible(false);
    kind2Box_->setVisible(kindRow && debug);
    kind1Box_->setChecked(special_.WriteCfg & 0x10000000);
    kind2Box_->setChecked(special_.WriteCfg & 0x20000000);
    configPanel_->setVisible(fnc == FncSpecial && layout == TLayout::Second && special_.Context.Version > 0);
    if (configPanel_->isVisibleTo(this))
        RefreshConfig();

    // Off side.
    offGroup_->setVisible(onOff);
    offGroup_->setTitle(title + QStringLiteral(" - ") + Text("Regli/Control/SetOff"));
    for (int32_t i = 0; i < 4; ++i) {
        offBits_[size_t(i)]->setVisible(i < 2 || debug);
        offBits_[size_t(i)]->setChecked(special_.Off & (0x80 >> i));
    }
    fill(offPirCombo_, TwoBitItems("Regli/Control/PirAction"), special_.OffPir());
    fill(offOffsetCombo_, TwoBitItems("Regli/Control/OutputOffset"), special_.OffOffset());
    refreshing_ = false;
    updateGeometry();
}

void TTrVzRegliSpecialGroup::RefreshConfig()
{
    const bool was = refreshing_;
    refreshing_ = true;
    const uint32_t key = special_.CurrentKey();
    fill(paramCombo_, special_.ParamItems(), int32_t(key));
    paramLabel_->setText(debugLabel_ ? QStringLiteral("DBG: ") + Hex(special_.WriteCfg, 8) + QLatin1Char('/') +
                                           Hex(special_.WriteCfgValue, 2)
                                     : Text("Regli/Control/SpecialWriteCfg/ParamName"));
    const bool applyOffered = special_.ApplyOffered();
    // A write whose parameter offers no apply box never asks for it.
    if (!applyOffered && special_.Apply())
        special_.SetApply(false);
    applyBox_->setVisible(applyOffered);
    applyBox_->setChecked(special_.Apply());
    const TRegliItems values = key ? special_.ValueItems() : TRegliItems{};
    const bool valuesShown = key != 0 && !values.empty();
    for (QWidget *w : {static_cast<QWidget *>(valueLabel_), static_cast<QWidget *>(valueCombo_),
                       static_cast<QWidget *>(valueBar_), static_cast<QWidget *>(valueBtn_)})
        w->setVisible(valuesShown);
    fill(valueCombo_, values, special_.CurrentValue());
    {
        const QSignalBlocker block(valueBar_);
        const int count = valueCombo_->count();
        valueBar_->setRange(0, std::max(0, count - 1));
        valueBar_->setValue(count - 1 - std::max(0, valueCombo_->currentIndex()));
    }
    refreshing_ = was;
}
