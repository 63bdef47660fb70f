// What the app tests start from, as the program's start-up installs it, and the test fixture
// over the application's kernels.
//
// TProgramScope: the program and data folders (a temporary folder unless given), and with
// Install() the start's steps after the language: the device catalogue with the element
// factory, the project-file reader and the empty main project. At the end of the scope all of
// it is undone (the language document too), also what StartProgram or a TAppRun of the test
// installed, so the next test starts from nothing.
//
// TAppKernelsTest: a gtest fixture with the program's data installed, a manual clock and the
// kernels as the start-up makes them (no port open), and helpers to hear a telegram through the
// message layer and to find a device of the project.
#pragma once

#include "app/AppController.h"
#include "app/AppDialogs.h"
#include "app/AppKernels.h"
#include "base/AppPaths.h"
#include "base/LanguageTexts.h"
#include "tests/support/WaitFor.h"
#include "base/Services.h"
#include "catalogue/Catalogue.h"
#include "catalogue/DeviceNameFile.h"
#include "devices/ElementFactory.h"
#include "model/Element.h"
#include "model/ElementList.h"
#include "model/TreeItem.h"
#include "project/ProjectFile.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

// The program's timers, as the main window runs them (the link every 10 ms, the element pass and
// the refresh every 100 ms, the command engine every 200 ms), until pred holds or the deadline
// passes. withPass runs beside each step of the element pass (the controller's refresh). Like the
// window's timers, the element pass and the engine keep their rates in time when a loaded machine
// makes each step of the link take longer than its 10 ms: each runs at its count of steps or once
// its time has passed, whichever comes first.
template <typename P, typename F>
bool PumpTimers(TAppKernels &k, P pred, int ms, F withPass)
{
    using namespace std::chrono;
    const auto start = steady_clock::now();
    const auto deadline = start + milliseconds(ms);
    auto passAt = start, engineAt = start;
    int passStep = 0, engineStep = 0;
    for (int i = 0; steady_clock::now() < deadline; ++i) {
        if (pred())
            return true;
        k.Kom().ProcessTimer(10);
        k.Sniffer().RxTimerTimer();
        const auto now = steady_clock::now();
        if (i == 0 || i - passStep >= 10 || now - passAt >= milliseconds(100)) {
            passStep = i;
            passAt = now;
            k.ElementsProcessTimerTimer();
            withPass();
        }
        if (i == 0 || i - engineStep >= 20 || now - engineAt >= milliseconds(200)) {
            engineStep = i;
            engineAt = now;
            k.Engine().ProcessTimerTimer();
        }
    }
    return pred();
}
// The kernels' timers alone (no controller).
template <typename P>
bool PumpKernels(TAppKernels &k, P pred, int ms)
{
    return PumpTimers(k, pred, ms, [] {});
}
// The kernels' timers and the controller's refresh, as the main window runs them.
template <typename P>
bool PumpProgram(TAppKernels &k, TAppController &c, P pred, int ms)
{
    return PumpTimers(k, pred, ms, [&] { c.RefreshTick(); });
}
// One search round through the route (empty: the transceiver's range), as the search tab starts
// it, run on the kernels' timers until it ends; false when it did not start or did not end
// within ms (which only guards a hang: a round ends by itself after its slots).
inline bool SearchRound(TAppKernels &k, const TZRF8ROUTEIDS &route, int ms)
{
    TRF868SnifferKernel &s = k.Sniffer();
    s.SearchInit(-1, -1, 1, 0);
    s.SearchSetRoute(route);
    if (s.SearchStart() <= 0)
        return false;
    return PumpKernels(
        k, [&] { return !s.SearchRunning(); }, ms);
}

class TProgramScope {
public:
    // Empty folders: both in the scope's temporary folder.
    explicit TProgramScope(const QString &programFolder = QString(), const QString &dataFolder = QString())
    {
        AppPaths::SetProgramFolder(programFolder.isEmpty() ? dir_.path() : programFolder);
        AppPaths::SetDataFolder(dataFolder.isEmpty() ? dir_.path() : dataFolder);
    }
    ~TProgramScope()
    {
        TZRF8ProjectFile::FreeMainProject();
        TZRF8InitElement::ClearInitElements();
        TZRF8InitElement::SetBuiltInFiller(nullptr);
        TZRF8InitElement::SetFallbackRowFinder(nullptr);
        TZRF8InitElement::SetElementFactory(nullptr);
        TZRF8InitElement::SetTypeNameMaker(nullptr);
        TZRF8InitElement::SetAfterFill(nullptr);
        SetDeviceNameLookup(nullptr);
        SetCatalogueTypeNameLookup(nullptr);
        SetXmlElementReader(nullptr);
        TZRF8ProjectFile::SetElementFactory(nullptr);
        SetTreeCacheProject(nullptr);
        ClearDeviceNames();
        LngSetDocument(nullptr);
        AppPaths::SetProgramFolder(QString());
        AppPaths::SetDataFolder(QString());
    }
    TProgramScope(const TProgramScope &) = delete;
    TProgramScope &operator=(const TProgramScope &) = delete;

    // The catalogue, the project-file reader and the empty main project, as the start makes them.
    void Install()
    {
        InstallDeviceCatalogue();
        TZRF8InitElement::FillInitElements();
        InstallProjectFileReader();
        TZRF8ProjectFile::InitMainProject();
    }
    // The tests' made-up radio key file beside the scope's files, readable by its owner only, as
    // the program wants it; its path, or empty when it could not be copied.
    QString InstallRadioKeys() const
    {
        const QString keys = FilePath(QStringLiteral("radio.keys"));
        if (!QFile::copy(QStringLiteral(FENDRAL_FIXTURES "/radio.keys"), keys))
            return QString();
        QFile::setPermissions(keys, QFile::ReadOwner | QFile::WriteOwner);
        return keys;
    }
    QString Folder() const { return dir_.path(); }
    QString FilePath(const QString &name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
};

// The dialog service of a test that connects to the simulator over TCP: the communication setup
// answers with the simulator's port at 127.0.0.1; no project file is ever chosen.
class TSimTcpDialogs final : public TAppDialogs {
public:
    bool CommSetup(TComSetupChoice &c) override
    {
        c.Interface = 2;
        c.Address = QStringLiteral("127.0.0.1");
        c.TcpPort = port;
        c.Note.clear();
        return true;
    }
    QString ProjectFile(const TFileDialogRequest &) override { return QString(); }
    QString port;
};

class TAppKernelsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetClock(&clock_);
        program_ = std::make_unique<TProgramScope>();
        program_->Install();
        k_ = std::make_unique<TAppKernels>();
    }
    void TearDown() override
    {
        k_.reset();
        program_.reset();
        SetClock(nullptr);
    }
    // One received packet (telegram hex, then RSSI, LQI and time byte) through the layer's tick.
    void Hear(const QByteArray &telegramHex)
    {
        k_->Sniffer().VirtualRx = telegramHex + "C44000";
        k_->Sniffer().RxTimerTimer();
    }
    static TZRF8ProjectFile *Project() { return TZRF8ProjectFile::GetMainProject(); }
    static TZRF8Element *Find(int32_t id) { return Project()->Elements->SearchElementID(id, ElementList::All, true); }

    TManualClock clock_;
    std::unique_ptr<TProgramScope> program_;
    std::unique_ptr<TAppKernels> k_;
};
