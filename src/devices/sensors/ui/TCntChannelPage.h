// One input of the pulse counter's setup window: its group on the settings page (name, mode,
// counting condition, send choice, multiplier, unit, transmission, repeat and acknowledgement)
// laid out in TCntChannelPage.ui, and its group on the state page (name, the input's state, the
// count and the quantity with the buttons that set them) laid out in TCntChannelState.ui. Both
// groups are the window's; the page fills them, names their controls "Obj<i>" + the control's
// name, and is a view over TTCntSetupModel's input i. The multiplier's typed text and the set
// buttons are the window's to handle: the page tells of them.
#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Ui {
class TCntChannelPage;
class TCntChannelState;
} // namespace Ui
namespace pugi {
class xml_document;
}
class QGroupBox;
class QComboBox;
class TTCntSetupModel;

class TCntChannelPage : public QObject {
    Q_OBJECT
public:
    // Input i's forms in the window's groups; loading tells when a signal comes from the
    // window's own mapping.
    TCntChannelPage(int32_t i, QGroupBox *settings, QGroupBox *state, TTCntSetupModel &model,
                    const pugi::xml_document *doc, std::function<bool()> loading);
    ~TCntChannelPage() override;

    // The settings group as the model holds them; keepTyped leaves the multiplier's text alone.
    void ShowConfig(bool keepTyped);
    // The state group as the model holds it.
    void ShowState();
    QString MultiplierText() const;
    void FocusName();

signals:
    // A control changed the model.
    void edited();
    // A listed multiplier was chosen: it is taken at once.
    void multiplierChosen();
    // Text was typed into the multiplier, or its field was left.
    void multiplierTyped();
    void multiplierLeft();
    void setCountClicked();
    void setQuantityClicked();

private:
    void Name();
    void SetTexts();
    void FillConditionTexts();
    // The controls that mean something only for a counter.
    std::vector<QComboBox *> CounterOnly() const;
    void Connect();
    QString T(const char *path) const;
    // The handler of a control's signal: nothing while loading, else apply and edited.
    template <class F>
    auto Edit(F apply)
    {
        return [this, apply](auto... v) {
            if (loading_ && loading_())
                return;
            apply(v...);
            emit edited();
        };
    }

    std::unique_ptr<Ui::TCntChannelPage> ui_;
    std::unique_ptr<Ui::TCntChannelState> state_;
    const int32_t i_;
    TTCntSetupModel &model_;
    const pugi::xml_document *doc_ = nullptr;
    std::function<bool()> loading_;
};
