// The state and level group of one channel that the dimmer setup windows show on their state
// page: the actual level as text and as a bar between "0 %" and "100 %", the new level's edit
// with its spin buttons and unit, the buttons that send it and read the state again, and the
// status line. The controls carry fixed names with the channel's suffix; the kinds differ only
// in a few of those names and in the sizes, which they pass in.
#pragma once

#include <QString>
#include <cstdint>

class QGroupBox;
class QLabel;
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
};
