/*
 * Fills combo boxes with times and levels, reads typed times and percentages, and measures how
 * much room windows and fields need. The two filling functions store each item's number as its
 * object and a key in the combo's tag. They rebuild the list only when that key changes, then look
 * up the value to select, so repeated calls are cheap. The reading functions leave the caller's
 * variable untouched when the text can't be read. The size functions build on WindowFrame and
 * FieldWidthNeeded, and the Keep functions only ever widen.
 */
#include "base/ui/WidgetFunctions.h"

#include "base/Codings.h"
#include "base/LanguageTexts.h"
#include "base/ui/ControlHelpers.h"

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QSet>
#include <QSlider>
#include <QStyle>
#include <QStyleOption>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {
// The first match wins where two items carry the same value; -1 when there is none.
int FindObject(const QComboBox *combo, int value)
{
    for (int i = 0; i < combo->count(); ++i)
        if (ComboItemObject(combo, i) == value)
            return i;
    return -1;
}

// A list is rebuilt when its key changed, or when it is still empty (a fresh combo's tag 0
// would otherwise match the key 0 and never be filled).
bool NeedsRebuild(QComboBox *combo, int key) { return combo->count() == 0 || ControlTag(combo) != key; }
} // namespace

// Times are in tenths of a second, both in the parameters and as the items' values. A maximum of 0
// or less sets no limit. Returns the selected index, or -1 without a combo.
int FillTimeCodeCombo(QComboBox *combo, uint8_t mode, int32_t maximum, int32_t current, const QString &extra)
{
    if (!combo)
        return -1;
    // Bit 0x80 says that current and maximum are time codes, not tenths. It is removed before the
    // key is built, so both ways of calling share one list. A current of 0 stays 0.
    if (mode & 0x80) {
        mode &= 0x7F;
        if (current != 0)
            current = int32_t(TimeCodeToValue(uint8_t(current), mode, 0));
        if (maximum > 0)
            maximum = int32_t(TimeCodeToValue(uint8_t(maximum), mode, 0));
    }
    // Mode 2 with an extra text of three characters gives 32.
    const int key = mode + 10 * int(extra.size());
    if (NeedsRebuild(combo, key)) {
        // Keeps the slots of the combo from running for each step of the refill; the final
        // setCurrentIndex reports the selection again.
        combo->blockSignals(true);
        combo->clear();
        QSet<uint32_t> seen;
        // The code ranges can give the same time twice: the first one added stays, with its text.
        // A maximum of 600 still lets 600 in.
        auto add = [&](uint32_t tenths, bool withUnit) {
            if ((maximum > 0 && tenths > uint32_t(maximum)) || seen.contains(tenths))
                return;
            seen.insert(tenths);
            QString text = SecondsToTimeStr(1, false, tenths / 10.0);
            if (withUnit)
                text += QStringLiteral(" s");
            combo->addItem(text, int(tenths));
        };
        if (mode == 1 || mode == 2)
            for (int code = 0xFE; code >= 0xC0; --code)
                add(TimeCodeToValue(uint8_t(code), mode, 0), false);
        // Times below 600 tenths, one minute, get the unit.
        for (int code = 127; code >= 1; --code)
            add(TimeCodeTable[size_t(code)], TimeCodeTable[size_t(code)] < 600);
        // These codes count tenths directly: 0xBF is 63, or 6.3 seconds, and 0x81 is 0.1 seconds.
        if (mode == 2)
            for (int code = 0xBF; code >= 0x81; --code)
                add(uint32_t(code - 0x80), true);
        // Carries 0, the value that a current of 0 looks for below.
        if (!extra.isEmpty())
            combo->addItem(extra, 0);
        SetControlTag(combo, key);
        combo->blockSignals(false);
    }
    int index = FindObject(combo, current);
    // A time that is not in the list goes in as the second item. In an empty list Qt appends it
    // instead, so the index is then 0.
    if (index < 0) {
        combo->insertItem(1, SecondsToTimeStr(1, false, current / 10.0), current);
        index = std::min(1, combo->count() - 1);
    }
    combo->setCurrentIndex(index);
    return index;
}

// Reads "s", "m:s" or "h:m:s". Returns 1 when seconds was set; 0 without an edit or when a field
// is no number, in which case the text is selected for retyping.
int EditTimeToSeconds(QLineEdit *edit, double &seconds)
{
    if (!edit)
        return 0;
    const QString text = edit->text();
    auto fail = [edit] {
        edit->selectAll();
        return 0;
    };
    QStringList fields;
    const int first = int(text.indexOf(':'));
    if (first < 0) {
        fields << text;
    } else {
        fields << text.left(first);
        const int second = int(text.indexOf(':', first + 1));
        if (second < 0) {
            fields << text.mid(first + 1);
        } else {
            // Splitting stops at the second colon, so there are at most three fields, which is
            // what values has room for.
            fields << text.mid(first + 1, second - first - 1) << text.mid(second + 1);
        }
    }
    // A missing last field moves the others right: "5:" is five seconds, "1:2:" is 1 m 2 s.
    if (fields.size() > 1 && fields.last().trimmed().isEmpty())
        fields.removeLast();
    double values[3] = {0, 0, 0}; // hours, minutes, seconds
    // Aligns the fields to the right: "2:30" has two, so the offset is 1 and the result is 2 * 60
    // + 30 = 150 seconds. Fields have no upper limit, so "90:0" is 5400.
    const int offset = 3 - int(fields.size());
    for (int i = 0; i < fields.size(); ++i)
        if (!TextToFloat(fields[i], values[offset + i]))
            return fail();
    seconds = values[0] * 3600.0 + values[1] * 60.0 + values[2];
    return 1;
}

// A level counts half percents: 37.5 gives 75. Numbers outside the range are clamped, not refused;
// only unreadable text fails, and it then gets the selection and the focus.
bool EditToLevel(QLineEdit *edit, int32_t &level)
{
    if (!edit)
        return false;
    double percent = 0;
    if (!TextToFloat(edit->text(), percent)) {
        edit->selectAll();
        edit->setFocus(Qt::OtherFocusReason);
        return false;
    }
    // Halves go to the even neighbour: 0.25 % is level 0, 0.75 % level 2.
    const double halves = std::clamp(percent * 2.0, 0.0, double(LEVEL_MAX));
    level = int32_t(std::nearbyint(halves));
    return true;
}

// The flags choose which items the list has and also serve as its key. Returns the selected index,
// -1 without a combo or when the value has no item, and -2 when the combo is hidden, in which case
// the list is not touched.
int FillLevelCombo(QComboBox *combo, QSlider *trackBar, QLabel *label, bool visible, bool enabled, int32_t value,
                   int32_t flags)
{
    if (!combo)
        return -1;
    combo->setEnabled(enabled);
    combo->setVisible(visible);
    if (label)
        label->setEnabled(enabled);
    if (trackBar) {
        // With flag 0x100 the slider is shown only for a value that holds a plain level: 0x164
        // shows it, 0x2FC hides it.
        if ((flags & 0x100) && (value & 0x300) != 0x100) {
            trackBar->setVisible(false);
            trackBar->setEnabled(false);
        } else {
            trackBar->setVisible(visible);
            trackBar->setEnabled(enabled);
        }
    }
    if (!visible)
        return -2;

    // Any of the top four flags makes a power-on list, and flag 0x100 then no longer affects the
    // items.
    const bool powerOn = (flags & 0xF000) != 0;
    const bool valueWord = !powerOn && (flags & 0x100);
    if (NeedsRebuild(combo, flags)) {
        combo->blockSignals(true);
        combo->clear();
        if (powerOn) {
            const QString prefix =
                (flags & 0x8000) ? LngText(QStringLiteral("Dimm/Config/DALI2NPON")) + ' ' : QString();
            combo->addItem(prefix + LevelToStr(0), 0);
            if (flags & 0x1000)
                combo->addItem(LngText(QStringLiteral("Dimm/Config/PwrOnBox")), 0x200);
            if (flags & 4)
                combo->addItem(prefix + QStringLiteral("REG"), 0x100 + LEVEL_REG);
            if (flags & 0x2000)
                combo->addItem(prefix + QStringLiteral("100 %"), 0x100 + LEVEL_MAX);
            if (flags & 0x4000) {
                // Levels carry 0x100 on top here, so level 150 is 0x196 and can't be mistaken for
                // the leading item's 0.
                for (int l = LEVEL_MAX - 1; l >= 1; --l)
                    combo->addItem(prefix + LevelToStr(l), 0x100 + l);
                // With flag 1 level 0 has a value of its own, 0x100. Without it this item repeats
                // the first one's 0, and a search finds the first.
                combo->addItem(prefix + LevelToStr(0), (flags & 1) ? 0x100 : 0);
            }
        } else {
            const int base = valueWord ? 0x100 : 0;
            if (flags & 4)
                combo->addItem(QStringLiteral("REG"), valueWord ? 0x2FC : LEVEL_REG);
            if (flags & 8)
                combo->addItem(QStringLiteral("ACT"), valueWord ? 0x3FE : LEVEL_ACT);
            if (flags & 2)
                for (int l = LEVEL_MAX; l >= 1; --l)
                    combo->addItem(LevelToStr(l), base + l);
            if (flags & 1)
                combo->addItem(LevelToStr(0), 0);
        }
        SetControlTag(combo, flags);
        combo->blockSignals(false);
    }

    int wanted = value;
    // Reduces the value to the one its item carries: 0x00A becomes 0 and 0x23C becomes 0x2FC,
    // while 0x1xx already names a level.
    if (valueWord && value >= 0) {
        switch (value & 0x300) {
        case 0:
            wanted = 0;
            break;
        case 0x200:
            wanted = 0x2FC;
            break;
        case 0x300:
            wanted = 0x3FE;
            break;
        default:
            break;
        }
    }
    // In a list with the 0x200 item, bit 0x200 decides alone: 0x3FE selects that item too. A value
    // with neither bit selects 0.
    if ((flags & 0x1000) && value >= 0) {
        if (value & 0x200)
            wanted = 0x200;
        else if ((value & 0x300) == 0)
            wanted = 0;
    }
    int index = FindObject(combo, wanted);
    // Flag 0x10 lets a value missing from the list be appended; a negative value is never added
    // and leaves the combo without a selection.
    if (index < 0 && (flags & 0x10) && wanted >= 0) {
        combo->addItem(LevelToStr(wanted), wanted);
        index = combo->count() - 1;
    }
    combo->setCurrentIndex(index);

    if (trackBar) {
        // Overrides the visibility set above: without a selected item there is no level to show.
        if (index < 0) {
            trackBar->setVisible(false);
            trackBar->setValue(0);
        } else {
            // The range comes first, because a slider clamps its value to the current maximum.
            trackBar->setMaximum(LEVEL_MAX);
            // The low byte is the level: 0x164 gives 100. A byte above LEVEL_MAX is no level, so
            // the handle goes to 100.
            const int low = value & 0xFF;
            if (low <= LEVEL_MAX) {
                trackBar->setProperty("selEnd", low);
                trackBar->setValue(low);
            } else {
                trackBar->setProperty("selEnd", LEVEL_MAX);
                trackBar->setValue(100);
            }
        }
    }
    return index;
}

// Before a window is shown its frame is not known and the difference is 0, so the usual frame
// stands in. Width and height each take the larger figure.
QSize WindowFrame(const QWidget &window)
{
    // Borders of five pixels and a title bar.
    constexpr QSize kUsualFrame(10, 40);
    return (window.frameGeometry().size() - window.size()).expandedTo(kUsualFrame);
}

// The largest size the window's inside can have on the screen, by default the window's own.
// Without a screen there is no limit, and the result is never negative.
QSize ScreenRoom(const QWidget &window, const QScreen *screen)
{
    if (!screen)
        screen = window.screen();
    if (!screen)
        return QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    return (screen->availableGeometry().size() - WindowFrame(window)).expandedTo(QSize(0, 0));
}

// Holds on larger screens too: with the usual frame it is at most 1356 x 728.
QSize WindowRoom(const QWidget &window, const QScreen *screen)
{
    constexpr QSize kLaptopScreen(1366, 768);
    return ScreenRoom(window, screen).boundedTo(kLaptopScreen - WindowFrame(window));
}

// Window managers draw titles in a bold face of about the application's size, between an icon
// on the left and three buttons on the right.
int TitleWidthNeeded(const QWidget &window)
{
    QFont font = QApplication::font();
    font.setBold(true);
    constexpr int kFrameButtons = 150;
    return QFontMetrics(font).horizontalAdvance(window.windowTitle()) + kFrameButtons;
}

// A title wider than the screen's available width is still cut, since the window grows no further
// than that.
void KeepTitleWhole(QWidget &window)
{
    int need = TitleWidthNeeded(window);
    if (const QScreen *screen = window.screen())
        need = std::min(need, screen->availableGeometry().width());
    if (window.width() < need)
        window.resize(need, window.height());
}

// Returns 0 when there is no text to keep whole: an empty field, a hidden echo, or another kind of
// widget.
int FieldWidthNeeded(const QWidget &field)
{
    const QFontMetrics fm = field.fontMetrics();
    if (const auto *e = qobject_cast<const QLineEdit *>(&field)) {
        if (e->text().isEmpty() || e->echoMode() != QLineEdit::Normal)
            return 0;
        // The edit's own margins: the frame, the text margins and the two pixels each side Qt
        // keeps, measured on a wide rectangle.
        QStyleOptionFrame o;
        o.initFrom(e);
        o.rect = QRect(0, 0, 1000, std::max(e->height(), fm.height() + 8));
        o.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &o, e) : 0;
        const QRect inner = e->style()->subElementRect(QStyle::SE_LineEditContents, &o, e);
        const QMargins m = e->textMargins();
        return fm.horizontalAdvance(e->text()) + (1000 - inner.width()) + m.left() + m.right() + 4 + 2;
    }
    if (const auto *c = qobject_cast<const QComboBox *>(&field)) {
        // A fixed list is measured over all its items, so choosing another one never cuts the
        // text; an editable one only by its current text.
        int widest = 0;
        if (c->isEditable())
            widest = fm.horizontalAdvance(c->currentText());
        else
            for (int i = 0; i < c->count(); ++i)
                widest = std::max(widest, fm.horizontalAdvance(c->itemText(i)) +
                                              (c->itemIcon(i).isNull() ? 0 : c->iconSize().width() + 4));
        if (widest == 0)
            return 0;
        QStyleOptionComboBox o;
        o.initFrom(c);
        o.editable = c->isEditable();
        // What the style takes from a trial width of 1000 is the frame and the arrow: an edit part
        // of 970 leaves 30, so a text of 50 needs 82.
        o.rect = QRect(0, 0, 1000, std::max(c->height(), fm.height() + 8));
        const QRect edit = c->style()->subControlRect(QStyle::CC_ComboBox, &o, QStyle::SC_ComboBoxEditField, c);
        return widest + (1000 - edit.width()) + 2;
    }
    return 0;
}

void KeepFieldTextsWhole(QWidget &window)
{
    // Hidden fields too (another page's, another channel's): their widths are in the window's
    // layout from the start, so a page change does not widen the window.
    // A field of a long free text (a name, a hex line) is the layout's to size: only the widths
    // of values and choices are kept, up to kWidestKept.
    constexpr int kWidestKept = 360;
    const auto keep = [](QWidget *w) {
        const int need = FieldWidthNeeded(*w);
        if (need > kWidestKept)
            return;
        // Also ends the work for a need of 0. A minimum already larger is kept, so repeated calls
        // never shrink a field.
        if (need <= w->minimumWidth())
            return;
        // Raised before the minimum, so that the minimum never lies above the maximum.
        if (w->maximumWidth() < need)
            w->setMaximumWidth(need);
        w->setMinimumWidth(need);
    };
    // The search goes through all levels below the window, so every edit found has a parent to
    // ask.
    for (QLineEdit *e : window.findChildren<QLineEdit *>()) {
        // The edit of an editable combo box or a spin box is the field's own business.
        if (qobject_cast<QComboBox *>(e->parentWidget()) || e->parentWidget()->inherits("QAbstractSpinBox"))
            continue;
        keep(e);
    }
    for (QComboBox *c : window.findChildren<QComboBox *>())
        keep(c);
}
