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

// Returns the name part of a NAME=value setting.
std::string name_of(const std::string& setting)
{
    return setting.substr(0, setting.find('='));
}

// Returns this process's environment with the extra settings added. An extra
// setting replaces any variable of the same name.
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

// Returns the path of the executable: name itself if it holds a slash,
// otherwise the first match on PATH. The search happens here, before the
// fork, because the child may do nothing but exec.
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

// Returns a close-on-exec copy of fd numbered 10 or above, or -1 for -1.
// The copy is clear of every descriptor that exec_child places.
int copy_above_targets(int fd)
{
    return fd >= 0 ? fcntl(fd, F_DUPFD_CLOEXEC, 10) : -1;
}

// Makes target a copy of source, or closes target if source is -1.
void place(int source, int target)
{
    if (source >= 0)
        dup2(source, target);
    else
        close(target);
}

// Runs in the forked child. Places standard input, standard output and the
// launcher's report descriptor, restores SIGPIPE to its default (the tests
// ignore it), unblocks all signals, and execs the program.
// Every source is first copied clear of the targets. Otherwise placing one
// stream could overwrite the source of another. It also means dup2 never
// gets two equal descriptors: dup2 would then do nothing and leave the
// close-on-exec flag set.
[[noreturn]] void exec_child(const ExecImage& image, ChildStreams streams)
{
    int in_copy = copy_above_targets(streams.in);
    int out_copy = copy_above_targets(streams.out);
    int report_copy = copy_above_targets(streams.report);
    place(in_copy, STDIN_FILENO);
    place(out_copy, STDOUT_FILENO);
    if (report_copy >= 0)
        dup2(report_copy, REPORT_FD);
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    sigaction(SIGPIPE, &default_action, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execve(image.path.c_str(), image.argv.data(), image.envp.data());
    _exit(127);
}

// Returns fork()'s result. Throws if fork fails.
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
    setpgid(child, child); // also here, since either process may run first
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
              // The child itself too, in case it has left its group.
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
