// What the pages of the data transceiver's setup window share: what a page asks of the window it
// stands in (TTRDataPageHost), the way a page loads its controls (a value shown never fires an
// edit signal and never replaces the same text), and the record pages' base, a view over one of
// the window's record tables with its selection (TTRDataRecordPage).
#pragma once

#include "devices/datatrx/TRDataRecordTables.h"
#include "devices/datatrx/TRDataSetupModel.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QWidget>
#include <initializer_list>
#include <type_traits>

class QTableView;
class QTimer;
class TZRF8CfgRecord;

// The setup window as its pages see it.
class TTRDataPageHost {
public:
    // The window is setting its controls itself: their signals are not the user's.
    virtual bool PageLoading() const = 0;
    // Typed values still waiting for their pause are taken now (before another edit).
    virtual void TakePending() = 0;
    // The user changed something: the window maps its controls again.
    virtual void PageEdited() = 0;

protected:
    virtual ~TTRDataPageHost() = default;
};

namespace TrDataPage {

inline void SetTextKept(QLineEdit *edit, const QString &text)
{
    if (edit->text() != text)
        edit->setText(text);
}

inline void SetLabelKept(QLabel *label, const QString &text)
{
    if (label->text() != text)
        label->setText(text);
}

inline void SetVisibleKept(QWidget *w, bool visible)
{
    if (w->isVisibleTo(w->parentWidget()) != visible)
        w->setVisible(visible);
}

// Typed values wait for a pause: typing restarts the timer (taking first what another of the edits
// left pending), leaving the edit or the pause's end takes the value. edit is the edit whose value
// is pending (null for none): the page's TakePending takes it and clears it. The connections live
// as long as owner.
void ConnectPausedEdits(QObject *owner, TTRDataPageHost &host, QTimer *timer, QLineEdit *&edit,
                        std::initializer_list<QLineEdit *> edits);

// Fills a combo with (value, text) entries when they differ from what it holds, then selects the
// entry of value (none when absent).
void FillCombo(QComboBox *box, const TTrDataSetupModel::TEntries &entries, int32_t value);

// Calls f with the signal's arguments when it takes them, else without (a button's click: its
// checked flag is of no use).
template <typename F, typename... A>
void CallWith(const F &f, const A &...a)
{
    if constexpr (std::is_invocable_v<const F &, const A &...>)
        f(a...);
    else
        f();
}

} // namespace TrDataPage

// A page of records: the view over its table, the record selected, and the user's edits.
class TTRDataRecordPage : public QWidget {
    Q_OBJECT
public:
    TTrDataRecordTable &Table() const { return *table_; }
    QTableView *View() const { return view_; }
    // The record of the current row (null for none).
    TZRF8CfgRecord *Selected() const;
    void Select(const TZRF8CfgRecord *rec);
    // The table rebuilt; the record that was selected stays selected where it still exists.
    void Reload();

signals:
    // The user asked to edit a record (the window opens its editor).
    void EditRequested(TZRF8CfgRecord *rec);

protected:
    TTRDataRecordPage(TTrDataRecordTable::TKind kind, TTrDataSetupModel &model, TTRDataPageHost &host, QWidget *parent);
    // Makes the table and sets the view up over it; moving its current row takes what is pending.
    void BindView(QTableView *view);
    // An edit of the page: not while the window loads, after what is pending, then shown.
    template <typename F>
    auto Edited(F apply)
    {
        return [this, apply](auto... v) {
            if (host_.PageLoading())
                return;
            host_.TakePending();
            TrDataPage::CallWith(apply, v...);
            host_.PageEdited();
        };
    }
    QString L(const char *path) const;

    TTrDataSetupModel &m_;
    TTRDataPageHost &host_;
    const pugi::xml_document *doc_;
    TTrDataRecordTable::TKind kind_;
    TTrDataRecordTable *table_ = nullptr;
    QTableView *view_ = nullptr;
};
