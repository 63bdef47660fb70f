// The state and level group of one channel that the dimmer setup windows show on their state
// page: the actual level as text and as a bar between "0 %" and "100 %", the new level's edit
// with its spin buttons and unit, the buttons that send it and read the state again, and the
// status line. The controls carry fixed names with the channel's suffix; the kinds differ only
// in a few of those names and in the sizes, which they pass in.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

class QBoxLayout;
class QGridLayout;
class QGroupBox;
class QLabel;
class QTabBar;
class QLineEdit;
class QSlider;
class QToolButton;
class QWidget;
namespace pugi {
class xml_document;
}

struct TLevelStateGroup {
    // What a kind names and sizes its own way.
    struct TNames {
        QString Suffix;          // after every control's name (the channel's)
        QString LevelCaption;    // the actual level's caption
        QString NewLevelCaption; // the new level's caption
        QString StatusCaption;   // the status line's caption
        QString StatusText;      // the status line
        QString GoButton;        // the button that sends the new level
        int BarMinWidth = 140;
        int EditMaxLength = 0; // 0: the edit's own
    };

    QGroupBox *Group = nullptr;
    QLabel *LevelCaption = nullptr, *ZeroLabel = nullptr, *ActLevelLabel = nullptr, *FullLabel = nullptr;
    QLabel *NewLevelCaption = nullptr, *StatusCaption = nullptr, *StatusText = nullptr, *UnitLabel = nullptr;
    QSlider *ActLevelBar = nullptr;
    QLineEdit *NewLevelEdit = nullptr;
    QToolButton *SpinDown = nullptr, *SpinUp = nullptr;
    QToolButton *GoButton = nullptr, *ReadStateButton = nullptr;

    // The group "StateControl<channel + 1>Group" on parent, laid out.
    void Build(QWidget *parent, int32_t channel, const TNames &names);
    // The captions, hints and the status line's "?" from the language document.
    void SetTexts(const pugi::xml_document *doc);

    // What the group shows of its channel while it is visible.
    struct TShown {
        QString Caption;
        QString Level; // the actual level as text
        bool StatusVisible = false;
        bool StatusCaptionVisible = false;
        QString Status;
        QString StatusSheet; // the status line's style sheet (its colour)
        int32_t NewLevel = 0;
        QString NewLevelText;
        QString LevelHint;      // the bar's hint: the level the device has
        bool KeepTyped = false; // the new level's edit is being typed in: left as it is
        bool ControlsEnabled = false;
    };
    // Shows it, setting each control only when it shows something else, so that a redraw every
    // 200 ms neither moves a cursor nor closes a hint.
    void Show(const TShown &shown);
};

// The channels' state groups of a dimmer-like setup window: on the page of all states in the grid
// two by two, else one under the other in the stack (where only the page's channel shows). Moves
// them only when inGrid changes.
void PlaceLevelStateGroups(std::span<TLevelStateGroup> groups, bool grid, bool &inGrid, QGridLayout *gridLayout,
                           QBoxLayout *stackLayout);

// The channel tabs of a dimmer-like setup window: a tab a value of tabs (a channel's index, or the
// window's own negative page), captioned by caption, the value as the tab's data. The tabs are made
// anew only when the list changed (shown holds the list they were made from); the tab of selected
// is made current. The bar's signals are blocked meanwhile.
void ShowChannelTabs(QTabBar *bar, const std::vector<int32_t> &tabs, std::vector<int32_t> &shown, int32_t selected,
                     const std::function<QString(int32_t value)> &caption);
