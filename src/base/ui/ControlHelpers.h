// Small routines the setup windows use on standard controls: buttons with glyphs, combo boxes
// whose items carry an integer (item data), grids, labels with shortened captions, edits with
// range checks; finding controls by their tag codes inside nested containers; cloning a
// template control and placing new controls at run time; keyboard helpers and system queries.
//
// A control's tag is its "tag" dynamic property (an int, 0 when unset). Its tag code inside a
// window is the container's tag (a multiple of 100 on a group box, frame, panel, scroll area,
// tool bar or plain widget) plus its own tag (0..99). Control kinds are matched exactly: a
// subclass of a combo box is not a combo box here.
#pragma once

#include <QBrush>
#include <QFrame>
#include <QIcon>
#include <QPen>
#include <QString>
#include <QWidget>
#include <cstdint>

class QAbstractButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QTableWidget;
class QToolButton;

// ---------------------------------------------------------------------------------------
// Two small controls the windows place at run time

// A plain geometric shape (the frames drawn around focused buttons and trimmed values).
class TShape : public QWidget {
    Q_OBJECT
public:
    enum Kind { Rectangle, Square, RoundRect, RoundSquare, Ellipse, Circle };
    explicit TShape(QWidget *parent = nullptr);

    QBrush brush() const { return brush_; }
    void setBrush(const QBrush &b);
    QPen pen() const { return pen_; }
    void setPen(const QPen &p);
    Kind shape() const { return kind_; }
    void setShape(Kind k);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QBrush brush_{Qt::white};
    QPen pen_{Qt::black};
    Kind kind_ = Rectangle;
};

// A framed panel with an optional caption drawn inside it; also a container for controls.
class TPanel : public QFrame {
    Q_OBJECT
public:
    explicit TPanel(QWidget *parent = nullptr);

    QString caption() const { return caption_; }
    void setCaption(const QString &c);
    Qt::Alignment alignment() const { return alignment_; }
    void setAlignment(Qt::Alignment a);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString caption_;
    Qt::Alignment alignment_ = Qt::AlignCenter;
};

// ---------------------------------------------------------------------------------------
// Tags

int ControlTag(const QWidget *w);
void SetControlTag(QWidget *w, int tag);

// ---------------------------------------------------------------------------------------
// Buttons, labels, grids

// The glyph of that name from the program's resources (":/glyphs/<name>.png"), or a small
// drawn placeholder when the resource does not exist; never a null icon for a non-empty name.
QIcon GlyphIcon(const QString &name);
// A caption starting with a blank is used as it stands (at most 200 characters); anything
// else is a language path.
QString ButtonCaption(const QString &caption);

void SetBitBtnGlyph(QAbstractButton *button, const QString &resourceName, int glyphCount, const QString &caption);
void SetSpeedBtnGlyph(QAbstractButton *button, const QString &resourceName, int glyphCount, const QString &caption);
// visible >= 0 sets the visibility (visible > 0); a negative value leaves it.
void SetOnOffBtnBlue(QAbstractButton *button, int visible, bool on, const QString &caption);
void SetOnOffBtn(QAbstractButton *button, int visible, bool on, const QString &caption);
// Frames the button with the shape (bounds grown by one pixel) or hides the shape for no
// button; focuses an enabled, visible button when asked. Returns the framed button.
QAbstractButton *ShowFocusFrame(QAbstractButton *button, TShape *shape, bool focus);
int ControlBottomMax(const QWidget *control, int v);
void SetLabelShortText(QLabel *label, const QString &text, int n);
QString GetLabelFullText(const QLabel *label);
void GridAutoSizeCol(QTableWidget *grid, int column, int firstRow, const QString &extra = QString());
void GridWidenCol(QTableWidget *grid, int column, int firstRow);

// ---------------------------------------------------------------------------------------
// Control values and combo boxes (item data holds the integer "object")

int GetControlValue(const QWidget *control, bool useTag);
int GetControlByte(const QWidget *control, int def);
int ComboGetObject(const QWidget *combo);
int ComboSelectObject(QWidget *combo, int value);
QString ComboObjectText(const QComboBox *combo, int value, const QString &def);
int ComboPutItem(QComboBox *combo, int &index, const QString &text, int value);
void ComboTruncate(QComboBox *combo, int n);
// The object of item i (0 when the item carries none).
int ComboItemObject(const QComboBox *combo, int i);
// Checks a typed number against the range; out-of-range and unreadable texts colour the
// edit red and store the nearest allowed value (see the implementation).
bool EditFloatInRange(QLineEdit *edit, double &value, double minimum, double maximum);
// The edit's base colour in the normal and the error state.
QColor EditErrorColor();

// ---------------------------------------------------------------------------------------
// Finding controls

int GetControlTagCode(const QWidget *control, bool withContainer);
QWidget *FindControlByTagCode(QWidget *root, int code);
QWidget *FindControlByTag(QWidget *control, int tag, int depth);

// ---------------------------------------------------------------------------------------
// Building controls at run time. With an owner a new control is made in it and stored in
// copy; without one the existing copy is updated. top < 0: that many pixels below the
// template's top.

void CloneBevel(QFrame *&copy, const QFrame *tmpl, int top, QWidget *owner);
void CloneLabel(QLabel *&copy, const QLabel *tmpl, int top, QWidget *owner);
void CloneShape(TShape *&copy, const TShape *tmpl, int top, QWidget *owner);
void CloneImage(QLabel *&copy, const QLabel *tmpl, int top, QWidget *owner);
void ClonePanel(TPanel *&copy, const TPanel *tmpl, int top, QWidget *owner);
void CloneSpeedButton(QToolButton *&copy, const QToolButton *tmpl, int top, QWidget *owner);

QLabel *PlaceLabel(QLabel *control, QWidget *parent, int top, int left, int width, int height, int tag);
TPanel *PlacePanel(TPanel *control, QWidget *parent, int top, int left, int width, int height, int tag);
QToolButton *PlaceSpeedButton(QToolButton *control, QWidget *parent, int top, int left, int width, int height, int tag);
QLineEdit *PlaceEdit(QLineEdit *control, QWidget *parent, int top, int left, int width, int height, int tag);
QLineEdit *PlaceMaskEdit(QLineEdit *control, QWidget *parent, int top, int left, int width, int height, int tag);
QProgressBar *PlaceGauge(QProgressBar *control, QWidget *parent, int top, int left, int width, int height, int tag);

// ---------------------------------------------------------------------------------------
// Keyboard and system

// True while the key is held: Shift, Control, Alt and Meta (Qt key codes) are known.
bool IsKeyPressed(int qtKey);
// Sends key presses to the focused widget: F10 and n - 1 times Right (n > 0), count times
// Down, then Right and m - 1 times Down (m > 0).
void SendMenuKeys(int n, int count, int m);
// Maps the top-row keys of the Czech and the shifted US keyboard to digits for numeric
// edits; rejected characters become 0.
void CzechKeyToDigit(QChar &c, bool allowSeparator);
// "a.b.c.d" of the program (empty name) from its version; other files carry no version.
QString GetFileVersionStr(const QString &fileName);
// Bytes allocated through the C heap.
int64_t GetAllocatedMemory();
// The resident size of the process in bytes; -1 when it cannot be read.
int64_t GetWorkingSetSize();
