/*
 * Builds the manual operation, search mode and retransmitter groups of a setup page and keeps them
 * in step with a TBaseSetupChoices object. The constructor makes and connects the widgets, and
 * Bind then supplies the choices and texts. A user's action goes through the wrapper in Connect
 * into the choices and out as edited(), while Show carries values the other way. The retransmitter
 * group has two forms: group number with radio buttons, or, after UseRetrWord, one combo box for
 * the whole word.
 */
#include "devconfig/ui/BaseSetupGroups.h"

#include "base/LanguageTexts.h"
#include "devconfig/BaseSetupChoices.h"
#include "devconfig/ElementSetup.h"
#include "devconfig/ui/SetupWidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QApplication>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
// Returns the widget it was given, so a new one can be created, named and stored in one
// expression.
template <typename T>
T *Named(T *w, const char *name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}
} // namespace

TBaseSetupGroups::TBaseSetupGroups(QWidget *parent) : QWidget(parent)
{
    auto *outer = outer_ = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *row = row_ = new QHBoxLayout;
    outer->addLayout(row);

    manualBox_ = Named(new QGroupBox(this), "ManualBox");
    auto *manual = new QVBoxLayout(manualBox_);
    manProg_ = Named(new QCheckBox(manualBox_), "ManProgBox");
    manControl_ = Named(new QCheckBox(manualBox_), "ManControlBox");
    manual->addWidget(manProg_);
    manual->addWidget(manControl_);
    row->addWidget(manualBox_);

    searchBox_ = Named(new QGroupBox(this), "SearchBox");
    auto *search = new QVBoxLayout(searchBox_);
    searchModeLabel_ = Named(new QLabel(searchBox_), "SearchModeLabel");
    search_ = Named(new QComboBox(searchBox_), "SearchCombo");
    search->addWidget(searchModeLabel_);
    search->addWidget(search_);
    row->addWidget(searchBox_);

    retrGroup_ = Named(new QGroupBox(this), "RetrGroup");
    auto *retr = new QGridLayout(retrGroup_);
    retrActive_ = Named(new QCheckBox(retrGroup_), "RetrActiveBox");
    retrAuto_ = Named(new QCheckBox(retrGroup_), "RetrAutoBox");
    retrGroupLabel_ = Named(new QLabel(retrGroup_), "RetrGroupLabel");
    retrGroupEdit_ = Named(new QSpinBox(retrGroup_), "RetrGroupEdit");
    // This is the range for a manual group; Show lowers the minimum to 0 while the factory choice
    // is on.
    retrGroupEdit_->setRange(1, RetrItem::Groups - 1);
    retr->addWidget(retrActive_, 0, 0, 1, 2);
    retr->addWidget(retrAuto_, 0, 2, 1, 2);
    retr->addWidget(retrGroupLabel_, 1, 0);
    retr->addWidget(retrGroupEdit_, 1, 1);
    const char *radios[] = {"RetrI1Radio", "RetrI2Radio", "RetrI3Radio"};
    for (int i = 0; i < 3; ++i) {
        retrI_[i] = Named(new QRadioButton(retrGroup_), radios[i]);
        retr->addWidget(retrI_[i], 2, i);
    }
    outer->addWidget(retrGroup_);
    Connect();
}

void TBaseSetupGroups::Bind(TBaseSetupChoices *choices, const pugi::xml_document *doc, bool manControl)
{
    // Only the pointer is kept, so the choices must outlive their use here or be replaced by
    // another Bind.
    c_ = choices;
    auto l = [doc](const char *path) { return LngText(doc, QLatin1String(path)); };
    manualBox_->setTitle(l("Config/ManualBox"));
    manProg_->setText(l("Config/ManualProg"));
    manControl_->setText(l("Config/ManualControl"));
    manControl_->setVisible(manControl);
    searchBox_->setTitle(l("Config/SearchBox"));
    searchModeLabel_->setText(l("Config/SearchMode"));
    FillSearchModeCombo(search_, doc, choices ? choices->ReadBaseEn : -1);
    retrGroup_->setTitle(l("RetrSens/RetrDeviceSetup"));
    retrActive_->setText(l("RetrSens/Active"));
    retrAuto_->setText(l("RetrSens/Factory"));
    retrGroupLabel_->setText(l("RetrSens/Group"));
    retrI_[0]->setText(l("RetrSens/Retr1"));
    retrI_[1]->setText(l("RetrSens/Retr2"));
    retrI_[2]->setText(l("RetrSens/Retr3"));
    Show();
}

void TBaseSetupGroups::PlaceInOneRow()
{
    // Removing the group from the layout neither deletes it nor changes its parent, so the same
    // widget can go into the row.
    outer_->removeWidget(retrGroup_);
    row_->addWidget(retrGroup_, 1);
}

void TBaseSetupGroups::AddSearchItem(const QString &text, int32_t value)
{
    search_->addItem(text, value);
    // The current search value may be the one just added; Show could not find it before and
    // selects it now.
    Show();
}

void TBaseSetupGroups::UseRetrWord(const QString &factoryText, std::function<QString(int32_t)> insertedText)
{
    insertedText_ = std::move(insertedText);
    // The combo box is built and connected only on the first call. Later calls just replace the
    // texts and start the list again.
    if (!retrCombo_) {
        retrCombo_ = Named(new QComboBox(retrGroup_), "RetrGroupCombo");
        retrItems_ = new TRetrComboModel(retrCombo_);
        retrCombo_->setModel(retrItems_);
        // 6,145 items: the list is as wide as the group's texts, not as its widest item.
        retrCombo_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        retrCombo_->setMinimumContentsLength(18);
        auto *grid = static_cast<QGridLayout *>(retrGroup_->layout());
        // The combo box spans all four columns of grid row 1, where the group label and number
        // edit stand; these are hidden below.
        grid->addWidget(retrCombo_, 1, 0, 1, 4);
        // The activated signal comes only from a user's choice, so selecting a row in ShowRetrWord
        // does not write back into the choices.
        connect(retrCombo_, &QComboBox::activated, this, [this](int row) {
            if (!c_)
                return;
            c_->SetRetrWordItem(retrItems_->ValueAt(row));
            emit edited();
        });
    }
    {
        const QSignalBlocker b(retrCombo_);
        // Clearing also drops the group items, which ShowRetrWord fills in again when the word is
        // active.
        retrItems_->Clear();
        retrItems_->AddListed(RetrItem::Factory, factoryText);
    }
    for (QWidget *w : {static_cast<QWidget *>(retrAuto_), static_cast<QWidget *>(retrGroupLabel_),
                       static_cast<QWidget *>(retrGroupEdit_), static_cast<QWidget *>(retrI_[0]),
                       static_cast<QWidget *>(retrI_[1]), static_cast<QWidget *>(retrI_[2])})
        w->hide();
    // The hidden label's text lives on as the tooltip, so Bind must have set the texts before this
    // call.
    retrCombo_->setToolTip(retrGroupLabel_->text());
    Show();
}

void TBaseSetupGroups::Connect()
{
    // Wraps a change so that it is skipped without choices and otherwise applied before edited()
    // is emitted; a slot that reads the choices then sees the new value.
    auto edited = [this](auto apply) {
        return [this, apply](auto... v) {
            if (!c_)
                return;
            apply(v...);
            emit this->edited();
        };
    };
    connect(manProg_, &QCheckBox::clicked, this, edited([this](bool on) { c_->SetManProg(on); }));
    connect(manControl_, &QCheckBox::clicked, this, edited([this](bool on) { c_->SetManControl(on); }));
    // The stored value is the item's data, not its row, so the order of the items does not matter.
    connect(search_, &QComboBox::activated, this,
            edited([this](int index) { c_->SetSearchIndex(search_->itemData(index).toInt()); }));
    connect(retrActive_, &QCheckBox::clicked, this, edited([this](bool on) {
                // Tested at the click, not when connecting, because UseRetrWord can create the
                // combo box later.
                if (retrCombo_)
                    c_->SetRetrWordActive(on);
                else
                    c_->SetRetrActive(on);
            }));
    connect(retrAuto_, &QCheckBox::clicked, this, edited([this](bool on) { c_->SetRetrAuto(on); }));
    // Unlike clicked, valueChanged also fires when code sets the value, which is why Show blocks
    // this edit's signals.
    connect(retrGroupEdit_, &QSpinBox::valueChanged, this, edited([this](int) { RetrChange(); }));
    for (QRadioButton *r : retrI_)
        connect(r, &QRadioButton::clicked, this, edited([this](bool) { RetrChange(); }));
}

void TBaseSetupGroups::RetrChange()
{
    // The factory choice has no group of the user's.
    if (c_->RetrAuto)
        return;
    // The IDs are single bits: the buttons stand for 1, 2 and 4, and 1 is also taken when none is
    // checked.
    const int32_t id = retrI_[1]->isChecked() ? 2 : retrI_[2]->isChecked() ? 4 : 1;
    c_->SetRetrManual(retrGroupEdit_->value(), id);
}

void TBaseSetupGroups::Show()
{
    if (!c_)
        return;
    const TBaseSetupChoices &c = *c_;
    // The check boxes and radio buttons need no blocker: setChecked does not emit clicked, the
    // signal they are connected to.
    const QSignalBlocker b0(search_), b1(retrGroupEdit_);
    manProg_->setChecked(c.ManProg);
    manControl_->setChecked(c.ManControl);
    // A value without an item gives -1, which leaves the combo box with no selection.
    const int search = search_->findData(c.SearchIndex);
    if (search_->currentIndex() != search)
        search_->setCurrentIndex(search);
    // In the word form the widgets set further down are hidden, so only the combo box and the
    // active box are updated.
    if (retrCombo_) {
        ShowRetrWord();
        return;
    }
    retrActive_->setChecked(c.RetrActive);
    retrAuto_->setChecked(c.RetrAuto);
    // The factory choice shows the group and retransmitter the device takes from its ID.
    const bool manual = !c.RetrAuto;
    const int32_t id = manual ? c.RetrID : c.FactoryRetrID();
    // The minimum must be set before the value, or a factory group of 0 would be raised to 1.
    retrGroupEdit_->setMinimum(manual ? 1 : 0);
    retrGroupEdit_->setValue(manual ? c.RetrGroupID : c.FactoryGroup());
    // Button i stands for bit i, so ID 4 checks the third button.
    for (int i = 0; i < 3; ++i)
        retrI_[i]->setChecked(id == (1 << i));
    for (QWidget *w :
         {static_cast<QWidget *>(retrGroupEdit_), static_cast<QWidget *>(retrGroupLabel_),
          static_cast<QWidget *>(retrI_[0]), static_cast<QWidget *>(retrI_[1]), static_cast<QWidget *>(retrI_[2])})
        w->setEnabled(manual);
}

void TBaseSetupGroups::ShowRetrWord()
{
    const TBaseSetupChoices &c = *c_;
    const QSignalBlocker b(retrCombo_);
    const bool active = c.RetrWordActive();
    retrActive_->setChecked(active);
    // The group items only once the word is active: 6,144 of them behind the hourglass.
    if (active && retrItems_->rowCount() < 10) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        retrItems_->FillGroups();
        QApplication::restoreOverrideCursor();
    }
    const int32_t value = c.RetrWordItem();
    int row = retrItems_->RowOf(value);
    // A word that matches no listed item gets its own at position 1, just after the factory item,
    // so the setting can still be shown. Its caption is made from the whole word, not the item
    // value, and is empty without a callback.
    if (row < 0) {
        retrItems_->InsertListed(1, value, insertedText_ ? insertedText_(int32_t(c.RetrWord)) : QString());
        // The row is looked up again because the first search found none.
        row = retrItems_->RowOf(value);
    }
    if (retrCombo_->currentIndex() != row)
        retrCombo_->setCurrentIndex(row);
    // While the word is inactive its item stays visible but cannot be changed.
    retrCombo_->setEnabled(active);
}
