/*
 * Connects the log grid and its buttons to TCommLogModel and to the hooks the owner sets. User
 * actions run through the button methods, which call hooks or the model, and a change to the
 * filter or a reference mark is reported by projectChanged. New rows pass through a pair of
 * handlers: RowsAboutToBeInserted decides whether the view should follow, and RowsInserted then
 * moves the selection. The hooks are unset while the constructor runs, so each is tested before it
 * is called, and the owner has to call UpdateControls after setting them for the button to show
 * the real state.
 */
#include "commlog/ui/CommLogTab.h"

#include "base/LanguageTexts.h"
#include "ui_CommLogTab.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableView>

#include <algorithm>

TCommLogTab::TCommLogTab(TZRF8Filter &filter, QWidget *parent)
    : QWidget(parent), ui_(std::make_unique<Ui::TCommLogTab>()), filter_(filter)
{
    ui_->setupUi(this);
    LogGrid = ui_->LogGrid;
    LogFilterButton = ui_->LogFilterButton;
    LogButton = ui_->LogButton;
    ClearLogButton = ui_->ClearLogButton;
    model_ = new TCommLogModel(filter_, this);
    LogGrid->setModel(model_);
    // Uniform rows: the view never measures 100,000 rows.
    LogGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    LogGrid->verticalHeader()->setDefaultSectionSize(LogGrid->fontMetrics().height() + 4);
    LogGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // The classic widths, widened where the header or a long value would be cut: a number of a
    // log of many thousands, a time past the first hour, a typical address.
    const int widths[CommLogCol::Count] = {30, 60, 60, 50, 110, 160, 30, 30, 120};
    const QString longest[CommLogCol::Count] = {QStringLiteral("999999"), QStringLiteral("99:59:59,999"),
                                                QStringLiteral("+59:59,999")};
    const int margin = 2 * LogGrid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, LogGrid) + 8;
    // The largest of three widths wins: the fixed one, the header's own need and the longest
    // expected text plus margin. Only the first three entries of longest are filled; the others
    // are empty and skipped.
    for (int c = 0; c < CommLogCol::Count; ++c) {
        int w = std::max(widths[c], LogGrid->horizontalHeader()->sectionSizeHint(c));
        if (!longest[c].isEmpty())
            w = std::max(w, LogGrid->fontMetrics().horizontalAdvance(longest[c]) + margin);
        LogGrid->setColumnWidth(c, w);
    }
    // Lets eventFilter see the grid's key presses before the grid handles them.
    LogGrid->installEventFilter(this);

    connect(LogButton, &QPushButton::clicked, this, [this] { LogButtonClick(); });
    connect(LogFilterButton, &QPushButton::clicked, this, [this] { LogFilterButtonClick(); });
    connect(ClearLogButton, &QPushButton::clicked, this, [this] {
        LogClear();
        emit textLogCleared();
    });
    connect(LogGrid, &QTableView::doubleClicked, this, [this](const QModelIndex &) { ToggleCurrentRef(); });
    connect(LogGrid->horizontalHeader(), &QHeaderView::sectionDoubleClicked, this,
            [this](int column) { LogGrid->resizeColumnToContents(column); });
    // Has to come after setModel, because that call gives the view a new selection model and a
    // connection to the earlier one would be lost. The current index may be invalid, hence the
    // null check on the message.
    connect(LogGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                const TZRF8Message *m = model_->MessageAt(current.row());
                if (m)
                    emit rawData(m->RAWDataWide());
            });
    connect(model_, &QAbstractItemModel::rowsAboutToBeInserted, this, [this] { RowsAboutToBeInserted(); });
    connect(model_, &QAbstractItemModel::rowsInserted, this, [this] { RowsInserted(); });
    LngApplyTexts();
    UpdateControls();
}

// Defined here, where ui_CommLogTab.h is included, because unique_ptr needs the complete Ui type
// to delete it.
TCommLogTab::~TCommLogTab() = default;

namespace {

// Owned by the edit it clears, so it is destroyed together with it. Returning true swallows the
// double click, and the edit does not select a word.
class TClearOnDoubleClick : public QObject {
public:
    TClearOnDoubleClick(QPlainTextEdit *edit) : QObject(edit), edit_(edit) {}
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonDblClick) {
            edit_->clear();
            return true;
        }
        return false;
    }

private:
    QPlainTextEdit *edit_;
};

} // namespace

void TCommLogTab::ClearOnDoubleClick(QPlainTextEdit *textLog)
{
    // The mouse events of a scroll area arrive at its viewport, so a filter on the edit itself
    // would miss them.
    if (textLog)
        textLog->viewport()->installEventFilter(new TClearOnDoubleClick(textLog));
}

void TCommLogTab::LngApplyTexts()
{
    LogFilterButton->setText(LngText("CommLog/Filter"));
    LogButton->setText(LngText("CommLog/Logging"));
    ClearLogButton->setText(LngText("Buttons/Clear"));
    LogFilterButton->setToolTip(LngText("CommLog/FilterHint"));
    LogButton->setToolTip(LngText("CommLog/LoggingHint"));
}

void TCommLogTab::UpdateControls()
{
    const bool on = LogEnabled && LogEnabled();
    LogButton->setChecked(on);
}

// With the link open the button toggles logging, and switching on starts with an empty log. With
// the link closed it switches logging on and then asks for the connection, without clearing;
// logging is enabled first so that it is already on when the link opens. The final UpdateControls
// replaces whatever checked state the click left on the button.
void TCommLogTab::LogButtonClick()
{
    if (LinkOpen && LinkOpen()) {
        const bool on = !(LogEnabled && LogEnabled());
        if (on)
            LogClear();
        if (SetLogEnabled)
            SetLogEnabled(on);
    } else {
        if (SetLogEnabled)
            SetLogEnabled(true);
        if (OpenLink)
            OpenLink();
    }
    UpdateControls();
}

void TCommLogTab::LogFilterButtonClick()
{
    if (!ShowLogFilterForm || !ShowLogFilterForm(filter_))
        return;
    model_->Refilter();
    emit projectChanged();
}

// With a log attached the messages themselves are cleared; without one there is only the model to
// rebuild.
void TCommLogTab::LogClear()
{
    if (TZRF8MessageLogger *log = model_->Log())
        log->ArrayClear();
    else
        model_->Refilter();
}

void TCommLogTab::ToggleCurrentRef()
{
    if (model_->ToggleTimeRef(LogGrid->currentIndex().row()))
        emit projectChanged();
}

bool TCommLogTab::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == LogGrid && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space) {
        // The key press is consumed, so the table does not also apply its own handling of the
        // space bar.
        ToggleCurrentRef();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TCommLogTab::RowsAboutToBeInserted()
{
    // The view follows new messages while the newest row (or none) is the current one.
    const int rows = model_->rowCount();
    const int current = LogGrid->currentIndex().row();
    // Must be decided before the insertion, since afterwards the former last row is no longer at
    // rowCount() - 1. With 10 rows, current row 9 follows and row 3 stays where the user put it.
    followLast_ = rows == 0 || current == rows - 1;
}

void TCommLogTab::RowsInserted()
{
    if (!followLast_)
        return;
    const QModelIndex last = model_->index(model_->rowCount() - 1, 0);
    // Changing the current row also fires currentRowChanged, so the raw data display follows the
    // new message too.
    LogGrid->selectionModel()->setCurrentIndex(last, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    LogGrid->scrollTo(last);
}
