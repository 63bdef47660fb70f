// The DALI flashing configuration window: the repeat count, the two levels and their step time,
// the final level (and, with developer functions, the lock flags) of the current flashing pair,
// a list of the history to start from, and "Set", which puts the pair first in the history that
// flashing uses. Closing otherwise keeps the edited pair current but out of the history's front.
#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class TDALIFlashCfgForm;
}
class QComboBox;

class TDALIFlashCfgForm : public QDialog {
    Q_OBJECT
public:
    explicit TDALIFlashCfgForm(QWidget *parent = nullptr);
    ~TDALIFlashCfgForm() override;

    // Shows the window modally over owner; its modal result.
    static int32_t ShowModal(QWidget *owner);

    // Rebuilds the combos whose rows are missing and selects the current values.
    void DaliFlashCfgFillCombos();
    void DaliFlashCfgFillPresets();
    // A user choice in a field combo (its Tag names the field) or in the history list.
    void DaliFlashCfgComboChange(QComboBox *combo);
    void CfgPresetComboChange(int row);
    void OKButtonClick();

private:
    void fillField(QComboBox *combo, int32_t field);
    void refresh();

    std::unique_ptr<Ui::TDALIFlashCfgForm> ui_;
};
