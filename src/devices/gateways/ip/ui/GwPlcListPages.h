// The PLC mode's list pages of the gateway window: the transmitters the gateway listens to, each
// ticked or not (tsListen), and the devices it drives (tsDEST). Their forms are GwListenPage.ui
// and GwDestPage.ui; the lists are filled once from the window model, which keeps them for the
// window's life, and a tick goes straight into the model's listen list.
#pragma once

#include <QWidget>
#include <memory>

namespace Ui {
class TGwListenPage;
class TGwDestPage;
} // namespace Ui

class TPCBSetupModel;

class TGwListenPage : public QWidget {
    Q_OBJECT
public:
    TGwListenPage(TPCBSetupModel &model, QWidget *parent = nullptr);
    ~TGwListenPage() override;

private:
    TPCBSetupModel &model_;
    std::unique_ptr<Ui::TGwListenPage> ui_;
    bool filling_ = false;
};

class TGwDestPage : public QWidget {
    Q_OBJECT
public:
    TGwDestPage(TPCBSetupModel &model, QWidget *parent = nullptr);
    ~TGwDestPage() override;

private:
    std::unique_ptr<Ui::TGwDestPage> ui_;
};
