/*
 * Maps the controller's power-on word and the state of its gear to widgets found by tag, so a
 * window only has to use the same tags. GrDaliAcCfgUpdate spreads the word over the controls, and
 * GrDaliAcCfgChange hands a control's tag and value back to the controller object. Both use the
 * group box's own tag as a lock during filling. GrDaliAcStateUpdate builds the gear cells from a
 * template once, then refreshes pictures and hints, and repeats layout and colours only when
 * needed.
 */
#include "devices/dali/ui/DaliACWidgets.h"

#include "base/LanguageTexts.h"
#include "base/ui/ControlHelpers.h"
#include "devices/dali/DaliAC.h"
#include "devices/dali/DaliSearch.h"
#include "model/Object.h"

#include <QApplication>
#include <QIcon>
#include <algorithm>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPalette>
#include <QToolButton>

namespace {

// Must stay above ReadyTag: GrDaliAcCfgChange ignores changes while the box's tag is greater than
// that.
constexpr int FillingTag = 999;
constexpr int ReadyTag = 100;
constexpr int LaidOutTag = 147854;

// The cast gives null for a control of another class, and the callers then skip that control.
template <typename T>
T *byTag(QWidget *root, int tag, int depth)
{
    return qobject_cast<T *>(FindControlByTag(root, tag, depth));
}

// Sets both roles, as buttons and plain widgets take their background from different ones. Without
// autoFillBackground a child frame would not paint its colour.
void paint(QWidget *w, const QColor &c)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Button, c);
    p.setColor(QPalette::Window, c);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

} // namespace

QColor GrDimmChQColor(int32_t ddIndex)
{
    const TDaliColor c = GrGetDimmChColor(ddIndex);
    if (c.r < 0)
        return QApplication::palette().color(QPalette::Button);
    return QColor(c.r, c.g, c.b);
}

void GrDaliAcCfgUpdate(TDALIAC &ac, QGroupBox *box)
{
    if (!box || !ac.HasDaliACObj())
        return;
    SetControlTag(box, FillingTag);
    // Bit 0x8000 is the smart box, 0x300 the mode and 0xFF the level: 0x8203 ticks the box and
    // selects the entries with data 0x200 and 3.
    const int32_t word = ac.GetPOnConfig();
    if (auto *smart = byTag<QCheckBox>(box, DaliPOnTag::Smart, 3)) {
        // An empty hint marks a box not yet labelled, so the texts are set once.
        if (smart->toolTip().isEmpty()) {
            smart->setText(LngText(QStringLiteral("DALIAC/DACPONSmart")));
            smart->setToolTip(LngText(QStringLiteral("DALIAC/DACPONSmartHint")));
        }
        smart->setChecked(word & 0x8000);
        smart->show();
    }
    if (auto *g = byTag<QGroupBox>(box, DaliPOnTag::HeadingBox, 3))
        g->setTitle(LngText(QStringLiteral("DALIAC/DACPONLevel")));
    if (auto *l = byTag<QLabel>(box, DaliPOnTag::Heading, 3)) {
        l->setText(LngText(QStringLiteral("DALIAC/DACPONLevel")));
        l->setToolTip(LngText(QStringLiteral("DALIAC/DACPONLevelHint")));
        l->show();
    }
    if (auto *mode = byTag<QComboBox>(box, DaliPOnTag::Mode, 3)) {
        // A single placeholder entry from the form still counts as unfilled.
        if (mode->count() < 2) {
            mode->clear();
            for (int i = 0; i < 4; ++i)
                mode->addItem(LngText(QStringLiteral("DALIAC/DACPONMode%1").arg(i)), i * 0x100);
            mode->setToolTip(LngText(QStringLiteral("DALIAC/DACPONModeHint")));
        }
        ComboSelectObject(mode, word & 0x300);
        mode->show();
    }
    if (auto *level = byTag<QComboBox>(box, DaliPOnTag::LevelTimer, 3)) {
        if (level->count() < 2) {
            level->clear();
            std::vector<int32_t> values = DaliPOnLevelValues();
            // Sorted by the shown text, so a position says nothing about the value; selection and
            // reading go through the item data.
            std::sort(values.begin(), values.end(),
                      [](int32_t a, int32_t b) { return DaliPOnLevelText(a) < DaliPOnLevelText(b); });
            for (int32_t n : values)
                level->addItem(DaliPOnLevelText(n), n);
            level->setToolTip(LngText(QStringLiteral("DALIAC/DACPONTimerHint")));
        }
        ComboSelectObject(level, word & 0xFF);
        // Mode 0 hides the level, although it has just been selected from the word.
        level->setVisible((word & 0x300) != 0);
    }
    SetControlTag(box, ReadyTag);
}

bool GrDaliAcCfgChange(TDALIAC &ac, QWidget *Sender, QGroupBox *box)
{
    if (!Sender || (box && ControlTag(box) > ReadyTag))
        return false;
    const int tag = ControlTag(Sender);
    // Stays -1 for a combo without selection and for any other kind of control. A ticked box sends
    // its own tag and an unticked one 0, so tag 97 gives 97 or 0.
    int value = -1;
    if (auto *c = qobject_cast<QComboBox *>(Sender))
        value = c->currentIndex() >= 0 ? c->currentData().toInt() : -1;
    else if (auto *cb = qobject_cast<QCheckBox *>(Sender))
        value = cb->isChecked() ? tag : 0;
    return ac.POnConfigChange(tag, value);
}

void GrDaliAcStateUpdate(TDALIAC &ac, QWidget *panel, int32_t aMode, bool aQueryState)
{
    if (!panel)
        return;
    auto *templ = qobject_cast<QFrame *>(FindControlByTag(panel, 100, 2));
    auto *templBtn = templ ? qobject_cast<QToolButton *>(FindControlByTag(templ, 101, 1)) : nullptr;
    if (!templ || !templBtn)
        return;
    bool relayout = aMode >= 100;
    const int columns = DaliGearPanelColumns(panel->contentsRect().width());
    if (columns == 0)
        return;
    // With 8 columns and a width of 817 a cell is 100 wide. Cells start 101 apart from 4 on, so
    // the last one begins at 711 and ends at 811.
    const int cellWidth = (panel->contentsRect().width() - 17) / columns;
    // The template's width remembers the last layout, so a changed panel width shows up here.
    if (templ->width() != cellWidth) {
        templ->resize(cellWidth, templ->height());
        relayout = true;
    }
    if (ControlTag(panel) != LaidOutTag) {
        SetControlTag(panel, LaidOutTag);
        relayout = true;
    }
    ac.AnalyseMem6();
    int bottom = 0;
    for (int a = 0; a < 64; ++a) {
        // Gear 0 gets tag 100, the template's own, so the template itself serves as its cell and
        // only the others are created. Gear 5 has cell 600 and button 601.
        const int cellTag = (a + 1) * 100;
        auto *cell = qobject_cast<QFrame *>(FindControlByTag(panel, cellTag, 2));
        if (!cell) {
            cell = new QFrame(panel);
            cell->setFrameShape(templ->frameShape());
            cell->resize(templ->size());
            SetControlTag(cell, cellTag);
            auto *b = new QToolButton(cell);
            b->setGeometry(templBtn->geometry());
            b->setAutoRaise(templBtn->autoRaise());
            SetControlTag(b, cellTag + 1);
            cell->show();
            relayout = true;
        }
        auto *btn = qobject_cast<QToolButton *>(FindControlByTag(cell, cellTag + 1, 1));
        int32_t dd = -1;
        const int32_t picture = ac.GearCellState(a, aQueryState, dd);
        // Colour, caption and enabling are renewed only in this branch. A caller that changed
        // which channel drives a gear has to pass aMode of 100 or more to see it.
        if (relayout) {
            cell->resize(cellWidth, templ->height());
            cell->move((a % columns) * (cellWidth + 1) + 4, (a / columns) * (templ->height() + 1) + 4);
            if (btn)
                btn->resize(cell->size());
            QString caption = QStringLiteral("A%1").arg(a);
            if (dd < 0) {
                // Gear without a channel: with bit 0x80 set it takes the colour of index 8 and
                // reads A5, otherwise it takes the panel's colour and reads (A5).
                const bool known = ac.GetCGConfigData(DaliMem6::CGC, a, 0xFFFF) & 0x80;
                paint(cell, known ? GrDimmChQColor(8) : panel->palette().color(QPalette::Window));
                if (!known)
                    caption = QStringLiteral("(A%1)").arg(a);
            } else {
                paint(cell, GrDimmChQColor(dd));
            }
            if (btn) {
                btn->setEnabled(dd >= 0);
                btn->setText(caption);
            }
        }
        if (btn) {
            static const char *const glyphs[] = {"", "STIMG_UNKNOWN", "STIMG_OK", "STIMG_ERR"};
            // Picture 0 must clear the icon, since the cell may still show one from an earlier
            // refresh.
            if (picture)
                SetSpeedBtnGlyph(btn, QString::fromLatin1(glyphs[picture]), 2, QString());
            else
                btn->setIcon(QIcon());
            btn->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            QString hint;
            if (dd >= 0) {
                TDaliLamp lamp(a);
                lamp.LoadDataFromElement(ac.Prvek);
                hint = lamp.GetName(true, false) + QStringLiteral("\r\r<- ") + ac.GetAssignedDDString(dd, 6);
            }
            btn->setToolTip(hint);
        }
        bottom = std::max(bottom, cell->y() + cell->height() + 4);
    }
    // The minimum height is raised when the cells do not fit, and not lowered again here.
    if (panel->height() < bottom)
        panel->setMinimumHeight(bottom);
}
