// The update check of the About window: the version number of the local version file against
// the one of the update server's copy, and the download of the installer. Downloads go over
// http or https only; nothing downloaded is ever run, and the installer is only saved in the
// data folder (the program folder is usually read-only).
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <functional>

// The fixed items behind the About window and the help menu's web items (n taken modulo 128);
// with asLanguageText a non-empty item is replaced by its language text.
QString AboutInfoItem(int n, bool asLanguageText);

// The address the user typed as the base of the downloads: "http://" is put in front unless
// the text already holds "http://" or a scheme of its own ("https://" is kept as it is).
QString UpdateBaseAddress(const QString &typed);
// The download address of a file on the server; invalid unless it is an http or https address
// with a host.
QUrl UpdateFileUrl(const QString &base, const QString &fileName);
// The number after "Dorvate=" in the first line of a version file: the characters from the
// 9th on as an integer. missing when the line lacks the key; false in ok for a text that is no
// integer.
int32_t VersionFileNumber(const QByteArray &content, int32_t missing, bool &ok);

struct TUpdateCheckResult {
    enum TKind {
        NoLocalFile,     // "About/VerFileError" before any download
        ConnectionError, // "About/ConnectionError"
        VerFileError,    // "About/VerFileError"
        UpdateAvailable, // local < server: ask "About/UpdateProceed"
        NoUpdate,        // "About/NoUpdate"
    };
    TKind Kind = NoLocalFile;
    int32_t Local = -1;
    int32_t Server = -2;
    QString Base; // the address the files came from
};

class TUpdateCheck {
public:
    // Downloads a URL into a file; true on success (the file then holds the body). Tests and the
    // window use the default network download; it can be replaced.
    using TDownload = std::function<bool(const QUrl &url, const QString &file)>;

    // The local version file lies in the program folder, the downloads go to the data folder.
    TUpdateCheck(const QString &programFolder, const QString &dataFolder);

    // Steps of the check: the local file, the server's copy, the two numbers.
    TUpdateCheckResult Check(const QString &typedAddress);
    // Downloads the installer of the server (after a check that found an update) into the data
    // folder; the saved file's path, empty on failure.
    QString DownloadInstaller(const QString &base);

    QString LocalVersionFile() const;
    QString ServerVersionFile() const;
    QString InstallerFile() const;

    TDownload Download;
    // How long one download may take before it counts as failed.
    int TimeoutMs = 30000;

private:
    QString program_;
    QString data_;
};

// The network download: GET over http or https (redirects only to as safe an address), the
// body written to the file only after a complete 200 answer. Done by the download module beside
// the program ("fendral_download.so", loaded at the first download); false, with the reason in
// the log, where it cannot be loaded.
bool HttpDownloadToFile(const QUrl &url, const QString &file, int timeoutMs);
