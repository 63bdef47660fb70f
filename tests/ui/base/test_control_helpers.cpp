// Control helpers on offscreen widgets: tag codes, combo objects, range-checked edits, glyph
// buttons, clones and placed controls, keyboard helpers.
#include "base/ui/ControlHelpers.h"

#include "TestPrint.h"
#include "base/LanguageTexts.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QTableWidget>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// The result is handed to LngSetDocument, which takes the document over. A load that fails is only
// an EXPECT, so the caller still gets a document, one without texts, and the test runs on to fail
// at the first caption it looks up.
std::unique_ptr<pugi::xml_document> LoadLanguage(const char *file)
{
    auto doc = std::make_unique<pugi::xml_document>();
    const QString path = QStringLiteral(FENDRAL_SOURCE_DIR "/lang/") + QLatin1String(file);
    EXPECT_TRUE(doc->load_file(path.toUtf8().constData()));
    return doc;
}

// The parent given here owns the new control, so the tests never delete one. T needs a constructor
// that takes just a parent widget.
template <class T>
T *Tagged(QWidget *parent, int tag)
{
    auto *w = new T(parent);
    SetControlTag(w, tag);
    return w;
}

TEST(ControlHelpers, LabelShortText)
{
    QLabel label;
    // "Abcd" is longer than the limit of 3; the two dots take two of the three places, which
    // leaves one letter. The whole text moves to the tooltip, where GetLabelFullText finds it.
    SetLabelShortText(&label, "Abcd", 2); // n below 3 counts as 3
    EXPECT_EQ(label.text(), "A..");
    EXPECT_EQ(label.toolTip(), "Abcd");
    EXPECT_EQ(GetLabelFullText(&label), "Abcd");
    // A text of exactly the limit is not cut. The tooltip of the call before has to go too, or the
    // label would still give "Abcd" as its full text.
    SetLabelShortText(&label, "Abc", 3);
    EXPECT_EQ(label.text(), "Abc");
    EXPECT_TRUE(label.toolTip().isEmpty());
    EXPECT_EQ(GetLabelFullText(&label), "Abc");
    SetLabelShortText(nullptr, "x", 5);
    EXPECT_EQ(GetLabelFullText(nullptr), "");
}

TEST(ControlHelpers, ComboPutItemRebuildsInPlace)
{
    QComboBox combo;
    combo.addItem("A", 1);
    combo.addItem("B", 2);
    int index = 0;
    // The item is written over row 0, the row is returned, and index, taken by reference, steps on
    // to the next row to fill.
    EXPECT_EQ(ComboPutItem(&combo, index, "X", 2), 0);
    EXPECT_EQ(index, 1);
    // Object 2 already stands in row 0, before the index, so that row is returned as it is: "Y" is
    // dropped, the text stays "X" and index does not move. "B" in row 1 keeps the same object,
    // since only rows before the index count as placed.
    EXPECT_EQ(ComboPutItem(&combo, index, "Y", 2), 0); // already before index 1
    EXPECT_EQ(index, 1);
    ASSERT_EQ(combo.count(), 2);
    EXPECT_EQ(combo.itemText(0), "X");
    EXPECT_EQ(ComboItemObject(&combo, 0), 2);
    EXPECT_EQ(combo.itemText(1), "B");
    EXPECT_EQ(ComboItemObject(&combo, 1), 2);
    index = 5; // past the end: appended
    // With two rows the new one becomes row 2, and index is set from that row to 3, not counted on
    // from 5 to 6.
    EXPECT_EQ(ComboPutItem(&combo, index, "Z", 9), 2);
    EXPECT_EQ(index, 3);
    index = -4;
    // A negative index counts as 0, so "W" takes the place of "X" in row 0.
    EXPECT_EQ(ComboPutItem(&combo, index, "W", 7), 0);
    EXPECT_EQ(combo.itemText(0), "W");
    EXPECT_EQ(ComboPutItem(nullptr, index, "W", 7), -1);
    ComboTruncate(&combo, 1);
    EXPECT_EQ(combo.count(), 1);
    ComboTruncate(&combo, 0);
    EXPECT_EQ(combo.count(), 0);
}

TEST(ControlHelpers, ComboObjectsAndControlValues)
{
    QWidget window;
    auto *combo = Tagged<QComboBox>(&window, 3);
    combo->addItem("a", 10);
    combo->addItem("b", 300);
    EXPECT_EQ(ComboGetObject(combo), 10);
    EXPECT_EQ(ComboSelectObject(combo, 300), 1);
    EXPECT_EQ(combo->currentIndex(), 1);
    // An object that no row holds leaves the selection alone: the value read below is still row 1.
    EXPECT_EQ(ComboSelectObject(combo, 77), -1);
    EXPECT_EQ(ComboObjectText(combo, 10, "none"), "a");
    EXPECT_EQ(ComboObjectText(combo, 11, "none"), "none");
    // For a combo box the flag chooses between the row (1) and the object of that row (300). Its
    // own tag 3 takes no part, unlike the slider's below.
    EXPECT_EQ(GetControlValue(combo, false), 1);
    EXPECT_EQ(GetControlValue(combo, true), 300);
    EXPECT_EQ(GetControlByte(combo, 5), 5); // 300 is not a byte
    combo->setCurrentIndex(0);
    // The byte comes from the object, 10, and not from row 0.
    EXPECT_EQ(GetControlByte(combo, 5), 10);
    combo->setCurrentIndex(-1);
    EXPECT_EQ(ComboGetObject(combo), -1);
    EXPECT_EQ(GetControlValue(combo, true), -1);

    // A subclass is not a combo box here.
    struct MyCombo : QComboBox {};
    // MyCombo has no Q_OBJECT, so its meta-object is the one of QComboBox and a qobject_cast would
    // accept it; the helpers have to tell the exact C++ type. The added item becomes the current
    // one, so -1 here cannot come from an empty selection.
    MyCombo mine;
    mine.addItem("x", 4);
    EXPECT_EQ(ComboGetObject(&mine), -1);
    EXPECT_EQ(ComboSelectObject(&mine, 4), -1);
    EXPECT_EQ(GetControlValue(&mine, false), -1);

    auto *slider = Tagged<QSlider>(&window, 3);
    // The range has to come before the values: a new slider ends at 99 and would clamp 255 and
    // 256.
    slider->setRange(0, 1000);
    slider->setValue(7);
    EXPECT_EQ(GetControlValue(slider, false), 7);
    // With the flag set the position is multiplied by the tag: 7 * 3 = 21. GetControlByte below
    // reads the plain position, 7.
    EXPECT_EQ(GetControlValue(slider, true), 21);
    EXPECT_EQ(GetControlByte(slider, -1), 7);
    slider->setValue(256);
    EXPECT_EQ(GetControlByte(slider, -1), -1);
    slider->setValue(255); // both ends are bytes
    EXPECT_EQ(GetControlByte(slider, -1), 255);
    slider->setValue(0);
    EXPECT_EQ(GetControlByte(slider, -1), 0);
    auto *check = Tagged<QCheckBox>(&window, 42);
    EXPECT_EQ(GetControlValue(check, true), 0);
    check->setChecked(true);
    EXPECT_EQ(GetControlValue(check, false), 1);
    EXPECT_EQ(GetControlValue(check, true), 42);
    auto *button = Tagged<QPushButton>(&window, 8);
    // A push button counts as 1 without being pressed, so with the flag it gives its tag.
    EXPECT_EQ(GetControlValue(button, false), 1);
    EXPECT_EQ(GetControlValue(button, true), 8);
    auto *list = new QListWidget(&window);
    list->addItem("one");
    list->setCurrentRow(0);
    EXPECT_EQ(GetControlValue(list, false), 0);
    // A kind of control that the helper has no value for gives -1, the same as no control at all.
    EXPECT_EQ(GetControlValue(new QLineEdit(&window), false), -1);
    EXPECT_EQ(GetControlValue(nullptr, false), -1);
    EXPECT_EQ(GetControlByte(nullptr, 9), 9);
}

// A tag code is the container's tag, a multiple of 100, plus the tag of the control inside it: 305
// is control 5 in container 300. Three controls carry tag 5, and the two wrong ones for 305 are
// made first, so a search by the bare tag would stop at one of them.
TEST(ControlHelpers, TagCodesFindTheControlInsideItsContainer)
{
    QWidget window;
    auto *loose = Tagged<QLabel>(&window, 5); // tag 5 outside any container
    auto *other = Tagged<QGroupBox>(&window, 400);
    auto *otherFive = Tagged<QLabel>(other, 5);
    auto *group = Tagged<QGroupBox>(&window, 300);
    auto *panel = new TPanel(group); // an untagged frame inside the group
    auto *target = Tagged<QLineEdit>(panel, 5);
    auto *area = Tagged<QScrollArea>(&window, 500);
    auto *content = new QWidget;
    // setWidget() moves the content under the area's viewport, so the label lies below two widgets
    // without a tag, and both directions of the lookup have to pass through them.
    area->setWidget(content);
    auto *inArea = Tagged<QLabel>(content, 7);

    EXPECT_EQ(FindControlByTagCode(&window, 305), target);
    EXPECT_EQ(FindControlByTagCode(&window, 405), otherFive);
    EXPECT_EQ(FindControlByTagCode(&window, 300), group);
    // A code below 100 names no container: the label directly in the window is found, not the ones
    // inside the groups.
    EXPECT_EQ(FindControlByTagCode(&window, 5), loose);
    EXPECT_EQ(FindControlByTagCode(&window, 507), inArea);
    // The container exists but holds no 6; the answer is null and not the container itself.
    EXPECT_EQ(FindControlByTagCode(&window, 306), nullptr);
    EXPECT_EQ(FindControlByTagCode(nullptr, 305), nullptr);
    // Going up from the edit, the untagged panel is passed over until the group adds its 300.
    EXPECT_EQ(GetControlTagCode(target, true), 305);
    EXPECT_EQ(GetControlTagCode(target, false), 5);
    // A tag that is already a multiple of 100 is a whole code by itself.
    EXPECT_EQ(GetControlTagCode(group, true), 300);
    EXPECT_EQ(GetControlTagCode(inArea, true), 507);
    EXPECT_EQ(GetControlTagCode(nullptr, true), 0);

    // The last argument is how many levels below the direct children are searched as well. The
    // edit sits in the panel within the group, so it needs 1.
    EXPECT_EQ(FindControlByTag(&window, 5, 0), loose);
    EXPECT_EQ(FindControlByTag(group, 5, 0), nullptr); // one level too deep
    EXPECT_EQ(FindControlByTag(group, 5, 1), target);
    // The widget the search starts from is itself compared, even at depth 0.
    EXPECT_EQ(FindControlByTag(group, 300, 0), group);

    // The search stops at eight container levels.
    QWidget *deep = &window;
    // Ten nested frames put the label past the limit, so it is not found although no other control
    // has tag 99.
    for (int i = 0; i < 10; ++i)
        deep = new QFrame(deep);
    SetControlTag(new QLabel(deep), 99);
    EXPECT_EQ(FindControlByTagCode(&window, 99), nullptr);
}

TEST(ControlHelpers, EditFloatInRange)
{
    QLineEdit edit;
    // Read before the first case, as the expected colour of a good value. The cases share one
    // edit, so a good case after a bad one also proves that the error colour is taken off again.
    const QColor normal = QApplication::palette(&edit).color(QPalette::Base);
    struct Case {
        const char *text;
        double min;
        double max;
        double stored;
        bool ok;
    };
    // A value is stored even when the answer is false: the number clamped to the range. Text that
    // is no number counts as 0, so "abc" stores 0 in -10..10 and 2 in 2..10, and fails in both. An
    // empty text is 0 too, but is accepted where the range contains 0. Comma and point both
    // separate decimals.
    const Case cases[] = {
        {"abc", -10, 10, 0, false},
        {"abc", 2, 10, 2, false},
        {"", -10, 10, 0, true},
        {"5,5", 0, 10, 5.5, true},
        {"5.5", 0, 10, 5.5, true},
        {"20", 0, 10, 10, false},
        {"-20", -10, 10, -10, false},
        {"", 1, 10, 1, false},
        // Both ends of the range belong to it.
        {"10", 0, 10, 10, true},
        {"-10", -10, 10, -10, true},
        {"2,5", 2.5, 2.5, 2.5, true},
        {"10.0001", 0, 10, 10, false},
        {"-10.0001", -10, 10, -10, false},
    };
    for (const Case &c : cases) {
        edit.setText(QString::fromLatin1(c.text));
        // Outside the range of every case, so a call that stores nothing shows up.
        double v = -999;
        EXPECT_EQ(EditFloatInRange(&edit, v, c.min, c.max), c.ok) << c.text;
        EXPECT_DOUBLE_EQ(v, c.stored) << c.text;
        EXPECT_EQ(edit.palette().color(QPalette::Base), c.ok ? normal : EditErrorColor()) << c.text;
    }
}

TEST(ControlHelpers, CzechKeysBecomeDigits)
{
    // Pairs of typed character and expected result. Digits and code 8 pass unchanged, a character
    // that stands for no digit becomes 0, and the comma turns into a point.
    const std::pair<char16_t, char16_t> withSeparator[] = {
        {0x0159, '5'}, {0x0158, '5'}, {'+', '1'}, {'!', '1'},    {0x011B, '2'}, {'@', '2'},    {0x0161, '3'},
        {'#', '3'},    {0x010D, '4'}, {'$', '4'}, {'%', '5'},    {0x017E, '6'}, {'^', '6'},    {0x00FD, '7'},
        {'&', '7'},    {0x00E1, '8'}, {'*', '8'}, {0x00ED, '9'}, {'(', '9'},    {0x00E9, '0'}, {0x00C9, '0'},
        {')', '0'},    {'7', '7'},    {8, 8},     {'a', 0},      {' ', 0},      {'.', '.'},    {',', '.'},
    };
    for (auto [in, out] : withSeparator) {
        QChar c(in);
        CzechKeyToDigit(c, true);
        EXPECT_EQ(c.unicode(), out) << int(in);
    }
    // Without the separator allowed, the point is dropped like a letter.
    QChar point('.');
    CzechKeyToDigit(point, false);
    EXPECT_EQ(point.unicode(), 0);
}

TEST(ControlHelpers, GlyphButtonsAndCaptions)
{
    // The language document is shared by the whole program, so the test takes it away again at its
    // end; otherwise later tests would see the English texts.
    LngSetDocument(LoadLanguage("EN.lng"));
    QWidget window;
    auto *button = new QPushButton(&window);
    // A glyph without a picture: a captioned button shows its caption alone (a drawn letter
    // beside "OK" reads as a stray "B"); a button without a caption keeps the drawn stand-in.
    SetBitBtnGlyph(button, "BTN_OK", 1, " Plain caption");
    EXPECT_TRUE(button->icon().isNull());
    EXPECT_EQ(button->text(), " Plain caption");
    auto *bare = new QToolButton(&window);
    SetBitBtnGlyph(bare, "BTN_SET", 2, QString());
    EXPECT_FALSE(bare->icon().isNull());
    // This caption is a path into the language document and is replaced by the text found there.
    // The key has to be spelled as in the language file.
    SetBitBtnGlyph(button, "", 1, "Messages/AcessToInternetTitle");
    EXPECT_EQ(button->text(), "Internet access");
    // 301 characters with the leading space, cut to 200.
    SetBitBtnGlyph(button, "", 0, " " + QString(300, 'x'));
    EXPECT_EQ(button->text().size(), 200);

    button->show();
    // The second argument rules visibility: -1 leaves the shown button shown, 0 hides it and 1
    // shows it. The window itself is never shown, so the test asks isHidden(); isVisible() would
    // be false throughout.
    SetOnOffBtnBlue(button, -1, true, " On");
    EXPECT_FALSE(button->isHidden());
    const QImage on = button->icon().pixmap(16, 16).toImage();
    SetOnOffBtnBlue(button, 0, false, " Off");
    EXPECT_TRUE(button->isHidden());
    EXPECT_EQ(button->text(), " Off");
    EXPECT_NE(button->icon().pixmap(16, 16).toImage(), on); // the states look different
    // An empty caption leaves the old one, " Off", in place.
    SetOnOffBtn(button, 1, false, "");
    EXPECT_FALSE(button->isHidden());
    EXPECT_EQ(button->text(), " Off");
    auto *tool = new QToolButton(&window);
    SetSpeedBtnGlyph(tool, "BTN_OFF", 1, " t");
    EXPECT_FALSE(tool->icon().isNull());
    LngSetDocument(nullptr);
}

TEST(ControlHelpers, FocusFrameAndBottoms)
{
    QWidget window;
    window.resize(300, 200);
    auto *button = new QPushButton("b", &window);
    button->setGeometry(10, 20, 80, 30);
    auto *shape = new TShape(&window);
    shape->hide();
    window.show();
    EXPECT_EQ(ShowFocusFrame(button, shape, true), button);
    // The frame is the button's rectangle grown by one pixel on each side: 10 - 1, 20 - 1, 80 + 2,
    // 30 + 2. Both are children of the same window, so their coordinates agree.
    EXPECT_EQ(shape->geometry(), QRect(9, 19, 82, 32));
    EXPECT_FALSE(shape->isHidden());
    EXPECT_EQ(ShowFocusFrame(nullptr, shape, false), nullptr);
    EXPECT_TRUE(shape->isHidden());
    // With no shape to place, the answer is null even though a button is given.
    EXPECT_EQ(ShowFocusFrame(button, nullptr, false), nullptr);

    // The bottom is y plus height, 20 + 30 = 50, where QRect::bottom() would say 49. The second
    // argument is the maximum so far, so calls can be chained over several controls.
    EXPECT_EQ(ControlBottomMax(button, 0), 50);
    EXPECT_EQ(ControlBottomMax(button, 70), 70);
    // A hidden control does not count, and the maximum passed in comes back unchanged.
    button->hide();
    EXPECT_EQ(ControlBottomMax(button, 0), 0);
    EXPECT_EQ(ControlBottomMax(nullptr, 3), 3);
}

TEST(ControlHelpers, GridColumnWidths)
{
    QTableWidget grid(3, 2);
    grid.setItem(0, 0, new QTableWidgetItem("a much longer header text"));
    grid.setItem(1, 0, new QTableWidgetItem("mid"));
    grid.setItem(2, 0, new QTableWidgetItem("x"));
    // Widths are computed from the grid's own font, so the expected numbers hold with whatever
    // font the machine has.
    const QFontMetrics fm = grid.fontMetrics();
    // The third argument is the first row measured: from row 1 on "mid" is the widest, and the
    // long text in row 0 is left out. 10 pixels are added as margin.
    GridAutoSizeCol(&grid, 0, 1);
    EXPECT_EQ(grid.columnWidth(0), fm.horizontalAdvance("mid") + 10);
    // With -1 no cell is measured, only the extra text; otherwise the longer text in row 0 would
    // win.
    GridAutoSizeCol(&grid, 0, -1, "extra text");
    EXPECT_EQ(grid.columnWidth(0), fm.horizontalAdvance("extra text") + 10);
    GridAutoSizeCol(&grid, 0, 0);
    const int full = fm.horizontalAdvance("a much longer header text") + 10;
    EXPECT_EQ(grid.columnWidth(0), full);
    // From row 2 there is only "x", which would make the column narrower.
    GridWidenCol(&grid, 0, 2); // only widens
    EXPECT_EQ(grid.columnWidth(0), full);
    grid.setColumnWidth(1, 70);
    GridAutoSizeCol(&grid, 1, 0); // empty column: width stays
    EXPECT_EQ(grid.columnWidth(1), 70);
}

TEST(ControlHelpers, ClonesAndPlacedControls)
{
    QWidget window;
    auto *tmpl = new QLabel("Template", &window);
    tmpl->setGeometry(5, 40, 120, 18);
    tmpl->setWordWrap(true);
    tmpl->setAlignment(Qt::AlignRight);
    QLabel *copy = nullptr;
    // A null copy with an owner is created. A negative offset is a distance below the template, 40
    // + 25 = 65; the positive 100 further down is the y position itself.
    CloneLabel(copy, tmpl, -25, &window);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->parentWidget(), &window);
    EXPECT_EQ(copy->geometry(), QRect(5, 65, 120, 18));
    EXPECT_EQ(copy->text(), "Template");
    EXPECT_TRUE(copy->wordWrap());
    EXPECT_EQ(copy->alignment(), Qt::AlignRight);
    tmpl->setText("Changed");
    QLabel *same = copy;
    CloneLabel(copy, tmpl, 100, nullptr); // no owner: the copy is updated
    EXPECT_EQ(copy, same);
    EXPECT_EQ(copy->y(), 100);
    EXPECT_EQ(copy->text(), "Changed");
    // Neither a copy to update nor an owner to create one under: the pointer stays null.
    QLabel *none = nullptr;
    CloneLabel(none, tmpl, 0, nullptr);
    EXPECT_EQ(none, nullptr);

    // An image takes the picture only when it is made.
    auto *image = new QLabel(&window);
    QPixmap red(4, 4);
    red.fill(Qt::red);
    image->setPixmap(red);
    QLabel *imageCopy = nullptr;
    CloneImage(imageCopy, image, 0, &window);
    EXPECT_EQ(imageCopy->pixmap().toImage(), red.toImage());
    QPixmap blue(4, 4);
    blue.fill(Qt::blue);
    image->setPixmap(blue);
    // The copy exists already, so it keeps the red picture, whereas the second CloneLabel above
    // did take over the new text.
    CloneImage(imageCopy, image, 0, nullptr);
    EXPECT_EQ(imageCopy->pixmap().toImage(), red.toImage());

    auto *shape = new TShape(&window);
    shape->setShape(TShape::Circle);
    shape->setPen(QPen(Qt::green, 3));
    TShape *shapeCopy = nullptr;
    CloneShape(shapeCopy, shape, 0, &window);
    EXPECT_EQ(shapeCopy->shape(), TShape::Circle);
    EXPECT_EQ(shapeCopy->pen(), QPen(Qt::green, 3));

    auto *panel = new TPanel(&window);
    panel->setCaption("Caption");
    panel->setContentsMargins(3, 4, 5, 6);
    TPanel *panelCopy = nullptr;
    ClonePanel(panelCopy, panel, 0, &window);
    EXPECT_EQ(panelCopy->caption(), "Caption");
    EXPECT_EQ(panelCopy->contentsMargins(), QMargins(3, 4, 5, 6));

    auto *speed = new QToolButton(&window);
    speed->setText("S");
    speed->setAutoRaise(true);
    QToolButton *speedCopy = nullptr;
    CloneSpeedButton(speedCopy, speed, 0, &window);
    EXPECT_EQ(speedCopy->text(), "S");
    EXPECT_TRUE(speedCopy->autoRaise());
    QFrame *bevel = new QFrame(&window);
    bevel->setFrameShape(QFrame::HLine);
    QFrame *bevelCopy = nullptr;
    CloneBevel(bevelCopy, bevel, 0, &window);
    EXPECT_EQ(bevelCopy->frameShape(), QFrame::HLine);

    // The numbers are top, left, width, height and tag, so 10, 20 gives x = 20 and y = 10.
    QLabel *placed = PlaceLabel(nullptr, &window, 10, 20, 30, 40, 7);
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->geometry(), QRect(20, 10, 30, 40));
    EXPECT_EQ(ControlTag(placed), 7);
    // A control that is passed in is moved and returned, and needs no parent; with neither control
    // nor parent the result is null.
    EXPECT_EQ(PlaceLabel(placed, nullptr, 1, 2, 3, 4, 5), placed);
    EXPECT_EQ(placed->geometry(), QRect(2, 1, 3, 4));
    EXPECT_EQ(PlaceEdit(nullptr, nullptr, 0, 0, 1, 1, 0), nullptr);
    EXPECT_NE(PlaceGauge(nullptr, &window, 0, 0, 1, 1, 0), nullptr);
    EXPECT_NE(PlacePanel(nullptr, &window, 0, 0, 1, 1, 0), nullptr);
    EXPECT_NE(PlaceSpeedButton(nullptr, &window, 0, 0, 1, 1, 0), nullptr);
    EXPECT_NE(PlaceMaskEdit(nullptr, &window, 0, 0, 1, 1, 0), nullptr);
}

// Keeps the keys in the order they arrive. The base class is not called, since it would ignore the
// event and let it travel on to a parent.
class KeyRecorder : public QWidget {
public:
    std::vector<int> keys;

protected:
    void keyPressEvent(QKeyEvent *e) override { keys.push_back(e->key()); }
};

TEST(ControlHelpers, MenuKeysAndSystemQueries)
{
    KeyRecorder w;
    w.setFocusPolicy(Qt::StrongFocus);
    w.show();
    // SendMenuKeys is given no widget, so the recorder has to be active and hold the focus, with
    // the pending events handled, before the keys are sent.
    QApplication::setActiveWindow(&w);
    w.setFocus();
    QApplication::processEvents();
    // For (3, 2, 2): F10 and 3 - 1 = 2 times Right reach the third menu, 2 times Down its second
    // item, then Right and 2 - 1 = 1 Down the second item of the submenu. A zero leaves its part
    // out, so (0, 1, 0) below is a single Down.
    SendMenuKeys(3, 2, 2);
    const std::vector<int> expected = {Qt::Key_F10,  Qt::Key_Right, Qt::Key_Right, Qt::Key_Down,
                                       Qt::Key_Down, Qt::Key_Right, Qt::Key_Down};
    EXPECT_EQ(w.keys, expected);
    w.keys.clear();
    SendMenuKeys(0, 1, 0);
    EXPECT_EQ(w.keys, std::vector<int>{Qt::Key_Down});
    EXPECT_FALSE(IsKeyPressed(Qt::Key_A));

    // The version belongs to the whole application and is put back for the tests that follow.
    const QString saved = QCoreApplication::applicationVersion();
    QCoreApplication::setApplicationVersion("2.5");
    // An empty path asks for the program's own version, filled up with zeros to four parts.
    EXPECT_EQ(GetFileVersionStr(""), "2.5.0.0");
    EXPECT_EQ(GetFileVersionStr("/bin/sh"), "");
    QCoreApplication::setApplicationVersion(saved);
    EXPECT_GT(GetWorkingSetSize(), 0);
    // A sanitizer's allocator keeps no malloc statistics: the figure reads 0 under it. (GCC
    // announces a sanitizer with __SANITIZE_*__, clang through __has_feature.)
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define FENDRAL_TEST_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || defined(FENDRAL_TEST_SANITIZED)
    EXPECT_GE(GetAllocatedMemory(), 0);
#else
    EXPECT_GT(GetAllocatedMemory(), 0);
#endif
}

} // namespace
