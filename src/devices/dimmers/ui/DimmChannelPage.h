// The channel page of the newer dimmers' setup window: the shown channel's name, its disabling,
// the level limits with the minimum level's forcing and the curve, the low-level time, the ramps,
// the power-on level, the mode groups with the preset list, and the DALI address of a DALI
// channel. A view over TDimmSetup2Model: Show maps the shown channel, each control's change
// writes that channel's bits and is told by edited.
#pragma once

#include <QGroupBox>
#include <cstdint>
#include <functional>
#include <memory>

namespace Ui {
class TDimmChannelPage;
}
namespace pugi {
class xml_document;
}
class QComboBox;
class TDimmSetup2Model;

class TDimmChannelPage : public QGroupBox {
    Q_OBJECT
public:
    explicit TDimmChannelPage(QWidget *parent = nullptr);
    ~TDimmChannelPage() override;

    // The model and texts; loading tells when a signal comes from the window's own mapping.
    void Bind(TDimmSetup2Model &model, const pugi::xml_document *doc, std::function<bool()> loading);
    // Maps channel c.
    void Show(int32_t c);

signals:
    // A control changed the model.
    void edited();

private:
    void SetTexts();
    void Connect();
    void ShowLevels(int32_t c);
    void ShowRamps(int32_t c);
    void ShowModes(int32_t c);
    void ShowDaliAddress(int32_t c);
    void RampChosen(QComboBox *list);
    void CurveEditBtnClick();
    void DaliAdresaButtonClick();
    int32_t ShownChannel() const;
    QString L(const char *path) const;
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

    std::unique_ptr<Ui::TDimmChannelPage> ui_;
    TDimmSetup2Model *model_ = nullptr;
    const pugi::xml_document *doc_ = nullptr;
    std::function<bool()> loading_;
};
