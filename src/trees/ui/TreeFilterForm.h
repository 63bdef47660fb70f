// The tree filter dialog: which device types, channel types and device groups a tree shows,
// channels without a place, and channels of a chosen place carrying chosen groups. A thin view
// over TTreeFilterEdit; OK writes the choice into the filter.
#pragma once

#include "trees/TreeFilterEdit.h"

#include <QDialog>
#include <memory>

class QListWidget;
class QTimer;
class TZRF8Element;
class TZRF8TreeFilter;
struct TZRF8Project;
namespace Ui {
class TTreeViewFilterSetupForm;
}

class TTreeViewFilterSetupForm : public QDialog {
    Q_OBJECT
public:
    TTreeViewFilterSetupForm(TZRF8TreeFilter &filter, TZRF8Element *first, const TZRF8Project *project,
                             QWidget *parent = nullptr);
    ~TTreeViewFilterSetupForm() override;

    TZRF8TreeFilter *AFilterSetup = nullptr;
    const TZRF8Project *AProject = nullptr;
    TZRF8Element *PrvniPrvek = nullptr;
    TTreeFilterEdit Edit;
    QTimer *EraseBtnTimer = nullptr;

    // The clear buttons' states (the timer's step).
    void EraseBtnTimerTimer();

private:
    void FormShow();
    void FilterDialogSync();
    void FillCombo(class QComboBox *combo, int count, uint32_t base, uint32_t step, bool cabinet);
    void GroupListClick();
    void ClearBtnClick(int tagBits);
    void OKButtonClick();
    void ReadLists();

    std::unique_ptr<Ui::TTreeViewFilterSetupForm> ui_;
    int Init = 0;
};
