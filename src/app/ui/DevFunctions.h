// The developer and service functions of the main window: the Develop menu, the developer
// panel at the window's bottom (default route, debug counters or memory figures, the newest
// recent file) and the developer items of the device popup. Everything shows only with the
// developer functions on.
#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>

class QComboBox;
class QFrame;
class QLabel;
class QMainWindow;
class QMenu;
class QPushButton;
class TAppController;
class TAppKernels;
class TZRF8Element;
class TZRF8Object;

class TDevFunctions : public QObject {
    Q_OBJECT
public:
    // lngApply: re-applies the window's texts after a forced language.
    TDevFunctions(QMainWindow &window, TAppKernels &kernels, TAppController &controller,
                  std::function<void()> lngApply);

    QMenu *Menu() const { return menu_; }
    QFrame *Panel() const { return panel_; }
    // Each refresh tick: visibility, the route line and the debug line.
    void Update();
    void ApplyTexts();

    // The route query (double click on the route line): the current value offered, the typed
    // one read into the engine's default route.
    void EditDefaultRoute();
    // Resolution items: width tag div 10000 (at least 800), height tag mod 10000 (at least 560).
    void SetResolution(int tag);
    // ForceLng items: loads the language of the code and applies the texts again.
    void ForceLanguage(uint32_t code);

    // The input query the route edit and the pangram test use; tests replace it.
    std::function<bool(const QString &title, const QString &prompt, QString &value)> InputQuery;
    // Where the developer copy of the device-name file lies.
    QString DeveloperNameFile() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildMenu();
    void BuildPanel();

    QMainWindow &w_;
    TAppKernels &k_;
    TAppController &c_;
    std::function<void()> lngApply_;
    QMenu *menu_ = nullptr;
    QFrame *panel_ = nullptr;
    QLabel *routeLabel_ = nullptr;
    QLabel *modeLabel_ = nullptr;
    QComboBox *modeCombo_ = nullptr;
    QPushButton *recentBtn_ = nullptr;
};

// The developer items of the device popup; each does nothing without a device.
// DevelopGetFWParamsPopup: the firmware parameter text in a message box.
void DevelopGetFWParams(TZRF8Element *element);
// DevelopGetTreeCachePopup: the tree cache text of the object, else of the device.
void DevelopGetTreeCache(QWidget *parent, TZRF8Element *element, TZRF8Object *object);
// DevelopGetElementStatusPopup: the device's debug dump.
void DevelopGetElementStatus(QWidget *parent, TZRF8Element *element);
// DevelopGetElementServisPopup: the device's service memory text.
void DevelopGetElementServis(QWidget *parent, TZRF8Element *element);
// DevelopReadServisMemPopup: base and service memory to be read again (read becomes known).
void DevelopReadServisMem(TZRF8Element *element);
// DevelopCreateInitElementPopup: the device creator, modal.
void DevelopCreateInitElement(QWidget *parent, TZRF8Element *element);
// TreePServiceEdit items (tag 0-8 memory ID, -1 the object's configuration): the memory editor.
bool DevelopServiceMemEdit(QWidget *parent, TZRF8Element *element, TZRF8Object *object, int tag);
