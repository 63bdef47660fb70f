// The download module: one file over http or https with Qt's network access, loaded from beside
// the program by the About window's update check (HttpDownloadToFile), so Qt's network library is
// not loaded at every start.
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QTimer>
#include <QUrl>

// The caller has checked that url is an http or https address.
extern "C" Q_DECL_EXPORT bool FendralHttpDownloadToFile(const QUrl &url, const QString &file, int timeoutMs)
{
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(timeoutMs);
    QNetworkReply *reply = manager.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(timeoutMs + 1000, &loop, [reply] { reply->abort(); });
    if (!reply->isFinished())
        loop.exec();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    bool ok = reply->error() == QNetworkReply::NoError && status == 200;
    if (ok) {
        QDir().mkpath(QFileInfo(file).absolutePath());
        QSaveFile out(file);
        ok = out.open(QIODevice::WriteOnly) && out.write(reply->readAll()) >= 0 && out.commit();
    }
    reply->deleteLater();
    return ok;
}
