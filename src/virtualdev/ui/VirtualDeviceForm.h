// The virtual devices window: picks a device type of the catalogue (group buttons, a filter
// text, a list and the device pictures beside it), a name and a count, and creates virtual
// devices in the project. A view over TVirtualDeviceModel; its developer part (class filter,
// factory-only box, description of the entry) opens with a double click on the top or bottom
// panel while developer functions are on.
#pragma once

#include "virtualdev/VirtualDevices.h"

#include <QDialog>
#include <QPixmap>
#include <memory>

namespace Ui {
class TVirtualDeviceForm;
}

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QPushButton;
class QTimer;

// The 128-pixel picture of a catalogue entry: the device picture that shows its IDs, else the
// default picture, else one drawn here (a device outline with its type group's colour).
QPixmap VirtualEntryPicture(const TZRF8InitElement *entry);

class TVirtualDeviceForm : public QDialog {
    Q_OBJECT
public:
    explicit TVirtualDeviceForm(TVirtualDeviceModel &model, QWidget *parent = nullptr);
    ~TVirtualDeviceForm() override;

    void LngApplyTexts();
    // Reads the filter text and refills the lists (what the filter timer does when it fires).
    void TypeNameTimerTimer();
    // Refills both lists from the model (nothing while a refill runs).
    void FillLists();
    void SetDeveloperInfo(bool on);
    TVirtualDeviceModel &Model() { return m_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void SelectEntry(TZRF8InitElement *entry);
    void ShowInfo();
    void Create();

    std::unique_ptr<Ui::TVirtualDeviceForm> ui_;

    TVirtualDeviceModel &m_;
    bool RunUpdate = false;
    QLabel *DeviceTypeLabel = nullptr;
    QWidget *TopPanel = nullptr;
    QWidget *BottomPanel = nullptr;
    QLineEdit *TypeNameFiltrEdit = nullptr;
    QTimer *TypeNameTimer = nullptr;
    QButtonGroup *groups_ = nullptr;
    QListWidget *DeviceListbox = nullptr;
    QListWidget *DeviceListView = nullptr;
    QLabel *NameLabel = nullptr;
    QLineEdit *DevicePresetNameEdit = nullptr;
    QComboBox *DeviceAddCountCombo = nullptr;
    QPushButton *DeviceAddBtn = nullptr;
    QPushButton *CloseBtn = nullptr;
    QComboBox *DeviceClassTypeCombo = nullptr;
    QCheckBox *DebugOnlyFactoryBox = nullptr;
    QGroupBox *DebugInfoGroup = nullptr;
    QPlainTextEdit *DeviceInfoMemo = nullptr;
};
