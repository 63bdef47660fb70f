/*
 * Runs a two-page setup window for a module's contact inputs: settings on one page, live states on
 * the other. grInputsInit() builds one row per possible input on both pages, then CfgUpdate() lays
 * out the settings rows and InputStateUpdate() paints the state rows. The child dialogs opened by
 * ObjXCfgClick() and InpCfgBtnClick() edit the same model_, and WriteSettings() applies its
 * shadow. A timer drives StateTimerTimer(), which processes pending state reads and repaints. The
 * rows have to exist before either update runs, and the model must be bound before anything else
 * reads it.
 */
#include "devices/actuators/ui/TRnVEKSetupForm.h"

#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "base/ui/ControlHelpers.h"
#include "base/ui/PictureList.h"
#include "devconfig/ui/SetupWidgets.h"
#include "devices/actuators/TRnVEKElement.h"
#include "devices/actuators/ui/TRnVEKInpAnalyseSetup.h"
#include "devices/actuators/ui/TRnVEKObjContactSetup.h"
#include "model/AppSetup.h"
#include "model/Element.h"
#include "model/Object.h"
#include "ui_TRnVEKSetupForm.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>
#include <QToolButton>

namespace {

// The settings rows' columns: input, mode and type, events, transmission, name, and the frame's
// inner margin after the name.
constexpr int kFrameColumn = 5;

QString L(const char *path) { return LngText(QLatin1String(path)); }

// The record's colours are blue-green-red.
QColor NAColor(uint32_t bgr) { return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF)); }

// This runs for each present row at every state refresh, so an unchanged colour must not cause a
// repaint. The brush also serves InputStateUpdate() as the record of the last state shown.
void Paint(TShape *shape, uint32_t bgr)
{
    const QColor c = NAColor(bgr);
    if (shape->brush().color() != c)
        shape->setBrush(c);
}

// Builds eight names, such as "kind-0" to "kind-7"; the number is also the picture's index in the
// list.
QStringList Names(const char *prefix)
{
    QStringList names;
    for (int k = 0; k < 8; ++k)
        names << QLatin1String(prefix) + QString::number(k);
    return names;
}

// The record's texts break lines with CR.
QString Shown(const QString &text) { return QString(text).replace(QLatin1Char('\r'), QLatin1Char('\n')); }

// Places a widget in the grid at its row, spanning rows when asked.
void Place(QGridLayout *grid, QWidget *w, int row, int col, int rowSpan, int colSpan = 1)
{
    // The start values of -1 match no cell, so a widget not yet in the grid is always added. One
    // already in place is left alone, because CfgUpdate() runs after each change and should not
    // disturb the layout needlessly.
    int r = -1, c = -1, rs = 0, cs = 0;
    const int at = grid->indexOf(w);
    if (at >= 0)
        grid->getItemPosition(at, &r, &c, &rs, &cs);
    if (r == row && c == col && rs == rowSpan && cs == colSpan)
        return;
    // The old cell is given up first, so the grid holds the widget once.
    grid->removeWidget(w);
    grid->addWidget(w, row, col, rowSpan, colSpan);
}

} // namespace

// The list is loaded on the first call and then shared by all windows, including the input
// configuration dialog, which draws its buttons from it.
const TPictureList &TTRnVEKSetupForm::KindPictures()
{
    static const TPictureList list(PictureListFolder(QStringLiteral("Contact")), Names("kind-"), QSize(64, 32));
    return list;
}

// Indexes 0 to 3 are the normal state and 4 to 7 the active one. InputStateUpdate() relies on this
// distance of 4.
const TPictureList &TTRnVEKSetupForm::StatePictures()
{
    static const TPictureList list(PictureListFolder(QStringLiteral("Contact")), Names("state-"), QSize(64, 32));
    return list;
}

const TPictureList &TTRnVEKSetupForm::FilterPictures()
{
    // The order must match the tags of the four filter buttons, which serve as indexes into this
    // list.
    static const TPictureList list(PictureListFolder(QStringLiteral("Contact")),
                                   {QStringLiteral("filter-0"), QStringLiteral("filter-1"), QStringLiteral("filter-2"),
                                    QStringLiteral("filter-3")},
                                   QSize(64, 32));
    return list;
}

TTRnVEKSetupForm::TTRnVEKSetupForm(TZRF8Element *Prvek, bool Online, int32_t StartObjIndex, QWidget *parent)
    : TDeviceDialog(parent), ui_(std::make_unique<Ui::TTRnVEKSetupForm>())
{
    ui_->setupUi(this);
    GuardElement(Prvek);
    // Child dialogs are opened through this callable; its result decides whether ObjXCfgClick()
    // reports a change.
    RunDialog = [](QDialog &d) { return d.exec(); };
    // Bind comes before the Gr helpers below, which take their captions and values from the model.
    model_.Bind(Prvek, Online, StartObjIndex);
    model_.LogTime(QStringLiteral("FormShow"), true);

    setWindowTitle(GrGetFormCaption(model_, ui_->OKButton, ui_->CancelButton, ui_->AdvanceBitBtn));
    GrDevelopBtn(model_, ui_->DevelopBtn, true, false);
    GrBaseEnManInit(model_, ui_->ManualBox, ui_->ManProgBox, ui_->ManControlBox);
    ui_->ManControlBox->hide();
    GrBaseEnSearchInit(model_, ui_->SearchBox, ui_->SearchModeLabel, ui_->SearchCombo);
    GrRetrInitCombo(model_, ui_->RetrGroup, ui_->RetrActiveBox, ui_->RetrGroupCombo);
    GrNameInit(model_, -1, ui_->ElementLabel, ui_->LabelEdit0, true);
    model_.LogTime(QStringLiteral("Retr,Name,Search"), false);

    // All four buttons open the same dialog; the tag only selects the picture.
    for (QToolButton *b : {ui_->InpCfgFOffBtn, ui_->InpCfgFOnBtn, ui_->InpCfgHOffBtn, ui_->InpCfgHOnBtn}) {
        b->setIcon(FilterPictures().Icon(ControlTag(b)));
        b->setIconSize(QSize(64, 32));
        connect(b, &QToolButton::clicked, this, [this] { InpCfgBtnClick(); });
    }
    UpdateAnalyserButtons();
    model_.LogTime(QStringLiteral("InputAnalyser"), false);

    grInputsInit();
    model_.LogTime(QStringLiteral("Cfg&St ObjClone"), false);
    SetTexts();
    model_.LogTime(QStringLiteral("LNG - obecne"), false);

    connect(ui_->AdvanceBitBtn, &QPushButton::clicked, this, [this] { AdvanceBitBtnClick(ui_->AdvanceBitBtn); });
    connect(ui_->DevelopBtn, &QPushButton::clicked, this, [this] { AdvanceBitBtnClick(ui_->DevelopBtn); });
    // Requests the states and handles a tick straight away instead of waiting for the timer. Both
    // buttons below share it.
    const auto read = [this] {
        model_.ReadObjState(0x3FFF, true);
        StateTimerTimer();
    };
    connect(ui_->ReadStateButton, &QPushButton::clicked, this, read);
    connect(ui_->InpCfgFactoryBtn, &QPushButton::clicked, this, read);

    // The timer is created after grInputsInit(), because a tick writes into the rows.
    stateTimer_ = new QTimer(this);
    stateTimer_->setObjectName(QStringLiteral("StateTimer"));
    connect(stateTimer_, &QTimer::timeout, this, [this] { StateTimerTimer(); });
    ObjStateInit(model_, stateTimer_, 200);
    model_.LogTime(QStringLiteral("ObjStateInit"), false);

    // StartObjIndex also selects the page: 5 opens the settings, 100 or more the states. The state
    // page asks for a read at once, but only online.
    const bool statePage = StartObjIndex >= 100;
    ui_->PageControl->setCurrentWidget(statePage ? ui_->StateSheet : ui_->ElementSheet);
    if (statePage && Online)
        model_.ReadObjState(0x3FFF, true);
    // Both pages are filled here explicitly, since updateWidgets() does nothing until shown_ is
    // set after InitDialog().
    CfgUpdate();
    InputStateUpdate();
    model_.LogTimeFin(QStringLiteral("InputStateUpdate"));
    LogTimeToLB(model_, ui_->LogList, model_.DevelopMode);
    InitDialog();
    shown_ = true;
}

TTRnVEKSetupForm::~TTRnVEKSetupForm() = default;

// Captions come from three places: the language texts, the model's numbered setup texts and the
// contact configuration's own strings.
void TTRnVEKSetupForm::SetTexts()
{
    const TZRF8ContactConfig texts;
    ui_->ElementBox->setTitle(L("Config/Element"));
    ui_->PageControl->setTabText(ui_->PageControl->indexOf(ui_->ElementSheet), model_.LngSetupText(100));
    ui_->InpCfgAllGroup->setTitle(model_.LngSetupText(102));
    ui_->InpCfgAnalyseGroup->setTitle(texts.GetString(2560, 0));
    ui_->InpCfgChGroup->setTitle(model_.LngSetupText(103));
    // The array follows the column order, and column k takes heading text k + 1.
    QLabel *cols[5] = {ui_->InpCfgInputLabel, ui_->InpCfgModeAndTypeLabel, ui_->InpCfgEventsLabel,
                       ui_->InpCfgTxModeLabel, ui_->InpCfgNameLabel};
    for (int k = 0; k < 5; ++k)
        cols[k]->setText(texts.GetString(2064, k + 1));
    ui_->PageControl->setTabText(ui_->PageControl->indexOf(ui_->StateSheet), model_.LngSetupText(200));
    ui_->InpStateGroup->setTitle(model_.LngSetupText(203));
    ui_->ReadStateButton->setText(L("Base/State/ReadBtn"));
    ui_->ReadStateButton->setToolTip(L("State/ReadBtnHint"));
}

void TTRnVEKSetupForm::grInputsInit()
{
    // The panel's layout in the .ui file has to be a QGridLayout with its headings in row 0, since
    // the cast would give null for another type. Input i goes to row 1 + i here, but to row i in
    // the state grid.
    auto *cfgGrid = qobject_cast<QGridLayout *>(ui_->InpCfgChPanel->layout());
    // The row's frame reaches one narrow column past the name field, so that the field stands
    // inside the frame as the input's label does at the left, not on its edge.
    cfgGrid->setColumnMinimumWidth(kFrameColumn, 6);
    auto *stGrid = new QGridLayout(ui_->InpStChPanel);
    stGrid->setVerticalSpacing(2);
    stGrid->setColumnStretch(4, 1);
    // Rows are made for the maximum number of inputs. The two update methods hide those the module
    // does not have, so no widget is created or deleted later.
    for (int32_t i = 0; i < TZRF8ElementSetup::MaxObjects; ++i) {
        TInputRow &r = rows_[size_t(i)];
        const QString obj = QStringLiteral("Obj%1").arg(i);
        const QString in = QStringLiteral("IN%1").arg(i + 1);
        // Gives a widget the name of its row and part, such as Obj3CfgBevel, and the input index
        // as its tag.
        auto named = [&obj, i](QWidget *w, const char *part) {
            w->setObjectName(obj + QLatin1String(part));
            SetControlTag(w, i);
        };
        // Settings row.
        r.CfgBevel = new QFrame(ui_->InpCfgChPanel);
        r.CfgBevel->setFrameShape(QFrame::StyledPanel);
        named(r.CfgBevel, "CfgBevel");
        r.CfgInLabel = new QLabel(in, ui_->InpCfgChPanel);
        named(r.CfgInLabel, "CfgInLabel");
        r.CfgInLabel->setContentsMargins(6, 0, 6, 0);
        auto button = [&](const char *part) {
            auto *b = new QToolButton(ui_->InpCfgChPanel);
            named(b, part);
            b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
            b->setMinimumHeight(36);
            b->setAutoRaise(true);
            // The three buttons of a row open the same dialog. The index is captured by value
            // because the click comes long after this loop has ended.
            connect(b, &QToolButton::clicked, this, [this, i] { ObjXCfgClick(i); });
            return b;
        };
        r.CfgTypeBtn = button("CfgTypeBtn");
        r.CfgTypeBtn->setIconSize(QSize(64, 32));
        r.CfgTypeBtn->setMinimumWidth(190);
        r.CfgICSTypeBtn = button("CfgICSTypeBtn");
        r.CfgICSTypeBtn->setMinimumWidth(150);
        r.CfgTxTypeBtn = button("CfgTxTypeBtn");
        r.CfgTxTypeBtn->setMinimumWidth(220);
        r.NameEdit = new QLineEdit(ui_->InpCfgChPanel);
        named(r.NameEdit, "NameEdit");
        r.NameEdit->setMaxLength(32);
        const int row = 1 + i;
        // The frame shares its cells with the whole row. It was created before the other widgets
        // of the row and is therefore drawn beneath them.
        cfgGrid->addWidget(r.CfgBevel, row, 0, 1, kFrameColumn + 1);
        cfgGrid->addWidget(r.CfgInLabel, row, 0);
        cfgGrid->addWidget(r.CfgTypeBtn, row, 1);
        cfgGrid->addWidget(r.CfgICSTypeBtn, row, 2);
        cfgGrid->addWidget(r.CfgTxTypeBtn, row, 3);
        cfgGrid->addWidget(r.NameEdit, row, 4);
        GrNameInit(model_, i, nullptr, r.NameEdit, false);

        // State row.
        r.stBevel = new QFrame(ui_->InpStChPanel);
        r.stBevel->setFrameShape(QFrame::StyledPanel);
        named(r.stBevel, "stBevel");
        auto shape = [&](const char *part, TShape::Kind kind) {
            auto *s = new TShape(ui_->InpStChPanel);
            named(s, part);
            s->setShape(kind);
            s->setFixedSize(18, 18);
            return s;
        };
        r.stInputStateShape = shape("stInputStateShape", TShape::Circle);
        r.stInputStatusShape = shape("stInputStatusShape", TShape::Square);
        r.stOutShape = shape("stOutShape", TShape::RoundSquare);
        r.stTypeImage = new QLabel(ui_->InpStChPanel);
        named(r.stTypeImage, "stTypeImage");
        r.stTypeImage->setFixedSize(64, 32);
        r.stInputIndexLabel = new QLabel(in, ui_->InpStChPanel);
        named(r.stInputIndexLabel, "stInputIndexLabel");
        r.stInputIndexLabel->setMinimumWidth(70);
        r.stInputStatusLabel = new QLabel(ui_->InpStChPanel);
        named(r.stInputStatusLabel, "stInputStatusLabel");
        r.stInputStatusLabel->hide();
        r.stNameLabel = new QLabel(ui_->InpStChPanel);
        named(r.stNameLabel, "stNameLabel");
        r.stOutLabel = new QLabel(ui_->InpStChPanel);
        named(r.stOutLabel, "stOutLabel");
        r.stOutLabel->setMinimumWidth(90);
        stGrid->addWidget(r.stBevel, i, 0, 1, 8);
        stGrid->addWidget(r.stInputStateShape, i, 0);
        stGrid->addWidget(r.stInputStatusShape, i, 1);
        stGrid->addWidget(r.stTypeImage, i, 2);
        stGrid->addWidget(r.stInputIndexLabel, i, 3);
        stGrid->addWidget(r.stNameLabel, i, 4);
        stGrid->addWidget(r.stInputStatusLabel, i, 5);
        stGrid->addWidget(r.stOutShape, i, 6);
        stGrid->addWidget(r.stOutLabel, i, 7);
    }
}

// Loads the word into a temporary TContactAnalyserModel to split it into its four times. The
// buttons stand in parameter order, so the position is also the index for the value and the
// tooltip.
void TTRnVEKSetupForm::UpdateAnalyserButtons()
{
    TContactAnalyserModel a;
    a.InpAnCfgValue = model_.GetInpAnCfg();
    const TZRF8ContactConfig texts;
    QToolButton *buttons[4] = {ui_->InpCfgFOffBtn, ui_->InpCfgFOnBtn, ui_->InpCfgHOffBtn, ui_->InpCfgHOnBtn};
    for (int32_t n = 0; n < 4; ++n) {
        const QString caption = TContactAnalyserModel::MsText(a.GetCfgValX(n));
        if (buttons[n]->text() != caption)
            buttons[n]->setText(caption);
        buttons[n]->setToolTip(texts.GetString(2576, n));
    }
}

// Rebuilds the settings rows from the model's configurations. Two paired inputs appear as one
// block: the source row keeps only its label and frame, and the partner's buttons stretch over
// both rows.
void TTRnVEKSetupForm::CfgUpdate()
{
    auto *grid = qobject_cast<QGridLayout *>(ui_->InpCfgChPanel->layout());
    const bool events = model_.AdvanceMode || model_.DevelopMode;
    ui_->InpCfgEventsLabel->setVisible(events);
    const int32_t n = model_.ContactNum();
    bool needAdvance = false;
    for (int32_t i = 0; i < TZRF8ElementSetup::MaxObjects; ++i) {
        TInputRow &r = rows_[size_t(i)];
        const bool present = i < n && model_.IsInputEntry(i);
        if (!present) {
            for (QWidget *w : std::initializer_list<QWidget *>{r.CfgBevel, r.CfgInLabel, r.CfgTypeBtn, r.CfgICSTypeBtn,
                                                               r.CfgTxTypeBtn, r.NameEdit})
                w->hide();
            continue;
        }
        TZRF8ContactConfig c = model_.InputConfig(i);
        // RequestAdvMode() stands on the left so that it is called for each shown input; one
        // positive answer is enough to need the advanced mode.
        needAdvance = c.RequestAdvMode(false) || needAdvance;
        // Input 0 has no row above it and is never treated as the lower half of a pair.
        const bool dst = c.isSHAREDST() && i > 0;
        const bool srcOnly = c.isSourceOnly();
        // The lower input of a pair needs no frame of its own, as the upper one's covers it.
        r.CfgBevel->setVisible(!dst);
        r.CfgInLabel->show();
        const int row = 1 + i;
        // A pair is one block: the source's bevel takes in the row of its partner.
        const bool pairBelow = srcOnly && i + 1 < n && model_.InputConfig(i + 1).isSHAREDST();
        // With a source at index 2 and its partner at index 3, the frame starts at row 3 and
        // covers rows 3 and 4.
        Place(grid, r.CfgBevel, row, 0, pairBelow ? 2 : 1, kFrameColumn + 1);
        // The frame covers the label's cell, so the label is kept on top.
        r.CfgInLabel->raise();
        if (srcOnly) {
            r.CfgTypeBtn->hide();
            r.CfgTxTypeBtn->hide();
            r.NameEdit->hide();
            r.CfgICSTypeBtn->setVisible(false);
            continue;
        }
        // A pair's second input takes the row above into its mode and event buttons.
        Place(grid, r.CfgTypeBtn, dst ? row - 1 : row, 1, dst ? 2 : 1);
        // For a partner at index 3, in row 4, the button starts at row 3 and spans two rows.
        Place(grid, r.CfgICSTypeBtn, dst ? row - 1 : row, 2, dst ? 2 : 1);
        r.CfgTypeBtn->setIcon(KindPictures().Icon(c.InputTypeIndex()));
        r.CfgTypeBtn->setMinimumHeight(dst ? 76 : 36);
        r.CfgTypeBtn->setText(c.GetString(16 + i, 0));
        r.CfgTypeBtn->setToolTip(Shown(c.GetString(16 + i, 1)));
        r.CfgTypeBtn->show();
        r.CfgICSTypeBtn->setVisible(events);
        r.CfgICSTypeBtn->setText(Shown(c.GetString(48 + i, 0)));
        r.CfgICSTypeBtn->setToolTip(Shown(c.GetString(48 + i, 2)));
        // The stretched event button now covers the cell above, so the button there has to go. The
        // row above was handled earlier in this loop and does not show it again.
        if (dst) {
            TInputRow &above = rows_[size_t(i - 1)];
            above.CfgICSTypeBtn->hide();
            above.CfgICSTypeBtn->setText(QString());
        }
        r.CfgTxTypeBtn->setText(Shown(c.GetString(64, 0)).trimmed());
        r.CfgTxTypeBtn->setToolTip(Shown(c.GetString(64, 1)));
        r.CfgTxTypeBtn->show();
        r.NameEdit->show();
    }
    // An input needs the advanced mode, so it is switched on and all rows are laid out again with
    // the event column. The second pass finds AdvanceMode set, so the recursion ends after one
    // step.
    if (needAdvance && !model_.AdvanceMode) {
        model_.AdvanceMode = true;
        GrAdvanceBtn(model_, ui_->AdvanceBitBtn, false, true);
        CfgUpdate();
        return;
    }
    GrAdvanceBtn(model_, ui_->AdvanceBitBtn, false, true);
    // The button is locked while an input needs the advanced mode, so that the mode cannot be
    // switched off under it.
    ui_->AdvanceBitBtn->setEnabled(!needAdvance);
}

// Repaints the state page from the objects' current data. It sends no request itself; new data
// come from the reads that StateTimerTimer() processes.
void TTRnVEKSetupForm::InputStateUpdate()
{
    TZRF8Element *e = model_.Prvek();
    const int32_t n = model_.ContactNum();
    for (int32_t i = 0; i < TZRF8ElementSetup::MaxObjects; ++i) {
        TInputRow &r = rows_[size_t(i)];
        const TZRF8Object *o = e && i < n ? e->ObjectOfIndex(i) : nullptr;
        // The emptiness test must precede the access to the first byte, which tells whether the
        // object is a contact input.
        const bool present = o && !o->MemConfig.empty() && o->MemConfig[0] == TZRF8ContactConfig::ObjectType;
        QWidget *const parts[] = {r.stBevel,     r.stInputStateShape, r.stInputStatusShape, r.stOutShape,
                                  r.stTypeImage, r.stInputIndexLabel, r.stNameLabel,        r.stOutLabel};
        if (!present) {
            for (QWidget *w : parts)
                w->hide();
            continue;
        }
        TZRF8ContactConfig c;
        c.LoadStateFromObject(o, true);
        r.StateWord = c.St0123;
        // The name is taken from the edit field, so a rename shows here before it is applied. An
        // empty field falls back to the channel's default name.
        QString name = rows_[size_t(i)].NameEdit->text();
        if (name.isEmpty())
            name = LngChannelName(i);
        // Developers also see the state word as eight hex digits: 0x1a becomes (0x0000001A).
        // toUpper() turns the prefix into 0X as well, which the replacement undoes.
        if (model_.DevelopMode)
            name += QStringLiteral("(0x%1)")
                        .arg(c.St0123, 8, 16, QLatin1Char('0'))
                        .toUpper()
                        .replace(QStringLiteral("(0X"), QStringLiteral("(0x"));
        r.stNameLabel->setText(name);
        r.stInputIndexLabel->setText(c.GetString(1584 + i, 0));
        // An input that is only a pair's source keeps its shapes, picture and index label, but has
        // no name, frame or output of its own.
        const bool src = c.isSourceOnly();
        for (QWidget *w : {static_cast<QWidget *>(r.stInputStateShape), static_cast<QWidget *>(r.stInputStatusShape),
                           static_cast<QWidget *>(r.stTypeImage), static_cast<QWidget *>(r.stInputIndexLabel)})
            w->show();
        r.stBevel->setVisible(!src);
        r.stNameLabel->setVisible(!src);
        Paint(r.stInputStateShape, TZRF8ContactConfig::GetNAColor(c.stIsInputTrue(), 10));
        const QColor activeNow = NAColor(TZRF8ContactConfig::GetNAColor(c.stIsActiveInput(), 0));
        // The brush still holds the colour of the previous refresh. If it differs from the new
        // colour, the index moves to the other half: 1 becomes 5, and 6 becomes 2. A row without a
        // picture yet is exempt.
        int32_t img = c.stInputImgIndex();
        // The refresh in which the active state flips still shows the picture of the state before.
        if (r.ImageIndex >= 0 && r.stInputStatusShape->brush().color() != activeNow)
            img = (img + 4) % 8;
        // Must stay after the comparison above, which needs the old colour. From the next refresh
        // on the colours agree and the new picture appears.
        Paint(r.stInputStatusShape, TZRF8ContactConfig::GetNAColor(c.stIsActiveInput(), 0));
        // The picture is replaced only when its index changes. The tag then records it with an
        // offset of 100, so picture 5 gives 105.
        if (r.ImageIndex != img) {
            r.ImageIndex = img;
            r.stTypeImage->setPixmap(StatePictures().Pixmap(img));
            SetControlTag(r.stTypeImage, img + 100);
        }
        const QString hint = Shown(c.stInputString());
        r.stInputStatusShape->setToolTip(hint);
        r.stInputIndexLabel->setToolTip(hint);
        r.stTypeImage->setToolTip(hint);
        r.stInputStatusLabel->clear();
        const QString out = c.stObjStateString();
        r.stOutLabel->setText(out);
        Paint(r.stOutShape, TZRF8ContactConfig::GetNAColor(c.stObjActive(), 1));
        // An empty output text hides both the label and its shape.
        const bool outVisible = !out.isEmpty() && !src;
        r.stOutLabel->setVisible(outVisible);
        r.stOutShape->setVisible(outVisible);
    }
}

void TTRnVEKSetupForm::StateTimerTimer()
{
    // A read button also calls this method directly, so a call can arrive while one is still
    // running. The nested one is dropped, and a later tick catches up.
    if (inStateTick_)
        return;
    inStateTick_ = true;
    ObjStateProcess(model_, nullptr, ui_->StateBottonWarningLabel, ui_->ReadStateButton);
    // Painting follows the processing, so states that have just arrived show in the same tick.
    InputStateUpdate();
    inStateTick_ = false;
}

// The dialog writes into model_ when accepted, and only then is the window marked as changed. The
// rows are laid out again in either case.
void TTRnVEKSetupForm::ObjXCfgClick(int32_t index)
{
    TObjContactCfgForm dialog(model_, index, this);
    if (RunDialog(dialog) == QDialog::Accepted)
        Changed();
    CfgUpdate();
}

// Cancelling leaves the model's word as it was, so refreshing the captions afterwards is right for
// both outcomes.
void TTRnVEKSetupForm::InpCfgBtnClick()
{
    TInpAnalyseCfgForm dialog(model_, 0, this);
    RunDialog(dialog);
    UpdateAnalyserButtons();
    CfgUpdate();
}

void TTRnVEKSetupForm::AdvanceBitBtnClick(QAbstractButton *sender)
{
    bool folding = false;
    if (sender == ui_->DevelopBtn) {
        // The warning appears only when DevelopBtnClick() returns true.
        if (DevelopBtnClick(model_, ui_->DevelopBtn, false, ui_->LogList))
            Prompt().Ask(TPromptKind::Warning, windowTitle(), L("Contact/Config/DevModeOn"), TPromptAnswer::Ok);
    } else {
        // The advance mode's rows show for a while: the window gives their room back after.
        folding = model_.AdvanceMode;
        // The mode is noted before the click changes it. Room is made before the additional column
        // appears, and given back only after CfgUpdate() has hidden it.
        if (!folding)
            Unfold();
        AdvanceBtnClick(model_, ui_->AdvanceBitBtn);
    }
    CfgUpdate();
    if (folding)
        Fold();
}

// Calls that come during InitDialog() are ignored, because the constructor has filled the rows
// already.
void TTRnVEKSetupForm::updateWidgets()
{
    if (!shown_)
        return;
    UpdateAnalyserButtons();
    CfgUpdate();
}

QString TTRnVEKSetupForm::WriteSettings(const TWriteProgress &)
{
    // The timer is stopped so that no state processing runs during the write. If the shadow is not
    // applied, it starts again and the returned text reports the failure; after success it stays
    // stopped.
    stateTimer_->stop();
    if (model_.ApplyShadow(0xFFFF) != SetupApply::Ok) {
        stateTimer_->start();
        return L("Contact/Config/NotApplied");
    }
    // The element is flagged only after a successful write; an empty result means success.
    if (TZRF8Element *e = model_.Prvek())
        e->ZmenaZobrazeni = 1;
    return QString();
}

// Blocks until the window closes and returns 1 for OK, 2 otherwise. A StartObjIndex of 100 or more
// opens the state page.
int32_t TTRnVEKSetupForm::ShowModal(TZRF8Element &Prvek, bool Online, int32_t StartObjIndex, QWidget *parent)
{
    TTRnVEKSetupForm form(&Prvek, Online, StartObjIndex, parent);
    return form.exec() == QDialog::Accepted ? 1 : 2;
}
