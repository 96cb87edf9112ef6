// SPDX-License-Identifier: MIT
#include "launching.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>

#include "descriptors.h"
#include "run.h"

extern char** environ;

namespace fs = std::filesystem;

namespace harness {

namespace {

std::string name_of(const std::string& setting)
{
    return setting.substr(0, setting.find('='));
}

// This process's environment with the extra settings in place of any of the
// same name.
std::vector<std::string> merged_environment(const std::vector<std::string>& extra)
{
    std::vector<std::string> all = extra;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        std::string name = name_of(*entry);
        bool replaced = std::any_of(extra.begin(), extra.end(),
                                    [&](const std::string& e) { return name_of(e) == name; });
        if (!replaced)
            all.emplace_back(*entry);
    }
    return all;
}

// The executable's path: as given when it holds a slash, else the first
// match on PATH, looked up here because the child may only exec.
std::string executable_path(const std::string& name)
{
    if (name.find('/') != std::string::npos)
        return name;
    const char* path = std::getenv("PATH");
    for (const std::string& dir : split(path != nullptr ? path : "", ':')) {
        fs::path candidate = fs::path(dir) / name;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate.string();
    }
    return name;
}

// Moves fd clear of 0 to 3, or gives -1 for -1.
int moved(int fd)
{
    return fd >= 0 ? fcntl(fd, F_DUPFD_CLOEXEC, 10) : -1;
}

// Puts source on target, or leaves target closed for -1.
void place(int source, int target)
{
    if (source >= 0)
        dup2(source, target);
    else
        close(target);
}

// In the forked child: standard input and output, the launcher's report
// descriptor, SIGPIPE at its default whatever the tests do with it, then
// the program. All sources are first moved clear of the targets, so that
// none is overwritten by another and dup2 never meets equal descriptors,
// which would leave close-on-exec set.
[[noreturn]] void exec_child(const ExecImage& image, ChildStreams streams)
{
    int moved_in = moved(streams.in);
    int moved_out = moved(streams.out);
    int moved_report = moved(streams.report);
    place(moved_in, STDIN_FILENO);
    place(moved_out, STDOUT_FILENO);
    if (moved_report >= 0)
        dup2(moved_report, REPORT_FD);
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    sigaction(SIGPIPE, &default_action, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execve(image.path.c_str(), image.argv.data(), image.envp.data());
    _exit(127);
}

pid_t forked()
{
    pid_t child = fork();
    if (child < 0)
        fail("fork");
    return child;
}

} // namespace

std::vector<std::string> split(std::string_view text, char separator)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = std::min(text.find(separator, start), text.size());
        if (end > start)
            parts.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

ExecImage::ExecImage(const std::vector<std::string>& command,
                     const std::vector<std::string>& settings, bool launched)
{
    if (launched) {
        path = E2E_LAUNCH_PATH;
        arguments = {path, std::to_string(REPORT_FD)};
        arguments.insert(arguments.end(), settings.begin(), settings.end());
        arguments.emplace_back("--");
        arguments.push_back(executable_path(command.at(0)));
        variables = merged_environment({});
    }
    else {
        path = executable_path(command.at(0));
        arguments = {command.at(0)};
        variables = merged_environment(settings);
    }
    arguments.insert(arguments.end(), command.begin() + 1, command.end());
    for (std::string& a : arguments)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& v : variables)
        envp.push_back(v.data());
    envp.push_back(nullptr);
}

pid_t start_in_group(const ExecImage& image, ChildStreams streams)
{
    pid_t child = forked();
    if (child == 0) {
        setpgid(0, 0);
        exec_child(image, streams);
    }
    setpgid(child, child); // whichever of the two runs first
    return child;
}

pid_t start_in_session(const ExecImage& image, ChildStreams streams, int terminal)
{
    pid_t child = forked();
    if (child == 0) {
        setsid();
        if (terminal >= 0)
            ioctl(terminal, TIOCSCTTY, 0);
        exec_child(image, streams);
    }
    return child;
}

Watchdog::Watchdog(pid_t child, std::chrono::milliseconds timeout)
    : thread_([this, child, timeout] {
          std::unique_lock<std::mutex> lock(mutex_);
          if (!wake_.wait_for(lock, timeout, [this] { return stopped_; })) {
              fired_ = true;
              kill(-child, SIGKILL);
              kill(child, SIGKILL);
          }
      })
{
}

bool Watchdog::stop()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopped_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable())
        thread_.join();
    return fired_;
}

bool has_ended(pid_t child)
{
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == child;
}

void wait_for_end(pid_t child)
{
    siginfo_t info{};
    while (waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT) != 0)
        if (errno != EINTR)
            fail("waitid");
}

void reap(pid_t child, Outcome& outcome)
{
    int status = 0;
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR)
            fail("waitpid");
    outcome.exited = WIFEXITED(status);
    outcome.exit_code = outcome.exited ? WEXITSTATUS(status) : -1;
    outcome.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

} // namespace harness
