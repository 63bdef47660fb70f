#include "trees/ui/TreeToolPanel.h"

#include "base/LanguageTexts.h"
#include "trees/TreeSetup.h"

#include <QHBoxLayout>
#include <QHash>
#include <QIcon>
#include <QLabel>
#include <QStyle>
#include <QToolButton>

#include <utility>

namespace {
struct TButtonRow {
    int tag;
    const char *name;
    const char *hint;
    QStyle::StandardPixmap icon;
};
const TButtonRow kButtons[] = {
    {TreeTool::State, "TreeToolState", "TreePanel/ToolState", QStyle::SP_MessageBoxInformation},
    {TreeTool::Settings, "TreeToolSettings", "TreePanel/ToolSettings", QStyle::SP_FileDialogDetailedView},
    {TreeTool::Place, "TreeToolPlace", "TreePanel/ToolPlace", QStyle::SP_DirHomeIcon},
    {TreeTool::Filter, "TreeToolFilter", "TreePanel/ToolFilter", QStyle::SP_FileDialogContentsView},
    {TreeTool::Layout, "TreeToolLayout", "TreePanel/ToolLayout", QStyle::SP_FileDialogListView},
    {TreeTool::Search, "TreeToolSearch", "TreePanel/ToolSearch", QStyle::SP_FileDialogStart},
    {TreeTool::Listen, "TreeToolListen", "TreePanel/ToolListen", QStyle::SP_MediaVolume},
};

// The style's icon of a tool, made once per style: each panel of the window (and each window)
// shares it instead of loading the icon theme's files again.
QIcon ToolIcon(QStyle *style, QStyle::StandardPixmap which)
{
    static QHash<std::pair<const QStyle *, int>, QIcon> cache;
    const auto key = std::make_pair(static_cast<const QStyle *>(style), int(which));
    auto it = cache.find(key);
    if (it == cache.end())
        it = cache.insert(key, style->standardIcon(which));
    return *it;
}
} // namespace

TTreeToolPanel::TTreeToolPanel(bool withListen, QWidget *parent) : QWidget(parent)
{
    auto *l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(1);
    master_ = new QLabel(this);
    master_->setObjectName(QStringLiteral("TreeMasterLabel"));
    master_->setProperty("tag", TreeTool::Master);
    master_->hide();
    l->addWidget(master_);
    for (const TButtonRow &r : kButtons) {
        if (r.tag == TreeTool::Listen && !withListen)
            continue;
        if (r.tag == TreeTool::Filter)
            l->addSpacing(6);
        auto *b = new QToolButton(this);
        b->setObjectName(QLatin1String(r.name));
        b->setProperty("tag", r.tag);
        b->setAutoRaise(true);
        b->setIcon(ToolIcon(style(), r.icon));
        b->setCheckable(r.tag == TreeTool::Filter);
        const int tag = r.tag;
        connect(b, &QToolButton::clicked, this, [this, b, tag] {
            if (b->isCheckable())
                b->setChecked(!b->isChecked()); // the down state follows the filter, not the click
            emit toolClicked(tag);
        });
        l->addWidget(b);
        buttons_ << b;
    }
    l->addStretch(1);
    ApplyTexts();
}

QToolButton *TTreeToolPanel::Button(int tag) const
{
    for (QToolButton *b : buttons_)
        if (b->property("tag").toInt() == tag)
            return b;
    return nullptr;
}

void TTreeToolPanel::ApplyTexts()
{
    for (const TButtonRow &r : kButtons)
        if (QToolButton *b = Button(r.tag))
            b->setToolTip(LngText(QLatin1String(r.hint)));
}

void TTreeToolPanel::Sync(const TZRF8TreeSetup &setup)
{
    for (QToolButton *b : buttons_) {
        const int tag = b->property("tag").toInt();
        auto it = setup.ToolState.find(tag);
        const int s = it == setup.ToolState.end() ? TreeTool::Visible : it->second;
        b->setVisible(s & TreeTool::Visible);
        b->setEnabled(s & TreeTool::Enabled);
        if (b->isCheckable())
            b->setChecked(s & TreeTool::Down);
    }
}
