// The main window's four device trees without their widgets: the setups and filters of the
// project, left, right and search trees, which of them the view mode shows and rebuilds, the
// re-entry guards, select by ID, the quick tree search, the tree lookups and the copy source
// of the tree's copy tools. The window maps its tree views onto these and follows the plan.
#pragma once

#include "model/Element.h"
#include "model/ViewChange.h"
#include "trees/TreeFilter.h"
#include "trees/TreeSetup.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class TIniFile;
class TZRF8Element;
class TZRF8Object;

// Pages of the middle page control by view mode.
namespace ViewModes {
constexpr int Info = 1, Links = 2, CommLog = 7, Search = 8, RfRange = 9, DevCopy = 10;
}

// What a view mode shows and rebuilds.
struct TViewPlan {
    int mode = 0;             // the mode after normalising (0 for "no tree")
    bool projectTree = false; // ProjectTreeView shown (else LeftTreeView in the links view)
    bool leftTree = false;
    bool rightTree = false;
    bool leftSide = false;    // LeftTreesPanel
    bool rightSide = false;   // RightTreesPanel
    std::vector<int> rebuilt; // tree indexes rebuilt with their tools, in order
    int searchTree = 0;       // 0 untouched, 1 emptied, 2 rebuilt
    bool infoGrid = false;
    bool searchGrid = false;
    bool links = false;
    bool operator==(const TViewPlan &) const = default;
};

// The plan of a view switch (mode 10 while the device-copy page is hidden and mode 0 give the
// info view).
TViewPlan PlanViewMode(int mode, bool back, bool devCopyVisible);

// The quick tree search: the listed nodes of a tree, filtered by up to four words.
class TTreeSearch {
public:
    struct TEntry {
        QString text;
        int nodeIndex = -1; // index in the tree's display order when the search was opened
    };
    std::vector<TEntry> all;  // every device and channel node, sorted by text
    std::vector<int> results; // indexes into all
    QString keyWord;          // lower-case text of the last filter run

    void Open(const TZRF8TreeSetup &setup);
    // Filters by the text; false when the text equals the last one (nothing done).
    bool Filter(const QString &text);
    // The words of a search text: at most four, a word in double quotes keeps its blanks.
    static QStringList SplitWords(const QString &text);
    // "TreePanel/TreeSearchFound" with the counts put in; a language text is outside input, so
    // its placeholders are replaced as text, never used as a format.
    QString StatusText() const;
};

class TDeviceTrees {
public:
    TZRF8TreeFilter ProjectTreeFilter{ElementList::Project, true, true, false};
    TZRF8TreeFilter LeftTreeFilter{ElementList::Project, true, false, false};
    TZRF8TreeFilter RightTreeFilter{ElementList::Project, false, true, false};
    TZRF8TreeFilter SearchTreeFilter{ElementList::SearchResults, true, true, false};
    TZRF8TreeSetup ProjectTreeSetup{0, 0x10, &ProjectTreeFilter};
    TZRF8TreeSetup LeftTreeSetup{1, 0x10, &LeftTreeFilter};
    TZRF8TreeSetup RightTreeSetup{2, 0x10, &RightTreeFilter};
    TZRF8TreeSetup SearchTreeSetup{3, 0x10, &SearchTreeFilter};

    int ViewMode = 0;
    bool VazbyZpet = false;
    int TreeUpdateLocked = 0;
    int TreeEventLocked = 0;
    bool DevCopyVisible = false;
    bool Online = false;
    TTreeSearch Search;

    // Copy source of the tree's copy tools.
    int32_t iTreeCopySourceID = 0;
    TZRF8Element *iTreeCopySourceElement = nullptr;
    TZRF8Object *iTreeCopySourceObject = nullptr;

    // The window's part: the selected item of a tree (for the left tree's local functions),
    // and the views that follow the trees.
    std::function<TEIOClass *(int treeIndex)> SelectedItem;
    std::function<void()> OnInfoGridRefresh;
    std::function<void()> OnSearchGridRefresh;
    std::function<void(int treeIndex)> OnTreeAboutToRebuild;
    std::function<void(int treeIndex)> OnTreeRebuilt;
    // The first element of the lists the trees show.
    std::function<TZRF8Element *()> FirstElement;

    TDeviceTrees();

    TZRF8TreeSetup *TreeSetupOf(int index);
    std::array<TZRF8TreeSetup *, 4> Setups()
    {
        return {&ProjectTreeSetup, &LeftTreeSetup, &RightTreeSetup, &SearchTreeSetup};
    }
    TZRF8TreeSetup *InputTreeOfView();
    TZRF8TreeSetup *OutputTreeOfView();
    // The setup of a tool button's tag (the tag with the hundreds of its panel); the tag is
    // then reduced to the command.
    TZRF8TreeSetup *TreeSetupOfSenderTag(int32_t &tag);

    // Switches the view; false when the mode and direction are the ones in force (nothing
    // done, not even a refresh).
    bool ViewModeSet(int mode, int direction);
    const TViewPlan &Plan() const { return plan_; }
    // Rebuilds one tree (skipped while locked or while that tree is being rebuilt).
    bool TreeRefresh(TZRF8TreeSetup &setup, TZRF8Element *first);
    void TreeSetupRefresh(TZRF8TreeSetup &setup) { TreeRefresh(setup, First()); }
    // Rebuilds the trees of the current view and clears every redraw flag.
    void ViewRefresh();
    // Tool states of the active trees.
    void ToolsUpdate();

    // The node of a project device or channel by ID in the tree (default: the view's input
    // tree); its index in display order, -1 when none. The window selects it.
    int LeftTreeSearchAndSelectID(int32_t id, TZRF8TreeSetup *setup, TTreeNode **node = nullptr);

    // Layouts of the project, left and right trees in the settings file.
    void LoadFromIni(const TIniFile &ini);
    void SaveToIni(TIniFile &ini) const;

    int32_t TreeCopySourceSet(int32_t id, TEIOClass *item);
    int32_t TreeCopySourceCheck(bool refresh);
    QString TreeCopySourceText(bool withID, bool withName, bool refresh, bool dashWhenNone);

    // The device stands in the list at or after first.
    static bool InListFrom(const TZRF8Element *e, const TZRF8Element *first);
    // The device's and its channels' redraw flags cleared.
    static void ClearRedraw(TZRF8Element *e);

private:
    TZRF8Element *First() const { return FirstElement ? FirstElement() : nullptr; }
    // The devices told of since the last refresh's clearing of the redraw flags.
    ViewChange::TToldReader redrawRead_;
    std::array<bool, 4> rebuilding_{};
    TViewPlan plan_;
};
