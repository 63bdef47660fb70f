// The middle panel StredPanel of the DALI light sensor's setup window, beside the pages: the
// pages' groups the window moves here at the top, one under the other, and at the bottom the
// device state beside the device's back and front pictures (from VZHXPictures.qrc), the front one
// at the panel's bottom. The panel only places what it is given; the groups keep their pages'
// code.
#pragma once

#include <QWidget>
#include <memory>

namespace Ui {
class TVZHXMiddlePanel;
}

class TVZHXMiddlePanel : public QWidget {
    Q_OBJECT
public:
    explicit TVZHXMiddlePanel(QWidget *parent);
    ~TVZHXMiddlePanel() override;

    // A settings group under those given before it.
    void AddSettings(QWidget *group);
    // The device state beside the pictures, level with their bottom.
    void SetState(QWidget *group);

private:
    std::unique_ptr<Ui::TVZHXMiddlePanel> ui_;
    int settings_ = 0; // the settings groups placed so far
};
