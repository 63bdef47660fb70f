/*
 * Builds and refreshes the box of controls that shows one channel's level and takes a new one, and
 * arranges such boxes and the channel tabs. Build has to run first, because SetTexts and Show use
 * the widgets it makes; those belong to Group, and Qt deletes them with it. Show copies prepared
 * values onto the controls, and no signal is connected here.
 */
#include "devconfig/ui/LevelStateGroup.h"

#include "base/LanguageTexts.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>
#include <QTabBar>
#include <QToolButton>

// Suffix ends each control's object name so that groups in one window can be told apart, while the
// tags inside are the same in each group. The box itself is numbered from 1: channel 0 is
// StateControl1Group, with tag 0.
void TLevelStateGroup::Build(QWidget *parent, int32_t channel, const TNames &names)
{
    const QString &n = names.Suffix;
    Group = new QGroupBox(parent);
    Group->setObjectName(QStringLiteral("StateControl%1Group").arg(channel + 1));
    Group->setProperty("tag", channel);
    auto *grid = new QGridLayout(Group);
    auto label = [&](const QString &name, int32_t tag) {
        auto *l = new QLabel(Group);
        l->setObjectName(name + n);
        l->setProperty("tag", tag);
        return l;
    };
    LevelCaption = label(names.LevelCaption, 10);
    ZeroLabel = label(QStringLiteral("ZeroLevelLabel"), 11);
    ActLevelLabel = label(QStringLiteral("ActLevelLabel"), 12);
    FullLabel = label(QStringLiteral("FullLevelLabel"), 13);
    NewLevelCaption = label(names.NewLevelCaption, 14);
    StatusCaption = label(names.StatusCaption, 15);
    StatusText = label(names.StatusText, 16);
    UnitLabel = label(QStringLiteral("UnitLabel"), 17);
    ZeroLabel->setText(QStringLiteral("0 %"));
    FullLabel->setText(QStringLiteral("100 %"));
    UnitLabel->setText(QStringLiteral("%"));
    ActLevelBar = new QSlider(Qt::Horizontal, Group);
    ActLevelBar->setObjectName(QStringLiteral("ActLevelBar") + n);
    ActLevelBar->setProperty("tag", 20);
    // The ends are labelled 0 % and 100 %, so one of the 200 steps is half a percent: position 75
    // is 37.5 %.
    ActLevelBar->setRange(0, 200);
    ActLevelBar->setMinimumWidth(names.BarMinWidth);
    NewLevelEdit = new QLineEdit(Group);
    NewLevelEdit->setObjectName(QStringLiteral("NewLevelEdit") + n);
    NewLevelEdit->setProperty("tag", 21);
    if (names.EditMaxLength > 0)
        NewLevelEdit->setMaxLength(names.EditMaxLength);
    NewLevelEdit->setMaximumWidth(60);
    auto tool = [&](const QString &name, int32_t tag, Qt::ArrowType arrow, const QString &text) {
        auto *b = new QToolButton(Group);
        b->setObjectName(name + n);
        b->setProperty("tag", tag);
        if (arrow != Qt::NoArrow)
            b->setArrowType(arrow);
        else
            b->setText(text);
        return b;
    };
    // Both spin buttons carry tag 22, so a handler has to tell them apart by object or name.
    SpinDown = tool(QStringLiteral("NewLevelSpinButtonDown"), 22, Qt::LeftArrow, QString());
    SpinUp = tool(QStringLiteral("NewLevelSpinButtonUp"), 22, Qt::RightArrow, QString());
    GoButton = tool(names.GoButton, 30, Qt::NoArrow, QStringLiteral("\u25B6"));
    ReadStateButton = tool(QStringLiteral("ReadStateButton"), 31, Qt::NoArrow, QStringLiteral("\u21BB"));
    grid->addWidget(LevelCaption, 0, 0);
    grid->addWidget(ActLevelLabel, 0, 1, 1, 4);
    grid->addWidget(ZeroLabel, 1, 0);
    grid->addWidget(ActLevelBar, 1, 1, 1, 3);
    grid->addWidget(FullLabel, 1, 4);
    grid->addWidget(NewLevelCaption, 2, 0);
    auto *row = new QHBoxLayout;
    row->addWidget(SpinDown);
    row->addWidget(NewLevelEdit);
    row->addWidget(UnitLabel);
    row->addWidget(SpinUp);
    row->addStretch(1);
    row->addWidget(GoButton);
    row->addWidget(ReadStateButton);
    grid->addLayout(row, 2, 1, 1, 4);
    grid->addWidget(StatusCaption, 3, 0);
    grid->addWidget(StatusText, 3, 1, 1, 4);
}

void TLevelStateGroup::SetTexts(const pugi::xml_document *doc)
{
    LevelCaption->setText(LngText(doc, QStringLiteral("Dimm/State/ActualLevel")));
    NewLevelCaption->setText(LngText(doc, QStringLiteral("Dimm/State/NewLevel")));
    StatusCaption->setText(LngText(doc, QStringLiteral("Dimm/State/Status")));
    StatusText->setText(QStringLiteral("?"));
    GoButton->setToolTip(LngText(doc, QStringLiteral("Buttons/Apply")));
    ReadStateButton->setToolTip(LngText(doc, QStringLiteral("Buttons/Read")));
}

void TLevelStateGroup::Show(const TShown &shown)
{
    if (Group->title() != shown.Caption)
        Group->setTitle(shown.Caption);
    if (ActLevelLabel->text() != shown.Level)
        ActLevelLabel->setText(shown.Level);
    StatusCaption->setVisible(shown.StatusCaptionVisible);
    StatusText->setVisible(shown.StatusVisible);
    if (StatusText->text() != shown.Status)
        StatusText->setText(shown.Status);
    StatusText->setStyleSheet(shown.StatusSheet);
    // A differing value makes the slider emit valueChanged, so a connected handler has to tell
    // this from a drag by the user.
    if (ActLevelBar->value() != shown.NewLevel)
        ActLevelBar->setValue(shown.NewLevel);
    ActLevelBar->setToolTip(shown.LevelHint);
    // The edit is left alone while KeepTyped is set or it has the focus; setText would replace
    // what the user is typing and move the cursor.
    if (!shown.KeepTyped && !NewLevelEdit->hasFocus() && NewLevelEdit->text() != shown.NewLevelText)
        NewLevelEdit->setText(shown.NewLevelText);
    for (QWidget *w :
         std::initializer_list<QWidget *>{GoButton, ReadStateButton, ActLevelBar, NewLevelEdit, SpinDown, SpinUp})
        w->setEnabled(shown.ControlsEnabled);
}

void PlaceLevelStateGroups(std::span<TLevelStateGroup> groups, bool grid, bool &inGrid, QGridLayout *gridLayout,
                           QBoxLayout *stackLayout)
{
    // Nothing is placed when the wanted arrangement equals inGrid, so inGrid must tell truly how
    // the boxes are laid out before the first call.
    if (grid == inGrid)
        return;
    for (size_t c = 0; c < groups.size(); ++c) {
        // Two boxes to a row: index 3 goes to row 1, column 1.
        if (grid)
            gridLayout->addWidget(groups[c].Group, int(c / 2), int(c % 2));
        else
            stackLayout->addWidget(groups[c].Group);
    }
    inGrid = grid;
}

void ShowChannelTabs(QTabBar *bar, const std::vector<int32_t> &tabs, std::vector<int32_t> &shown, int32_t selected,
                     const std::function<QString(int32_t value)> &caption)
{
    // Removing, adding and selecting tabs would emit currentChanged, which a handler could take
    // for the user's choice; the bar's signals stay blocked until return.
    const QSignalBlocker block(bar);
    // An unchanged list keeps its tabs, and caption is not asked again for them.
    if (tabs != shown) {
        while (bar->count() > 0)
            bar->removeTab(0);
        // The value is the tab's data: the caption is only for the user.
        for (int32_t v : tabs)
            bar->setTabData(bar->addTab(caption(v)), v);
        shown = tabs;
    }
    // Matched by value, not position: with tabs 1 and 4, selected 4 gives index 1. A value without
    // a tab leaves the current one.
    for (int i = 0; i < bar->count(); ++i)
        if (bar->tabData(i).toInt() == selected && bar->currentIndex() != i)
            bar->setCurrentIndex(i);
}
