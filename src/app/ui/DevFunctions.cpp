/*
 * Adds the developer tools to the main window: a menu, a panel with the default route and the
 * debug counters, and the functions behind the device popup. The constructor builds menu and panel
 * first, then fills in the texts and calls Update, which shows or hides both according to
 * IsDbgFcnEnabled and refreshes the panel's labels. Menu actions work directly on the window, the
 * language setup, the name files and the global mode flags; double clicks on the panel arrive
 * through the event filter. The free functions at the end hold no state and work on the element
 * they are given.
 */
#include "app/ui/DevFunctions.h"

#include "app/AppController.h"
#include "app/AppKernels.h"
#include "app/AppStart.h"
#include "base/AppPaths.h"
#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "base/ui/ControlHelpers.h"
#include "catalogue/DeviceNameFile.h"
#include "devtools/DeveloperPanel.h"
#include "devtools/ui/DebugShowMessage.h"
#include "devtools/ui/DeviceCreatorForm.h"
#include "devtools/ui/MemEditForm.h"
#include "engine/CommandEngine.h"
#include "model/AppSetup.h"
#include "model/Element.h"
#include "model/Memory.h"
#include "model/Object.h"
#include "model/PartnerModes.h"
#include "project/ProjectFile.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QScreen>

namespace {

struct TDebugModeItem {
    const char *text; // its language path
    // Signed and 64 bits wide so that the sign can choose the display: Update shows the memory
    // line for a negative value and passes the others to DebugCountersStr as 32 bits.
    int64_t value;
};
const TDebugModeItem kDebugModes[] = {
    {"DevTools/CounterRedraws", 255},
    {"DevTools/CounterProjectChanges", 0x10000},
    {"DevTools/CounterAll", 0x7FFFFFFF},
    {"DevTools/CounterMemory", -0x80000000LL},
};

struct TLangItem {
    const char *name;
    uint32_t code;
};
const TLangItem kLanguages[] = {
    {"MenuDevLngCZ", 0x435A},         {"MenuDevLngEN", 0x454E},        {"MenuDevLngQN", 0x514E},
    {"MenuDevLngSrcCZ", 0x0100435A},  {"MenuDevLngSrcEN", 0x0100454E}, {"MenuDevLngSrcDE", 0x01004445},
    {"MenuDevLngSrcHU", 0x01004855},  {"MenuDevLngSrcPL", 0x0100504C}, {"MenuDevLngSrcRU", 0x01005255},
    {"MenuDevLngSrcMOR", 0x014D4F52},
};

struct TResolutionItem {
    const char *name;
    // Width times 10000 plus height: 13660720 is 1366 x 720. The menu text and the resize both
    // come from this number; the name serves only as the action's object name.
    int tag;
};
const TResolutionItem kResolutions[] = {
    {"MenuNapDev800x600", 8000560}, {"MenuNapDev1024x768", 10240720},  {"N1280x10249841", 12800984},
    {"N1366x7687201", 13660720},    {"MenuNapDev1920x1080", 19201040},
};

} // namespace

// The window is the QObject parent and deletes this object with itself. ApplyTexts and Update use
// the menu and panel pointers unchecked, so both have to be built before them.
TDevFunctions::TDevFunctions(QMainWindow &window, TAppKernels &kernels, TAppController &controller,
                             std::function<void()> lngApply)
    : QObject(&window), w_(window), k_(kernels), c_(controller), lngApply_(std::move(lngApply))
{
    // A replaceable member, so the question can be answered without a dialog. The value goes in as
    // the proposal and is overwritten only on OK; on cancel it stays as it was and the result is
    // false.
    InputQuery = [this](const QString &title, const QString &prompt, QString &value) {
        bool ok = false;
        const QString typed = QInputDialog::getText(&w_, title, prompt, QLineEdit::Normal, value, &ok);
        if (ok)
            value = typed;
        return ok;
    };
    BuildMenu();
    BuildPanel();
    ApplyTexts();
    Update();
}

// Most entries are made without a text. ApplyTexts finds them later by the object names given
// here, so a name has to be changed in both places.
void TDevFunctions::BuildMenu()
{
    menu_ = new QMenu(&w_);
    menu_->setObjectName(QStringLiteral("MenuDevelop"));
    QMenu *resolution = menu_->addMenu(QString());
    resolution->setObjectName(QStringLiteral("MenuDevResolution"));
    for (const TResolutionItem &r : kResolutions) {
        QAction *a = resolution->addAction(QStringLiteral("%1 x %2").arg(r.tag / 10000).arg(r.tag % 10000));
        a->setObjectName(QLatin1String(r.name));
        connect(a, &QAction::triggered, this, [this, tag = r.tag] { SetResolution(tag); });
    }
    QMenu *lng = menu_->addMenu(QString());
    lng->setObjectName(QStringLiteral("MenuDevForceLng"));
    for (const TLangItem &l : kLanguages) {
        QAction *a = lng->addAction(QString::fromLatin1(l.name).mid(9));
        a->setObjectName(QLatin1String(l.name));
        connect(a, &QAction::triggered, this, [this, code = l.code] { ForceLanguage(code); });
    }
    menu_->addSeparator();
    QAction *from = menu_->addAction(QString());
    from->setObjectName(QStringLiteral("MenuDevNameSyncFromF"));
    // This action and the next use the same file and the same call; only the flag, the direction,
    // differs.
    connect(from, &QAction::triggered, this, [this] { SyncDeviceNameFiles(DeveloperNameFile(), true); });
    QAction *to = menu_->addAction(QString());
    to->setObjectName(QStringLiteral("MenuDevNameSyncToF"));
    connect(to, &QAction::triggered, this, [this] { SyncDeviceNameFiles(DeveloperNameFile(), false); });
    menu_->addSeparator();
    QAction *pangram = menu_->addAction(QString());
    pangram->setObjectName(QStringLiteral("MenuDevUnicodePangram"));
    connect(pangram, &QAction::triggered, this, [this] {
        // The text is only shown in the input box, as a check of how its characters display and
        // can be typed; the answer stays in this local variable and is dropped.
        QString value = LngText(QStringLiteral("PangramTest"));
        InputQuery(QStringLiteral("TestUnicode:"), LngText(QStringLiteral("WindowTexts/PangramPrompt")), value);
    });
    QAction *test = menu_->addAction(QString());
    test->setObjectName(QStringLiteral("MenuDevTestCode"));
    menu_->addSeparator();
    QAction *juvessa = menu_->addAction(QStringLiteral("JuvessaMode"));
    juvessa->setObjectName(QStringLiteral("MenuDevJuvessaMode"));
    juvessa->setCheckable(true);
    connect(juvessa, &QAction::triggered, this, [](bool on) { JuvessaMode = on; });
    QAction *kastelor = menu_->addAction(QStringLiteral("KastelorMode"));
    kastelor->setObjectName(QStringLiteral("MenuDevKastelorMode"));
    kastelor->setCheckable(true);
    connect(kastelor, &QAction::triggered, this, [](bool on) { KastelorMode = on; });
    // The flags are globals that can change elsewhere, so the ticks are read again at each
    // opening. setChecked does not emit triggered, so this does not write the flags back.
    connect(menu_, &QMenu::aboutToShow, this, [juvessa, kastelor] {
        juvessa->setChecked(JuvessaMode);
        kastelor->setChecked(KastelorMode);
    });
}

void TDevFunctions::BuildPanel()
{
    panel_ = new QFrame(&w_);
    panel_->setObjectName(QStringLiteral("BottonPanel"));
    panel_->setFrameShape(QFrame::StyledPanel);
    auto *layout = new QHBoxLayout(panel_);
    layout->setContentsMargins(4, 2, 4, 2);
    routeLabel_ = new QLabel(panel_);
    routeLabel_->setObjectName(QStringLiteral("DebugFirstRouteLabel"));
    modeCombo_ = new QComboBox(panel_);
    modeCombo_->setObjectName(QStringLiteral("DebugModeCombo"));
    for (const TDebugModeItem &m : kDebugModes)
        modeCombo_->addItem(LngText(QLatin1String(m.text)), QVariant::fromValue<qlonglong>(m.value));
    modeCombo_->setCurrentIndex(0);
    modeLabel_ = new QLabel(panel_);
    modeLabel_->setObjectName(QStringLiteral("DebugModeLabel"));
    // Lets the counters be selected with the mouse and copied.
    modeLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    recentBtn_ = new QPushButton(QStringLiteral("last"), panel_);
    recentBtn_->setObjectName(QStringLiteral("DbgRecentFileBtn"));
    layout->addWidget(routeLabel_);
    layout->addWidget(modeCombo_);
    layout->addWidget(modeLabel_, 1);
    layout->addWidget(recentBtn_);
    connect(recentBtn_, &QPushButton::clicked, this, [this] { c_.OpenRecent(1); });
    // Connected only after the combo is filled: adding the first item changes the current index,
    // and Update would then run while modeLabel_ does not exist yet.
    connect(modeCombo_, &QComboBox::currentIndexChanged, this, [this] { Update(); });
    panel_->installEventFilter(this);
    routeLabel_->installEventFilter(this);
}

void TDevFunctions::ApplyTexts()
{
    menu_->setTitle(LngText(QStringLiteral("MainMenu/Develop/Title")));
    const QList<QAction *> actions = menu_->actions();
    for (QAction *a : actions) {
        // addMenu returns the submenu, and BuildMenu names that, not the action which stands for
        // it in the list. For such an action the name is therefore taken from its menu. Separators
        // and the two mode entries match nothing below and keep what they have.
        const QString n = a->objectName().isEmpty() && a->menu() ? a->menu()->objectName() : a->objectName();
        if (n == QLatin1String("MenuDevResolution"))
            a->setText(LngText(QStringLiteral("MainMenu/Develop/Resolution")));
        else if (n == QLatin1String("MenuDevForceLng"))
            a->setText(LngText(QStringLiteral("MainMenu/Develop/ForceLng")));
        else if (n == QLatin1String("MenuDevNameSyncFromF"))
            a->setText(LngText(QStringLiteral("MainMenu/Develop/NameSyncFrom")));
        else if (n == QLatin1String("MenuDevNameSyncToF"))
            a->setText(LngText(QStringLiteral("MainMenu/Develop/NameSyncTo")));
        else if (n == QLatin1String("MenuDevUnicodePangram"))
            a->setText(LngText(QStringLiteral("MainMenu/Develop/Pangram")));
        else if (n == QLatin1String("MenuDevTestCode"))
            a->setText(LngText(QStringLiteral("MainMenu/Develop/TestCode")));
    }
}

void TDevFunctions::Update()
{
    // Read afresh at each call, so switching the developer functions on or off takes effect with
    // the next Update. When they are off, no label text is worked out.
    const bool on = IsDbgFcnEnabled();
    menu_->menuAction()->setVisible(on);
    panel_->setVisible(on);
    if (!on)
        return;
    const TZRF8Kernel &engine = k_.Engine();
    const QString route = DefaultRouteLabelText(engine.DefaultRouteMode, engine.DefaultRoute);
    if (routeLabel_->text() != route)
        routeLabel_->setText(route);
    // Red marks a default route mode of 1 or more; the empty sheet takes the colour away again. It
    // is set only on a change, as a new style sheet makes Qt style the label again.
    const QString color = engine.DefaultRouteMode >= 1 ? QStringLiteral("color: red;") : QString();
    if (routeLabel_->styleSheet() != color)
        routeLabel_->setStyleSheet(color);
    // isVisible is false as long as the main window itself is not shown. isVisibleTo asks only
    // about the label within the panel, so the text is ready before the window first appears.
    if (modeLabel_->isVisible() || modeLabel_->isVisibleTo(panel_)) {
        const int64_t value = modeCombo_->currentData().toLongLong();
        const QString text =
            value < 0 ? MemoryLineText(GetAllocatedMemory(), GetWorkingSetSize()) : DebugCountersStr(uint32_t(value));
        if (modeLabel_->text() != text)
            modeLabel_->setText(text);
    }
}

void TDevFunctions::EditDefaultRoute()
{
    TZRF8Kernel &engine = k_.Engine();
    // The question starts with the present route as text. Cancelling returns before anything is
    // written, so mode and route stay as they were; after OK, Update shows the new route at once.
    QString value = DefaultRouteEditText(engine.DefaultRouteMode, engine.DefaultRoute);
    if (!InputQuery(LngText(QStringLiteral("PopupMenu/RouteChangeTitle")) + QStringLiteral(" [") +
                        LngText(QStringLiteral("DevTools/DefaultRoute")) + QLatin1Char(']'),
                    LngText(QStringLiteral("PopupMenu/RouteChangeQuery")), value))
        return;
    engine.DefaultRouteMode = DefaultRouteFromText(value, engine.DefaultRoute);
    Update();
}

void TDevFunctions::SetResolution(int tag)
{
    // 8000000 would be 800 wide and 0 high, so this tag and anything smaller is ignored.
    if (tag <= 8000000)
        return;
    // Sizes below 800 x 560 are raised to that minimum; 10240720 gives 1024 x 720.
    w_.resize(std::max(800, tag / 10000), std::max(560, tag % 10000));
    const QScreen *screen = w_.screen();
    if (!screen)
        return;
    const QRect avail = screen->availableGeometry();
    // The frame is measured, not the client area, because pos and move also count from the frame's
    // corner.
    QRect frame = w_.frameGeometry();
    QPoint to = w_.pos();
    // Each axis is corrected by itself, and only when the window sticks out. On a screen with its
    // right edge at 1919, a frame 1280 wide at x = 700 ends at 1979, so it moves to the left edge
    // and keeps its height on the screen.
    if (frame.right() > avail.right())
        to.setX(avail.left());
    if (frame.bottom() > avail.bottom())
        to.setY(avail.top());
    if (to != w_.pos())
        w_.move(to);
}

void TDevFunctions::ForceLanguage(uint32_t code)
{
    // The setup keeps what LngLoad returns, not the code that was asked for.
    AppSetup.Language = int32_t(LngLoad(code, DefaultLngFolders()));
    // The callback may be empty, and calling an empty std::function throws.
    if (lngApply_)
        lngApply_();
}

QString TDevFunctions::DeveloperNameFile() const
{
    return QDir(AppPaths::DataFolder()).filePath(QStringLiteral("Developer/NameOfDeviceID.txt"));
}

bool TDevFunctions::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == routeLabel_) {
            EditDefaultRoute();
            // Ends the event here. Otherwise the double click could pass on to the panel, the
            // label's parent, and reset the counters as well.
            return true;
        }
        // The reset does not consume the event; it goes on to the base class and the panel's own
        // handling.
        if (watched == panel_)
            DebugCountersReset(0xFFFFFFFFu);
    }
    return QObject::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------
// Device popup

void DevelopGetFWParams(TZRF8Element *element)
{
    if (element)
        Prompt().Ask(TPromptKind::Information, QStringLiteral("Fendral"), element->GetFWParamsString(true, true, true),
                     TPromptAnswer::Ok);
}

void DevelopGetTreeCache(QWidget *parent, TZRF8Element *element, TZRF8Object *object)
{
    if (!element)
        return;
    // An object, when given, takes precedence over its element. The cast gives both branches the
    // common base type, without which the conditional would not compile.
    const TEIOClass *item = object ? static_cast<const TEIOClass *>(object) : element;
    ShowDebugText(item->TreeCacheGetString(0xFFFF, QStringLiteral("\r")), QString(), parent);
}

void DevelopGetElementStatus(QWidget *parent, TZRF8Element *element)
{
    if (element)
        ShowDebugText(element->GetDebugStatusString(1024, 256, 64), QString(), parent);
}

void DevelopGetElementServis(QWidget *parent, TZRF8Element *element)
{
    if (element)
        ShowDebugText(element->ServisMemGetString(0), QString(), parent);
}

void DevelopReadServisMem(TZRF8Element *element)
{
    // The check has to come before the call, which takes a reference and so cannot be given a null
    // pointer.
    if (element)
        RereadServiceMemories(*element);
}

void DevelopCreateInitElement(QWidget *parent, TZRF8Element *element)
{
    if (element)
        ShowDeviceCreator(element, parent);
}

bool DevelopServiceMemEdit(QWidget *parent, TZRF8Element *element, TZRF8Object *object, int tag)
{
    // A false result returns at once without the message below, so the project is not reported as
    // changed.
    if (!ServiceMemEdit(parent, element, object, tag, IsDbgFcnEnabled()))
        return false;
    // An edited memory is a change of the project: without the message a close would not ask to
    // save it.
    TZRF8ProjectFile::SendMessageDataChange(element);
    return true;
}
