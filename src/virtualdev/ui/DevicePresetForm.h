// The device preset window: the catalogue entries of one device's element class, so that a
// factory template can be looked at for it. A developer tool: choosing an entry only shows its
// description, and the window can only be cancelled (its apply buttons stay hidden).
#pragma once

#include "virtualdev/VirtualDevices.h"

#include <QDialog>
#include <memory>

namespace Ui {
class TZrf8DevicePresetForm;
}
class QCheckBox;
class QGroupBox;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

class TZrf8DevicePresetForm : public QDialog {
    Q_OBJECT
public:
    explicit TZrf8DevicePresetForm(TDevicePresetModel &model, QWidget *parent = nullptr);
    ~TZrf8DevicePresetForm() override;
    void FillList();

private:
    void SelectRow(int row);

    std::unique_ptr<Ui::TZrf8DevicePresetForm> ui_;
    TDevicePresetModel &m_;
    QGroupBox *CfgTxGroup = nullptr;
    QListWidget *PresetList = nullptr;
    QPushButton *CfgTxVarBtn = nullptr;
    QPushButton *CfgTxMsgBtn = nullptr;
    QCheckBox *DebugOnlyFactoryBox = nullptr;
    QGroupBox *DebugInfoGroup = nullptr;
    QPlainTextEdit *DeviceInfoMemo = nullptr;
    QPushButton *OKButton = nullptr;
    QPushButton *OKAllButton = nullptr;
    QPushButton *CancelButton = nullptr;
};
