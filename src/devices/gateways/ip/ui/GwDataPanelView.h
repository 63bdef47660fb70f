// The live data panel beside an object page's grid (RelayDataGroup, RollDataGroup, ...): the
// chosen row's slot with its communication state and state words, read from the gateway on
// demand; relays, rollers and dimmers write their state words from here. A view over the window
// model's TGwDataPanel of the page's object type; it follows the grid's current row. Its form is
// GwDataPanelView.ui.
#pragma once

#include <QGroupBox>
#include <array>
#include <memory>

namespace Ui {
class TGwDataPanelView;
}

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QTableView;
class QTableWidget;
class TGwDataPanel;
class TPCBSetupModel;

class TGwDataPanelView : public QGroupBox {
    Q_OBJECT
public:
    TGwDataPanelView(TPCBSetupModel &model, int32_t gwType, QTableView *grid, QWidget *parent = nullptr);
    ~TGwDataPanelView() override;
    TGwDataPanel &Panel() { return panel_; }
    // Shows the panel model again.
    void Refresh();

private:
    void Build();
    QWidget *BuildStateRow(int k);
    void TypeParts();
    void ShowCurrentRow();

    TPCBSetupModel &model_;
    TGwDataPanel &panel_;
    int32_t type_;
    QTableView *grid_;
    QString prefix_;
    std::unique_ptr<Ui::TGwDataPanelView> ui_;
    QLabel *device_ = nullptr;
    QLabel *id_ = nullptr;
    QLabel *commAddr_ = nullptr;
    QLineEdit *comm_ = nullptr;
    std::array<QLabel *, 4> addr_{};
    std::array<QLineEdit *, 4> edits_{};
    std::array<QPushButton *, 4> writes_{};
    std::array<QWidget *, 4> rows_{};
    std::array<QSlider *, 4> bars_{};
    std::array<QLabel *, 4> barLabels_{};
    std::array<QCheckBox *, 8> boxes_{};
    QLabel *value_ = nullptr;
    QTableWidget *dataGrid_ = nullptr;
    QPushButton *read_ = nullptr;
};
