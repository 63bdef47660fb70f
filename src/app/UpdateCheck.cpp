/*
 * Compares the number in a local version file with the one in a server's copy, and fetches the
 * installer on request. Check completes the typed address, downloads the server's file through the
 * replaceable Download function, parses both files and returns a result whose Base is meant for a
 * later DownloadInstaller call. Both downloads build their address with UpdateFileUrl, whose
 * invalid result ends the attempt before anything is fetched. The default Download passes the work
 * on to a function in a module loaded on demand.
 */
#include "app/UpdateCheck.h"

#include "base/LanguageTexts.h"
#include "base/LogCategories.h"
#include "base/OnDemandModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTimer>

namespace {
const QString kVersionFile = QStringLiteral("verinfo.txt");
const QString kVersionKey = QStringLiteral("Dorvate=");
} // namespace

QString GetExeVersionStr()
{
    const QStringList parts = QStringLiteral(FENDRAL_VERSION).split(QLatin1Char('.'));
    int n[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4 && i < parts.size(); ++i)
        n[i] = parts[i].toInt();
    return QString::asprintf("%d.%d.%d.%d", n[0], n[1], n[2], n[3]);
}

QString AboutInfoItem(int n, bool asLanguageText)
{
    QString item;
    // The remainder makes 129 select the same item as 1; a number without a case gives an empty
    // string.
    switch (n % 128) {
    case 1:
        item = QStringLiteral("%d.%d.%d.%d");
        break;
    case 2:
        item = GetExeVersionStr();
        break;
    case 3:
        item = QStringLiteral("https://www.ostrane.example/fendral");
        break;
    case 4:
        item = QStringLiteral("support@ostrane.example");
        break;
    case 10:
        item = kVersionFile;
        break;
    case 11:
        item = QStringLiteral("_setup.exe");
        break;
    default:
        break;
    }
    if (asLanguageText && !item.isEmpty())
        item = LngText(item);
    return item;
}

QString UpdateBaseAddress(const QString &typed)
{
    const QString t = typed.trimmed();
    // An address with a scheme of its own stays as typed: https is used as it is, any other
    // scheme is refused when the download address is made.
    if (t.contains(QLatin1String("http://")) || t.contains(QLatin1String("://")))
        return t;
    return QStringLiteral("http://") + t;
}

QUrl UpdateFileUrl(const QString &base, const QString &fileName)
{
    const QUrl url(base + QLatin1Char('/') + fileName, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty())
        return QUrl();
    return url;
}

int32_t VersionFileNumber(const QByteArray &content, int32_t missing, bool &ok)
{
    ok = true;
    QByteArray line = content;
    const qsizetype eol = line.indexOf('\n');
    if (eol >= 0)
        line.truncate(eol);
    const QString text = QString::fromUtf8(line).trimmed();
    if (!text.contains(kVersionKey))
        return missing;
    // The key is eight characters long, so "Dorvate=120" yields 120, while "Dorvate=1.2" clears ok
    // and yields missing.
    const int32_t v = text.mid(8).trimmed().toInt(&ok);
    return ok ? v : missing;
}

TUpdateCheck::TUpdateCheck(const QString &programFolder, const QString &dataFolder)
    : program_(programFolder), data_(dataFolder)
{
    // TimeoutMs is read at each download, so a value set after construction still takes effect.
    Download = [this](const QUrl &url, const QString &file) { return HttpDownloadToFile(url, file, TimeoutMs); };
}

QString TUpdateCheck::LocalVersionFile() const { return program_ + QLatin1Char('/') + kVersionFile; }
// "Web" is a prefix of the file name and not a folder: the copy is saved as "Webverinfo.txt" in
// the data folder.
QString TUpdateCheck::ServerVersionFile() const { return data_ + QStringLiteral("/Web") + kVersionFile; }
QString TUpdateCheck::InstallerFile() const { return data_ + QStringLiteral("/Zotrak_Setup.exe"); }

TUpdateCheckResult TUpdateCheck::Check(const QString &typedAddress)
{
    TUpdateCheckResult r;
    QFile local(LocalVersionFile());
    if (!local.exists() || !local.open(QIODevice::ReadOnly)) {
        r.Kind = TUpdateCheckResult::NoLocalFile;
        return r;
    }
    const QByteArray localText = local.readAll();
    r.Base = UpdateBaseAddress(typedAddress);
    const QUrl url = UpdateFileUrl(r.Base, kVersionFile);
    // Removing the earlier copy first keeps an old answer from being read as the new one.
    QFile::remove(ServerVersionFile());
    bool loaded = false;
    try {
        loaded = url.isValid() && Download && Download(url, ServerVersionFile());
    } catch (...) {
        loaded = false;
    }
    QFile server(ServerVersionFile());
    if (!loaded || !server.open(QIODevice::ReadOnly)) {
        r.Kind = TUpdateCheckResult::ConnectionError;
        return r;
    }
    bool okL = false, okW = false;
    r.Local = VersionFileNumber(localText, -1, okL);
    // The defaults differ on purpose of the comparison below: with both keys missing, -1 < -2 is
    // false and gives NoUpdate; with only the local key missing, -1 is below a server number such
    // as 120 and gives UpdateAvailable.
    r.Server = VersionFileNumber(server.readAll(), -2, okW);
    if (!okL || !okW)
        r.Kind = TUpdateCheckResult::VerFileError;
    else
        r.Kind = r.Local < r.Server ? TUpdateCheckResult::UpdateAvailable : TUpdateCheckResult::NoUpdate;
    return r;
}

QString TUpdateCheck::DownloadInstaller(const QString &base)
{
    // The base must already carry its scheme, as Base from Check does, because nothing is added
    // here. The item is requested without language text, since it serves as the file name on the
    // server.
    const QUrl url = UpdateFileUrl(base, AboutInfoItem(11, false));
    bool loaded = false;
    try {
        loaded = url.isValid() && Download && Download(url, InstallerFile());
    } catch (...) {
        loaded = false;
    }
    return loaded ? InstallerFile() : QString();
}

bool HttpDownloadToFile(const QUrl &url, const QString &file, int timeoutMs)
{
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return false;
    QString error;
    using TDownload = bool (*)(const QUrl &, const QString &, int);
    // The cast is unchecked, so the module's exported function must keep exactly this signature.
    auto download = reinterpret_cast<TDownload>(
        OnDemandSymbol(QStringLiteral("fendral_download.so"), "FendralHttpDownloadToFile", error));
    if (!download) {
        qCWarning(lcApp).noquote() << "No download:" << error;
        return false;
    }
    return download(url, file, timeoutMs);
}
