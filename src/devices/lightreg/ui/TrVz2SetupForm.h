// The setup window of the second-generation light sensor (TTRVZ2SetupForm): the frame that holds
// the pages in tab order (state, settings, motion sensor, light, the regulator placeholders [1]-[4]
// with the one regulator page shown in the place of the regulator being edited), the device name,
// the settings page (manual options, search mode, retransmitter, device profiles, configuration
// records, DALI controller), the buttons and the developer panel. Its state is
// TTrVz2SetupModel's, loaded when the window is made; the window is a TDeviceDialog over it.
//
// The pages are widgets of their own over the same model, each made in one line in the
// constructor and placed in its sheet (Host). The showing order (Showing) prepares every page and
// calls the refresh routines in a fixed order; a page that changed shadows other pages show emits
// ShadowsChanged and the frame refreshes the others (RefreshPages).
//
// A DALI light sensor's window shows the same frame with its own differences; keep the frame's
// layout here and in TrVz2SetupForm.ui.
#pragma once

#include "devconfig/ui/DeviceDialog.h"
#include "devices/lightreg/TrVz2SetupModel.h"

#include <QStringList>
#include <array>
#include <memory>

namespace Ui {
class TTRVZ2SetupForm;
}
namespace pugi {
class xml_document;
}
class QScrollArea;
class QTabWidget;
class QWidget;
class TTrVz2DevPanel;
class TTrVz2ProfileGroup;
class TTrVz2LightPage;
class TTrVz2PirPage;
class TTrVz2RegliPage;
class TTrVz2StatePage;

class TTRVZ2SetupForm : public TDeviceDialog {
    Q_OBJECT
public:
    TTRVZ2SetupForm(TZRF8Element *Prvek, bool Online, int32_t StartObjIndex, QWidget *parent = nullptr);
    ~TTRVZ2SetupForm() override;

    TTrVz2SetupModel &Model() { return *model_; }
    TTrVz2ProfileGroup *ProfileGroup() const;
    TTrVz2StatePage *StatePage() const { return statePage_; }
    QTabWidget *PageControl() const;
    // The sheet of a page (Reg1-Reg4: the placeholders); the regulator page's own sheet.
    QWidget *Sheet(TTrVz2Page page) const;
    QWidget *RegSheet() const;
    // The regulator the regulator page shows (its sheet's tag).
    int32_t RegSheetTag() const { return regSheetTag_; }
    // The timed list of the showing's steps, as the developer list shows it.
    const QStringList &LoadSteps() const { return loadSteps_; }

    // The regulator part of the device profiles and the regulator tabs: the regulator page
    // stands in the place of the placeholder of the regulator being edited.
    void DevProfileRegUpdate();
    // The motion page from the shadows, and its tab shown while the motion object is enabled.
    void PirPageUpdate();
    // Every page loads its controls from the shadows again, but the one that changed them.
    void RefreshPages(const QObject *except = nullptr);
    // A warning over the window: the caption (the window's when empty) and the text (a "!" when
    // empty) by language path, or as they stand when they begin with a blank.
    void ShowWarning(const QString &captionPath, const QString &textPath);

    static int32_t ShowModal(TZRF8Element &Prvek, bool Online, int32_t StartObjIndex, QWidget *parent);

protected:
    // The DALI light sensor's window (DaliSensorWindow) over the same frame; that window
    // arranges its layout and then calls InitDialog itself.
    TTRVZ2SetupForm(TZRF8Element *Prvek, bool Online, int32_t StartObjIndex, QWidget *parent, bool DaliSensorWindow);
    // The DALI light sensor's window lays the same controls out its own way.
    Ui::TTRVZ2SetupForm &Form() const { return *ui_; }
    void updateWidgets() override;
    QString WriteSettings(const TWriteProgress &progress) override;
    // The state page's 200 ms tick and the memory viewer; runs while the window is open.
    bool PollStates() override;
    void done(int r) override;
    void showEvent(QShowEvent *event) override;
    // The window keeps one size over its pages: every tab of every tab bar is shown once (the
    // regulator page in each regulator's place) and the window takes the largest size they
    // need, within its screen; then the page shown before is shown again.
    void SizeForEveryPage();

private:
    // Makes a page over the model in its sheet and lets its shadow changes refresh the others.
    template <typename P>
    P *Host(QWidget *sheet);
    void Showing(TTrVz2LoadLog &log);
    // The steps of the showing.
    void ShowElementTexts(TTrVz2LoadLog &log);
    void ShowDaliCfg(TTrVz2LoadLog &log);
    void PreparePages(TTrVz2LoadLog &log);
    // wanted: the regulator to show (-2: the one of the active tab).
    void DevProfileRegUpdate(int32_t wanted);
    void ConnectControls();
    void PageControlChange();
    // Shows or hides the developer panel: shown it widens the window, kept on its screen; hidden
    // the window has its width from before again.
    void AdvanceBitBtnClick();
    void CfgRecListBtnClick();
    void DALICfgBtnClick();
    QString L(const char *path) const;

    std::unique_ptr<Ui::TTRVZ2SetupForm> ui_;
    std::unique_ptr<TTrVz2SetupModel> model_;
    const pugi::xml_document *doc_ = nullptr;
    QStringList loadSteps_;
    TTrVz2StatePage *statePage_ = nullptr;
    TTrVz2DevPanel *devPanel_ = nullptr;
    QWidget *debugSheet_ = nullptr;
    QScrollArea *debugScroll_ = nullptr;
    // While the regulator page moves, the page changes it causes are only counted down.
    int32_t pageTag_ = 0;
    int32_t regSheetTag_ = 0;
    bool regRefreshing_ = false;
    bool sized_ = false;
    TTrVz2RegliPage *regliPage_ = nullptr;
    TTrVz2PirPage *pirPage_ = nullptr;
    TTrVz2LightPage *lightPage_ = nullptr;
};
