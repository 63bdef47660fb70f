// The memory editor "Mem Edit": a modal hex editor of one block of device bytes over the grid
// rules of THexEditModel. The caller puts the bytes in, shows the window and on OK takes the
// edited bytes back; the window never touches a device.
#pragma once

#include "devtools/MemEdit.h"

#include <QDialog>
#include <memory>

namespace Ui {
class TPametEditForm;
}

class TPametEditForm : public QDialog {
    Q_OBJECT
public:
    explicit TPametEditForm(QWidget *parent = nullptr);
    ~TPametEditForm() override;

    // The bytes, the address of the first and whether the clipboard export is offered.
    void SetData(const std::vector<uint8_t> &bytes, int32_t baseAddr, bool exportEnabled);
    // After OK: the edited bytes.
    const std::vector<uint8_t> &HexData() const { return hexData_; }
    const THexEditModel &Model() const { return model_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FillGrids();
    void RefreshCell(int row, int col);
    void SelectCell(int row, int col);
    void Export(int item);
    bool HexKey(QKeyEvent *key);
    bool CharKey(QKeyEvent *key);

    std::unique_ptr<Ui::TPametEditForm> ui_;
    THexEditModel model_;
    std::vector<uint8_t> hexData_;
    QString pending_; // digits typed into the current cell
    bool disableSelect_ = false;
};

// The service edit of the device popup: memory ID 0-8 (the device's memory) or -1 (the
// object's configuration). Opens the editor on a copy; OK hands the bytes back and marks them
// to be written. True when something was handed back.
bool ServiceMemEdit(QWidget *parent, TZRF8Element *element, TZRF8Object *object, int32_t tag, bool exportEnabled);
