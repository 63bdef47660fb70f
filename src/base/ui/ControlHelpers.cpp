/*
 * Helpers for widgets that are placed by coordinates and told apart by number: button glyphs and
 * captions, column widths, control values, combo lists, lookup by tag, and copies of template
 * controls. The tag is a dynamic property written by SetControlTag and read by ControlTag; control
 * values and the tag searches build on it. Combo boxes carry their number as item data, which
 * ComboItemObject reads for the other combo functions. The clone functions share PrepareCopy and
 * CopyCommon, and the place functions share Place.
 */
#include "base/ui/ControlHelpers.h"

#include "base/Codings.h"
#include "base/LanguageTexts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <typeinfo>

namespace {
// A widget that never got this property reads as tag 0, so 0 cannot be told from "no tag".
const char *const kTagProperty = "tag";

// Exactly that class: a subclass (even one without its own meta-object) does not count.
template <class T>
bool IsExactly(const QWidget *w)
{
    // typeid on the object itself gives its run-time class; qobject_cast would accept subclasses
    // too.
    return w && typeid(*w) == typeid(T);
}

// The containers whose controls the tag-code search walks through.
bool IsContainer(const QWidget *w)
{
    // Because the match is exact, the search does not enter a widget of a class not named here,
    // and the parts inside such a composite control stay out of its reach.
    return IsExactly<QGroupBox>(w) || IsExactly<QFrame>(w) || IsExactly<TPanel>(w) || IsExactly<QScrollArea>(w) ||
           IsExactly<QToolBar>(w) || IsExactly<QWidget>(w);
}

// The child widgets of a container in creation order (a scroll area's are those of its
// content widget).
QList<QWidget *> ChildControls(QWidget *w)
{
    // The direct children of a scroll area are its viewport and scroll bars, so the walk moves on
    // to the content widget. An area without content gives an empty list.
    if (auto *area = qobject_cast<QScrollArea *>(w); area && IsExactly<QScrollArea>(w))
        w = area->widget();
    QList<QWidget *> list;
    if (!w)
        return list;
    for (QObject *o : w->children())
        if (o->isWidgetType())
            list.append(static_cast<QWidget *>(o));
    return list;
}

// An empty name or a count below 1 leaves the icon as it is, and an empty caption leaves the text.
// The icon is chosen before the new text is set, which is why both the caption and the present
// text are looked at.
void SetGlyph(QAbstractButton *button, const QString &resourceName, int glyphCount, const QString &caption)
{
    if (!button)
        return;
    if (!resourceName.isEmpty() && glyphCount > 0) {
        // Without a picture of that name a captioned action button (OK, Cancel, ...) shows its
        // caption alone: the drawn stand-in's letter would stand beside the caption as a stray
        // character ("B" of BTN_OK). The on and off stand-ins are shapes that show a state, a
        // state picture (STIMG_...) tells its state by its colour, and a button without a
        // caption needs its stand-in to show anything.
        const QString upper = resourceName.toUpper();
        const bool shape = upper.contains(QLatin1String("_ON")) || upper.contains(QLatin1String("_OFF")) ||
                           !upper.startsWith(QLatin1String("BTN_"));
        const bool captioned = !caption.isEmpty() || !button->text().isEmpty();
        const bool picture = QFile::exists(QStringLiteral(":/glyphs/") + resourceName + QStringLiteral(".png"));
        button->setIcon(picture || shape || !captioned ? GlyphIcon(resourceName) : QIcon());
        button->setProperty("numGlyphs", glyphCount);
    }
    if (!caption.isEmpty())
        button->setText(ButtonCaption(caption));
}

// visible has three meanings: negative leaves the visibility alone, 0 hides the button and a
// positive number shows it.
void SetOnOff(QAbstractButton *button, int visible, bool on, const QString &caption, const char *offGlyph)
{
    if (!button)
        return;
    SetGlyph(button, on ? QStringLiteral("BTN_ON_BLUE") : QString::fromLatin1(offGlyph), 1, caption);
    // Glyph left of the text, 8 pixels from the edge and from the text.
    if (auto *tool = qobject_cast<QToolButton *>(button))
        tool->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setProperty("glyphMargin", 8);
    button->setProperty("glyphSpacing", 8);
    button->setLayoutDirection(Qt::LeftToRight);
    if (visible >= 0)
        button->setVisible(visible > 0);
}

int TextWidth(const QTableWidget *grid, const QString &text) { return grid->fontMetrics().horizontalAdvance(text); }

// A firstRow of -1 measures the last row only, which suits a row just appended; other negative
// numbers start at row 0. With 10 rows, -1 measures row 9 and 3 measures rows 3 to 9. Cells
// without an item are passed over, and an empty grid leaves just the extra text.
int WidestText(const QTableWidget *grid, int column, int firstRow, const QString &extra)
{
    int first = firstRow;
    const int rows = grid->rowCount();
    if (first == -1)
        first = rows - 1;
    first = std::max(first, 0);
    int widest = extra.isEmpty() ? 0 : TextWidth(grid, extra);
    for (int r = first; r < rows; ++r)
        if (const QTableWidgetItem *it = grid->item(r, column))
            widest = std::max(widest, TextWidth(grid, it->text()));
    return widest;
}

// A negative top is a distance below the template, any other is the position itself: for a
// template at 40, -25 gives 65 and 25 gives 25.
int CloneTop(const QWidget *tmpl, int top) { return top < 0 ? tmpl->y() - top : top; }

// Creates the copy in the owner, or keeps the existing one; false when there is none.
template <class T>
bool PrepareCopy(T *&copy, const T *tmpl, QWidget *owner, bool &created)
{
    created = false;
    if (!tmpl)
        return false;
    // With an owner each call makes a new control, which belongs to that owner as its child.
    // Without one the control the caller passed in is used again, and a null one ends the cloning.
    if (owner) {
        copy = new T(owner);
        created = true;
    }
    return copy != nullptr;
}

// Takes over position, size and visibility. The tag, the enabled state and the signal connections
// do not follow; a caller that needs them sets them on the copy.
void CopyCommon(QWidget *copy, const QWidget *tmpl, int top)
{
    copy->setGeometry(tmpl->x(), CloneTop(tmpl, top), tmpl->width(), tmpl->height());
    // isHidden() tells whether the template itself was hidden. isVisible() would also be false
    // while its window is not shown yet, and the copy would then stay hidden.
    copy->setVisible(!tmpl->isHidden());
}

template <class T>
T *Place(T *control, QWidget *parent, int top, int left, int width, int height, int tag)
{
    // Only a missing control is created; an existing one is moved and keeps its parent. Qt leaves
    // a child hidden when it is made under a parent already on screen, and nothing here shows it.
    if (!control && parent)
        control = new T(parent);
    if (!control)
        return nullptr;
    control->setGeometry(left, top, width, height);
    SetControlTag(control, tag);
    return control;
}
} // namespace

// ---------------------------------------------------------------------------------------
// Shape and panel

TShape::TShape(QWidget *parent) : QWidget(parent) {}

void TShape::setBrush(const QBrush &b)
{
    brush_ = b;
    update();
}

void TShape::setPen(const QPen &p)
{
    pen_ = p;
    update();
}

void TShape::setShape(Kind k)
{
    kind_ = k;
    update();
}

void TShape::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Smoothing is for the curved forms; straight edges stay sharp without it.
    p.setRenderHint(QPainter::Antialiasing, kind_ != Rectangle && kind_ != Square);
    p.setPen(pen_);
    p.setBrush(brush_);
    const int w = std::max(pen_.width(), 1);
    // Draws the rectangle in by half the pen so the outline stays inside the widget: a pen of 3
    // takes 1 pixel at the left and top and 2 at the right and bottom. A pen of width 0 counts as
    // 1.
    QRect r = rect().adjusted(w / 2, w / 2, -(w + 1) / 2, -(w + 1) / 2);
    if (kind_ == Square || kind_ == RoundSquare || kind_ == Circle) {
        // The equal-sided forms take the shorter side and are centred: an area of 60 by 40 gives a
        // side of 40, moved 10 to the right.
        const int side = std::min(r.width(), r.height());
        r = QRect(r.x() + (r.width() - side) / 2, r.y() + (r.height() - side) / 2, side, side);
    }
    switch (kind_) {
    case Rectangle:
    case Square:
        p.drawRect(r);
        break;
    case RoundRect:
    case RoundSquare:
        p.drawRoundedRect(r, 25, 25, Qt::RelativeSize);
        break;
    case Ellipse:
    case Circle:
        p.drawEllipse(r);
        break;
    }
}

TPanel::TPanel(QWidget *parent) : QFrame(parent)
{
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);
}

void TPanel::setCaption(const QString &c)
{
    caption_ = c;
    update();
}

void TPanel::setAlignment(Qt::Alignment a)
{
    alignment_ = a;
    update();
}

void TPanel::paintEvent(QPaintEvent *event)
{
    // The frame goes first so that the caption is drawn on top of it.
    QFrame::paintEvent(event);
    if (caption_.isEmpty())
        return;
    QPainter p(this);
    p.drawText(contentsRect(), int(alignment_), caption_);
}

// ---------------------------------------------------------------------------------------
// Tags

int ControlTag(const QWidget *w) { return w ? w->property(kTagProperty).toInt() : 0; }

void SetControlTag(QWidget *w, int tag)
{
    if (w)
        w->setProperty(kTagProperty, tag);
}

// ---------------------------------------------------------------------------------------
// Buttons, labels, grids

QIcon GlyphIcon(const QString &name)
{
    if (name.isEmpty())
        return QIcon();
    const QString resource = QStringLiteral(":/glyphs/") + name + QStringLiteral(".png");
    if (QFile::exists(resource))
        return QIcon(resource);
    // No picture of that name: a small drawn stand-in so the button still shows a state.
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QString upper = name.toUpper();
    // BLUE is tested first, so BTN_OFF_BLUE is blue and not grey. For other names the hue follows
    // from the hash of the name, so the same name gets the same colour again.
    const QColor colour = upper.contains(QLatin1String("BLUE"))  ? QColor(0x1E, 0x5A, 0xC8)
                          : upper.contains(QLatin1String("OFF")) ? QColor(0x80, 0x80, 0x80)
                                                                 : QColor::fromHsv(int(qHash(name) % 360), 160, 190);
    p.setPen(QPen(colour, 2));
    // On is a filled disc and off an empty ring, so the two differ even in the same colour.
    if (upper.contains(QLatin1String("_ON"))) {
        p.setBrush(colour);
        p.drawEllipse(QRectF(2, 2, 12, 12));
    } else if (upper.contains(QLatin1String("_OFF"))) {
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(2, 2, 12, 12));
    } else {
        p.setBrush(colour.lighter(150));
        p.drawRoundedRect(QRectF(1, 1, 14, 14), 3, 3);
        p.setPen(Qt::black);
        p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, name.left(1));
    }
    // The painter has to finish before the pixmap is handed to the icon, as a pixmap must not be
    // copied while it is being painted on.
    p.end();
    return QIcon(pm);
}

QString ButtonCaption(const QString &caption)
{
    // A leading blank marks a text to be shown as it stands, cut to 200 characters; anything else
    // goes through the language lookup.
    if (caption.startsWith(' '))
        return caption.left(200);
    return LngText(caption);
}

void SetBitBtnGlyph(QAbstractButton *button, const QString &resourceName, int glyphCount, const QString &caption)
{
    SetGlyph(button, resourceName, glyphCount, caption);
}

void SetSpeedBtnGlyph(QAbstractButton *button, const QString &resourceName, int glyphCount, const QString &caption)
{
    SetGlyph(button, resourceName, glyphCount, caption);
}

void SetOnOffBtnBlue(QAbstractButton *button, int visible, bool on, const QString &caption)
{
    SetOnOff(button, visible, on, caption, "BTN_OFF_BLUE");
}

void SetOnOffBtn(QAbstractButton *button, int visible, bool on, const QString &caption)
{
    SetOnOff(button, visible, on, caption, "BTN_OFF");
}

// Returns the button that the shape now surrounds, or null when there is no shape or no button. A
// shape without a button is hidden. The focus is set independently of the shape.
QAbstractButton *ShowFocusFrame(QAbstractButton *button, TShape *shape, bool focus)
{
    QAbstractButton *framed = nullptr;
    if (shape) {
        if (button) {
            QRect r = button->geometry().adjusted(-1, -1, 1, 1);
            QWidget *from = button->parentWidget();
            QWidget *to = shape->parentWidget();
            // A geometry is relative to the parent, so with different parents the corner is
            // carried over by way of screen coordinates; otherwise the frame would land beside the
            // button.
            if (from && to && from != to)
                r.moveTopLeft(to->mapFromGlobal(from->mapToGlobal(r.topLeft())));
            shape->setGeometry(r);
            shape->show();
            framed = button;
        } else {
            shape->hide();
        }
    }
    if (focus && button && button->isEnabled() && !button->isHidden())
        button->setFocus(Qt::OtherFocusReason);
    return framed;
}

// Made for chaining over several controls: v is the maximum so far. With v 120, a control at 100
// of height 30 gives 130, while a hidden or null one leaves 120.
int ControlBottomMax(const QWidget *control, int v)
{
    if (control && !control->isHidden())
        return std::max(v, control->y() + control->height());
    return v;
}

void SetLabelShortText(QLabel *label, const QString &text, int n)
{
    if (!label)
        return;
    // The limit includes the two dots: with n 10, a text of 14 characters keeps 8 and gets "..".
    // The minimum of 3 leaves room for at least one character.
    n = std::max(n, 3);
    if (text.size() > n) {
        label->setText(text.left(n - 2) + QStringLiteral(".."));
        label->setToolTip(text);
    } else {
        label->setText(text);
        // Must be cleared, since GetLabelFullText prefers the tooltip and would otherwise return
        // the earlier long text.
        label->setToolTip(QString());
    }
}

QString GetLabelFullText(const QLabel *label)
{
    if (!label)
        return QString();
    return label->toolTip().isEmpty() ? label->text() : label->toolTip();
}

void GridAutoSizeCol(QTableWidget *grid, int column, int firstRow, const QString &extra)
{
    if (!grid || column < 0 || column >= grid->columnCount())
        return;
    const int w = WidestText(grid, column, firstRow, extra);
    // The column can shrink as well as grow, with 10 pixels of room beside the text. When no
    // measured text has a width, the column keeps its present one.
    if (w > 0)
        grid->setColumnWidth(column, w + 10);
}

void GridWidenCol(QTableWidget *grid, int column, int firstRow)
{
    if (!grid || column < 0 || column >= grid->columnCount())
        return;
    const int w = WidestText(grid, column, firstRow, QString());
    // Unlike GridAutoSizeCol this only ever enlarges, so a width the user has dragged wider is
    // kept.
    if (w > 0 && w + 10 > grid->columnWidth(column))
        grid->setColumnWidth(column, w + 10);
}

// ---------------------------------------------------------------------------------------
// Control values and combo boxes

int ComboItemObject(const QComboBox *combo, int i)
{
    // An index outside the list gives 0, the same as an item without a number; callers that must
    // tell them apart check the index first.
    if (!combo || i < 0 || i >= combo->count())
        return 0;
    return combo->itemData(i).toInt();
}

// Without useTag the result is the index, row, position or checked state; with it, the number
// attached to the item or control. A null control or an unlisted class gives -1, as does a list
// with nothing selected. A checked box gives its tag, so one without a tag then reads 0, like an
// unchecked box.
int GetControlValue(const QWidget *control, bool useTag)
{
    if (!control)
        return -1;
    if (IsExactly<QComboBox>(control)) {
        auto *c = static_cast<const QComboBox *>(control);
        const int i = c->currentIndex();
        return (useTag && i >= 0) ? ComboItemObject(c, i) : i;
    }
    if (IsExactly<QListWidget>(control)) {
        auto *l = static_cast<const QListWidget *>(control);
        const int i = l->currentRow();
        if (useTag && i >= 0)
            return l->item(i)->data(Qt::UserRole).toInt();
        return i;
    }
    if (IsExactly<QSlider>(control)) {
        const int pos = static_cast<const QSlider *>(control)->value();
        // The tag acts as the size of one slider step: position 7 with tag 10 gives 70. A slider
        // without a tag gives 0 here.
        return useTag ? pos * ControlTag(control) : pos;
    }
    if (IsExactly<QCheckBox>(control) || IsExactly<QRadioButton>(control)) {
        const bool checked = static_cast<const QAbstractButton *>(control)->isChecked();
        if (checked && useTag)
            return ControlTag(control);
        return checked ? 1 : 0;
    }
    if (IsExactly<QLabel>(control) || IsExactly<QPushButton>(control) || IsExactly<QToolButton>(control) ||
        IsExactly<TPanel>(control) || IsExactly<QFrame>(control))
        return useTag ? ControlTag(control) : 1;
    return -1;
}

// Reads the item's number from a combo box and the position from a slider or scroll bar. No
// selection, another class or a number outside 0..255 gives def, so 300 is replaced and not cut to
// its low byte.
int GetControlByte(const QWidget *control, int def)
{
    int v = def;
    if (IsExactly<QComboBox>(control)) {
        auto *c = static_cast<const QComboBox *>(control);
        if (c->currentIndex() < 0)
            return def;
        v = ComboItemObject(c, c->currentIndex());
    } else if (IsExactly<QSlider>(control) || IsExactly<QScrollBar>(control)) {
        v = static_cast<const QAbstractSlider *>(control)->value();
    } else {
        return def;
    }
    return (v >= 0 && v <= 255) ? v : def;
}

int ComboGetObject(const QWidget *combo)
{
    if (!IsExactly<QComboBox>(combo))
        return -1;
    auto *c = static_cast<const QComboBox *>(combo);
    const int i = c->currentIndex();
    return i >= 0 ? ComboItemObject(c, i) : i;
}

// Selects the first item with that number and returns its index, or -1 when there is none. The
// index comes back even when an open list kept the selection from changing.
int ComboSelectObject(QWidget *combo, int value)
{
    if (!IsExactly<QComboBox>(combo))
        return -1;
    auto *c = static_cast<QComboBox *>(combo);
    for (int i = 0; i < c->count(); ++i) {
        if (ComboItemObject(c, i) == value) {
            // An open list belongs to the user: leave the selection to them.
            if (!(c->view() && c->view()->isVisible()))
                c->setCurrentIndex(i);
            return i;
        }
    }
    return -1;
}

QString ComboObjectText(const QComboBox *combo, int value, const QString &def)
{
    if (!combo)
        return def;
    for (int i = 0; i < combo->count(); ++i)
        if (ComboItemObject(combo, i) == value)
            return combo->itemText(i);
    return def;
}

// Fills a list in place: the caller starts with index 0 and calls once per item, and each call
// overwrites the item at index or appends one. ComboTruncate with the final index then removes
// what is left of a longer earlier list. Overwriting spares clearing the box, which would lose the
// selection.
int ComboPutItem(QComboBox *combo, int &index, const QString &text, int value)
{
    if (!combo)
        return -1;
    if (index < 0)
        index = 0;
    const int before = std::min(index, int(combo->count()));
    // Only the items before index belong to the present filling, so only they are checked for
    // duplicates; a repeated number returns its earlier place and does not advance index.
    for (int i = 0; i < before; ++i)
        if (ComboItemObject(combo, i) == value)
            return i;
    int pos = index;
    if (pos < combo->count()) {
        combo->setItemText(pos, text);
        combo->setItemData(pos, value);
    } else {
        // An index beyond the end is drawn back to the real place: with 3 items and index 5 the
        // new item gets place 3 and index becomes 4.
        combo->addItem(text, value);
        pos = combo->count() - 1;
    }
    index = pos + 1;
    return pos;
}

void ComboTruncate(QComboBox *combo, int n)
{
    if (!combo)
        return;
    if (n <= 0) {
        combo->clear();
        return;
    }
    // Removing from the end leaves the places of the remaining items unchanged.
    while (combo->count() > n)
        combo->removeItem(combo->count() - 1);
}

QColor EditErrorColor() { return QColor(Qt::red); }

// Leaves a number within the limits in value even when it returns false, so the caller can go on
// with it. The text stays as typed; only the background marks it. With a null edit value is not
// touched.
bool EditFloatInRange(QLineEdit *edit, double &value, double minimum, double maximum)
{
    if (!edit)
        return false;
    QString text = edit->text();
    // An empty field counts as 0 and is still checked against the limits: with 5..20 it gives 5
    // and false.
    if (text.trimmed().isEmpty())
        text = QStringLiteral("0");
    double v = 0;
    bool ok = false;
    if (!TextToFloat(text, v)) {
        // Unreadable text gives 0 when the range reaches clearly to both sides of zero, else the
        // minimum: -10..10 gives 0 and 5..20 gives 5.
        value = (minimum < -0.001 && maximum > 0.001) ? 0.0 : minimum;
    } else if (v < minimum) {
        value = minimum;
    } else if (v > maximum) {
        value = maximum;
    } else {
        value = v;
        ok = true;
    }
    QPalette pal = edit->palette();
    // Taking the application's colour on success also clears the red left by an earlier check.
    pal.setColor(QPalette::Base, ok ? QApplication::palette(edit).color(QPalette::Base) : EditErrorColor());
    edit->setPalette(pal);
    return ok;
}

// ---------------------------------------------------------------------------------------
// Finding controls

int GetControlTagCode(const QWidget *control, bool withContainer)
{
    if (!control)
        return 0;
    int tag = ControlTag(control);
    if (withContainer && tag < 100) {
        const QWidget *p = control->parentWidget();
        for (int level = 0; p && level < 20; ++level, p = p->parentWidget()) {
            const int pt = ControlTag(p);
            if (pt >= 100) {
                // The nearest ancestor with a tag of 100 or more adds its hundreds and the walk
                // ends there: tag 7 inside a container tagged 312 gives 307.
                tag += pt / 100 * 100;
                break;
            }
        }
    }
    return tag;
}

namespace {
// One depth-first search for a code split into hundreds and rest: 307 looks for a tag 7 somewhere
// inside a container tagged exactly 300. When either part is 0, as in 7 or 300, the first control
// whose whole tag equals the code is taken. visited is shared by all levels of the recursion.
struct TTagSearch {
    int code;
    int containerPart;
    int ownPart;
    int visited = 0;

    QWidget *Visit(QWidget *parent, int depth, bool insideWanted)
    {
        for (QWidget *child : ChildControls(parent)) {
            // Bounds the whole search to 1000 controls, not each level; the check after the
            // recursion makes the outer levels stop as well.
            if (++visited > 1000)
                return nullptr;
            const int tag = ControlTag(child);
            if (containerPart == 0 || ownPart == 0) {
                if (tag == code)
                    return child;
            } else if (insideWanted && tag == ownPart) {
                return child;
            }
            if (IsContainer(child) && depth < 8) {
                // Once inside the wanted container the flag stays set further down, so the control
                // may sit in nested containers.
                const bool inside = insideWanted || (containerPart != 0 && tag == containerPart);
                if (QWidget *found = Visit(child, depth + 1, inside))
                    return found;
                if (visited > 1000)
                    return nullptr;
            }
        }
        return nullptr;
    }
};
} // namespace

QWidget *FindControlByTagCode(QWidget *root, int code)
{
    if (!root)
        return nullptr;
    TTagSearch search{code, code / 100 * 100, code % 100};
    return search.Visit(root, 1, false);
}

// Compares whole tags and tests the control itself first. A depth of 0 looks at the direct
// children only, and each further level goes into containers one deeper.
QWidget *FindControlByTag(QWidget *control, int tag, int depth)
{
    if (!control)
        return nullptr;
    if (ControlTag(control) == tag)
        return control;
    for (QWidget *child : ChildControls(control)) {
        if (ControlTag(child) == tag)
            return child;
        if (depth > 0 && IsContainer(child))
            if (QWidget *found = FindControlByTag(child, tag, depth - 1))
                return found;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------
// Cloning and placing

void CloneBevel(QFrame *&copy, const QFrame *tmpl, int top, QWidget *owner)
{
    bool created = false;
    if (!PrepareCopy(copy, tmpl, owner, created))
        return;
    // This runs for an existing copy too, so a call without an owner brings it back in line with
    // its template.
    CopyCommon(copy, tmpl, top);
    copy->setFrameShape(tmpl->frameShape());
    copy->setFrameShadow(tmpl->frameShadow());
    copy->setLineWidth(tmpl->lineWidth());
}

void CloneLabel(QLabel *&copy, const QLabel *tmpl, int top, QWidget *owner)
{
    bool created = false;
    if (!PrepareCopy(copy, tmpl, owner, created))
        return;
    CopyCommon(copy, tmpl, top);
    copy->setAlignment(tmpl->alignment());
    copy->setWordWrap(tmpl->wordWrap());
    copy->setFont(tmpl->font());
    copy->setText(tmpl->text());
}

void CloneShape(TShape *&copy, const TShape *tmpl, int top, QWidget *owner)
{
    bool created = false;
    if (!PrepareCopy(copy, tmpl, owner, created))
        return;
    CopyCommon(copy, tmpl, top);
    copy->setBrush(tmpl->brush());
    copy->setPen(tmpl->pen());
    copy->setShape(tmpl->shape());
}

void CloneImage(QLabel *&copy, const QLabel *tmpl, int top, QWidget *owner)
{
    bool created = false;
    if (!PrepareCopy(copy, tmpl, owner, created))
        return;
    CopyCommon(copy, tmpl, top);
    copy->setScaledContents(tmpl->hasScaledContents());
    copy->setAlignment(tmpl->alignment());
    copy->setAttribute(Qt::WA_TranslucentBackground, tmpl->testAttribute(Qt::WA_TranslucentBackground));
    // Only a new copy takes the picture; an existing one keeps what it shows.
    if (created)
        copy->setPixmap(tmpl->pixmap());
}

void ClonePanel(TPanel *&copy, const TPanel *tmpl, int top, QWidget *owner)
{
    bool created = false;
    if (!PrepareCopy(copy, tmpl, owner, created))
        return;
    CopyCommon(copy, tmpl, top);
    copy->setAlignment(tmpl->alignment());
    copy->setFrameShape(tmpl->frameShape());
    copy->setFrameShadow(tmpl->frameShadow());
    copy->setAutoFillBackground(tmpl->autoFillBackground());
    copy->setContentsMargins(tmpl->contentsMargins());
    copy->setFont(tmpl->font());
    copy->setCaption(tmpl->caption());
}

void CloneSpeedButton(QToolButton *&copy, const QToolButton *tmpl, int top, QWidget *owner)
{
    bool created = false;
    if (!PrepareCopy(copy, tmpl, owner, created))
        return;
    CopyCommon(copy, tmpl, top);
    copy->setToolButtonStyle(tmpl->toolButtonStyle());
    copy->setIconSize(tmpl->iconSize());
    copy->setIcon(tmpl->icon());
    copy->setAutoRaise(tmpl->autoRaise());
    copy->setFont(tmpl->font());
    copy->setText(tmpl->text());
}

QLabel *PlaceLabel(QLabel *c, QWidget *parent, int top, int left, int width, int height, int tag)
{
    return Place(c, parent, top, left, width, height, tag);
}

TPanel *PlacePanel(TPanel *c, QWidget *parent, int top, int left, int width, int height, int tag)
{
    return Place(c, parent, top, left, width, height, tag);
}

QToolButton *PlaceSpeedButton(QToolButton *c, QWidget *parent, int top, int left, int width, int height, int tag)
{
    return Place(c, parent, top, left, width, height, tag);
}

QLineEdit *PlaceEdit(QLineEdit *c, QWidget *parent, int top, int left, int width, int height, int tag)
{
    return Place(c, parent, top, left, width, height, tag);
}

QLineEdit *PlaceMaskEdit(QLineEdit *c, QWidget *parent, int top, int left, int width, int height, int tag)
{
    return Place(c, parent, top, left, width, height, tag);
}

QProgressBar *PlaceGauge(QProgressBar *c, QWidget *parent, int top, int left, int width, int height, int tag)
{
    return Place(c, parent, top, left, width, height, tag);
}

// ---------------------------------------------------------------------------------------
// Keyboard and system

bool IsKeyPressed(int qtKey)
{
    // Asks for the state of the keys at this moment; keyboardModifiers() would give the state as
    // of the last event. Only the four modifier keys are known here, any other key reads as not
    // pressed.
    const Qt::KeyboardModifiers mods = QGuiApplication::queryKeyboardModifiers();
    switch (qtKey) {
    case Qt::Key_Shift:
        return mods & Qt::ShiftModifier;
    case Qt::Key_Control:
        return mods & Qt::ControlModifier;
    case Qt::Key_Alt:
        return mods & Qt::AltModifier;
    case Qt::Key_Meta:
        return mods & Qt::MetaModifier;
    default:
        return false;
    }
}

// Walks a menu by keys: n is the menu counted from 1, count the steps down in it and m the entry
// of a submenu counted from 1. With 2, 3 and 1 it sends F10, Right, three times Down and Right. A
// 0 for n or m leaves that part out.
void SendMenuKeys(int n, int count, int m)
{
    QWidget *target = QApplication::focusWidget();
    if (!target)
        target = QApplication::activeWindow();
    if (!target)
        return;
    auto press = [target](int key) {
        // sendEvent delivers at once and does not take the event over, so it can live on the
        // stack; a posted event would have to be allocated.
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &down);
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &up);
    };
    if (n > 0) {
        press(Qt::Key_F10);
        for (int i = 1; i < n; ++i)
            press(Qt::Key_Right);
    }
    for (int i = 0; i < count; ++i)
        press(Qt::Key_Down);
    if (m > 0) {
        press(Qt::Key_Right);
        for (int i = 1; i < m; ++i)
            press(Qt::Key_Down);
    }
}

// Lets digits and the control characters 1 to 26 through, so Backspace and Enter keep working.
// Everything else becomes a digit, the separator or the null character, which tells the caller to
// drop the key.
void CzechKeyToDigit(QChar &c, bool allowSeparator)
{
    const char16_t u = c.unicode();
    if ((u >= 1 && u <= 26) || (u >= '0' && u <= '9'))
        return;
    struct Map {
        char16_t from;
        char digit;
    };
    // Each digit is listed with what its key can give on a Czech or US layout: ě, Ě and @ all
    // become 2.
    static const Map kMap[] = {
        {0x002B, '1'}, {0x0021, '1'}, {0x011B, '2'}, {0x011A, '2'}, {0x0040, '2'}, {0x0161, '3'},
        {0x0160, '3'}, {0x0023, '3'}, {0x010D, '4'}, {0x010C, '4'}, {0x0024, '4'}, {0x0159, '5'},
        {0x0158, '5'}, {0x0025, '5'}, {0x017E, '6'}, {0x017D, '6'}, {0x005E, '6'}, {0x00FD, '7'},
        {0x00DD, '7'}, {0x0026, '7'}, {0x00E1, '8'}, {0x00C1, '8'}, {0x002A, '8'}, {0x00ED, '9'},
        {0x00CD, '9'}, {0x0028, '9'}, {0x00E9, '0'}, {0x00C9, '0'}, {0x0029, '0'},
    };
    for (const Map &m : kMap) {
        if (m.from == u) {
            c = QChar(m.digit);
            return;
        }
    }
    // Comma and point are both accepted and turned into the separator in force, whichever of them
    // the keyboard gives.
    if (allowSeparator && (u == ',' || u == '.')) {
        c = DecimalSeparator();
        return;
    }
    c = QChar(0);
}

QString GetFileVersionStr(const QString &fileName)
{
    if (!fileName.isEmpty() && fileName != QCoreApplication::applicationFilePath())
        return QString(); // executables here carry no version record
    const QString version = QCoreApplication::applicationVersion();
    if (version.isEmpty())
        return QString();
    const QStringList parts = version.split('.');
    int n[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4 && i < parts.size(); ++i)
        n[i] = parts[i].toInt();
    return QString::asprintf("%d.%d.%d.%d", n[0], n[1], n[2], n[3]);
}

int64_t GetAllocatedMemory()
{
    const struct mallinfo2 mi = mallinfo2();
    // Large blocks are mapped on their own and counted in hblkhd, not in uordblks, so both are
    // needed for the sum.
    return int64_t(mi.uordblks) + int64_t(mi.hblkhd);
}

int64_t GetWorkingSetSize()
{
    FILE *f = std::fopen("/proc/self/statm", "r");
    if (!f)
        return -1;
    long long size = 0, resident = 0;
    const int read = std::fscanf(f, "%lld %lld", &size, &resident);
    std::fclose(f);
    if (read != 2)
        return -1;
    // statm counts in pages: 2500 resident pages of 4096 bytes are 10240000 bytes. The failures
    // above give -1, which no real size can be.
    return int64_t(resident) * int64_t(sysconf(_SC_PAGESIZE));
}
