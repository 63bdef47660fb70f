// The groups of controls every setup window with its own shadows shows for byte 27 and the
// retransmission word: manual operation (programming, and control where the kind has it),
// search visibility, and repeating (active, factory choice, group and retransmitter 1-3). The
// controls carry their fixed names (ManualBox, ManProgBox, ManControlBox, SearchBox,
// SearchModeLabel, SearchCombo, RetrGroup, RetrActiveBox, RetrAutoBox, RetrGroupLabel,
// RetrGroupEdit, RetrI1Radio-RetrI3Radio).
//
// A window places it (a promoted widget in its form), binds it to its TBaseSetupChoices and
// calls Show() from its updateWidgets(); what the user changes goes into the choices and is
// announced by edited().
#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QRadioButton;
class QSpinBox;
struct TBaseSetupChoices;
namespace pugi {
class xml_document;
}

class TBaseSetupGroups : public QWidget {
    Q_OBJECT
public:
    explicit TBaseSetupGroups(QWidget *parent = nullptr);

    // The texts from the element's language document; the manual-control box only where the
    // kind has it.
    void Bind(TBaseSetupChoices *choices, const pugi::xml_document *doc, bool manControl);
    // A further item of the search combo after the three modes (a window shows a mode the
    // device reports that is none of them, with the value -1).
    void AddSearchItem(const QString &text, int32_t value);
    // Maps the choices onto the controls (signals blocked).
    void Show();

signals:
    void edited();

private:
    void Connect();
    void RetrChange();

    TBaseSetupChoices *c_ = nullptr;
    QGroupBox *manualBox_, *searchBox_, *retrGroup_;
    QCheckBox *manProg_, *manControl_, *retrActive_, *retrAuto_;
    QLabel *searchModeLabel_, *retrGroupLabel_;
    QComboBox *search_;
    QSpinBox *retrGroupEdit_;
    QRadioButton *retrI_[3];
};
