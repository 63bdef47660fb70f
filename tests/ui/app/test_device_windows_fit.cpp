// Every device window as an installer opens it: the program started as it starts (TAppRun, its
// window services and popup operations), connected to a simulated building that holds a device
// of every kind with a window (the window tests' fixture buildings in one), each device read as
// Read all reads it. In both languages, and once more in English with every developer and debug
// function on, each device's settings, state, link, DALI, priority and data-transceiver editor
// windows are opened through the program's own road (the popup operations, the device window
// service, the setup window's buttons), the link windows for links from a wall button, from the
// IP gateway's emulated percent channel and (to the newer dimmers) from an analog input. Each must
// fit a 1366 x 768 screen with a window manager's frame on every tab of every tab bar (nested ones
// and channel tabs included), with its "More" part shown, with every action of a link window and
// every condition of a value sender's panel; keep its size when a tab changes; give the room of
// its "More" part back when it is hidden again and not keep it for the next window of its kind;
// be wide enough for its whole title, be titled with the device kind and the device ID, and show
// no raw text (empty quotes for an unnamed channel, a missing language text, a model designation
// for the kind, an unlisted repeater word of a repeater that is off, an unnamed value "?(n)"), no
// empty box and no empty choice. In English no text is cut: a label, button, box title, choice
// or field shows its whole text. With FENDRAL_SCREENSHOTS set the windows no other window test
// pictures are saved there. FIT_ONLY set to a window class inspects only that window, of only the
// devices that open it, and leaves out the checks over all windows: a quicker look at one window
// while it is being mended; FIT_SHOTS set to a folder saves the window there in every state it is
// checked in.
#include "app/AppController.h"
#include "app/AppKernels.h"
#include "app/AppStart.h"
#include "app/DevicePopup.h"
#include "app/ui/AppRun.h"
#include "app/ui/DevicePopupMenu.h"
#include "app/ui/MainForm.h"
#include "app/ui/WindowServices.h"
#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "base/ui/WidgetFunctions.h"
#include "catalogue/Catalogue.h"
#include "devconfig/DeviceWindows.h"
#include "devconfig/ui/DeviceDialog.h"
#include "devices/dali/DaliSearch.h"
#include "devices/dali/ui/DaliCfgForm.h"
#include "engine/CommandEngine.h"
#include "model/AppSetup.h"
#include "model/Element.h"
#include "model/ElementList.h"
#include "model/LinkRecord.h"
#include "model/Memory.h"
#include "model/Object.h"
#include "project/ProjectFile.h"
#include "tests/sim/SimDevice.h"
#include "tests/sim/SimTransceiver.h"
#include "tests/support/AppFixtures.h"
#include "tests/support/Screenshot.h"
#include "tests/support/WaitFor.h"
#include "tests/support/WindowCatcher.h"
#include "tests/unit/radio_keys_fixture.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSet>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTabWidget>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

// The screen of the installer's laptop and what a window manager's frame takes of it: borders
// and a title bar.
constexpr int kScreenWidth = 1366, kScreenHeight = 768;
constexpr int kFrameWidth = 10, kFrameHeight = 40;

// The fixture buildings whose devices make the building with every kind; a device whose ID an
// earlier building already has is left out.
const char *const kBuildings[] = {
    "/tests/sim/building.xml",
    "/tests/fixtures/analog_building.xml",
    "/tests/fixtures/contact_building.xml",
    "/tests/fixtures/dali_building.xml",
    "/tests/fixtures/dimmer_building.xml",
    "/tests/fixtures/dimmer_old_building.xml",
    "/tests/fixtures/lightreg_building.xml",
    "/tests/fixtures/lightsensor4_building.xml",
    "/tests/fixtures/dali_lightsensor_building.xml",
    "/tests/fixtures/datatrx_building.xml",
    "/tests/fixtures/roller_building.xml",
    "/tests/fixtures/switching_building.xml",
    "/tests/fixtures/thermostat_building.xml",
    "/tests/fixtures/tr2_building.xml",
    "/tests/fixtures/valve_building.xml",
    "/tests/fixtures/senders_building.xml",
    "/tests/sim/every-kind.xml", // the try-it building: what no fixture above holds
};

// Each device with a window of its own and the windows the program opens for it.
struct TDeviceRow {
    int32_t id;
    std::vector<const char *> windows; // the window classes that must have been seen
    bool read = true;                  // false: a gateway or battery transmitter, not read
};
const TDeviceRow kDevices[] = {
    {0x201B2C, {"TRelaySetupForm", "TRelaySensForm"}},
    {0x240B10, {"TRollSetupForm", "TRollSensForm"}},
    {0x3C0B20, {"TRollSetupForm", "TRollSensForm"}},
    {0x340B30, {"TRollDesignSetupForm", "TRollSensForm"}},
    {0x300A10, {"TRelayDesignSetupForm"}},
    {0x2C0A20, {"TRPulseSetupForm", "TRPulseSensForm"}},
    {0x8D0A30, {"TTCntSetupForm"}},
    {0x840102, {"TTR2SetupForm", "TTR2SensPairForm"}},
    {0x201C3D, {"TRelaySetupForm", "TPriorityForm"}},
    {0x860308, {"TTRnVEKSetupForm"}},
    {0x8C0104, {"TTAnalogSetupForm"}},
    {0x880020, {"TTxSetupForm"}, false},
    {0xBF1234, {"TTxSetupForm"}, false},
    {0x3A1234, {"TDimmSetup2Form", "TDimmSens2Form", "TDaliCfgForm", "TDALIACConfigForm"}},
    {0x390101, {"TDimmSetup2Form", "TDaliCfgForm"}},
    {0x250202, {"TDimmSetupForm", "TDimmSensForm", "TPriorityForm"}},
    {0x250A01, {"TDimmSetupForm", "TDimmSensForm"}},
    {0x380A02, {"TDimmSetupForm", "TDaliCfgFormOld"}},
    {0x3D0B40, {"TValveSetupForm", "TValveSensForm"}},
    {0x4C0B40, {"TJvRegSetupForm", "TRelaySensForm"}},
    {0x950010, {"TTRVZSetupForm", "TTrVzSensForm", "TTrVzRegliSensForm"}},
    {0x9E1020, {"TTRVZ2SetupForm", "TTrVz2SensForm", "TTrVz2RegliSensForm"}},
    {0x9E0030, {"TTRVZ2SetupForm", "TTrVz2SensForm", "TTrVz2RegliSensForm", "TDaliCfgForm", "TDALIACConfigForm"}},
    {0x9E1040, {"TTRVZ2SetupForm", "TTrVz2SensForm", "TTrVz2RegliSensForm"}},
    {0x1C0010, {"TVZHXSetupForm", "TTrVz2SensForm"}},
    {0xAE0010,
     {"TTRDataSetupForm", "TTrDataSensForm", "TTRDataMsgEditForm", "TTRDataVarSetupForm", "TTRDataWizardForm",
      "TTrDataTxCfgForm"}},
    {0xE00040, {"TPCBSetupForm"}, false},
    {0x140020, {"TRPiGateSetupForm"}, false},
};
// The sender of the new links that open the link windows; the relay with inputs links to the
// other one's input, which opens its pair window.
constexpr int32_t kButton = 0xBF1234, kTr2Porch = 0x850202;
// The analog input whose value the newer dimmer is linked to as well: its link window shows the
// sender's threshold condition ("Less than 300") in the sender's panel.
constexpr int32_t kAnalogInput = 0x8C0104;
// The IP gateway, whose emulated percent channel is linked to each device's first channel too:
// its panel keeps the room of its conversion rows.
constexpr int32_t kGateway = 0xE00040;

// The texts a window cuts: a label, button, box title, choice or field narrower than its text, or
// a label or button that runs past the edge of the box holding it.
// A label that wraps, an empty text and a text the window itself shortens with "..." are not cut.
QStringList CutTexts(const QDialog &d)
{
    QStringList cut;
    const auto name = [](const QWidget *w) {
        return QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') + w->objectName();
    };
    for (QWidget *w : d.findChildren<QWidget *>()) {
        if (!w->isVisibleTo(&d) || w->width() <= 0)
            continue;
        const QFontMetrics fm = w->fontMetrics();
        // What shows of a control placed by hand past the right edge of the box holding it.
        const int shown = w->parentWidget() ? std::min(w->width(), w->parentWidget()->width() - w->x()) : w->width();
        if (auto *l = qobject_cast<QLabel *>(w)) {
            if (l->wordWrap() || l->text().isEmpty() || !l->pixmap().isNull() || Qt::mightBeRichText(l->text()))
                continue;
            if (l->contentsRect().width() - (l->width() - shown) < fm.horizontalAdvance(l->text()) - 1)
                cut << name(w) + QStringLiteral(" \"") + l->text() + QLatin1Char('"');
        } else if (auto *b = qobject_cast<QAbstractButton *>(w)) {
            if (b->text().isEmpty() || qobject_cast<QToolButton *>(w) || w->inherits("QTabBar"))
                continue;
            if (shown < b->sizeHint().width() - 1)
                cut << name(w) + QStringLiteral(" \"") + b->text() + QLatin1Char('"');
        } else if (auto *g = qobject_cast<QGroupBox *>(w)) {
            if (!g->title().isEmpty() && g->width() < g->minimumSizeHint().width() - 1)
                cut << name(w) + QStringLiteral(" \"") + g->title() + QLatin1Char('"');
        } else if (auto *c = qobject_cast<QComboBox *>(w)) {
            if (c->isEditable() || c->currentText().isEmpty())
                continue;
            QStyleOptionComboBox o;
            o.initFrom(c);
            o.editable = false;
            const QRect field = c->style()->subControlRect(QStyle::CC_ComboBox, &o, QStyle::SC_ComboBoxEditField, c);
            const int icon = c->itemIcon(c->currentIndex()).isNull() ? 0 : c->iconSize().width() + 4;
            if (field.width() - icon < fm.horizontalAdvance(c->currentText()))
                cut << name(w) + QStringLiteral(" \"") + c->currentText() + QLatin1Char('"');
        } else if (auto *h = qobject_cast<QHeaderView *>(w)) {
            // A column's title, with the room the style gives a header section.
            if (h->orientation() != Qt::Horizontal || !h->model())
                continue;
            const int margin = 2 * h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
            for (int i = 0; i < h->count(); ++i) {
                if (h->isSectionHidden(i) || h->sectionSize(i) <= 0)
                    continue;
                const QString text = h->model()->headerData(i, Qt::Horizontal).toString();
                if (!text.isEmpty() && h->sectionSize(i) < h->fontMetrics().horizontalAdvance(text) + margin)
                    cut << name(w) + QStringLiteral(" column \"") + text + QLatin1Char('"');
            }
        } else if (auto *e = qobject_cast<QLineEdit *>(w)) {
            if (e->text().isEmpty() || e->echoMode() != QLineEdit::Normal)
                continue;
            // The field's own margins: the frame and the two pixels each side Qt keeps.
            QStyleOptionFrame o;
            o.initFrom(e);
            o.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &o, e) : 0;
            const QRect inner = e->style()->subElementRect(QStyle::SE_LineEditContents, &o, e);
            const QMargins m = e->textMargins();
            if (inner.width() - m.left() - m.right() - 4 < fm.horizontalAdvance(e->text()))
                cut << name(w) + QStringLiteral(" \"") + e->text() + QLatin1Char('"');
        }
    }
    return cut;
}

// The window's "More" button where it shows one.
QAbstractButton *MoreButton(QDialog &d)
{
    for (const char *name : {"AdvanceBitBtn", "AdvanceButton"})
        if (auto *b = d.findChild<QAbstractButton *>(QLatin1String(name)); b && b->isVisibleTo(&d) && b->isEnabled())
            return b;
    return nullptr;
}

// Every tab of every tab bar of the window as the installer goes through them: the page tabs, a
// page's own tabs, the channel tabs; `check` runs on each tab shown. A tab bar that only shows on
// some page is gone through when it shows; each bar is left on the tab it had.
void EveryTab(QDialog &d, const std::function<void(const QString &)> &check, QSet<QObject *> *done = nullptr)
{
    QSet<QObject *> mine;
    if (!done)
        done = &mine;
    for (QTabBar *bar : d.findChildren<QTabBar *>()) {
        if (done->contains(bar) || !bar->isVisibleTo(&d))
            continue;
        done->insert(bar);
        auto *tabs = qobject_cast<QTabWidget *>(bar->parentWidget());
        const QString owner = tabs ? tabs->objectName() : bar->objectName();
        const int was = bar->currentIndex();
        for (int i = 0; i < bar->count(); ++i) {
            if (!bar->isTabVisible(i) || !bar->isTabEnabled(i))
                continue;
            bar->setCurrentIndex(i);
            QApplication::processEvents();
            check(owner + QStringLiteral(" tab ") + bar->tabText(i));
            EveryTab(d, check, done);
        }
        bar->setCurrentIndex(was);
        QApplication::processEvents();
    }
}

// FIT_ONLY=<window class>[,<window class>...] in the environment inspects only those windows, of
// the devices that open them, and leaves out the checks that need every window; unset, all.
QStringList OnlyWindows() { return qEnvironmentVariable("FIT_ONLY").split(QLatin1Char(','), Qt::SkipEmptyParts); }

// One pass over every device window: a language, with or without the developer and debug
// functions (the partner code's settings), where windows show their service controls.
struct TFitPass {
    const char *language;
    bool developer;
};
void PrintTo(const TFitPass &pass, std::ostream *os) { *os << pass.language << (pass.developer ? " developer" : ""); }

// Each pass is a case of its own: a pass opens every device window, which on a loaded machine
// takes minutes, and each case stays well within the suite's time for one test.
class DeviceWindowsFitTest : public ::testing::TestWithParam<TFitPass> {
protected:
    void SetUp() override
    {
        SetPrompt(&prompt_);
        SetDialogs(&dialogs_);
        saved_ = AppSetup;
        ASSERT_FALSE(program_.InstallRadioKeys().isEmpty());

        sim::SimOptions o;
        o.pty = false;
        sim_ = std::make_unique<sim::SimTransceiver>(o);
        std::string error;
        ASSERT_TRUE(sim_->Start(&error)) << error;
        air_ = std::make_unique<sim::SimAir>(*sim_);
        std::set<uint32_t> ids;
        for (const char *file : kBuildings) {
            sim::Building b;
            ASSERT_TRUE(sim::LoadBuilding(std::string(FENDRAL_SOURCE_DIR) + file, b, &error)) << file << error;
            std::vector<sim::BuildingDevice> fresh;
            for (sim::BuildingDevice &d : b.devices)
                if (ids.insert(d.spec.id).second)
                    fresh.push_back(std::move(d));
            b.devices = std::move(fresh);
            sim::Populate(*air_, b);
        }

        run_ = std::make_unique<TAppRun>(QStringList{QStringLiteral("language=EN")}, QString());
        ASSERT_EQ(run_->ExitCode(), 0);
        run_->Form().show();
        ASSERT_TRUE(WaitFor([&] { return run_->Controller().AutoOpenProjectFile.isEmpty(); }, kWaitHangGuardMs));
        // The thermostat is known only from a catalogue file.
        ASSERT_GT(TZRF8InitElement::FillInitElementsFromFile(
                      QStringLiteral(FENDRAL_SOURCE_DIR "/tests/fixtures/catalogue/thermostat.Inits")),
                  0);
        run_->Kernels().Kom().SetSetupString(QString::fromStdString(sim_->TcpSetupString()));
        run_->Form().findChild<QAction *>("ToolConnect")->trigger();
        ASSERT_TRUE(WaitFor([&] { return run_->Controller().Connected(); }, kWaitHangGuardMs));
    }
    void TearDown() override
    {
        if (run_) {
            prompt_.Queue(TPromptAnswer::No); // the close may ask to save the project
            run_->Form().close();
        }
        run_.reset();
        air_.reset();
        sim_.reset();
        SetDialogs(nullptr);
        SetPrompt(nullptr);
        LngSetDocument(nullptr);
        AppSetup = saved_;
    }

    // The device joins the project and is read as Read all reads it.
    TZRF8Element *AddDevice(int32_t id, bool read)
    {
        TZRF8Kernel &engine = run_->Kernels().Engine();
        TZRF8Element *e = engine.NewIDProcess(nullptr, id, 0, nullptr, -1);
        EXPECT_NE(e, nullptr) << std::hex << id;
        if (!e)
            return nullptr;
        e->ArrayIdent = ElementList::Real;
        TZRF8ProjectFile::SendMessageDataChange(e);
        if (!read)
            return e;
        engine.SetElementState(e, 1, true);
        // Done when the engine let go of it with its base memory read (a gateway or transmitter
        // may leave its names memory asked for).
        EXPECT_TRUE(
            WaitFor([&] { return !engine.GetLastPrvek() && e->MemBase.State == MemState::Read; }, kWaitHangGuardMs))
            << std::hex << id;
        e->GetFWParams(true);
        return e;
    }

    // The device's (or channel's) popup menu in the project tree, as a right click prepares it;
    // the item's command runs where the menu offers it.
    void PopupItem(TEIOClass *item, TPopupItem which)
    {
        TTreeNode *node = nullptr;
        WaitFor(
            [&] {
                node = run_->Controller().Trees.ProjectTreeSetup.SearchNodeByEIO(item, false);
                return node != nullptr;
            },
            3000);
        if (!node)
            return;
        TDevicePopupMenu *menu = run_->Form().TreePopupMenu();
        menu->Prepare(&run_->Controller().Trees.ProjectTreeSetup, node);
        QAction *a = menu->Item(which);
        if (a && a->isVisible() && a->isEnabled())
            a->trigger();
    }

    // Every window the device opens: its settings and state, a new link from the wall button (or
    // the other relay's input) to each channel that takes one, and the priority, DALI and
    // controller windows where its popup menu offers them.
    void OpenEveryWindow(TZRF8Element &e, TZRF8Element &button, TZRF8Element *porch)
    {
        PopupItem(&e, TPopupItem::TreePopupSetup);
        PopupItem(&e, TPopupItem::TreePopupState);
        PopupItem(&e, TPopupItem::TreePopupPriority);
        TZRF8Element &sender = porch && e.ElementClassType == porch->ElementClassType ? *porch : button;
        TZRF8Object *from = &sender == porch ? porch->ObjectOfIndex(3) : sender.Objects;
        // A link from the sender, named in what the window's checks report.
        const auto link = [&](TZRF8Object *o, TZRF8Object *channel) {
            if (TZRF8TxRec *rec = channel ? e.NewSens(o, channel) : nullptr) {
                from_ = QStringLiteral("from ") +
                        QStringLiteral("%1").arg(channel->Parent->ID & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper();
                OpenLinkWindow(rec, channel);
                from_.clear();
                e.DeleteSens(rec, true, false, true);
            }
        };
        for (TZRF8Object *o = e.Objects; o; o = o->Dalsi) {
            link(o, from);
            if (o == e.Objects && seen_[e.ID & 0xFFFFFF].count(QStringLiteral("TDimmSens2Form")))
                link(o, analog_ ? analog_->Objects : nullptr);
            if (o == e.Objects)
                link(o, percent_);
            PopupItem(o, TPopupItem::TreePopupDaliACConfig);
            PopupItem(o, TPopupItem::TreePopupDaliLampConfig);
        }
    }

    // The checks of one window shown for the device.
    void Inspect(QDialog &d, TZRF8Element &e)
    {
        QApplication::processEvents();
        const QString cls = QLatin1String(d.metaObject()->className());
        if (!only_.isEmpty() && !only_.contains(cls))
            return;
        seen_[e.ID & 0xFFFFFF].insert(cls);
        seen_[e.ID & 0xFFFFFF].insert(d.objectName());
        const QString id =
            QStringLiteral("(ID:") + QStringLiteral("%1").arg(e.ID & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper() + ')';
        SCOPED_TRACE((cls + QLatin1Char(' ') + id + QLatin1Char(' ') + from_ + QLatin1Char(' ') + language_ +
                      (developer_ ? QStringLiteral(" developer") : QString()))
                         .toStdString());
        const QString title = d.windowTitle();
        EXPECT_TRUE(title.contains(e.Nazev(63, true)) && title.contains(id))
            << "title: " << title.toStdString() << " kind: " << e.Nazev(63, true).toStdString();
        const int screenWidth = d.screen() ? d.screen()->availableGeometry().width() : kScreenWidth;
        const auto check = [&](bool ok, const char *kind, const std::string &what) {
            if (!ok)
                ADD_FAILURE() << kind << ": " << what;
        };
        // What the installer reads: no empty quotes for a channel without a name, no missing
        // language text, no catalogue designation or unlisted value in place of a name, no box
        // that shows nothing and no choice without a text.
        auto raw = [&](const QString &state) {
            static const QRegularExpression bad(
                QStringLiteral("\"\"|\\?\\?\\?|\\(K5[A-Z0-9]+\\)|\\?\\?[0-9A-F]{5,}\\?\\?|\\?\\([0-9]+\\)"));
            QStringList texts{d.windowTitle()};
            for (QWidget *w : d.findChildren<QWidget *>()) {
                if (!w->isVisibleTo(&d))
                    continue;
                if (auto *l = qobject_cast<QLabel *>(w))
                    texts << l->text();
                else if (auto *b = qobject_cast<QAbstractButton *>(w))
                    texts << b->text();
                else if (auto *g = qobject_cast<QGroupBox *>(w)) {
                    texts << g->title();
                    const bool shows = std::any_of(g->children().begin(), g->children().end(), [&](QObject *o) {
                        auto *c = qobject_cast<QWidget *>(o);
                        return c && c->isVisibleTo(&d) && !c->isWindow();
                    });
                    check(shows, "box",
                          "an empty box " + g->objectName().toStdString() + " \"" + g->title().toStdString() + "\" " +
                              state.toStdString());
                } else if (auto *c = qobject_cast<QComboBox *>(w)) {
                    // With no item chosen a list shows its placeholder text, which counts.
                    const QString shown = c->currentIndex() < 0 ? c->placeholderText() : c->currentText();
                    texts << shown;
                    check(c->isEditable() || !shown.trimmed().isEmpty(), "choice",
                          "a choice without a text " + c->objectName().toStdString() + " " + state.toStdString());
                } else if (auto *t = qobject_cast<QTabBar *>(w))
                    for (int i = 0; i < t->count(); ++i)
                        texts << t->tabText(i);
            }
            for (const QString &t : texts)
                check(!bad.match(t).hasMatch(), "raw", t.toStdString() + " " + state.toStdString());
            if (language_ != QLatin1String("CZ"))
                for (const QString &cut : CutTexts(d))
                    check(false, "cut", cut.toStdString() + " " + state.toStdString());
        };
        QSize shape = d.size();
        // FIT_SHOTS=<folder> in the environment saves a picture of the window in each state inspected.
        const QString shots = qEnvironmentVariable("FIT_SHOTS");
        auto fits = [&](const QString &state) {
            if (!shots.isEmpty()) {
                QString name = cls + QLatin1Char('-') + id + QLatin1Char('-') + from_ + QLatin1Char('-') + language_ +
                               (developer_ ? QStringLiteral("-dev-") : QStringLiteral("-")) + state;
                name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_-]+")), QStringLiteral("_"));
                d.grab().save(shots + QLatin1Char('/') + name + QStringLiteral(".png"));
            }
            raw(state);
            const QSize shown = d.size().expandedTo(d.minimumSizeHint());
            check(shown.width() + kFrameWidth <= kScreenWidth && shown.height() + kFrameHeight <= kScreenHeight, "fit",
                  std::to_string(shown.width()) + "x" + std::to_string(shown.height()) + " " + state.toStdString());
            check(d.width() >= std::min(TitleWidthNeeded(d), screenWidth), "title",
                  "cut: " + title.toStdString() + " " + state.toStdString());
            // A window keeps its size while the installer goes through its tabs.
            check(d.width() <= shape.width() && d.height() <= shape.height(), "grow",
                  "from " + std::to_string(shape.width()) + "x" + std::to_string(shape.height()) + " to " +
                      std::to_string(d.width()) + "x" + std::to_string(d.height()) + " " + state.toStdString());
        };
        fits(QStringLiteral("as opened"));
        // The windows no other window test pictures, for docs/screenshots (English, as opened).
        static const std::map<QString, const char *> kPictures = {
            {QStringLiteral("TRPulseSetupForm"), "pulse-relay-setup.png"},
            {QStringLiteral("TRPulseSensForm"), "pulse-relay-link.png"},
            {QStringLiteral("TTR2SetupForm"), "relay-inputs-setup.png"},
            {QStringLiteral("TPriorityForm"), "channel-priority.png"},
            {QStringLiteral("TDALIACConfigForm"), "dali-controller.png"},
            {QStringLiteral("TTrVzSensForm"), "pir-link-first.png"},
        };
        if (const auto p = kPictures.find(cls);
            p != kPictures.end() && language_ == QLatin1String("EN") && !developer_ && pictured_.insert(cls).second)
            SaveShot(d, p->second);
        EveryTab(d, fits);
        // The DALI window's machine (where the device has a controller to step it over) shows its
        // progress row at its first step, after the window has opened: when that comes depends on
        // how busy the computer is. Looked at again once it has come, the window has kept its size.
        auto *dali = qobject_cast<TDaliCfgForm *>(&d);
        if (auto *progress = d.findChild<QProgressBar *>(QStringLiteral("SearchProgress"));
            dali && dali->Search().DaliACObject && progress && progress->parentWidget()->isVisibleTo(&d)) {
            EXPECT_TRUE(WaitFor([&] { return progress->isVisibleTo(&d); }, kWaitHangGuardMs));
            fits(QStringLiteral("after the machine's first step"));
        }
        // "More" shows the window's further settings: they fit too, on every tab. Hidden again,
        // they give their room back; the window is then closed with them shown, and the size kept
        // for the next window of its kind, which opens without them, is the one without them.
        if (QAbstractButton *more = MoreButton(d)) {
            const QSize opened = d.size();
            more->click();
            QApplication::processEvents();
            shape = d.size();
            fits(QStringLiteral("with More"));
            EveryTab(d, fits);
            if (MoreButton(d) == more) {
                more->click();
                QApplication::processEvents();
                check(d.width() <= opened.width() && d.height() <= opened.height(), "fold",
                      "opened " + std::to_string(opened.width()) + "x" + std::to_string(opened.height()) +
                          ", More shown and hidden " + std::to_string(d.width()) + "x" + std::to_string(d.height()));
                more->click();
                QApplication::processEvents();
            }
            const std::string where = (cls + QLatin1Char(' ') + id + QLatin1Char(' ') + language_ +
                                       (developer_ ? QStringLiteral(" developer") : QString()))
                                          .toStdString();
            QObject::connect(&d, &QDialog::finished, &d, [name = d.objectName(), opened, where](int) {
                const QSize kept = TDeviceDialog::StoredGeometry(name).size();
                if (kept.width() > opened.width() || kept.height() > opened.height())
                    ADD_FAILURE() << where << " kept: " << kept.width() << "x" << kept.height()
                                  << " closed with More, opened at " << opened.width() << "x" << opened.height();
            });
        }
        // What a choice shows may widen the window (the sender's state boxes, an action's
        // parameters), as long as it fits.
        const auto chosen = [&](const QString &state) {
            shape = shape.expandedTo(d.size());
            fits(state);
        };
        const auto choose = [&](QComboBox *c, int i) {
            c->setCurrentIndex(i);
            emit c->activated(i);
            QApplication::processEvents();
        };
        const auto shown = [&](const char *name) -> QWidget * {
            auto *w = d.findChild<QWidget *>(QLatin1String(name));
            return w && w->isVisibleTo(&d) && w->isEnabled() ? w : nullptr;
        };
        // A link window's every action the sender allows, with the parameters each shows (the
        // dimmer's level from the sender's value with each source and mode and the rows they
        // show); the last action stays chosen for the sender's conditions below.
        for (int position = 0; position < 64; ++position)
            if (auto *action = qobject_cast<QAbstractButton *>(
                    d.findChild<QWidget *>(QStringLiteral("ActionChoice%1").arg(position)));
                action && action->isVisibleTo(&d) && action->isEnabled()) {
                action->click();
                QApplication::processEvents();
                const QString with = QStringLiteral("with the action ") + action->text().trimmed();
                chosen(with);
                // Each list in turn, each choice of it, and the lists that choice shows.
                const std::function<void(const QString &, int)> walk = [&](const QString &state, int list) {
                    static const char *const kLists[] = {"DirectSetValRegCombo", "DirectCurveCombo", "DirectModeCombo"};
                    auto *c = list < 3 ? qobject_cast<QComboBox *>(shown(kLists[list])) : nullptr;
                    for (int i = 0; c && i < c->count(); ++i) {
                        choose(c, i);
                        const QString next = state + QStringLiteral(", ") + c->currentText();
                        chosen(next);
                        walk(next, list + 1);
                    }
                };
                walk(with, 0);
            }
        // A value sender's conditions: each source its panel offers (the percent channel's levels
        // and state, the analog input's value), each conversion of that source (the analog
        // input's "less than" with a value typed, the percent channel's level transfer and
        // thresholds) and each correction of the first value, as the sender's panel shows them.
        for (const char *source : {"P0Ch1Radio", "P0Ch2Radio", "P0StateRadio"}) {
            auto *radio = qobject_cast<QAbstractButton *>(shown(source));
            if (!radio)
                continue;
            radio->click();
            QApplication::processEvents();
            const QString from = QStringLiteral("with ") + radio->text();
            chosen(from);
            auto *conv = qobject_cast<QComboBox *>(shown("P0ConvertCombo"));
            for (int i = 0; conv && i < conv->count(); ++i) {
                choose(conv, i);
                QString condition = from + QStringLiteral(", ") + conv->currentText();
                if (auto *value = qobject_cast<QLineEdit *>(shown("AVValEdit"))) {
                    value->setText(QStringLiteral("300"));
                    emit value->textEdited(value->text());
                    QApplication::processEvents();
                    condition += QStringLiteral(" 300");
                }
                chosen(condition);
                auto *correction = qobject_cast<QComboBox *>(shown("P0Ch1KorekceCombo"));
                for (int k = 1; correction && k < correction->count(); ++k) {
                    choose(correction, k);
                    chosen(condition + QStringLiteral(", ") + correction->currentText());
                }
            }
        }
        // The data transceiver's editors open from its setup window's buttons, each inside the
        // window as the installer reaches it.
        // The DALI window opens from the dimmers' and light sensors' DALI button where it shows;
        // the data transceiver's editors from the buttons of their pages.
        if (auto *b = d.findChild<QPushButton *>(QStringLiteral("DALICfgBtn"));
            b && b->isVisibleTo(&d) && b->isEnabled())
            b->click();
        if (cls == QLatin1String("TTRDataSetupForm"))
            for (const char *name :
                 {"VarAddButton", "TxMsgAddButton", "RxMsgAddButton", "WizardButton", "TxSourceButton0"})
                if (auto *b = d.findChild<QPushButton *>(QLatin1String(name)); b && b->isEnabled())
                    b->click();
    }

    TFixtureKeysScope keys_;
    TProgramScope program_{QStringLiteral(FENDRAL_BIN_DIR)};
    TScriptedPrompt prompt_;
    TWindowDialogs dialogs_;
    TAppSetup saved_;
    std::unique_ptr<sim::SimTransceiver> sim_;
    std::unique_ptr<sim::SimAir> air_;
    std::unique_ptr<TAppRun> run_;
    std::map<int32_t, std::set<QString>> seen_;
    TZRF8Element *analog_ = nullptr; // the value sender of the newer dimmer's threshold link
    TZRF8Object *percent_ = nullptr; // the IP gateway's emulated percent channel, the other one
    QString from_;                   // the sender of the link whose window shows, as reported
    std::set<QString> pictured_;
    QString language_;
    bool developer_ = false;
    const QStringList only_ = OnlyWindows();
};

TEST_P(DeviceWindowsFitTest, EveryDeviceWindowFitsTheScreenAndNamesItsDevice)
{
    TZRF8Element *button = AddDevice(kButton, false);
    TZRF8Element *porch = AddDevice(kTr2Porch, true);
    ASSERT_TRUE(button && porch);
    std::vector<TZRF8Element *> devices;
    std::vector<TDeviceRow> rows;
    for (const TDeviceRow &row : kDevices)
        if (only_.isEmpty() || row.id == kAnalogInput || row.id == kGateway ||
            std::any_of(row.windows.begin(), row.windows.end(),
                        [&](const char *cls) { return only_.contains(QLatin1String(cls)); }))
            rows.push_back(row);
    for (const TDeviceRow &row : rows) {
        TZRF8Element *e = row.id == kButton ? button : AddDevice(row.id, row.read);
        ASSERT_NE(e, nullptr);
        devices.push_back(e);
        if (row.id == kAnalogInput)
            analog_ = e;
        if (row.id == kGateway) {
            percent_ = e->ObjectOfIndex(2);
        }
    }
    TZRF8Element *current = nullptr;
    TWindowCatcher catcher([&](QDialog &d) {
        if (current)
            Inspect(d, *current);
    });
    {
        const TFitPass &pass = GetParam();
        const char *language = pass.language;
        language_ = QLatin1String(language);
        developer_ = pass.developer;
        AppSetup.DbgFcnEn = developer_ ? 0xFFFFFu : saved_.DbgFcnEn;
        AppSetup.DbgMode = AppSetup.Service = AppSetup.BetaFcn = AppSetup.VazbyDebug = developer_;
        ASSERT_NE(LngLoad(language_ == QLatin1String("EN") ? LNG_CODE_EN : LNG_CODE_CZ, DefaultLngFolders()), 0u);
        seen_.clear();
        for (TZRF8Element *e : devices) {
            current = e;
            OpenEveryWindow(*e, *button, porch);
        }
        current = nullptr;
        // With developer functions some devices open other windows (the older dimmers the newer
        // one): the windows of each device are counted in the installer's passes.
        if (developer_ || !only_.isEmpty())
            return;
        for (const TDeviceRow &row : kDevices)
            for (const char *cls : row.windows)
                EXPECT_TRUE(seen_[row.id].count(QLatin1String(cls)))
                    << std::hex << row.id << " did not open " << cls << " in " << language
                    << (developer_ ? " (developer)" : "") << "; it opened "
                    << QStringList(seen_[row.id].begin(), seen_[row.id].end()).join(' ').toStdString();
    }
}

// Both languages, then English with every developer and debug function on.
INSTANTIATE_TEST_SUITE_P(Passes, DeviceWindowsFitTest,
                         ::testing::Values(TFitPass{"EN", false}, TFitPass{"CZ", false}, TFitPass{"EN", true}),
                         [](const ::testing::TestParamInfo<TFitPass> &pass) {
                             return std::string(pass.param.language) + (pass.param.developer ? "Developer" : "");
                         });

} // namespace
