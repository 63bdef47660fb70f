// The gateway window's register-list export page: the settings (preset, format, delimiter,
// register groups, object types, columns), the generated list as a grid and as text, and its
// saving. Its form is GwExportPage.ui; a view over the window model's export state, every edit
// going through the model.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

namespace Ui {
class TGwExportPage;
}

class QComboBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QTabWidget;
class QAction;
class TPCBSetupModel;
struct TMBExportConfig;

// The save dialog of the export pages; an empty answer is a cancel. The window layer shows the
// real dialog; tests put a scripted one in its place.
struct TGwSaveRequest {
    QString Filter;
    QString DefaultExt;
    QString FileName;
};
using TGwSaveChooser = std::function<QString(const TGwSaveRequest &)>;
void SetGwSaveChooser(TGwSaveChooser chooser);
QString GwChooseSaveFile(const TGwSaveRequest &request);
// The input box of the settings text; false is a cancel.
using TGwInputBox = std::function<bool(const QString &caption, const QString &prompt, QString &text)>;
void SetGwInputBox(TGwInputBox box);
// Asks through the input box (the text given is the answer's start); false is a cancel.
bool GwAskText(const QString &caption, const QString &prompt, QString &text, QWidget *parent);
// Writes the bytes whole or not at all (an old file stays as it was when writing fails); a
// failure is shown with the system's reason. True when written.
bool GwSaveFileBytes(const QString &path, const QByteArray &bytes, QWidget *parent);

class TGwExportPage : public QWidget {
    Q_OBJECT
public:
    TGwExportPage(TPCBSetupModel &model, QWidget *parent = nullptr);
    ~TGwExportPage() override;

    // The first showing: texts, lists and the settings the project keeps. Runs once.
    void Init();
    bool Initialised() const { return initialised_; }
    // Follows the model: the output when it is new, the save button.
    void Refresh();

private:
    void ConnectControls();
    void ShowExportConfig();
    void ControlChanged();
    void ColumnEdit(int op, int kind);
    void ColListClick();
    void PopupEditClick();
    void ExtendedClick();
    void SaveClick();

    TPCBSetupModel &model_;
    std::unique_ptr<Ui::TGwExportPage> ui_;
    bool initialised_ = false;
    bool showing_ = false; // the controls are being filled: their change events are not edits
    int32_t shownVersion_ = -1;
    QComboBox *presetCombo_ = nullptr;
    QAction *presetEdit_ = nullptr;
    QComboBox *formatCombo_ = nullptr;
    QLineEdit *delimiterEdit_ = nullptr;
    QListWidget *sectionList_ = nullptr;
    QListWidget *objList_ = nullptr;
    QGroupBox *colGroup_ = nullptr;
    QListWidget *colList_ = nullptr;
    QPushButton *colUp_ = nullptr;
    QPushButton *colDown_ = nullptr;
    QPushButton *colDel_ = nullptr;
    QComboBox *colAdd_ = nullptr;
    QPushButton *extended_ = nullptr;
    QPushButton *genButton_ = nullptr;
    QPushButton *saveButton_ = nullptr;
    QTabWidget *outPages_ = nullptr;
    QTableWidget *grid_ = nullptr;
    QPlainTextEdit *memo_ = nullptr;
    QGroupBox *settings_ = nullptr;
};

// The PLC mode's export page: the description of the gateway, the devices it drives and the
// transmitters it listens to, made into the memo and saved as the PLC's studio reads it.
class TGwPlcExportPage : public QWidget {
    Q_OBJECT
public:
    TGwPlcExportPage(TPCBSetupModel &model, QWidget *parent = nullptr);
    void Refresh();

private:
    void SaveClick();

    TPCBSetupModel &model_;
    QPlainTextEdit *memo_ = nullptr;
    QPushButton *create_ = nullptr;
    QPushButton *save_ = nullptr;
};
