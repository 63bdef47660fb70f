// The developer panel's parts of the second-generation light sensor's setup window that belong to
// the DALI controller, the templates and the configuration memory (its controls in
// TrVz2DevPanel.ui):
//   - the developer DALI tab (debug mode): the controller object's configuration bytes 2-7 as
//     boxes and lists, written into the object at once (the window's Cancel puts them back); in
//     the DALI light sensor's window, which has no controller model, into the controller's
//     shadow instead, which OK writes;
//   - the template combo (AttachTemplates): item 0 makes a template of the motion, light and first
//     regulator shadows, any other item applies its template to the shadows;
//   - the configuration-memory viewer: read on demand (online) and shown once it has been read.
#pragma once

#include "devices/dali/DaliACSetup.h"

#include <QWidget>
#include <array>
#include <functional>
#include <memory>

namespace Ui {
class TTrVz2DevPanel;
}

class QCheckBox;
class QComboBox;
class TTrVz2SetupModel;

class TTrVz2DevPanel : public QWidget {
    Q_OBJECT
public:
    TTrVz2DevPanel(TTrVz2SetupModel &model, QWidget *parent = nullptr);
    ~TTrVz2DevPanel() override;

    // The template combo of the window's button row, filled with the family's templates.
    void AttachTemplates(QComboBox *templateCombo);
    void FillTemplates();

    // Refreshes the DALI controls from the controller object (or its shadow).
    void DaliACPanelUpdate();
    // The state timer's tick: the memory viewer opens once the memory asked for has been read.
    void ShowCfgMemViewer();
    void ShowCfgMemButtonClick();

    // The description of a new template (a cancelled box gives the default text); tests answer it.
    std::function<bool(const QString &caption, const QString &prompt, QString &text)> InputQuery;

signals:
    // The shadows changed (a template applied): the pages show them again.
    void ShadowsChanged();
    // The controller's configuration changed.
    void Edited();

private:
    void Connect();
    void DaliClick(QWidget *sender);
    void TemplateChosen(int index);

    std::unique_ptr<Ui::TTrVz2DevPanel> ui_;
    TTrVz2SetupModel &m_;
    std::unique_ptr<TDaliACSetup> dali_; // none in the DALI light sensor's window
    bool filling_ = false;
    QComboBox *templates_ = nullptr;
    // The controller's group and active-device boxes, bit 0 first.
    std::array<QCheckBox *, 8> devGroup_{}, ddActive_{};
};
