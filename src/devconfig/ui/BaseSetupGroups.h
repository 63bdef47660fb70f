// The groups of controls every setup window with its own shadows shows for byte 27 and the
// retransmission word: manual operation (programming, and control where the kind has it),
// search visibility, and repeating (active, factory choice, group and retransmitter 1-3). The
// controls carry their fixed names (ManualBox, ManProgBox, ManControlBox, SearchBox,
// SearchModeLabel, SearchCombo, RetrGroup, RetrActiveBox, RetrAutoBox, RetrGroupLabel,
// RetrGroupEdit, RetrI1Radio-RetrI3Radio). Kinds that keep the retransmission as one 24-bit word
// show, after UseRetrWord, the active box and the list RetrGroupCombo in place of the factory box,
// group and retransmitter controls.
//
// A window places it (a promoted widget in its form), binds it to its TBaseSetupChoices and
// calls Show() from its updateWidgets(); what the user changes goes into the choices and is
// announced by edited().
#pragma once

#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QRadioButton;
class QSpinBox;
class QVBoxLayout;
class TRetrComboModel;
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
    // The retransmission as one 24-bit word: the list's first item is the factory word (text
    // factoryText), its group items are made when the word is active; a word whose low 18 bits no
    // item has is inserted as the list's second item, with the kind's text for it.
    void UseRetrWord(const QString &factoryText, std::function<QString(int32_t word)> insertedText);
    // Maps the choices onto the controls (signals blocked).
    void Show();
    // The repeating group beside the other two instead of below them: a wide window with tall
    // pages keeps its height within a small screen.
    void PlaceInOneRow();

signals:
    void edited();

private:
    void Connect();
    void RetrChange();
    void ShowRetrWord();

    TBaseSetupChoices *c_ = nullptr;
    QGroupBox *manualBox_, *searchBox_, *retrGroup_;
    QVBoxLayout *outer_;
    QHBoxLayout *row_;
    QCheckBox *manProg_, *manControl_, *retrActive_, *retrAuto_;
    QLabel *searchModeLabel_, *retrGroupLabel_;
    QComboBox *search_;
    QSpinBox *retrGroupEdit_;
    QRadioButton *retrI_[3];
    // The word's list (none until UseRetrWord).
    QComboBox *retrCombo_ = nullptr;
    TRetrComboModel *retrItems_ = nullptr;
    std::function<QString(int32_t)> insertedText_;
};
