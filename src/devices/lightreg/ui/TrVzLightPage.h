// The light page of the first-generation light sensor's setup window: how the light value is
// transmitted (send, repeat, acknowledge). A view over TTrVzSetupModel's light page.
#pragma once

#include "devices/lightreg/TrVzSetupModel.h"

#include <QWidget>
#include <memory>

namespace Ui {
class TTrVzLightPage;
}

class TTrVzLightPage : public QWidget {
    Q_OBJECT
public:
    explicit TTrVzLightPage(TTrVzSetupModel &model, QWidget *parent = nullptr);
    ~TTrVzLightPage() override;

    void Show();

signals:
    // An edit changed the shadows.
    void Edited();

private:
    std::unique_ptr<Ui::TTrVzLightPage> ui_;
    TTrVzSetupModel &m_;
    int loading_ = 0; // the controls are being loaded: their signals are not edits
};
