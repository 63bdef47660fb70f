// The device creator: a developer window that edits one catalogue entry (by hand or taken from
// a device) and writes it as a line of catalogue source to copy. It changes neither the project
// nor the loaded catalogue.
#pragma once

#include "devtools/DeviceCreator.h"

#include <QDialog>
#include <memory>

class QButtonGroup;
class QLineEdit;
namespace Ui {
class TDeviceCreaterForm;
}

class TDeviceCreaterForm : public QDialog {
    Q_OBJECT
public:
    explicit TDeviceCreaterForm(TZRF8Element *element, QWidget *parent = nullptr);
    ~TDeviceCreaterForm() override;

    TDeviceCreatorModel &Model() { return model_; }
    // Fills the controls from the entry.
    void TemplRefresh();
    // Takes the text typed last into the entry.
    void TakeActiveEdit();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void GroupClicked();

    std::unique_ptr<Ui::TDeviceCreaterForm> ui_;
    TDeviceCreatorModel model_;
    TZRF8Element *prvek_ = nullptr;
    QLineEdit *activeEdit_ = nullptr; // TemplActiveEdit
    bool filling_ = false;            // the refresh guard
    QButtonGroup *mode_ = nullptr;
    QButtonGroup *idNum_ = nullptr;
    QButtonGroup *objNum_ = nullptr;
    QButtonGroup *idStep_ = nullptr;
};

// Opens the creator modally for the device under the popup.
void ShowDeviceCreator(TZRF8Element *element, QWidget *parent);
