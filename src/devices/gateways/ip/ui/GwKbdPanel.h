// The keyboard page's editing under its channel grid: the chosen channel's description and
// button count, adding, deleting and applying channels, and the channel's register word written
// to the gateway at once (which makes it send the channel's message). A view over the window
// model's keyboard grid. Its form is GwKbdPanel.ui.
#pragma once

#include <QWidget>
#include <memory>

namespace Ui {
class TGwKbdPanel;
}

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class TPCBSetupModel;

class TGwKbdPanel : public QWidget {
    Q_OBJECT
public:
    TGwKbdPanel(TPCBSetupModel &model, QTableView *grid, QWidget *parent = nullptr);
    ~TGwKbdPanel() override;
    // Follows the model: the chosen row again after the grid was refilled, the write button.
    void Refresh();
    // The grid's cell selection: the row's edit group and register panel (0 hides them).
    void SelectRow(int32_t row);
    int32_t Row() const { return row_; }

private:
    void Captions();
    void AddClick();
    void DeleteClick();
    void RowToPanel();
    void BoxesChanged();
    void WriteClick();

    TPCBSetupModel &model_;
    QTableView *grid_;
    std::unique_ptr<Ui::TGwKbdPanel> ui_;
    int32_t row_ = 0;
    bool filling_ = false;
    QGroupBox *group_ = nullptr;
    QLineEdit *desc_ = nullptr;
    QComboBox *kind_ = nullptr;
    QPushButton *add_ = nullptr;
    QPushButton *del_ = nullptr;
    QPushButton *apply_ = nullptr;
    QGroupBox *regGroup_ = nullptr;
    QLabel *regLabel_ = nullptr;
    QCheckBox *boxes_[5] = {};
    QLineEdit *word_ = nullptr;
    QPushButton *write_ = nullptr;
};
