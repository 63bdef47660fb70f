/*
 * Shows the model's filtered entries twice, as text lines and as pictures, and creates devices
 * from the chosen one. Each filter control writes its value into the model and calls FillLists,
 * which rebuilds both lists and chooses the first line; the filter text gets there through a short
 * timer. A choice in either list goes through SelectEntry, which tells the model and moves the
 * other list to the same entry. RunUpdate is the shared guard: while it is set, selection signals
 * caused by the code itself are ignored and a refill does not start.
 */
#include "virtualdev/ui/VirtualDeviceForm.h"

#include "base/LanguageTexts.h"
#include "catalogue/Catalogue.h"
#include "catalogue/DevicePictures.h"
#include "model/AppSetup.h"
#include "model/ElementList.h"
#include "ui_VirtualDeviceForm.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

namespace {

constexpr int kGroupButtons = 8;
// All eight group bits together (1 + 2 + ... + 128). It also serves as the button id of "all
// groups", which cannot collide with a single-bit id, as those end at 128.
constexpr int kAllGroups = 255;

// A drawn device: a housing in the colour of the entry's first type group, with its channels as
// keys (a transmitter) or as terminals (a receiver).
QPixmap DrawnPicture(const TZRF8InitElement *entry)
{
    static const QColor colours[kGroupButtons] = {
        QColor(0x4f, 0x81, 0xbd), QColor(0x2e, 0x8b, 0x57), QColor(0x20, 0xb2, 0xaa), QColor(0xc0, 0x50, 0x4d),
        QColor(0xd2, 0x69, 0x1e), QColor(0xda, 0xa5, 0x20), QColor(0xb2, 0x22, 0x22), QColor(0x70, 0x70, 0x70)};
    // Without an entry the group is 1, which draws a transmitter with one key in the first colour.
    const uint16_t group = entry ? TZRF8InitElement::GetTypeNameGroup(entry->ElementClassType) : 1;
    int bit = 0;
    // Finds the lowest set group bit: 0x0C stops at bit 2. The search ends at 7, so a group with
    // none of the bits 0 to 6 takes the last colour and the index stays inside the table.
    while (bit < kGroupButtons - 1 && !(group & (1 << bit)))
        ++bit;
    QPixmap pm(128, 128);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor c = colours[bit];
    p.setPen(QPen(c.darker(140), 3));
    p.setBrush(QColor(0xf4, 0xf4, 0xf4));
    p.drawRoundedRect(QRectF(18, 18, 92, 92), 12, 12);
    // Keeps the divisions below away from zero and the drawing legible: 0 channels are drawn as 1,
    // 20 as 8.
    const int channels = entry ? std::clamp(int(entry->ObjNum), 1, 8) : 1;
    const bool transmitter = group & 3;
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    if (transmitter) {
        // Up to four channels make one column, more make a grid of 4 by 2. Two channels give keys
        // of 60 by 28 (64 by 32 less a margin of 2 on each side); six give the grid with keys of
        // 28 by 12.
        const int rows = channels > 4 ? 4 : channels, cols = channels > 4 ? 2 : 1;
        const double w = 64.0 / cols, h = 64.0 / rows;
        for (int r = 0; r < rows; ++r)
            for (int k = 0; k < cols; ++k)
                p.drawRoundedRect(QRectF(32 + k * w + 2, 32 + r * h + 2, w - 4, h - 4), 4, 4);
    } else {
        p.drawEllipse(QPointF(64, 56), 16, 16);
        // The terminals share a width of 76 starting at x = 26, each centred in its part. With 4
        // channels the step is 19, so the first one starts at 26 + 9.5 - 3 = 32.5.
        const double step = 76.0 / channels;
        for (int k = 0; k < channels; ++k)
            p.drawRect(QRectF(26 + k * step + step / 2 - 3, 88, 6, 12));
    }
    return pm;
}

} // namespace

QPixmap VirtualEntryPicture(const TZRF8InitElement *entry)
{
    TZRF8DeviceImage *img = nullptr;
    if (entry)
        img = TZRF8DeviceImage::SearchDeviceImage(entry->IDbits & entry->IDMask, entry->VarVerBuild);
    if (!img)
        img = TZRF8DeviceImage::SearchDeviceImage(0, 0);
    if (img) {
        const int index = img->GetImg128index(false);
        // A device image whose picture is null in the list goes straight to the drawing; the
        // default picture is tried only when the search by ID found nothing.
        const QImage picture = TZRF8DeviceImage::GetImgList128().Image(index);
        if (!picture.isNull())
            return QPixmap::fromImage(picture);
    }
    return DrawnPicture(entry);
}

TVirtualDeviceForm::TVirtualDeviceForm(TVirtualDeviceModel &model, QWidget *parent)
    : QDialog(parent), ui_(std::make_unique<Ui::TVirtualDeviceForm>()), m_(model)
{
    ui_->setupUi(this);
    TopPanel = ui_->TopPanel;
    BottomPanel = ui_->BottomPanel;
    DeviceTypeLabel = ui_->DeviceTypeLabel;
    TypeNameFiltrEdit = ui_->TypeNameFiltrEdit;
    DeviceListbox = ui_->DeviceListbox;
    DeviceListView = ui_->DeviceListView;
    DebugInfoGroup = ui_->DebugInfoGroup;
    DeviceClassTypeCombo = ui_->DeviceClassTypeCombo;
    DebugOnlyFactoryBox = ui_->DebugOnlyFactoryBox;
    DeviceInfoMemo = ui_->DeviceInfoMemo;
    NameLabel = ui_->DevicePresetNameLabel;
    DevicePresetNameEdit = ui_->DevicePresetNameEdit;
    DeviceAddCountCombo = ui_->DeviceAddCountCombo;
    DeviceAddBtn = ui_->DeviceAddBtn;
    CloseBtn = ui_->CloseBtn;
    // The device-type group buttons: one per group bit, and all groups.
    groups_ = new QButtonGroup(this);
    // The button ids are the filter masks themselves, so idClicked delivers what the model needs.
    // The buttons are found by object name, TypeNameGr0Btn to TypeNameGr7Btn and TypeNameGrAllBtn;
    // renaming one in the form breaks this without a compile error.
    groups_->setExclusive(true);
    for (int i = 0; i <= kGroupButtons; ++i) {
        const bool all = i == kGroupButtons;
        auto *b = findChild<QToolButton *>(all ? QStringLiteral("TypeNameGrAllBtn")
                                               : QStringLiteral("TypeNameGr%1Btn").arg(i));
        groups_->addButton(b, all ? kAllGroups : (1 << i));
    }
    // The row number is the class value, which is why the index can go into classFilter unchanged.
    // Both combos are filled before their signals are connected, since the first added item
    // already changes the current index.
    for (int ect = 0; ect < 32; ++ect)
        DeviceClassTypeCombo->addItem(TZRF8InitElement::ElementClassTypeToStr(ect, true));
    DebugOnlyFactoryBox->setText(QStringLiteral("Show only factory templates"));
    DebugOnlyFactoryBox->setChecked(m_.onlyFactory);
    for (int i = 1; i <= 10; ++i)
        DeviceAddCountCombo->addItem(QStringLiteral("%1 x").arg(i));

    TypeNameTimer = new QTimer(this);
    TypeNameTimer->setSingleShot(true);
    TypeNameTimer->setInterval(200);

    // Each change starts the 200 ms again, so quick typing refills the lists once, after the last
    // key.
    connect(TypeNameFiltrEdit, &QLineEdit::textChanged, this, [this] { TypeNameTimer->start(); });
    connect(TypeNameTimer, &QTimer::timeout, this, [this] { TypeNameTimerTimer(); });
    connect(groups_, &QButtonGroup::idClicked, this, [this](int mask) {
        m_.deviceTypeFilter = uint16_t(mask);
        FillLists();
    });
    connect(DeviceClassTypeCombo, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_.classFilter = std::max(0, index);
        FillLists();
    });
    connect(DebugOnlyFactoryBox, &QCheckBox::toggled, this, [this](bool on) {
        m_.onlyFactory = on;
        FillLists();
    });
    connect(DeviceListbox, &QListWidget::currentItemChanged, this, [this](QListWidgetItem *item) {
        if (!RunUpdate && item)
            SelectEntry(static_cast<TZRF8InitElement *>(item->data(Qt::UserRole).value<void *>()));
    });
    connect(DeviceListView, &QListWidget::currentItemChanged, this, [this](QListWidgetItem *item) {
        if (!RunUpdate && item)
            SelectEntry(static_cast<TZRF8InitElement *>(item->data(Qt::UserRole).value<void *>()));
    });
    connect(DeviceListbox, &QListWidget::itemClicked, this, [this] { ShowInfo(); });
    // textEdited comes from the user's typing only, so the setText calls elsewhere do not write
    // back into the model.
    connect(DevicePresetNameEdit, &QLineEdit::textEdited, this, [this](const QString &t) { m_.presetName = t; });
    connect(DeviceAddCountCombo, &QComboBox::currentIndexChanged, this,
            [this](int index) { m_.count = std::max(0, index) + 1; });
    connect(DeviceAddBtn, &QPushButton::clicked, this, [this] { Create(); });
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::accept);
    TopPanel->installEventFilter(this);
    BottomPanel->installEventFilter(this);

    // Showing the window: every group, the pictures, the lists, the filter read.
    groups_->button(kAllGroups)->setChecked(true);
    // Set by hand because setChecked does not emit idClicked.
    m_.deviceTypeFilter = kAllGroups;
    TZRF8DeviceImage::InitDeviceImages(true);
    SetDeveloperInfo(m_.developerInfo);
    LngApplyTexts();
    // The filter must be in the model before the first FillLists, and the timer has not run yet.
    m_.ReadFilterText(TypeNameFiltrEdit->text());
    FillLists();
    TypeNameFiltrEdit->setFocus();
}

TVirtualDeviceForm::~TVirtualDeviceForm() = default;

// Needs groups_ to be filled, as the buttons are fetched by their mask ids. Button 3 takes its
// text from VirtualDevice/DTGroup3 and its tooltip from VirtualDevice/DTGroup3Hint.
void TVirtualDeviceForm::LngApplyTexts()
{
    setWindowTitle(LngText(QStringLiteral("VirtualDevice/Title")));
    DeviceTypeLabel->setText(LngText(QStringLiteral("VirtualDevice/SelectDeviceType")));
    TypeNameFiltrEdit->setToolTip(LngText(QStringLiteral("VirtualDevice/FilterHint")));
    for (int i = 0; i <= kGroupButtons; ++i) {
        const bool all = i == kGroupButtons;
        QAbstractButton *b = groups_->button(all ? kAllGroups : (1 << i));
        const QString path =
            all ? QStringLiteral("VirtualDevice/DTGroupAll") : QStringLiteral("VirtualDevice/DTGroup%1").arg(i);
        b->setText(LngText(path));
        b->setToolTip(LngText(path + QStringLiteral("Hint")));
    }
    NameLabel->setText(LngText(QStringLiteral("VirtualDevice/PresetDeviceName")));
    DevicePresetNameEdit->setToolTip(LngText(QStringLiteral("VirtualDevice/PresetDeviceNameHint")));
    DeviceAddCountCombo->setToolTip(LngText(QStringLiteral("VirtualDevice/CreateCountHint")));
    DeviceAddBtn->setText(LngText(QStringLiteral("VirtualDevice/CreateBtn")));
    DeviceAddBtn->setToolTip(LngText(QStringLiteral("VirtualDevice/CreateBtnHint")));
    CloseBtn->setText(LngText(QStringLiteral("VirtualDevice/CloseBtn")));
    CloseBtn->setToolTip(LngText(QStringLiteral("VirtualDevice/CloseBtnHint")));
}

void TVirtualDeviceForm::TypeNameTimerTimer()
{
    if (RunUpdate) {
        TypeNameTimer->start(); // again once the refill is over
        return;
    }
    TypeNameTimer->stop();
    m_.ReadFilterText(TypeNameFiltrEdit->text());
    // Only a filter text with '=' replaces the name field, with the presetName the model holds
    // after reading it; otherwise a name already typed stays.
    if (TypeNameFiltrEdit->text().contains(QLatin1Char('=')))
        DevicePresetNameEdit->setText(m_.presetName);
    FillLists();
}

void TVirtualDeviceForm::FillLists()
{
    if (RunUpdate)
        return;
    // Clearing and filling the lists can emit currentItemChanged; the flag keeps those signals
    // from choosing entries halfway through.
    RunUpdate = true;
    // Remembered before the refill, to tell below whether the first line is still the same entry.
    TZRF8InitElement *was = m_.selInit;
    DeviceListbox->clear();
    DeviceListView->clear();
    m_.Fill();
    for (TZRF8InitElement *e : m_.entries) {
        const QString line = VirtualEntryLine(e, m_.developerInfo);
        // The text list shows an entry on one row, its line breaks turned into two spaces ("A\nB"
        // becomes "A  B"); the picture list keeps the breaks.
        auto *item = new QListWidgetItem(line.split(QLatin1Char('\n')).join(QStringLiteral("  ")));
        item->setData(Qt::UserRole, QVariant::fromValue<void *>(e));
        // Entries of one type name differ in what the tooltip tells (type ID, variant, firmware).
        const QString tip = VirtualEntryTip(e);
        item->setToolTip(tip);
        DeviceListbox->addItem(item);
        auto *icon = new QListWidgetItem(QIcon(VirtualEntryPicture(e)), line);
        icon->setData(Qt::UserRole, QVariant::fromValue<void *>(e));
        icon->setToolTip(tip);
        DeviceListView->addItem(icon);
    }
    RunUpdate = false;
    const bool any = !m_.entries.empty();
    DeviceAddBtn->setEnabled(any);
    DeviceAddCountCombo->setEnabled(any);
    // With nothing to choose, the create controls stay disabled and the method ends before
    // item(0), which would be null.
    if (!any) {
        DeviceInfoMemo->clear();
        return;
    }
    // The first line of the sorted list is chosen as if clicked.
    TZRF8InitElement *first =
        static_cast<TZRF8InitElement *>(DeviceListbox->item(0)->data(Qt::UserRole).value<void *>());
    // If the first line was already the chosen entry, selInit keeps it and the name field is left
    // alone. Otherwise null makes SelectEntry see a new choice and take over the model's name.
    m_.selInit = was == first ? was : nullptr;
    SelectEntry(first);
    // SelectEntry shows the description only on a change, so an unchanged first entry needs this
    // call.
    ShowInfo();
}

void TVirtualDeviceForm::SelectEntry(TZRF8InitElement *entry)
{
    if (!entry)
        return;
    const bool changed = m_.Select(entry);
    // Moving the rows would call SelectEntry again through the signals. The flag is set to false
    // afterwards, not restored, so this method must not be called in the middle of a refill;
    // FillLists drops its own flag first.
    RunUpdate = true;
    // Entries are matched by address, not by row number, so the two lists need not have the same
    // order. A row that is already current is left as it is.
    for (QListWidget *list : {DeviceListbox, DeviceListView})
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->data(Qt::UserRole).value<void *>() == entry && list->currentRow() != i)
                list->setCurrentRow(i);
    RunUpdate = false;
    if (changed) {
        DevicePresetNameEdit->setText(m_.presetName);
        DeviceAddBtn->setEnabled(true);
        DeviceAddCountCombo->setEnabled(true);
        ShowInfo();
    }
}

// Reads the model's selInit and not a list row, so the choice must have reached the model first.
void TVirtualDeviceForm::ShowInfo()
{
    DebugInfoGroup->setTitle(VirtualEntryInfoCaption(m_.selInit));
    DeviceInfoMemo->setPlainText(VirtualEntryInfo(m_.selInit).join(QLatin1Char('\n')));
}

void TVirtualDeviceForm::Create()
{
    TZRF8Elements *list = ProjectElements();
    if (!list || !m_.CanCreate())
        return;
    DeviceAddBtn->setEnabled(false);
    // Name and count are taken from the controls once more, so the model creates what the window
    // shows at the click.
    m_.presetName = DevicePresetNameEdit->text();
    m_.count = DeviceAddCountCombo->currentIndex() + 1;
    m_.Create(*list);
    // Back to "1 x"; if the index changes, its signal sets the model's count to 1 as well.
    DeviceAddCountCombo->setCurrentIndex(0);
    DevicePresetNameEdit->setText(m_.presetName);
    // A second click at once would create the same devices again: the button waits a second.
    QTimer::singleShot(1000, this, [this] { DeviceAddBtn->setEnabled(m_.CanCreate()); });
}

// Changes the flag and the visibility only. The list lines are built with developerInfo too, so a
// caller has to run FillLists afterwards, as the constructor and eventFilter do.
void TVirtualDeviceForm::SetDeveloperInfo(bool on)
{
    m_.developerInfo = on;
    DebugInfoGroup->setVisible(on);
    DeviceClassTypeCombo->setVisible(on);
    DebugOnlyFactoryBox->setVisible(on);
}

bool TVirtualDeviceForm::eventFilter(QObject *watched, QEvent *event)
{
    // Sees the events of both panels before they do. A double click that toggles the developer
    // part is consumed by returning true; with developer functions off it passes on like other
    // events.
    if (event->type() == QEvent::MouseButtonDblClick && (watched == TopPanel || watched == BottomPanel) &&
        IsDbgFcnEnabled()) {
        SetDeveloperInfo(!m_.developerInfo);
        FillLists();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
