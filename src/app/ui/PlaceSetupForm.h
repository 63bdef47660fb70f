// The place setup window of a device or channel over its window-free rules
// (project/PlaceSetup.h): the name label with the name generator and its menu, the own-place
// switch, the device group, section, floor, room or cabinet, cabinet row and column, the default
// and user groups, and copy and paste of a place. Every control is set from the model in one
// refresh; OK writes the model into the device.
#pragma once

#include "project/PlaceSetup.h"

#include <QDialog>

#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QMenu;
namespace Ui {
class TPlaceSetupForm;
}

class TPlaceSetupForm : public QDialog {
    Q_OBJECT
public:
    explicit TPlaceSetupForm(TPlaceSetupModel &model, QWidget *parent = nullptr);
    ~TPlaceSetupForm() override;

    // The generator's menu (opened from the generator button's context menu).
    QMenu *GenLabPopupMenu() const { return genMenu_; }
    // Asks for the user's macro text (the input box); false when not confirmed.
    std::function<bool(QString &macro)> AskUserMacro;
    // Every control from the model.
    void PlaceFormRefresh();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void SetTexts();
    void FillLists();
    void BuildGeneratorMenu();
    void ConnectEdits();
    void FillCombo(QComboBox *combo, const TPlaceSetupModel::TItems &items, int32_t value, const char *kindText);
    void GenLabPopupMenuPopup();
    void GenLabMenuUserClick();

    std::unique_ptr<Ui::TPlaceSetupForm> ui_;
    TPlaceSetupModel &model_;
    QMenu *genMenu_ = nullptr;
    QAction *menuItems_[4] = {};
    int init_ = 0; // 1 while opening, 10 while refreshing: change events do nothing
};
