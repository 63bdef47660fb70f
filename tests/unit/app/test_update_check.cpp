// The update check against a small HTTP server on 127.0.0.1 that the test runs: the version
// numbers of the local and the server's file, the address forms, the failures, and the installer
// saved (never run) in the data folder.
#include "app/UpdateCheck.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Answers GET requests from a table of paths; any other path gets 404.
class TLocalHttpServer {
public:
    // Port 0 lets the system pick a free port, so Base() has to read the chosen one back. No
    // thread is started: requests are answered only while the test's own thread handles events,
    // which has to happen inside the call being tested.
    TLocalHttpServer()
    {
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *s = server_.nextPendingConnection()) {
                // The socket is the context object, so this connection ends with it. The
                // disconnected handler then deletes it through the event loop, not from within its
                // own signal.
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] { answer(s); });
                QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    QString Base() const { return QStringLiteral("127.0.0.1:%1").arg(server_.serverPort()); }
    QMap<QByteArray, QByteArray> Files;
    QList<QByteArray> Requested;

private:
    // A request may arrive in pieces, so the bytes are gathered per socket until the blank line
    // that ends the headers. The path is the second word: "GET /upd/verinfo.txt HTTP/1.1" gives
    // "/upd/verinfo.txt".
    void answer(QTcpSocket *s)
    {
        buffer_[s] += s->readAll();
        if (!buffer_[s].contains("\r\n\r\n"))
            return;
        const QByteArray path = buffer_[s].split(' ').value(1);
        buffer_.remove(s);
        // Noted before the lookup, so requests answered with 404 count too.
        Requested << path;
        const auto it = Files.constFind(path);
        const QByteArray body = it == Files.constEnd() ? QByteArray("missing") : *it;
        const QByteArray status = it == Files.constEnd() ? "404 Not Found" : "200 OK";
        s->write("HTTP/1.1 " + status + "\r\nContent-Length: " + QByteArray::number(body.size()) +
                 "\r\nConnection: close\r\n\r\n" + body);
        // Closes only after the pending bytes are written, so the answer is not cut short.
        s->disconnectFromHost();
    }
    QTcpServer server_;
    QMap<QTcpSocket *, QByteArray> buffer_;
};

class UpdateCheckTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(program_.isValid() && data_.isValid());
        check_.TimeoutMs = 5000;
    }
    // Replaces the local version file; opening for writing empties it first. The file is closed on
    // return, so the content is on disk before Check reads it. A failed assertion here leaves only
    // this helper, not the calling test.
    void Local(const QByteArray &content)
    {
        QFile f(program_.filePath("verinfo.txt"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    // Declared before check_, which is built from their paths: members are initialised in this
    // order.
    QTemporaryDir program_, data_;
    TLocalHttpServer http_;
    TUpdateCheck check_{program_.path(), data_.path()};
};

} // namespace

// An update is offered only when the server's number is the greater. A missing key counts as -1
// locally and -2 on the server, so two files without keys give no update, while a local file
// without one is older than a server's 1.
TEST_F(UpdateCheckTest, VersionFileTable)
{
    struct Row {
        const char *local;
        const char *server; // null: the server has no version file
        TUpdateCheckResult::TKind kind;
        int32_t l, w;
    } rows[] = {
        {"Dorvate=157\r\n", "Dorvate=158\r\nmore", TUpdateCheckResult::UpdateAvailable, 157, 158},
        {"Dorvate=157", "Dorvate=157", TUpdateCheckResult::NoUpdate, 157, 157},
        {"Dorvate=200", "Dorvate=158", TUpdateCheckResult::NoUpdate, 200, 158},
        {"Dorvate=157", "Version 2", TUpdateCheckResult::NoUpdate, 157, -2}, // no key on the server
        {"no key", "no key", TUpdateCheckResult::NoUpdate, -1, -2},
        {"no key", "Dorvate=1", TUpdateCheckResult::UpdateAvailable, -1, 1},
        {"Dorvate=15x", "Dorvate=158", TUpdateCheckResult::VerFileError, 0, 0},
        {"Dorvate=157", "Dorvate=", TUpdateCheckResult::VerFileError, 0, 0},
        {"Dorvate=157", nullptr, TUpdateCheckResult::ConnectionError, 0, 0},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(std::string(r.local) + " / " + (r.server ? r.server : "(none)"));
        Local(r.local);
        // Without this, the row with no server file would still be served the previous row's.
        http_.Files.clear();
        if (r.server)
            http_.Files["/upd/verinfo.txt"] = r.server;
        const TUpdateCheckResult res = check_.Check(http_.Base() + "/upd");
        EXPECT_EQ(res.Kind, r.kind);
        // For the error kinds the numbers in the table are placeholders and are not compared.
        if (r.kind == TUpdateCheckResult::UpdateAvailable || r.kind == TUpdateCheckResult::NoUpdate) {
            EXPECT_EQ(res.Local, r.l);
            EXPECT_EQ(res.Server, r.w);
            // The server's copy lies in the data folder, never in the program folder.
            EXPECT_TRUE(QFile::exists(data_.filePath("Webverinfo.txt")));
            EXPECT_FALSE(QFile::exists(program_.filePath("Webverinfo.txt")));
        }
    }
    // The list is never cleared between rows, so it comes to one request per row, the 404
    // included.
    EXPECT_EQ(http_.Requested.size(), 9);
}

TEST_F(UpdateCheckTest, NoLocalFileAsksNothingOfTheServer)
{
    EXPECT_EQ(check_.Check(http_.Base()).Kind, TUpdateCheckResult::NoLocalFile);
    EXPECT_TRUE(http_.Requested.isEmpty());
}

TEST_F(UpdateCheckTest, AddressForms)
{
    struct Row {
        const char *typed, *base;
        bool usable;
    } rows[] = {
        {"example.org/upd", "http://example.org/upd", true},
        {"http://example.org", "http://example.org", true},
        {"x http://example.org", "x http://example.org", false}, // holds "http://": used unchanged
        {"https://example.org/upd", "https://example.org/upd", true},
        {"HTTPS://example.org", "HTTPS://example.org", true},
        {"ftp://example.org", "ftp://example.org", false},
        {"file:///etc", "file:///etc", false},
        {"", "http://", false},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.typed);
        EXPECT_EQ(UpdateBaseAddress(r.typed), r.base);
        EXPECT_EQ(UpdateFileUrl(UpdateBaseAddress(r.typed), "verinfo.txt").isValid(), r.usable);
    }
    // A scheme that is refused reaches no download.
    Local("Dorvate=1");
    bool called = false;
    check_.Download = [&](const QUrl &, const QString &) { return called = true; };
    EXPECT_EQ(check_.Check("ftp://127.0.0.1/x").Kind, TUpdateCheckResult::ConnectionError);
    EXPECT_FALSE(called);
}

TEST_F(UpdateCheckTest, InstallerIsSavedInTheDataFolder)
{
    Local("Dorvate=1");
    http_.Files["/verinfo.txt"] = "Dorvate=2";
    // The explicit length of 14 keeps the zero byte and what follows; a plain C string would end
    // there.
    http_.Files["/_setup.exe"] = QByteArray("MZ\x90\x00 installer", 14);
    const TUpdateCheckResult res = check_.Check("http://" + http_.Base());
    ASSERT_EQ(res.Kind, TUpdateCheckResult::UpdateAvailable);
    const QString saved = check_.DownloadInstaller(res.Base);
    EXPECT_EQ(saved, data_.filePath("Zotrak_Setup.exe"));
    QFile f(saved);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), http_.Files["/_setup.exe"]);
    EXPECT_FALSE(f.permissions() & QFileDevice::ExeOwner); // saved, not made runnable

    http_.Files.remove("/_setup.exe");
    // Removes the first download, so a file found below could only come from the failed one.
    QFile::remove(saved);
    EXPECT_TRUE(check_.DownloadInstaller(res.Base).isEmpty());
    EXPECT_FALSE(QFile::exists(saved)); // a failed answer leaves no file
}

TEST(AboutInfo, ItemsAndVersion)
{
    EXPECT_EQ(AboutInfoItem(1, false), "%d.%d.%d.%d");
    EXPECT_EQ(AboutInfoItem(10, false), "verinfo.txt");
    // Adding 128 to the item number gives the same text as item 10 alone.
    EXPECT_EQ(AboutInfoItem(128 + 10, false), "verinfo.txt");
    EXPECT_EQ(AboutInfoItem(11, false), "_setup.exe");
    for (int n : {0, 5, 6, 7, 8, 9, 12, 127})
        EXPECT_TRUE(AboutInfoItem(n, false).isEmpty()) << n;
    // The version of the build, in four numbers.
    EXPECT_TRUE(QRegularExpression("^\\d+\\.\\d+\\.\\d+\\.\\d+$").match(AboutInfoItem(2, false)).hasMatch());
    // The expected version is read from the build script, so a new version needs no change here.
    QFile cmake(QStringLiteral(FENDRAL_SOURCE_DIR "/CMakeLists.txt"));
    ASSERT_TRUE(cmake.open(QIODevice::ReadOnly));
    const QRegularExpressionMatch m =
        QRegularExpression("project\\(Fendral VERSION ([0-9.]+)").match(QString::fromUtf8(cmake.readAll()));
    ASSERT_TRUE(m.hasMatch());
    // The added dot makes the last number match whole: 1.2.3 would not accept 1.2.30.4. What
    // follows the project's version is not compared.
    EXPECT_TRUE(AboutInfoItem(2, false).startsWith(m.captured(1) + '.')) << AboutInfoItem(2, false).toStdString();
}
