// A virtual X server of a benchmark's own (Xvfb, when installed), for a machine without a
// display: the program is measured on a window system, as a person meets it, at a laptop's screen
// size (1366x768).
#pragma once

#include <string>

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace bench {

// Started by Start and ended with the object.
class TVirtualDisplay {
public:
    ~TVirtualDisplay()
    {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    // The display's name (":N"), empty when none could be started.
    std::string Start()
    {
        for (int n = 171; n < 200; ++n) {
            const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
            const std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
            struct stat st {};
            if (stat(socket.c_str(), &st) == 0 || stat(lock.c_str(), &st) == 0)
                continue;
            const std::string name = ":" + std::to_string(n);
            posix_spawn_file_actions_t fa;
            posix_spawn_file_actions_init(&fa);
            posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
            posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
            char *argv[] = {const_cast<char *>("Xvfb"),        const_cast<char *>(name.c_str()),
                            const_cast<char *>("-screen"),     const_cast<char *>("0"),
                            const_cast<char *>("1366x768x24"), const_cast<char *>("-nolisten"),
                            const_cast<char *>("tcp"),         nullptr};
            const int spawned = posix_spawnp(&pid_, "Xvfb", &fa, nullptr, argv, environ);
            posix_spawn_file_actions_destroy(&fa);
            if (spawned != 0) {
                pid_ = 0;
                return {};
            }
            // Ready when its socket is there; the deadline only guards a server that never comes.
            for (int i = 0; i < 500; ++i) {
                if (stat(socket.c_str(), &st) == 0)
                    return name;
                if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
                    pid_ = 0;
                    break; // it ended (the number was taken after all): try the next
                }
                usleep(20000);
            }
            if (pid_ > 0)
                return {};
        }
        return {};
    }

private:
    pid_t pid_ = 0;
};

} // namespace bench
