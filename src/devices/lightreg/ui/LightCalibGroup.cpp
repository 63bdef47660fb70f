/*
 * Ties the calibration controls to calib_, which keeps the run, the texts and the table rows, so
 * the widgets hold nothing that is not redrawn from it. The start and step buttons, the output
 * list, the floor edit and the timer share one path: they report to calib_ and then call Update,
 * with flags for the controls and the grid. updateNow_ is set while widgets are being written and
 * makes the handlers ignore signals caused by that. Init has to run before the output list holds
 * any levels.
 */
#include "devices/lightreg/ui/LightCalibGroup.h"

#include "base/Codings.h"
#include "base/LanguageTexts.h"
#include "base/ui/ControlHelpers.h"
#include "devices/lightreg/TrVz2SetupModel.h"
#include "model/Element.h"
#include "ui_LightCalibGroup.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace {

constexpr int kColumnWidths[5] = {80, 60, 60, 60, 50};
// The first column has no fixed title: Update writes the state text of the run into its header.
const char *const kHeaderPaths[5] = {nullptr, "Light/Calib/ColSensor", "Light/Calib/ColInternal",
                                     "Light/Calib/ColFloor", "Light/Calib/ColDelta"};

} // namespace

TLightCalibGroup::TLightCalibGroup(TZRF8Element *prvek, QWidget *parent)
    : QWidget(parent), ui_(std::make_unique<Ui::TLightCalibGroup>()), calib_(prvek)
{
    const pugi::xml_document *doc = prvek ? prvek->lngSoubor : nullptr;
    auto L = [doc](const char *path) { return LngText(doc, QLatin1String(path)); };
    ui_->setupUi(this);
    cStartBtn = ui_->LightSensCalibStartBtn;
    cOutCombo = ui_->LightSensCalibOutCombo;
    cAddMinus = ui_->LightSensCalibMinusBtn;
    cAddPlus = ui_->LightSensCalibPlusBtn;
    cIntLight = ui_->LightSensCalibIntEdit;
    cExtLight = ui_->LightSensCalibExtEdit;
    cGrid = ui_->LightSensCalibGrid;
    cStartBtn->setText(calib_.StartCaption());
    ui_->LightSensCalibOutLabel->setText(L("Light/Calib/Output"));
    ui_->LightSensCalibIntLabel->setText(L("Light/Calib/Internal"));
    ui_->LightSensCalibExtLabel->setText(L("Light/Calib/Floor"));
    // Both edits pass their key presses through eventFilter, which converts or refuses characters.
    for (QLineEdit *e : {cIntLight, cExtLight})
        e->installEventFilter(this);

    cGrid->verticalHeader()->setDefaultSectionSize(cGrid->fontMetrics().height() + 4);
    // The columns' widths, widened where a header text needs more (the grid scrolls then).
    const QFontMetrics header(cGrid->horizontalHeader()->font());
    for (int c = 0; c < 5; ++c) {
        const QString text = kHeaderPaths[c] ? L(kHeaderPaths[c]) : QString();
        // A header item is set even for the untitled first column, because Update reads that item
        // without a null test. The table owns the items. A text 70 pixels wide in a 60 pixel
        // column gives max(60, 70 + 12) = 82.
        cGrid->setHorizontalHeaderItem(c, new QTableWidgetItem(text));
        cGrid->setColumnWidth(c, std::max(kColumnWidths[c], header.horizontalAdvance(text) + 12));
    }
    // The table shows all its columns whole beside the scroll bar ten rows bring: a narrower
    // grid would scroll sideways and cut the last column's title.
    int columns = 0;
    for (int c = 0; c < 5; ++c)
        columns += cGrid->columnWidth(c);
    cGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With no column widened the sum is 80 + 60 + 60 + 60 + 50 = 310 pixels, to which both frame
    // edges and the vertical scroll bar are added.
    cGrid->setMinimumWidth(columns + 2 * cGrid->frameWidth() +
                           cGrid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, cGrid));

    popup_ = new QMenu(this);
    popup_->setObjectName(QStringLiteral("LightSensCalibPopup"));
    QAction *clear = popup_->addAction(L("Light/Calib/Clear"), this, &TLightCalibGroup::ClearTable);
    clear->setObjectName(QStringLiteral("LightSensCalibClearItem"));
    QAction *csv = popup_->addAction(L("Light/Calib/ExportCsv"), this, &TLightCalibGroup::TabelToClipboard);
    csv->setObjectName(QStringLiteral("LightSensCalibCsvItem"));
    // A scroll area reports the menu position in viewport coordinates, so it is mapped through the
    // viewport; mapping it through the grid would shift the menu by the header and frame.
    connect(cGrid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { popup_->popup(cGrid->viewport()->mapToGlobal(at)); });

    connect(cStartBtn, &QPushButton::clicked, this, [this] { OnClick(cStartBtn); });
    connect(cAddPlus, &QToolButton::clicked, this, [this] { OnClick(cAddPlus); });
    connect(cAddMinus, &QToolButton::clicked, this, [this] { OnClick(cAddMinus); });
    // activated comes only from a choice by the user, so the selection that Update makes in this
    // list does not return here as a new output level.
    connect(cOutCombo, &QComboBox::activated, this, [this] {
        if (updateNow_)
            return;
        calib_.OutputChosen(ComboGetObject(cOutCombo));
        Update(true, true);
    });
    // textEdited is not emitted by setText, so texts written by Update are not taken for typing.
    connect(cExtLight, &QLineEdit::textEdited, this, &TLightCalibGroup::FloorEdited);
    // Comes on Return and on loss of focus. Update can cause the latter by disabling the edit
    // while it has the focus, which is why updateNow_ is tested.
    connect(cExtLight, &QLineEdit::editingFinished, this, [this] {
        if (updateNow_)
            return;
        calib_.FloorTextTaken();
        Update(true, false);
    });

    // The timer is only prepared here; showEvent or a click on the start button sets it going.
    timer_ = new QTimer(this);
    timer_->setInterval(TTrVz2SetupModel::TimerMs);
    connect(timer_, &QTimer::timeout, this, &TLightCalibGroup::Tick);
}

TLightCalibGroup::~TLightCalibGroup() { calib_.Close(); }

void TLightCalibGroup::Init()
{
    // The flag covers the filling of the list and the edits. It must be cleared before the final
    // Update, which returns at once while it is set.
    updateNow_ = true;
    cOutCombo->clear();
    // Gives eleven items, 200, 180 and so on down to 0, each with its level as user data, by which
    // Update finds the item to select.
    for (int32_t level = 200; level >= 0; level -= 20)
        cOutCombo->addItem(LevelToStr(level), level);
    calib_.Init();
    cIntLight->setText(QStringLiteral("?"));
    cExtLight->setText(QStringLiteral("?"));
    updateNow_ = false;
    Update(true, true);
}

void TLightCalibGroup::SetText(QLineEdit *edit, const QString &text)
{
    // setText moves the cursor to the end and drops the selection, so writing an equal text on
    // each tick would disturb a user working in the edit.
    if (edit->text() != text)
        edit->setText(text);
}

void TLightCalibGroup::SetBase(QLineEdit *edit, const QColor &colour)
{
    // Skips needless palette changes, since this runs on every tick.
    if (edit->palette().color(QPalette::Base) == colour)
        return;
    QPalette pal = edit->palette();
    pal.setColor(QPalette::Base, colour);
    edit->setPalette(pal);
}

void TLightCalibGroup::Update(bool utool, bool ugrid)
{
    if (updateNow_)
        return;
    updateNow_ = true;
    const bool running = calib_.Running();
    if (utool) {
        if (cStartBtn->text() != calib_.StartCaption())
            cStartBtn->setText(calib_.StartCaption());
        // While the list is open its selection is left alone; otherwise a tick would move it under
        // the user's hand.
        if (!cOutCombo->view()->isVisible() && ComboGetObject(cOutCombo) != calib_.OutputLevelRQ)
            ComboSelectObject(cOutCombo, calib_.OutputLevelRQ);
        cOutCombo->setEnabled(running);
        SetText(cIntLight, calib_.IntText());
        cIntLight->setEnabled(running);
        // Only the Normal state writes the edit's text. In the other two the text in the edit is
        // left as typed and just the background changes, so a tick cannot overwrite an entry in
        // progress.
        switch (calib_.FloorMark()) {
        case TLIGHTCALIB::TFloorMark::Normal:
            SetText(cExtLight, calib_.FloorText());
            // The colour is taken from the application's palette because the edit's own one may
            // still hold the yellow or the error colour.
            SetBase(cExtLight, QApplication::palette(cExtLight).color(QPalette::Base));
            break;
        case TLIGHTCALIB::TFloorMark::Number:
            SetBase(cExtLight, QColor(Qt::yellow));
            break;
        case TLIGHTCALIB::TFloorMark::NotNumber:
            SetBase(cExtLight, EditErrorColor());
            break;
        }
        cExtLight->setEnabled(running);
        const bool step = calib_.StepEnabled();
        cAddPlus->setEnabled(step);
        cAddMinus->setEnabled(step);
    }
    if (ugrid) {
        // The rows shown are limited to GridRowsMax, and an empty table still keeps one blank row.
        // GridRow counts from 1 and the widget from 0, so row r goes to r - 1.
        const int32_t n = std::min(calib_.UsedRows(), TLIGHTCALIB::GridRowsMax);
        cGrid->setRowCount(std::max(n, 1));
        for (int32_t r = 1; r <= std::max(n, 1); ++r) {
            const QStringList cells = n > 0 ? calib_.GridRow(r) : QStringList(5, QString());
            for (int c = 0; c < 5; ++c) {
                QTableWidgetItem *item = cGrid->item(r - 1, c);
                // Cells are created on first use and then belong to the table; lowering the row
                // count deletes those in the removed rows.
                if (!item)
                    cGrid->setItem(r - 1, c, item = new QTableWidgetItem);
                if (item->text() != cells[c])
                    item->setText(cells[c]);
            }
        }
    }
    // Written whatever the flags say, so the state in the first header follows every redraw.
    QTableWidgetItem *corner = cGrid->horizontalHeaderItem(0);
    const QString state = calib_.StateText();
    if (corner->text() != state)
        corner->setText(state);
    updateNow_ = false;
}

void TLightCalibGroup::Tick()
{
    // The step gets the timer's nominal period, not a measured time. The timer stops below only if
    // the group is hidden, no run is going and LightExtChange is clear.
    calib_.Process(TTrVz2SetupModel::TimerMs);
    Update(true, false);
    // At rest and out of sight the assistant needs no steps.
    if (!isVisible() && !calib_.Running() && !calib_.LightExtChange)
        timer_->stop();
}

void TLightCalibGroup::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    timer_->start();
}

void TLightCalibGroup::OnClick(QObject *sender)
{
    if (updateNow_)
        return;
    if (sender == cStartBtn) {
        calib_.StartStopClick();
        timer_->start();
        Update(true, true);
    } else if (sender == cAddPlus || sender == cAddMinus) {
        // The redraw comes before the selection, because the row returned may not exist in the
        // grid until then. A row outside the grid, such as -1, leaves the current cell as it is.
        const int32_t at = calib_.StepClick(sender == cAddPlus);
        Update(true, true);
        if (at >= 0 && at < cGrid->rowCount())
            cGrid->setCurrentCell(at, 0);
    }
}

void TLightCalibGroup::FloorEdited(const QString &text)
{
    if (updateNow_)
        return;
    calib_.FloorTextChanged(text);
    Update(true, false);
}

void TLightCalibGroup::ClearTable() { calib_.ClearTable(); }

void TLightCalibGroup::TabelToClipboard() { QApplication::clipboard()->setText(calib_.TableCsv()); }

bool TLightCalibGroup::eventFilter(QObject *watched, QEvent *event)
{
    // Typed light values: the keys of the Czech number row give their digits, either separator
    // gives the user's; other characters are not taken.
    if ((watched == cExtLight || watched == cIntLight) && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const QString text = key->text();
        // Control keys and shortcuts with Ctrl or Alt skip the conversion, so Backspace and Ctrl+C
        // reach the edit unchanged.
        if (text.size() == 1 && text[0].isPrint() && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            QChar c = text[0];
            CzechKeyToDigit(c, true);
            if (c.isNull())
                return true;
            // A converted character is inserted by hand and the key press is swallowed, or the
            // original would be added as well. An unchanged character falls through and is typed
            // by the edit itself.
            if (c != text[0]) {
                static_cast<QLineEdit *>(watched)->insert(QString(c));
                if (watched == cExtLight) // insert() is not typing: tell the assistant as typing does
                    FloorEdited(cExtLight->text());
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}
