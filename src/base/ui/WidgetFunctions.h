// Widget helpers of the general helper unit: the combo fillers that offer time codes and
// output levels, and the edit readers of durations and levels. The lists are rebuilt only
// when their key differs from the combo's "tag" property (or the combo is empty); items
// carry their value as item data.
#pragma once

#include <QSize>
#include <QString>
#include <cstdint>

class QComboBox;
class QLabel;
class QLineEdit;
class QScreen;
class QSlider;
class QWidget;

// The frame a window manager puts round a window (borders and a title bar): the one the window
// has once framed, and never less than a usual one (before it is framed its frame is not known).
QSize WindowFrame(const QWidget &window);
// The room inside a window's frame on a screen (the window's own when none is given): the
// screen's available area less the frame.
QSize ScreenRoom(const QWidget &window, const QScreen *screen = nullptr);
// The room a window takes of its own accord (to show more of its pages, a part it unfolds): the
// screen room, and no more than the room on the 1366 x 768 screen of the installer's laptop the
// program is made for, so a window sized on a larger screen still fits that one.
QSize WindowRoom(const QWidget &window, const QScreen *screen = nullptr);

// The width a window needs to show its whole title in a window manager's frame: the title in
// the bold application font and room for the frame's icon and buttons.
int TitleWidthNeeded(const QWidget &window);
// Widens a window narrower than TitleWidthNeeded (never beyond its screen's available width),
// so a small dialog's title is not cut; its height stays.
void KeepTitleWhole(QWidget &window);
// The width a field needs to show its whole text: a line edit its text, a combo box its widest
// item (its current text when editable), with the style's frame and margins.
int FieldWidthNeeded(const QWidget &field);
// Every line edit and combo box inside the window gets at least the width its text needs
// (FieldWidthNeeded), a maximum width below it raised, so a form laid out for short values does
// not cut a longer one (".10" of "0.10", "70/1st repeater (autor"). Widths only grow.
void KeepFieldTextsWhole(QWidget &window);

// Fills the combo with the times of the time codes of the mode (bit 7 of mode: maximum and
// current are time codes to decode first), longest first, items above maximum left out
// (maximum <= 0: no limit), then extra (value 0) when not empty. Selects current, inserting
// it at index 1 when missing. Returns the selected index, -1 without a combo.
int FillTimeCodeCombo(QComboBox *combo, uint8_t mode, int32_t maximum, int32_t current, const QString &extra);
// Reads "s", "m:s" or "h:m:s" (decimal numbers) into seconds: 1, or 0 with the edit's text
// selected when a number does not parse.
int EditTimeToSeconds(QLineEdit *edit, double &seconds);
// Reads a percentage into half percents (halves to even, clamped to 0..200); false with the
// text selected and the edit focused when it does not parse.
bool EditToLevel(QLineEdit *edit, int32_t &level);
// Fills and selects a list of output levels by the flag word (see the implementation);
// enables and shows the combo, the track bar and the label. Returns the selected index,
// -2 when not visible, -1 without a combo.
int FillLevelCombo(QComboBox *combo, QSlider *trackBar, QLabel *label, bool visible, bool enabled, int32_t value,
                   int32_t flags);
