// The simulator program corvane-sim in a process of its own, for tests that connect the
// program's real road to it: started with a plain fork and exec (the child runs nothing of the
// test process before its exec), read until its "Ctrl+C" line, ended with SIGTERM.
#pragma once

#include <QRegularExpression>
#include <QString>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

class TSimProcess {
public:
    TSimProcess() = default;
    TSimProcess(const TSimProcess &) = delete;
    TSimProcess &operator=(const TSimProcess &) = delete;
    ~TSimProcess() { Stop(); }

    // Starts the program with the arguments (argv[0] the program path) and returns what it
    // printed up to its "Ctrl+C" line, or until 30 s passed (a loaded sanitizer build starts slowly).
    std::string Start(const std::vector<std::string> &args)
    {
        Stop();
        printed_.clear();
        int fds[2];
        if (pipe(fds) != 0)
            return {};
        std::vector<char *> argv;
        for (const std::string &a : args)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        pid_ = fork();
        if (pid_ == 0) {
            dup2(fds[1], STDOUT_FILENO);
            close(fds[0]);
            close(fds[1]);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(fds[1]);
        out_ = fds[0];
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (pid_ > 0 && printed_.find("Ctrl+C") == std::string::npos &&
               std::chrono::steady_clock::now() < deadline && TakeIn(100) != TakeInResult::Closed) {
        }
        return printed_;
    }

    // The setup string the simulator printed for its TCP port ("TCP 127.0.0.1:…"), or "".
    QString TcpSetup() const { return Match(QStringLiteral("setup: (TCP \\S+)")); }
    QString TcpPort() const { return Match(QStringLiteral("tcp: 127\\.0\\.0\\.1:(\\d+)")); }
    QString ComSetup() const { return Match(QStringLiteral("setup: (COM \\S+)")); }
    const std::string &Printed() const { return printed_; }
    // Takes in what the program has printed since (with -v, the telegrams sent on air) and
    // returns everything printed since its start.
    const std::string &ReadPrinted()
    {
        while (TakeIn(0) == TakeInResult::Read) {
        }
        return printed_;
    }

    void Stop()
    {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
        if (out_ >= 0) {
            close(out_);
            out_ = -1;
        }
    }

private:
    enum class TakeInResult { Read, Nothing, Closed };
    // Appends one piece of what the simulator printed, waiting up to waitMs for it.
    TakeInResult TakeIn(int waitMs)
    {
        pollfd p{out_, POLLIN, 0};
        if (out_ < 0)
            return TakeInResult::Closed;
        if (poll(&p, 1, waitMs) <= 0)
            return TakeInResult::Nothing;
        char buf[4096];
        const ssize_t n = read(out_, buf, sizeof buf);
        if (n <= 0)
            return TakeInResult::Closed;
        printed_.append(buf, size_t(n));
        return TakeInResult::Read;
    }
    QString Match(const QString &pattern) const
    {
        const auto m = QRegularExpression(pattern).match(QString::fromStdString(printed_));
        return m.hasMatch() ? m.captured(1) : QString();
    }

    pid_t pid_ = -1;
    int out_ = -1;
    std::string printed_;
};
