/*
 * Gives the setup pages their common parts: delayed text input, combo box filling and the base of
 * the pages that show a record table. Input reaches the window through TTRDataPageHost, with
 * TakePending to store it and PageEdited to report it. A record page has no view or table until
 * BindView has run, and selection and reloading depend on both.
 */
#include "devices/datatrx/ui/TRDataSetupPage.h"

#include "base/LanguageTexts.h"
#include "model/Element.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>
#include <QTimer>

// The caller's edit pointer marks the field with untaken input. It is captured by reference, so it
// must live as long as the connections.
void TrDataPage::ConnectPausedEdits(QObject *owner, TTRDataPageHost &host, QTimer *timer, QLineEdit *&edit,
                                    std::initializer_list<QLineEdit *> edits)
{
    for (QLineEdit *e : edits) {
        QObject::connect(e, &QLineEdit::textEdited, owner, [&host, timer, &edit, e] {
            // There is room for one waiting field, so typing in a second one first takes the input
            // of the first.
            if (edit && edit != e)
                host.TakePending();
            edit = e;
            // Starting a running timer restarts it, so the pause counts from the last keystroke.
            timer->start();
        });
        QObject::connect(e, &QLineEdit::editingFinished, owner, [&host, &edit] {
            // Qt also emits editingFinished when focus leaves an untouched field; the test skips
            // that case.
            if (edit) {
                host.TakePending();
                host.PageEdited();
            }
        });
    }
    QObject::connect(timer, &QTimer::timeout, owner, [&host] {
        host.TakePending();
        host.PageEdited();
    });
}

void TrDataPage::FillCombo(QComboBox *box, const TTrDataSetupModel::TEntries &entries, int32_t value)
{
    bool same = box->count() == int(entries.size());
    for (int i = 0; same && i < box->count(); ++i)
        same = box->itemData(i).toInt() == entries[size_t(i)].first && box->itemText(i) == entries[size_t(i)].second;
    // Keeps the box's signals from passing as a user's choice while it is refilled.
    const QSignalBlocker block(box);
    if (!same) {
        box->clear();
        for (const auto &[v, text] : entries)
            box->addItem(text, v);
    }
    // An unknown value gives -1, which leaves the box with no selection.
    const int i = box->findData(value);
    if (box->currentIndex() != i)
        box->setCurrentIndex(i);
}

TTRDataRecordPage::TTRDataRecordPage(TTrDataRecordTable::TKind kind, TTrDataSetupModel &model, TTRDataPageHost &host,
                                     QWidget *parent)
    : QWidget(parent), m_(model), host_(host), doc_(model.Prvek() ? model.Prvek()->lngSoubor : nullptr), kind_(kind)
{
}

QString TTRDataRecordPage::L(const char *path) const { return LngText(doc_, QLatin1String(path)); }

void TTRDataRecordPage::BindView(QTableView *view)
{
    view_ = view;
    // The table after the form's view: the view goes first when the page is torn down, as it
    // does with any view over a model it outlives.
    table_ = new TTrDataRecordTable(kind_, m_, doc_, this);
    view->setModel(table_);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->verticalHeader()->hide();
    const std::vector<int> widths = table_->ColumnWidths();
    for (size_t c = 0; c < widths.size(); ++c)
        if (widths[c] > 0)
            view->setColumnWidth(int(c), widths[c]);
    view->horizontalHeader()->setStretchLastSection(true);
    // Connected after setModel, because that call gives the view a new selection model.
    connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        if (!host_.PageLoading()) {
            host_.TakePending();
            host_.PageEdited();
        }
    });
}

TZRF8CfgRecord *TTRDataRecordPage::Selected() const
{
    const QModelIndex i = view_->currentIndex();
    return i.isValid() ? table_->Record(i.row()) : nullptr;
}

void TTRDataRecordPage::Select(const TZRF8CfgRecord *rec)
{
    const int row = table_->RowOf(rec);
    if (row >= 0)
        view_->setCurrentIndex(table_->index(row, 0));
}

void TTRDataRecordPage::Reload()
{
    // The selection follows the record, not the row: if a refresh moves it from row 2 to 3, row 3
    // is selected. A record no longer found leaves the selection alone.
    TZRF8CfgRecord *keep = Selected();
    table_->Refresh();
    const int row = table_->RowOf(keep);
    if (row >= 0 && view_->currentIndex().row() != row)
        view_->setCurrentIndex(table_->index(row, 0));
}
