#include "devices/lightreg/ui/TrVz2CmdForm.h"

#include "base/LanguageTexts.h"
#include "model/Element.h"
#include "model/Object.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString lng(const char *path) { return LngText(QLatin1String(path)); }

template <class T>
T *named(T *w, const QString &name)
{
    w->setObjectName(name);
    return w;
}

void fill(QComboBox *combo, const TRegliItems &items, int32_t index)
{
    const QSignalBlocker block(combo);
    bool same = combo->count() == int(items.size());
    for (int i = 0; same && i < combo->count(); ++i)
        same = combo->itemData(i).toInt() == items[size_t(i)].second;
    if (!same) {
        combo->clear();
        for (const auto &[text, value] : items)
            combo->addItem(text, value);
    }
    combo->setCurrentIndex(index);
}

} // namespace

TTRVZ2CmdForm::TTRVZ2CmdForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TTRVZ2CmdForm"));
    setWindowTitle(lng("Regli/State/Control"));
    Build();
}

void TTRVZ2CmdForm::Build()
{
    auto *root = new QVBoxLayout(this);
    auto *quickRow = new QHBoxLayout;
    root->addLayout(quickRow);
    modeGroup_ = named(new QGroupBox(lng("Regli/Control/RegliMode")), QStringLiteral("SetModeGroup"));
    auto *modeRow = new QHBoxLayout(modeGroup_);
    pirGroup_ = named(new QGroupBox(lng("Regli/Control/PirAction")), QStringLiteral("SetPirRegGroup"));
    auto *pirRow = new QVBoxLayout(pirGroup_);
    offsetGroup_ = named(new QGroupBox(lng("Regli/Control/OutputOffset")), QStringLiteral("SetOffsetGroup"));
    auto *offsetRow = new QVBoxLayout(offsetGroup_);
    for (const TTrVz2CmdModel::TQuick &q : TTrVz2CmdModel::QuickButtons()) {
        QAbstractButton *b = nullptr;
        if (QLatin1String(q.Name) == QLatin1String("SetModeDimmBtn")) {
            dimmButton_ = new QToolButton;
            dimmButton_->setPopupMode(QToolButton::MenuButtonPopup);
            dimmButton_->setToolButtonStyle(Qt::ToolButtonTextOnly);
            auto *menu = named(new QMenu(dimmButton_), QStringLiteral("SetModeDimmPopupMenu"));
            for (const auto &[caption, level] : TTrVz2CmdModel::DimmItems()) {
                QAction *a = menu->addAction(caption);
                connect(a, &QAction::triggered, this, [this, level = level] {
                    model_.BuildDimm(level);
                    Chosen();
                });
            }
            dimmButton_->setMenu(menu);
            b = dimmButton_;
        } else {
            b = new QPushButton;
        }
        b->setObjectName(QLatin1String(q.Name));
        b->setText(lng(q.Caption));
        if (q.Hint)
            b->setToolTip(lng(q.Hint));
        connect(b, &QAbstractButton::clicked, this, [this, tag = q.Tag] {
            model_.BuildQuick(tag);
            Chosen();
        });
        const uint32_t b1 = (q.Tag >> 16) & 0xFF;
        if (b1 == 0xA4 || b1 == 0xA8)
            pirRow->addWidget(b);
        else if (b1 == 0xA1 || b1 == 0xA2)
            offsetRow->addWidget(b);
        else
            modeRow->addWidget(b);
        quick_.push_back(b);
    }
    quickRow->addWidget(modeGroup_, 1);
    quickRow->addWidget(pirGroup_);
    quickRow->addWidget(offsetGroup_);

    cmdGroup_ = named(new QGroupBox(lng("Regli/State/Control")), QStringLiteral("CmdGroup"));
    auto *cmdRow = new QHBoxLayout(cmdGroup_);
    root->addWidget(cmdGroup_);
    auto *modeBox = named(new QGroupBox(lng("Regli/Control/RegliMode")), QStringLiteral("CmdModeGroup"));
    auto *modeCol = new QVBoxLayout(modeBox);
    modes_ = new QButtonGroup(this);
    for (size_t i = 0; i < TTrVz2CmdModel::ModeItems().size(); ++i) {
        auto *rb =
            named(new QRadioButton(lng(TTrVz2CmdModel::ModeItems()[i].first)), QStringLiteral("CmdModeItem%1").arg(i));
        modes_->addButton(rb, int(i));
        modeCol->addWidget(rb);
    }
    modeCol->addStretch(1);
    connect(modes_, &QButtonGroup::idClicked, this, [this](int id) {
        if (updating_)
            return;
        model_.SetMode(id);
        Update();
    });
    cmdRow->addWidget(modeBox);

    auto *right = new QVBoxLayout;
    cmdRow->addLayout(right, 1);
    timerGroup_ = named(new QGroupBox(lng("Regli/Config/AutoTimes")), QStringLiteral("CmdTimerGroup"));
    auto *tg = new QGridLayout(timerGroup_);
    const char *labels[3] = {"Regli/Control/SetLowTime", "Regli/Control/SetHighTime", "Regli/Control/SetDimmTime"};
    const char *names[3] = {"Low", "Normal", "Dimm"};
    for (int l = 0; l < 3; ++l) {
        timeLabel_[size_t(l)] = named(new QLabel(lng(labels[l])), QStringLiteral("Cmd%1TimeLabel").arg(names[l]));
        timeCombo_[size_t(l)] = named(new QComboBox, QStringLiteral("Cmd%1TimeCombo").arg(names[l]));
        timeCombo_[size_t(l)]->setMaxVisibleItems(20);
        timeButton_[size_t(l)] =
            named(new QPushButton(QStringLiteral("<--")), QStringLiteral("Cmd%1TimeBtn").arg(names[l]));
        tg->addWidget(timeLabel_[size_t(l)], l, 0);
        tg->addWidget(timeCombo_[size_t(l)], l, 1);
        tg->addWidget(timeButton_[size_t(l)], l, 2);
        const auto list = TTrVz2CmdModel::TTimeList(l);
        connect(timeCombo_[size_t(l)], &QComboBox::activated, this, [this, list](int i) {
            model_.SetTimeIndex(list, i);
            Update();
        });
        connect(timeButton_[size_t(l)], &QPushButton::clicked, this, [this, list] {
            model_.StepTime(list);
            Update();
        });
    }
    tg->setColumnStretch(1, 1);
    right->addWidget(timerGroup_);

    setPointGroup_ = named(new QGroupBox(lng("Regli/Control/LevelTitle")), QStringLiteral("CmdSetPointGroup"));
    auto *sg = new QGridLayout(setPointGroup_);
    deviceBox_ = named(new QRadioButton(lng("Regli/Control/SetXXXTime2")), QStringLiteral("CmdSetPointDeviceBox"));
    newBox_ = named(new QRadioButton(lng("Regli/Control/LightLevel")), QStringLiteral("CmdSetPointNewBox"));
    setPointCombo_ = named(new QComboBox, QStringLiteral("CmdSetPointCombo"));
    setPointCombo_->setMaxVisibleItems(20);
    setPointBar_ = named(new QSlider(Qt::Horizontal), QStringLiteral("CmdSetPointBar"));
    sg->addWidget(deviceBox_, 0, 0, 1, 2);
    sg->addWidget(newBox_, 1, 0);
    sg->addWidget(setPointCombo_, 1, 1);
    sg->addWidget(setPointBar_, 2, 0, 1, 2);
    sg->setColumnStretch(1, 1);
    for (QRadioButton *r : {deviceBox_, newBox_})
        connect(r, &QRadioButton::clicked, this, [this] {
            if (updating_)
                return;
            model_.SetNewValue(newBox_->isChecked());
            Update();
        });
    connect(setPointCombo_, &QComboBox::activated, this, [this](int i) {
        model_.SetSetPointIndex(i);
        Update();
    });
    connect(setPointBar_, &QSlider::valueChanged, this, [this](int v) {
        if (updating_)
            return;
        model_.SetBarPos(v);
        Update();
    });
    right->addWidget(setPointGroup_);
    right->addStretch(1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    goButton_ = named(new QPushButton(lng("Buttons/Apply")), QStringLiteral("CmdGoButton"));
    goButton_->setDefault(true);
    auto *cancel = named(new QPushButton(lng("Buttons/Cancel")), QStringLiteral("CancelButton"));
    buttons->addWidget(goButton_);
    buttons->addWidget(cancel);
    root->addLayout(buttons);
    connect(goButton_, &QPushButton::clicked, this, [this] {
        model_.BuildGo();
        Chosen();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TTRVZ2CmdForm::Prepare()
{
    model_.Show();
    TZRF8Object *k = model_.Kanal;
    if (k && k->Parent)
        setWindowTitle(k->Parent->Nazev(k->Index, true, false, true));
    pirGroup_->setVisible(model_.PirRegVisible());
    offsetGroup_->setVisible(model_.OffsetVisible());
    for (QWidget *w : {static_cast<QWidget *>(timeLabel_[TTrVz2CmdModel::DimmTime]),
                       static_cast<QWidget *>(timeCombo_[TTrVz2CmdModel::DimmTime]),
                       static_cast<QWidget *>(timeButton_[TTrVz2CmdModel::DimmTime])})
        w->setVisible(model_.DimmTimeVisible());
    // A first-generation regulator takes none of these commands.
    for (QAbstractButton *b : quick_)
        b->setEnabled(model_.Enabled());
    cmdGroup_->setEnabled(model_.Enabled());
    goButton_->setEnabled(model_.Enabled());
    Update();
}

void TTRVZ2CmdForm::Update()
{
    updating_ = true;
    for (int l = 0; l < 3; ++l) {
        const auto list = TTrVz2CmdModel::TTimeList(l);
        fill(timeCombo_[size_t(l)], model_.TimeItems(list), model_.TimeIndex(list));
    }
    if (QAbstractButton *b = modes_->button(model_.ModeIndex()))
        b->setChecked(true);
    setPointGroup_->setVisible(model_.SetPointVisible());
    newBox_->setVisible(model_.NewValueVisible());
    newBox_->setChecked(model_.NewValueTicked());
    deviceBox_->setChecked(!model_.NewValueTicked());
    const bool list = model_.NewValueTicked();
    setPointCombo_->setVisible(list);
    setPointBar_->setVisible(list);
    fill(setPointCombo_, model_.SetPointItems(), model_.SetPointIndex());
    setPointBar_->setRange(0, std::max(0, model_.BarMax()));
    setPointBar_->setValue(model_.SetPointIndex() < 0 ? 0 : model_.BarPos());
    updating_ = false;
}

void TTRVZ2CmdForm::Chosen() { done(QDialog::Accepted); }

int32_t TTRVZ2CmdForm::ShowModal()
{
    Prepare();
    return exec() == QDialog::Accepted ? 1 : 2;
}
