/*
 * Shows an element's configuration records as rows of buttons with a memory gauge, and beside them
 * a grid editor for raw record contents. A button, checkbox or text edit changes the record list
 * through the model or the CfgRecEdit helpers, after which RefreshAll recomputes the model and
 * redraws from it. The widgets therefore hold no record state of their own, except text still
 * waiting for the apply timer. The filling_ flag separates values written by the form from those
 * entered by the user. Two free functions run the window modally, one of them in a loop until a
 * wanted record exists.
 */
#include "devtools/ui/CfgRecSetupForm.h"

#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "devconfig/ui/CurveEditForm.h"
#include "devtools/ui/ModalRunner.h"
#include "model/AppSetup.h"
#include "model/Element.h"
#include "model/Memory.h"
#include "ui_CfgRecSetupForm.h"

#include <QHeaderView>
#include <QProgressBar>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

namespace {

constexpr int kPanelHeight = 40;

// Maps four resource names to standard style icons; another name gives an empty QIcon, so the
// button then shows no picture.
QIcon glyph(QWidget *w, const QString &res)
{
    QStyle *s = w->style();
    if (res == QLatin1String("BTN_ADD"))
        return s->standardIcon(QStyle::SP_FileDialogNewFolder);
    if (res == QLatin1String("BTN_CLEAN"))
        return s->standardIcon(QStyle::SP_DialogResetButton);
    if (res == QLatin1String("BTN_CANCEL"))
        return s->standardIcon(QStyle::SP_DialogCancelButton);
    if (res == QLatin1String("BTN_SET"))
        return s->standardIcon(QStyle::SP_FileDialogDetailedView);
    return QIcon();
}

// Searches all descendants of parent and returns the first button whose Tag matches, or null. A
// button without the property reads as 0, so the tags looked up here should be nonzero.
QToolButton *findByTag(QWidget *parent, int tag)
{
    for (QToolButton *b : parent->findChildren<QToolButton *>())
        if (b->property("Tag").toInt() == tag)
            return b;
    return nullptr;
}

} // namespace

// ---------------------------------------------------------------------------------------
// TCfgRecPanels

void TCfgRecPanels::grInit(QWidget *nWC, QWidget *nRqWC, QLabel *nCfgLabel, QProgressBar *nCfgUsedGauge)
{
    // These pointers are borrowed. Until wc_ is set grRefresh does nothing, which covers resize
    // events that come before the setup is done.
    wc_ = nWC;
    rqwc_ = nRqWC;
    label_ = nCfgLabel;
    gauge_ = nCfgUsedGauge;
}

// Works in two passes: panels whose row no longer exists are deleted, then each visible entry gets
// its panel found by tag or created, and all its texts, icons and positions are set again. A panel
// belongs to a row, not to a record, so nothing from the previous entry may be left unset here.
void TCfgRecPanels::grRefresh()
{
    if (!wc_)
        return;
    const int width = std::max(120, wc_->width() - 12);
    const int rows = m_.VisibleCount();
    // findChildren returns a separate list, so deleting a panel inside the loop does not disturb
    // the iteration.
    for (QFrame *panel : wc_->findChildren<QFrame *>(QString(), Qt::FindDirectChildrenOnly)) {
        const int row = TZRF8CfgRecUI::grIndexFromBaseTag(panel->property("Tag").toInt());
        if (row >= rows || row < 0)
            delete panel;
    }
    for (int row = 0; row < rows; ++row) {
        TZRF8CfgRecInfo *cri = m_.VisibleEntry(row);
        // The base tag identifies the row's panel; base + 1 is the main button, base + 2 the
        // second one and base + 4 the gauge. ClickTag receives these numbers, so they must agree
        // with the numbering in TZRF8CfgRecUI.
        const int base = TZRF8CfgRecUI::grIndexToBaseTag(row, 0);
        QFrame *panel = nullptr;
        for (QFrame *f : wc_->findChildren<QFrame *>(QString(), Qt::FindDirectChildrenOnly))
            if (f->property("Tag").toInt() == base)
                panel = f;
        if (!panel) {
            panel = new QFrame(wc_);
            panel->setProperty("Tag", base);
            panel->setObjectName(QStringLiteral("CfgRecPanel%1").arg(row));
            auto *main = new QToolButton(panel);
            main->setProperty("Tag", base + 1);
            main->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            auto *second = new QToolButton(panel);
            second->setProperty("Tag", base + 2);
            auto *gauge = new QProgressBar(panel);
            gauge->setProperty("Tag", base + 4);
            gauge->setObjectName(QStringLiteral("CfgRecGauge%1").arg(row));
            // The lambda reads the tag at click time and keeps no record pointer, so a reused
            // panel acts on whatever entry its row shows now. With panel as context the connection
            // ends when the panel is deleted.
            for (QToolButton *b : {main, second})
                QObject::connect(b, &QToolButton::clicked, panel, [this, b] {
                    if (m_.ClickTag(b->property("Tag").toInt()) && changed_)
                        changed_();
                });
        }
        // Rows are placed by hand at a 40 pixel pitch: row 2 starts at y = 84 and is 36 high, so
        // it ends at 120 and leaves a 4 pixel gap.
        panel->setGeometry(0, kPanelHeight * row + 4, width, kPanelHeight - 4);
        QToolButton *main = findByTag(panel, base + 1);
        QToolButton *second = findByTag(panel, base + 2);
        auto *gauge = panel->findChild<QProgressBar *>();
        // A negative UsagePerc means there is no figure to show, so the gauge stays hidden even in
        // advanced mode.
        const bool showGauge = m_.showUsagePercent && cri->UsagePerc >= 0;
        const int secondWidth = 32;
        // The gauge takes its 50 pixels from the main button. For width 288 the main button is 198
        // wide, the second starts at 202 and the gauge at 238; without the gauge the main button
        // grows to 248 and the second starts at 252.
        const int gaugeWidth = showGauge ? 50 : 0;
        main->setIcon(glyph(main, cri->ImageResStr[0]));
        main->setText(QLatin1Char(' ') + cri->Caption[0]);
        main->setToolTip(cri->Hint[0]);
        main->setGeometry(0, 0, width - secondWidth - gaugeWidth - 8, kPanelHeight - 6);
        // The second button's space stays reserved even when it is hidden, which keeps the main
        // buttons of all rows equally wide.
        second->setVisible(cri->Cmd[1] != criCmdNone);
        second->setIcon(glyph(second, cri->ImageResStr[1]));
        second->setToolTip(cri->Hint[1]);
        second->setGeometry(width - secondWidth - gaugeWidth - 4, 0, secondWidth, kPanelHeight - 6);
        gauge->setVisible(showGauge);
        gauge->setRange(0, 100);
        // QProgressBar ignores a value outside its range and would keep the old one, so the
        // percentage is clamped first.
        gauge->setValue(std::clamp(cri->UsagePerc, 0, 100));
        gauge->setGeometry(width - gaugeWidth, 4, gaugeWidth, kPanelHeight - 14);
        // A child created after its parent became visible stays hidden until it is shown
        // explicitly.
        panel->show();
    }
    // Hand-placed panels give the container no size hint, so the height is set here: three rows
    // need 3 * 40 + 8 = 128.
    wc_->setMinimumHeight(kPanelHeight * rows + 8);
    if (gauge_) {
        gauge_->setRange(0, 100);
        gauge_->setValue(std::clamp(m_.UsedPercent(), 0, 100));
        gauge_->setStyleSheet(QStringLiteral("QProgressBar { background: #d8f5d0; }"));
    }
    if (label_) {
        label_->setText(m_.UsedMemText());
        label_->setToolTip(IsDbgFcnEnabled() ? m_.UsedMemHint() : QString());
    }
    if (rqwc_) {
        rqwc_->setVisible(m_.WarningVisible);
        if (auto *l = rqwc_->findChild<QLabel *>(QStringLiteral("WarningLabel")))
            l->setText(m_.WarningString);
    }
}

// ---------------------------------------------------------------------------------------
// TZrf8CfgRecSetupForm

TZrf8CfgRecSetupForm::TZrf8CfgRecSetupForm(QWidget *parent)
    : QDialog(parent), ui_(std::make_unique<Ui::TZrf8CfgRecSetupForm>())
{
    // Creates the widgets behind ui_, so it has to come before every other use of them.
    ui_->setupUi(this);
    ui_->CfgRecRemoveButton->setText(LngText(QStringLiteral("Base/Config/CfgRec/RemoveFromList")));
    ui_->RecEditorPanel->setVisible(false);
    ui_->WarningImage->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    ui_->OKButton->setText(LngText(QStringLiteral("Buttons/OK")));
    ui_->CancelButton->setText(LngText(QStringLiteral("Buttons/Cancel")));
    ui_->AdvanceButton->setText(LngText(QStringLiteral("Buttons/Advance")));
    ui_->DeveloperButton->setVisible(IsDbgFcnEnabled());
    ui_->RecListGroup->setTitle(model_.getText(91, 0, QString()));
    ui_->UsedMemGroup->setTitle(model_.getText(92, 0, QString()));
    ui_->RecEditorPanel->setTitle(LngText(QStringLiteral("DevTools/RecEditor")));
    ui_->CfgRecGrid->setColumnCount(5);
    ui_->CfgRecGrid->setHorizontalHeaderLabels(CfgRecEdit::ColumnTitles());
    ui_->CfgRecToolAddCombo->addItems(CfgRecEdit::AddItems());
    panels_.grInit(ui_->RecListContents, ui_->WarningPanel, ui_->UsedMemLabel, ui_->UsedMemGauge);
    // A curve record's edit button: the curve editor over the list being managed, outputs 0-200.
    model_.EditCurve = [this](TZRF8CfgRecord *, int32_t crvIndex) {
        // The callback returns true only after the curve has been written into the list; a missing
        // list, a failed load, a cancelled editor and a failed write all return false.
        if (!model_.CfgRec)
            return false;
        TTRVZCurveEditForm editor(this);
        if (editor.SetAndLoadCrv(model_.Prvek, model_.CfgRec, crvIndex, TCurveEditModel().EditMode) < 0)
            return false;
        editor.SetOutputLimits(0, 200);
        if (RunModal(editor) != QDialog::Accepted)
            return false;
        if (!editor.WriteCrv(*model_.CfgRec)) {
            Prompt().Ask(TPromptKind::Error, editor.windowTitle(),
                         LngText(QStringLiteral("Regli/Config/CurveEditor/NotWritten")), TPromptAnswer::Ok);
            return false;
        }
        return true;
    };

    connect(ui_->OKButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui_->CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui_->AdvanceButton, &QPushButton::toggled, this, &TZrf8CfgRecSetupForm::SetAdvanced);
    connect(ui_->DeveloperButton, &QPushButton::toggled, this, &TZrf8CfgRecSetupForm::SetDeveloper);
    // A click on the memory-use label refreshes everything.
    ui_->UsedMemLabel->installEventFilter(this);
    connect(ui_->UsedMemLabel, &QLabel::linkActivated, this, [this] { RefreshAll(); });

    // Text edits are applied 3 seconds after the last keystroke, because each start() restarts the
    // single-shot timer. Applying on every key would refill the field while the user is still
    // typing.
    applyTimer_ = new QTimer(this);
    applyTimer_->setSingleShot(true);
    applyTimer_->setInterval(3000);
    connect(applyTimer_, &QTimer::timeout, this, [this] { EditorApply(pendingTag_); });
    connect(ui_->CfgRecGrid, &QTableWidget::currentCellChanged, this, [this] {
        if (!filling_)
            EditorShowRecord();
    });
    // toggled is also emitted when EditorShowRecord sets the box, so without the filling_ test
    // merely selecting a record would write to it.
    connect(ui_->CfgRecDisableBox, &QCheckBox::toggled, this, [this] {
        if (!filling_)
            EditorApply(1);
    });
    // Remembers which field waits to be applied: 2 is the header hex, 3 the data hex, 4 the data
    // text. There is one slot only; leaving a field applies it through eventFilter before the next
    // field takes the slot. The filling_ test matters for the data hex, whose textChanged also
    // fires on setPlainText.
    auto pend = [this](int tag) {
        if (filling_)
            return;
        pendingTag_ = tag;
        applyTimer_->start();
    };
    connect(ui_->CfgRecHeaderHEXEdit, &QLineEdit::textEdited, this, [pend] { pend(2); });
    connect(ui_->CfgRecDataHEXEdit, &QPlainTextEdit::textChanged, this, [pend] { pend(3); });
    connect(ui_->CfgRecDataTXTEdit, &QLineEdit::textEdited, this, [pend] { pend(4); });
    for (QWidget *w : {static_cast<QWidget *>(ui_->CfgRecHeaderHEXEdit), static_cast<QWidget *>(ui_->CfgRecDataHEXEdit),
                       static_cast<QWidget *>(ui_->CfgRecDataTXTEdit)})
        w->installEventFilter(this);
    connect(ui_->CfgRecToolAddCombo, &QComboBox::activated, this, [this](int item) {
        // The combo works as a menu and returns to item 0, which adds nothing. The remaining items
        // are shifted by one against the record types, so item 3 adds type 2.
        ui_->CfgRecToolAddCombo->setCurrentIndex(0);
        if (item < 1 || !model_.CfgRec)
            return;
        if (TZRF8CfgRecord *rec = TZRF8CfgRecList::AddRec(*model_.CfgRec, item - 1, 1000)) {
            rec->Change = true;
            model_.ChangeCfgMem = true;
            RefreshAll();
            // The grid has been rebuilt by RefreshAll, so the new record's row is found by
            // counting its position in the list.
            int row = 0;
            for (TZRF8CfgRecord *r = model_.CfgRec->First(); r && r != rec; r = r->Dalsi())
                ++row;
            ui_->CfgRecGrid->setCurrentCell(row, 0);
        }
    });
    connect(ui_->CfgRecCleanButton, &QPushButton::clicked, this, [this] {
        if (TZRF8CfgRecord *rec = SelectedRecord()) {
            CfgRecEdit::Clean(*rec);
            model_.ChangeCfgMem = true;
            RefreshAll();
        }
    });
    connect(ui_->CfgRecRemoveButton, &QPushButton::clicked, this, [this] {
        if (TZRF8CfgRecord *rec = SelectedRecord()) {
            // SelectedRecord returns null without a list, so CfgRec can be dereferenced here. The
            // record must not be used after this call; RefreshAll rebuilds the grid from what
            // remains.
            TZRF8CfgRecList::DeleteRec(*model_.CfgRec, rec);
            model_.ChangeCfgMem = true;
            RefreshAll();
        }
    });
}

// Defined here because unique_ptr needs the complete Ui type to delete it, and the header only
// declares that type.
TZrf8CfgRecSetupForm::~TZrf8CfgRecSetupForm() = default;

void TZrf8CfgRecSetupForm::SetCfgRec(TZRF8CfgRecList *list, TZRF8Element *element, uint32_t mode)
{
    model_.SetCfgRec(list, element);
    // Cleared after the list is set, so that the flag reports only changes made in this window
    // from now on.
    model_.ChangeCfgMem = false;
    model_.iMode = mode;
    QString caption = LngText(QStringLiteral("Base/Config/CfgRec/Title"));
    // Only the low 24 bits are shown, padded to six digits: an ID of 0x12AB appears as 0012AB.
    if (element)
        caption += QStringLiteral(" - ") + QString::asprintf("%06X", unsigned(element->ID) & 0xFFFFFFu);
    setWindowTitle(caption);
    RefreshAll();
    // The window grows by the height of the warning so that the warning does not take its space
    // from the record list.
    if (model_.WarningVisible)
        resize(width(), height() + ui_->WarningPanel->sizeHint().height());
}

// The model must be updated first, because the panels and the editor read its entries, sizes and
// texts. The grid is rebuilt only while developer mode is on.
void TZrf8CfgRecSetupForm::RefreshAll()
{
    model_.CfgRecInfoUpdate(model_.iMode);
    panels_.grRefresh();
    if (model_.showAllRec)
        EditorRefresh();
}

void TZrf8CfgRecSetupForm::SetAdvanced(bool on)
{
    model_.showUsagePercent = on;
    RefreshAll();
}

void TZrf8CfgRecSetupForm::SetDeveloper(bool on)
{
    model_.showAllRec = on;
    ui_->RecEditorPanel->setVisible(on);
    // Only the first switch to developer mode changes the geometry: the window becomes 520 wider
    // and moves 260 to the left, so it keeps its centre. Later toggles leave the size and position
    // to the user.
    if (on && !movedOnce_) {
        movedOnce_ = true;
        const int editor = 520;
        move(x() - editor / 2, y());
        resize(width() + editor, 520);
    }
    RefreshAll();
}

// Grid rows follow the list order, so the row number is walked off from First(). Returns null
// without a list, without a current row or when the list is shorter than the row. The pointer
// should be fetched anew after each change to the list.
TZRF8CfgRecord *TZrf8CfgRecSetupForm::SelectedRecord() const
{
    const int row = ui_->CfgRecGrid->currentRow();
    if (!model_.CfgRec || row < 0)
        return nullptr;
    TZRF8CfgRecord *r = model_.CfgRec->First();
    for (int i = 0; r && i < row; ++i)
        r = r->Dalsi();
    return r;
}

// Rebuilds the whole grid from the list and keeps the selected row where possible. filling_
// silences currentCellChanged during the rebuild, and the fields are then filled once by the
// explicit call at the end.
void TZrf8CfgRecSetupForm::EditorRefresh()
{
    filling_ = true;
    // Read before the rows are removed, since that also loses the current cell. If the last of
    // five rows was selected and deleted, min(4, 3) selects the new last row.
    const int current = std::max(0, ui_->CfgRecGrid->currentRow());
    ui_->CfgRecGrid->setRowCount(0);
    int row = 0;
    for (TZRF8CfgRecord *r = model_.CfgRec ? model_.CfgRec->First() : nullptr; r; r = r->Dalsi(), ++row) {
        ui_->CfgRecGrid->insertRow(row);
        const QStringList texts = CfgRecEdit::RowTexts(row + 1, *r);
        for (int c = 0; c < texts.size(); ++c)
            ui_->CfgRecGrid->setItem(row, c, new QTableWidgetItem(texts[c]));
    }
    ui_->CfgRecGrid->resizeColumnsToContents();
    const int memLen = model_.CfgMemSize;
    // The upper limit is at least 1, because a 0 to 0 range turns QProgressBar into a busy
    // indicator. With 256 bytes of memory and 200 free the gauge reads 56 / 256.
    ui_->CfgRecSizeGauge->setRange(0, std::max(1, memLen));
    ui_->CfgRecSizeGauge->setValue(std::clamp(memLen - model_.CfgMemUserFree, 0, std::max(1, memLen)));
    ui_->CfgRecSizeGauge->setFormat(QStringLiteral("%v / %m"));
    if (row > 0)
        ui_->CfgRecGrid->setCurrentCell(std::min(current, row - 1), 0);
    filling_ = false;
    EditorShowRecord();
}

void TZrf8CfgRecSetupForm::EditorShowRecord()
{
    TZRF8CfgRecord *rec = SelectedRecord();
    filling_ = true;
    // Without a record, and for the Define record with index 1, the fields cannot be edited. The
    // text field is made read-only instead of disabled, and is also locked when DataHasZero
    // reports true for the record.
    const bool readOnly = !rec || (rec->GetRecType() == CfgRecType::Define && rec->Index == 1);
    // Uses the same offset of one as the add combo; value() gives an empty string for a type
    // outside the item list.
    ui_->CfgRecTypeEdit->setText(rec ? CfgRecEdit::AddItems().value(rec->GetRecType() + 1) : QString());
    ui_->CfgRecIndexEdit->setText(rec ? QString::number(rec->Index) : QString());
    ui_->CfgRecDisableBox->setChecked(rec && rec->IsDisabled());
    ui_->CfgRecHeaderHEXEdit->setText(rec ? CfgRecEdit::HexText(rec->iHeaderData) : QString());
    ui_->CfgRecDataHEXEdit->setPlainText(rec ? CfgRecEdit::HexText(rec->iData) : QString());
    ui_->CfgRecDataTXTEdit->setText(rec ? CfgRecEdit::DataText(*rec) : QString());
    for (QWidget *w : {static_cast<QWidget *>(ui_->CfgRecDisableBox), static_cast<QWidget *>(ui_->CfgRecHeaderHEXEdit),
                       static_cast<QWidget *>(ui_->CfgRecDataHEXEdit)})
        w->setEnabled(!readOnly);
    ui_->CfgRecDataTXTEdit->setReadOnly(readOnly || (rec && CfgRecEdit::DataHasZero(*rec)));
    filling_ = false;
}

// Writes one field, chosen by tag, into the selected record; tag 1 comes straight from the
// checkbox, 2 to 4 from the timer or a loss of focus. RefreshAll then reloads the fields from the
// record, so they show what was actually stored.
void TZrf8CfgRecSetupForm::EditorApply(int tag)
{
    // Stopping the timer first keeps the same edit from being applied a second time after a loss
    // of focus or a checkbox change.
    applyTimer_->stop();
    TZRF8CfgRecord *rec = SelectedRecord();
    if (!rec || tag == 0)
        return;
    switch (tag) {
    case 1:
        CfgRecEdit::SetDisabled(*rec, ui_->CfgRecDisableBox->isChecked());
        break;
    case 2:
        CfgRecEdit::SetHeaderHex(*rec, ui_->CfgRecHeaderHEXEdit->text());
        break;
    case 3:
        CfgRecEdit::SetDataHex(*rec, ui_->CfgRecDataHEXEdit->toPlainText());
        break;
    case 4:
        CfgRecEdit::SetDataText(*rec, ui_->CfgRecDataTXTEdit->text());
        break;
    default:
        return;
    }
    // Cleared before the refresh, which may disable the focused field and so cause another
    // FocusOut; with tag 0 the event filter ignores it.
    pendingTag_ = 0;
    model_.ChangeCfgMem = true;
    RefreshAll();
}

// Watches the memory label and the three text fields. Leaving a field applies its waiting edit at
// once, while the grid still has the record it belongs to selected. The event is passed on, so the
// widgets handle it as usual.
bool TZrf8CfgRecSetupForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui_->UsedMemLabel && event->type() == QEvent::MouseButtonRelease)
        RefreshAll();
    if (event->type() == QEvent::FocusOut && pendingTag_ != 0 && applyTimer_->isActive())
        EditorApply(pendingTag_);
    return QDialog::eventFilter(watched, event);
}

// Panel widths are computed from the container's width, so they are laid out again once the window
// is shown. The model is not recomputed.
void TZrf8CfgRecSetupForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    panels_.grRefresh();
}

void TZrf8CfgRecSetupForm::resizeEvent(QResizeEvent *event)
{
    // The base class goes first; the panels are not in a layout and need placing again after each
    // resize.
    QDialog::resizeEvent(event);
    panels_.grRefresh();
}

// ---------------------------------------------------------------------------------------

bool ShowCfgRecSetupForm(TZRF8Element *element, TZRF8CfgRecList &list, uint32_t mode, QWidget *parent,
                         int32_t rqFreeBytes)
{
    if (!element || list.IsEmpty())
        return false;
    // The QWxx mode implies that curves may be edited, so callers need not pass both bits.
    if (mode & CfgRecMode::QWxx)
        mode |= CfgRecMode::EditCrvEnabled;
    TZrf8CfgRecSetupForm form(parent);
    // Has to be set before SetCfgRec, which already runs the first refresh and decides on the
    // warning's visibility.
    form.Model().RqFreeBytes = rqFreeBytes;
    form.SetCfgRec(&list, element, mode);
    // The dialog result is not used: edits are made directly in the list, so closing with Cancel
    // still returns true if something changed.
    RunModal(form);
    return form.Model().ChangeCfgMem;
}

TZRF8CfgRecord *CfgRecGetOrAdd(TZRF8Element *element, TZRF8CfgRecList &list, uint32_t mode, uint32_t nRecTypeIndexSize,
                               QWidget *parent)
{
    // Unpacks one byte each: 0x100203 means type 3, index 2 and size 16. The top byte is not
    // needed here but reaches TryAddRec with the packed value.
    const int32_t type = int32_t(nRecTypeIndexSize & 0xFF);
    const int32_t index = int32_t((nRecTypeIndexSize >> 8) & 0xFF);
    const int32_t size = int32_t((nRecTypeIndexSize >> 16) & 0xFF);
    const TZRF8Mem *mem = element ? element->GetMemP(MemID::Config) : nullptr;
    const int32_t memSize = mem ? mem->Length : 0;
    // Each pass looks for the record, then tries to add it, then offers the manager. The loop ends
    // with a found or added record, or with null when the user does not answer Yes.
    for (;;) {
        // Indexes 0 and 1 both search for 1 and accept the record returned; a higher index must
        // match exactly, otherwise the code goes on to add one.
        if (TZRF8CfgRecord *rec = TZRF8CfgRecList::GetRecOfIndex(list, type, std::max(1, index));
            rec && (index <= 1 || rec->Index == index))
            return rec;
        if (TZRF8CfgRecord *rec = TZRF8CfgRecList::TryAddRec(list, nRecTypeIndexSize, memSize))
            return rec;
        const QString text = LngText(QStringLiteral("Base/Config/CfgRec/MemFullCaption")) + QLatin1Char('\n') +
                             LngText(QStringLiteral("Base/Config/CfgRec/MemFullQuery"));
        if (Prompt().Ask(TPromptKind::Question, LngText(QStringLiteral("Base/Config/CfgRec/MemFullTitle")), text,
                         TPromptAnswer::No) != TPromptAnswer::Yes)
            return nullptr;
        // Clears bits 12-15 and 24-30 of the mode before merging in warning type 1 and the size.
        // The size field holds only 7 bits, so 200 would become 72; the whole size is therefore
        // passed as the last argument too.
        const uint32_t withWarning = (mode & ~0x7F00F000u) | (1u << CfgRecMode::WarningTypeShift) |
                                     (uint32_t(size & 0x7F) << CfgRecMode::RqFreeSizeShift);
        ShowCfgRecSetupForm(element, list, withWarning, parent, size);
    }
}
