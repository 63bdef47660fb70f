// The per-user settings file of the program ("Fendral.ini" in the data folder): window
// placement, the communication setup and its history, the configuration identifier, the recent
// files, the grid column widths, the panel widths, the log grid, the DALI flashing history, the
// device templates and the service password with its code words.
//
// The file is read once at start and written once at close. A missing file, section or key gives
// the defaults below; a value that is not a number where one is expected gives the default too.
// Sections that hold lists which can shrink are erased before they are written, so an entry
// deleted in the program does not come back at the next start.
//
// The sections that belong to other classes (the auto-save keys of [AppSetup], [ViewFilter],
// [Service]) are read and written by their owners; TAppSettings only calls them in order.
#pragma once

#include <QRect>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>

class TIniFile;

// Window states as the file keeps them.
constexpr int WINDOW_STATE_NORMAL = 0, WINDOW_STATE_MAXIMIZED = 1, WINDOW_STATE_MINIMIZED = 2;

constexpr int RECENT_FILES_COUNT = 10;
constexpr int SETUP_HISTORY_COUNT = 11;
// At most this many characters of a device template are kept.
constexpr int DEVICE_TEMPLATE_MAX = 1000;

struct TAppSettings {
    // [AppSetup]
    QString Language;         // code text, upper-cased when read ("EN", "EN *")
    QString AccessToInternet; // "YES", "ASK", "NO" (anything else counts as ask)
    // [Window]
    int WindowState = WINDOW_STATE_NORMAL; // read: 0 normal, 1 maximized, 2 keep, other normal
    QRect WindowRect{20, 20, 1000, 520};   // Left, Top, Width, Height
    // [RecentFiles] RecFile01 … RecFile10, index 0 the newest
    std::array<QString, RECENT_FILES_COUNT> RecentFiles;
    // Grid column widths
    std::array<int, 12> InfoGrid{70, 54, 59, 141, 260, 179, 80, 44, 44, 110, 58, 245};
    std::array<int, 6> SearchGrid{70, 54, 100, 280, 260, 80};
    std::array<int, 5> VazbyGrid{25, 120, 120, 300, 120};
    // The sixth column has no default of its own in older files: it gets the width of a text column.
    std::array<int, 6> VazbyZpetGrid{25, 120, 120, 300, 120, 120};
    std::array<int, 9> LogGrid{30, 60, 60, 50, 60, 160, 30, 30, 120};
    // Tree panels
    int ProjectTreeWidth = 210;
    int RightTreeWidth = 210;
    // [Setup]
    QString ComDrvSetup;            // "COM " + [Setup] ComPort (99) when empty
    QStringList ComDrvSetupHistory; // non-empty entries, in index order
    int32_t CFGI = 0;               // never 0 after Load: a random -1 … -254 is drawn
    // [DALIConfig]
    QString FlashingCfg;
    // [DeviceTemplates]
    QStringList DeviceTemplates;

    // Reads everything in the order of the start. Returns 0.
    int Load(const TIniFile &ini);
    // Writes everything, erasing the list sections first. Returns 0.
    int Save(TIniFile &ini) const;

    // The recent-files list after a file was opened or saved: an entry equal to the name (case
    // ignored) or else the oldest drops out, and the name (in its own case) becomes the newest.
    // False when nothing changed (the name was already the newest, or empty).
    bool RecentFilesUpdate(const QString &name);

    // Draws the CFGI of a first start: -1 … -254. Tests replace it.
    static std::function<int32_t()> RandomCFGI;
};

// Keeps a window on the desktop: a window whose right (bottom) edge lies beyond the desktop is
// cut to the primary screen's width (height) when wider, and centred on that screen.
QRect KeepWindowOnScreen(const QRect &window, const QRect &desktop, const QRect &primaryScreen);

// [Service]: the service password and the code words of the service prompt. Keys the file
// lacks get the values a fresh installation starts with; every clear value (those, and a text
// someone wrote into the file to change one) is replaced by its salted hash; then the service
// secrets are read from the file.
void ServiceSettingsLoad(TIniFile &ini);
