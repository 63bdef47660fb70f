// The per-user settings file of the program.
#include "app/AppSettings.h"

#include "base/IniFile.h"
#include "base/SecretHash.h"
#include "model/AppSetup.h"

#include <QRandomGenerator>

namespace {

// Moves the per-user settings between an ini file and the fields of TAppSettings, and also keeps
// the recent-files order, the window placement and the service secrets. Load and Save mirror each
// other through shared section names, key builders and key tables, so a key changed on one side
// only loses the stored value. ServiceSettingsLoad runs apart from these two: it completes and
// hashes its section first, and only then fills the shared ServiceSecrets.
const QString kAppSetup = QStringLiteral("AppSetup");
const QString kWindow = QStringLiteral("Window");
const QString kRecent = QStringLiteral("RecentFiles");
const QString kSetup = QStringLiteral("Setup");
const QString kTemplates = QStringLiteral("DeviceTemplates");
const QString kService = QStringLiteral("Service");

// Position ties a name to a grid column: entry i names the key of widths[i], so reordering the
// names hands stored widths to other columns.
const char *const kInfoKeys[12] = {"ColID", "ColRetr", "ColRSSI",  "ColType", "ColDesc", "ColNote",
                                   "ColDG", "ColSec",  "ColFloor", "ColRoom", "ColCol",  "ColGroups"};
const char *const kSearchKeys[6] = {"ColID", "ColRetr", "ColRSSI", "ColType", "ColNote", "ColDG"};

QString RecentKey(int index) // 1 … 10
{
    // Field width 2 with fill '0' turns 1 into RecFile01 and leaves 10 as RecFile10. Callers pass
    // the array index plus one.
    return QStringLiteral("RecFile%1").arg(index, 2, 10, QLatin1Char('0'));
}

// N comes from the width array, while keys is a bare pointer without a length, so a key table
// needs at least N names. A null table gives the numbered keys Col0, Col1 and so on.
template <size_t N>
void ReadWidths(const TIniFile &ini, const QString &section, std::array<int, N> &widths, const char *const *keys)
{
    for (size_t i = 0; i < N; ++i) {
        const QString key = keys ? QLatin1String(keys[i]) : QStringLiteral("Col%1").arg(i);
        // The present width doubles as the default, so a missing key leaves the column as it was.
        widths[i] = ini.ReadInteger(section, key, widths[i]);
    }
}

// Has to build its keys exactly as ReadWidths does, or the widths are not found again.
template <size_t N>
void WriteWidths(TIniFile &ini, const QString &section, const std::array<int, N> &widths, const char *const *keys)
{
    for (size_t i = 0; i < N; ++i) {
        const QString key = keys ? QLatin1String(keys[i]) : QStringLiteral("Col%1").arg(i);
        ini.WriteInteger(section, key, widths[i]);
    }
}

// The service password and the code words that a fresh installation starts with. They are
// settings like any other: written into the file, compared only with what the file holds.
struct TServiceDefault {
    const char *key;
    const char *value;
};
// Both passes of ServiceSettingsLoad walk this table, so a key added here is filled in when
// missing and hashed as well.
constexpr TServiceDefault kServiceDefaults[] = {
    {"Password", "QZJ7"},         {"FWViewOnly", "JQ"},     {"Developer", "QUORVALIMEN"},
    {"DaliBeta", "TOXHELMA"},     {"RfChart", "KRUVE7315"}, {"Partner", "MOPLI"},
    {"NoService", "ZEPHODANTIX"}, {"ShowFolders", "VOKRU"}, {"ShowPangrams", "VUNKOTER"},
};

} // namespace

// bounded(254) yields 0 to 253, which becomes -1 to -254. Zero must stay out of the range because
// Load takes it as "not set".
std::function<int32_t()> TAppSettings::RandomCFGI = [] {
    return -(1 + int32_t(QRandomGenerator::global()->bounded(254)));
};

int TAppSettings::Load(const TIniFile &ini)
{
    WindowState = ini.ReadInteger(kWindow, "State", WINDOW_STATE_NORMAL);
    if (WindowState != WINDOW_STATE_MAXIMIZED && WindowState != WINDOW_STATE_MINIMIZED)
        WindowState = WINDOW_STATE_NORMAL;
    // For a maximized or minimized window WindowRect is not read, and Save does not write it in
    // those states either. The last normal placement therefore stays in the file.
    if (WindowState == WINDOW_STATE_NORMAL) {
        WindowRect = QRect(ini.ReadInteger(kWindow, "Left", 20), ini.ReadInteger(kWindow, "Top", 20),
                           ini.ReadInteger(kWindow, "Width", 1000), ini.ReadInteger(kWindow, "Height", 520));
    }
    Language = ini.ReadString(kAppSetup, "Language", QString()).toUpper();
    AccessToInternet = ini.ReadString(kAppSetup, "AccessToInternet", QString());

    for (int i = 0; i < RECENT_FILES_COUNT; ++i)
        RecentFiles[size_t(i)] = ini.ReadString(kRecent, RecentKey(i + 1), QString());

    ReadWidths(ini, "InfoGrid", InfoGrid, kInfoKeys);
    ReadWidths(ini, "SearchGrid", SearchGrid, kSearchKeys);
    ReadWidths(ini, "VazbyGrid", VazbyGrid, nullptr);
    ReadWidths(ini, "VazbyZpetGrid", VazbyZpetGrid, nullptr);
    ProjectTreeWidth = ini.ReadInteger("ProjectTreeSetup", "Width", ProjectTreeWidth);
    RightTreeWidth = ini.ReadInteger("RightTreeSetup", "Width", RightTreeWidth);

    ComDrvSetup = ini.ReadString(kSetup, "ComDrvSetup", QString());
    // The separate port number counts only when there is no setup text: a ComPort of 3 gives "COM
    // 3".
    if (ComDrvSetup.isEmpty())
        ComDrvSetup = QStringLiteral("COM ") + QString::number(ini.ReadInteger(kSetup, "ComPort", 99));
    ComDrvSetupHistory.clear();
    for (int i = 0; i < SETUP_HISTORY_COUNT; ++i) {
        const QString h = ini.ReadString(kSetup, QStringLiteral("ComDrvSetupHistory%1").arg(i), QString());
        // Empty slots are skipped and the list closes up, so entries stored under 0 and 2 end up
        // at positions 0 and 1.
        if (!h.isEmpty())
            ComDrvSetupHistory.append(h);
    }
    CFGI = ini.ReadInteger(kSetup, "CFGI", 0);
    // Zero means "not set" at each step: first [Setup], then [LogCFG], then a random draw. Save
    // writes the result to [Setup], so a drawn number is found there at the next start.
    if (CFGI == 0)
        CFGI = ini.ReadInteger("LogCFG", "CFGI", 0);
    if (CFGI == 0)
        CFGI = RandomCFGI();

    for (size_t i = 0; i < LogGrid.size(); ++i)
        LogGrid[i] = ini.ReadInteger("LogGrid", QStringLiteral("ColWidth_%1").arg(i), LogGrid[i]);
    FlashingCfg = ini.ReadString("DALIConfig", "FlashingCfg", QString());

    // Every line of the section, whatever its key; the value keeps any "=" of its own.
    DeviceTemplates.clear();
    for (const QString &line : ini.ReadSectionValues(kTemplates)) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Without a "=" indexOf gives -1, and mid(0) keeps the whole line. The length limit
        // applies to the value alone, after the key is cut off.
        DeviceTemplates.append(line.mid(eq + 1).left(DEVICE_TEMPLATE_MAX));
    }
    return 0;
}

int TAppSettings::Save(TIniFile &ini) const
{
    ini.WriteString(kAppSetup, "Language", Language);
    ini.WriteString(kAppSetup, "AccessToInternet", AccessToInternet);
    if (WindowState == WINDOW_STATE_NORMAL) {
        ini.WriteInteger(kWindow, "Width", WindowRect.width());
        ini.WriteInteger(kWindow, "Height", WindowRect.height());
        ini.WriteInteger(kWindow, "Top", WindowRect.top());
        ini.WriteInteger(kWindow, "Left", WindowRect.left());
    }
    ini.WriteInteger(kWindow, "State", WindowState);

    ini.WriteString(kSetup, "ComDrvSetup", ComDrvSetup);
    // All slots are written, with empty text past the end of the list. After a shrink from five
    // entries to three, slots 3 and 4 are blanked and Load skips them.
    for (int i = 0; i < SETUP_HISTORY_COUNT; ++i)
        ini.WriteString(kSetup, QStringLiteral("ComDrvSetupHistory%1").arg(i),
                        i < ComDrvSetupHistory.size() ? ComDrvSetupHistory[i] : QString());
    ini.WriteInteger(kSetup, "CFGI", CFGI);

    ini.EraseSection(kRecent);
    for (int i = 0; i < RECENT_FILES_COUNT; ++i)
        ini.WriteString(kRecent, RecentKey(i + 1), RecentFiles[size_t(i)]);
    WriteWidths(ini, "InfoGrid", InfoGrid, kInfoKeys);
    WriteWidths(ini, "SearchGrid", SearchGrid, kSearchKeys);
    WriteWidths(ini, "VazbyGrid", VazbyGrid, nullptr);
    WriteWidths(ini, "VazbyZpetGrid", VazbyZpetGrid, nullptr);
    ini.WriteInteger("ProjectTreeSetup", "Width", ProjectTreeWidth);
    ini.WriteInteger("RightTreeSetup", "Width", RightTreeWidth);
    for (size_t i = 0; i < LogGrid.size(); ++i)
        ini.WriteInteger("LogGrid", QStringLiteral("ColWidth_%1").arg(i), LogGrid[i]);
    ini.WriteString("DALIConfig", "FlashingCfg", FlashingCfg);

    // A shorter list must not leave its old tail behind.
    ini.EraseSection(kTemplates);
    // Numbering starts afresh at DTemp0. Load accepts any key, so an entry left under another key
    // would come back beside its renumbered copy.
    for (int i = 0; i < DeviceTemplates.size(); ++i)
        ini.WriteString(kTemplates, QStringLiteral("DTemp%1").arg(i), DeviceTemplates[i]);
    return 0;
}

bool TAppSettings::RecentFilesUpdate(const QString &name)
{
    if (name.isEmpty())
        return false;
    // The last slot is the target when the name is not found, so the oldest entry is overwritten.
    // With A, B, C and C opened again, pos is 2 and the result is C, A, B.
    int pos = RECENT_FILES_COUNT - 1;
    for (int i = 0; i < RECENT_FILES_COUNT; ++i) {
        if (RecentFiles[size_t(i)].compare(name, Qt::CaseInsensitive) == 0) {
            pos = i;
            break;
        }
    }
    // A newest entry that differs only in case also ends here, so its old spelling stays.
    if (pos == 0)
        return false;
    // Runs from the back so that each entry is copied before it is overwritten; running forwards
    // would spread entry 0 over the others.
    for (int i = pos; i > 0; --i)
        RecentFiles[size_t(i)] = RecentFiles[size_t(i - 1)];
    RecentFiles[0] = name;
    return true;
}

QRect KeepWindowOnScreen(const QRect &window, const QRect &desktop, const QRect &primaryScreen)
{
    int left = window.left(), top = window.top(), width = window.width(), height = window.height();
    // Each axis is judged alone. With a desktop and primary screen 1920 wide, left 1500 and width
    // 1000 reach 2500, so left becomes (1920 - 1000) / 2 = 460.
    if (desktop.width() < left + width) {
        if (width > primaryScreen.width())
            width = primaryScreen.width();
        left = (primaryScreen.width() - width) / 2;
    }
    if (desktop.height() < top + height) {
        if (height > primaryScreen.height())
            height = primaryScreen.height();
        top = (primaryScreen.height() - height) / 2;
    }
    return QRect(left, top, width, height);
}

void ServiceSettingsLoad(TIniFile &ini)
{
    // Keys missing from the file get the installation's values, so the file then holds them.
    for (const TServiceDefault &d : kServiceDefaults) {
        // The test is for the key, not for its text: a key that is present but empty stays empty,
        // and the hashing pass skips it too.
        if (!ini.ValueExists(kService, QLatin1String(d.key)))
            ini.WriteString(kService, QLatin1String(d.key), QLatin1String(d.value));
    }
    // The file keeps only their hashes: the defaults above and the clear texts of older files
    // (or one typed into the file to change it) are replaced; a code word is upper-cased first.
    for (const TServiceDefault &d : kServiceDefaults) {
        const QString key = QLatin1String(d.key);
        const QString value = ini.ReadString(kService, key, QString());
        // The IsSecretHash test lets this run at every start without hashing a hash. Upper-casing
        // has to come before hashing, and the password alone keeps its case.
        if (!value.isEmpty() && !IsSecretHash(value))
            ini.WriteString(kService, key, SecretHash(key == QLatin1String("Password") ? value : value.toUpper()));
    }
    ServiceSecrets.LoadFromIni(ini, kService);
}
