#include "trees/ui/TreeToolPanel.h"

#include "base/LanguageTexts.h"
#include "base/ui/PictureList.h"
#include "trees/TreeSetup.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace {
struct TButtonRow {
    int tag;
    const char *name;
    const char *hint;
    int picture; // index in the tool pictures
};
// The pictures' files in the program's "Img/TreeTool" folder, by index.
enum { PicState, PicSettings, PicPlace, PicFilter, PicLayout, PicSearch, PicListen };
const TButtonRow kButtons[] = {
    {TreeTool::State, "TreeToolState", "TreePanel/ToolState", PicState},
    {TreeTool::Settings, "TreeToolSettings", "TreePanel/ToolSettings", PicSettings},
    {TreeTool::Place, "TreeToolPlace", "TreePanel/ToolPlace", PicPlace},
    {TreeTool::Filter, "TreeToolFilter", "TreePanel/ToolFilter", PicFilter},
    {TreeTool::Layout, "TreeToolLayout", "TreePanel/ToolLayout", PicLayout},
    {TreeTool::Search, "TreeToolSearch", "TreePanel/ToolSearch", PicSearch},
    {TreeTool::Listen, "TreeToolListen", "TreePanel/ToolListen", PicListen},
};
} // namespace

// The program's own small pictures rather than the style's standard icons: those are looked up in
// the desktop's icon theme (whose index the first look-up reads whole) and decoded at every size
// they come in, which cost more than the rest of the window's first paint.
const TPictureList &TreeToolPictures()
{
    static const TPictureList list(PictureListFolder(QStringLiteral("TreeTool")),
                                   {QStringLiteral("state"), QStringLiteral("settings"), QStringLiteral("place"),
                                    QStringLiteral("filter"), QStringLiteral("layout"), QStringLiteral("search"),
                                    QStringLiteral("listen")},
                                   QSize(16, 16));
    return list;
}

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
        b->setIcon(TreeToolPictures().Icon(r.picture));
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
