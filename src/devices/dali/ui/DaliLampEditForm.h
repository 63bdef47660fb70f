// The lamp edit window of the DALI window: one control gear's name, user flag, group and a new
// short address, over TDaliLampEditModel. "Set" and "Set with flag" hand the changes to the
// commissioning machine; closing the window (Esc) changes nothing.
#pragma once

#include <QDialog>
#include <array>
#include <memory>

namespace Ui {
class TDaliLampEditForm;
}
class QToolButton;
class TDaliLampEditModel;

class TDaliLampEditForm : public QDialog {
    Q_OBJECT
public:
    TDaliLampEditForm(TDaliLampEditModel &model, QWidget *parent = nullptr);
    ~TDaliLampEditForm() override;

    // Shows the working copies; guarded so that its own control changes do not feed back.
    void Refresh();

private:
    void okClick(bool withFlag);

    std::unique_ptr<Ui::TDaliLampEditForm> ui_;
    TDaliLampEditModel &model_;
    std::array<QToolButton *, 16> groups_{};
    bool refreshing_ = false;
};
