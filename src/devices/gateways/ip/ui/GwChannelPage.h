// A page of the gateway's virtual channels: the percent emulator's channels (tsEPercent) or the
// transmitted-data objects (tsTData). The channel grid, the chosen channel's name, kind and
// deletion, and its registers written to the gateway at once, which makes the gateway send the
// channel: two words with their bars and buttons for a percent channel, the eleven-register value
// panel for a transmitted-data object. A view over the window model's channel rows. Its form is
// GwChannelPage.ui.
#pragma once

#include "devices/gateways/ip/GwEmulators.h"

#include <QWidget>
#include <memory>

namespace Ui {
class TGwChannelPage;
}

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QTableView;
class TPCBSetupModel;
class TTRIPElement;
class TZRF8HUVVariant;

class TGwChannelPage : public QWidget {
    Q_OBJECT
public:
    TGwChannelPage(TPCBSetupModel &model, const TGwChannelKind &kind, QWidget *parent = nullptr);
    ~TGwChannelPage() override;
    // Follows the model: the rows again after they were made again (the chosen channel stays
    // chosen), the panel of the chosen channel and the write button.
    void Refresh();
    QTableView *Grid() const { return grid_; }
    // The transmitted-data page's value panel (none on the percent page).
    TZRF8HUVVariant *ValuePanel() const { return valuePanel_; }
    // The chosen channel's code, -1 for none.
    int32_t Code() const { return code_; }

signals:
    void edited();

private:
    bool IsPercent() const { return kind_.GwType == kGwEPercKind.GwType; }
    TTRIPElement *Row() const;
    void SetUpEditGroup();
    void SetUpPercentGroup();
    void SetUpTDataGroup();
    void SelectViewRow(int viewRow);
    void RowToPanel();
    void KindControls(int32_t kind);
    void WordsFromBars();
    void SetBarsFromWords(uint16_t value, uint16_t flags);
    void NameEdited(const QString &text);
    void KindChosen(int index);
    void DeleteClick();
    void PercentWriteClick();

    TPCBSetupModel &model_;
    TGwChannelKind kind_;
    std::unique_ptr<Ui::TGwChannelPage> ui_;
    int32_t code_ = -1;
    int32_t shownVersion_ = -1;
    bool filling_ = false;
    QTableView *grid_ = nullptr;
    TGwChannelGridModel *gridModel_ = nullptr;
    QGroupBox *editGroup_ = nullptr;
    QLineEdit *name_ = nullptr;
    QComboBox *type_ = nullptr;
    QPushButton *del_ = nullptr;
    QGroupBox *dataGroup_ = nullptr;
    // percent channels
    QLabel *regLabel_[2] = {};
    QLineEdit *word_[2] = {};
    QSlider *bar_[2] = {};
    QLabel *barLabel_[2] = {};
    QCheckBox *boxes_[4] = {}; // "8", "4", "2", "1"
    QCheckBox *init_ = nullptr;
    QPushButton *write_ = nullptr;
    // transmitted data
    TZRF8HUVVariant *valuePanel_ = nullptr;
};
