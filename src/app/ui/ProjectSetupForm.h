// The project settings window over its window-free rules (project/ProjectSetup.h): the place tree
// with its add, rename and delete tools, the device and user group names, and the project's
// name, owner, version and description. Places and group names change in the project as they are
// edited; OK hands the four project texts to the model, each only when its control was changed.
#pragma once

#include "project/ProjectSetup.h"

#include <QDialog>

#include <memory>

class QTreeWidgetItem;
namespace Ui {
class TProjectSetupForm;
}

class TProjectSetupForm : public QDialog {
    Q_OBJECT
public:
    explicit TProjectSetupForm(TProjectSetupModel &model, QWidget *parent = nullptr);
    ~TProjectSetupForm() override;

    // The add buttons by their tags (4 section, 3 floor, 1 room, 2 cabinet).
    void AddButtonClick(int tag);
    // The place tree again from the project, the place selected (0: the root).
    void PlaceTreeBuild(uint32_t selectID);
    // The place of the selected node (0: root or none).
    uint32_t SelectedPlace() const;

private:
    void PlaceTreeViewChange();
    void OKButtonClick();

    std::unique_ptr<Ui::TProjectSetupForm> ui_;
    TProjectSetupModel &model_;
    int init_ = 0; // above 0 while the controls are filled: their change events do nothing
    // The four project texts as the controls showed them at the opening.
    struct TShown {
        QString name, owner;
        int version = 0;
        QString desc;
    };
    TShown shown_;
};
