// The data transceiver's preset window: the preset files of the preset folder, the parts of the
// chosen one as a check list, applying the checked parts to the configuration the setup window
// edits, and saving that configuration as a new preset. A view over TTrDataWizardModel; nothing
// is sent to the device here.
#pragma once

#include <QDialog>

#include "devices/datatrx/TRDataPresets.h"

#include <functional>
#include <memory>

namespace Ui {
class TTRDataWizardForm;
}

class TTRDataWizardForm : public QDialog {
    Q_OBJECT
public:
    TTRDataWizardForm(TTrDataWizardModel &model, QWidget *parent = nullptr);
    ~TTRDataWizardForm() override;

    TTrDataWizardModel &Model() { return model_; }
    // The file a new preset goes to (a save dialog in the preset folder); empty: cancelled.
    std::function<QString(const QString &folder)> AskFile;
    // The new preset's name (an input box); false: cancelled.
    std::function<bool(QString &name)> AskName;

    // Lists the preset folder again (a double click on the list's group does the same).
    void WizardsGroupDblClick();
    // Saves the configuration as a new preset: asks for the file and the name, then lists again.
    void CreateNewWizardBtnClick();
    // Writes the preset file under the name asked for; -1.
    int32_t SaveWizardFile(const QString &file);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void SetTexts();
    void Connect();
    void WizardsListClick();
    void UpdateParts();
    void OKButtonClick();
    QString Lng(const char *path) const;

    std::unique_ptr<Ui::TTRDataWizardForm> ui_;
    TTrDataWizardModel &model_;
};
