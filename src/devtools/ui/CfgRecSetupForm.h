// The configuration-record manager window: the record buttons with their memory use built by
// TCfgRecPanels over TZRF8CfgRecUI, the warning that asks for free space, and in developer
// mode the record editor beside them. Changes go into the caller's record list at once and
// stay there whichever way the window is closed.
#pragma once

#include "devtools/CfgRecUI.h"

#include <QDialog>
#include <functional>
#include <memory>
#include <utility>

class QLabel;
class QProgressBar;
class QTimer;
class QWidget;
namespace Ui {
class TZrf8CfgRecSetupForm;
}

// The record panels of TZRF8CfgRecUI in a container (grInit, grRefresh, grClick).
class TCfgRecPanels {
public:
    // changed: called after a successful button command (the window refreshes everything).
    TCfgRecPanels(TZRF8CfgRecUI &model, std::function<void()> changed) : m_(model), changed_(std::move(changed)) {}
    void grInit(QWidget *nWC, QWidget *nRqWC, QLabel *nCfgLabel, QProgressBar *nCfgUsedGauge);
    // Panels of the visible entries (reused by Tag, surplus ones freed), the memory use and the
    // warning.
    void grRefresh();

private:
    TZRF8CfgRecUI &m_;
    std::function<void()> changed_;
    QWidget *wc_ = nullptr;
    QWidget *rqwc_ = nullptr;
    QLabel *label_ = nullptr;
    QProgressBar *gauge_ = nullptr;
};

class TZrf8CfgRecSetupForm : public QDialog {
    Q_OBJECT
public:
    explicit TZrf8CfgRecSetupForm(QWidget *parent = nullptr);
    ~TZrf8CfgRecSetupForm() override;

    void SetCfgRec(TZRF8CfgRecList *list, TZRF8Element *element, uint32_t mode);
    TZRF8CfgRecUI &Model() { return model_; }
    void RefreshAll();
    void SetAdvanced(bool on);
    void SetDeveloper(bool on);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // The record panels follow the list's width.
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void EditorRefresh();
    void EditorShowRecord();
    void EditorApply(int tag);
    TZRF8CfgRecord *SelectedRecord() const;

    std::unique_ptr<Ui::TZrf8CfgRecSetupForm> ui_;
    TZRF8CfgRecUI model_;
    TCfgRecPanels panels_{model_, [this] { RefreshAll(); }};
    QTimer *applyTimer_ = nullptr;
    int pendingTag_ = 0;
    bool filling_ = false;
    bool movedOnce_ = false;
};

// Opens the manager over the element's record list; true when a record changed. Nothing
// without element or with an empty list. rqFreeBytes: the whole size asked for by the warning.
bool ShowCfgRecSetupForm(TZRF8Element *element, TZRF8CfgRecList &list, uint32_t mode, QWidget *parent,
                         int32_t rqFreeBytes = 0);
// Adds the record (type, index, size, header length packed as for TryAddRec) within the
// configuration memory; when it does not fit asks to free space in the manager and tries
// again. The record, or null.
TZRF8CfgRecord *CfgRecGetOrAdd(TZRF8Element *element, TZRF8CfgRecList &list, uint32_t mode, uint32_t nRecTypeIndexSize,
                               QWidget *parent);
