#include "harness.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <system_error>
#include <thread>

#include "test_support.h"

extern char** environ;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

[[noreturn]] void fail(const char* what)
{
    throw std::system_error(errno, std::generic_category(), what);
}

// A fresh directory for one run's files, removed with it.
struct TempDir {
    fs::path path;
    TempDir()
    {
        std::string pattern = (fs::temp_directory_path() / "e2e.XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            fail("mkdtemp");
        path = pattern;
    }
    ~TempDir()
    {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
};

// One file descriptor, closed with its owner.
class Fd {
  public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() { reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    void reset(int fd = -1)
    {
        if (fd_ >= 0)
            close(fd_);
        fd_ = fd;
    }

  private:
    int fd_ = -1;
};

void make_pipe(Fd& read_end, Fd& write_end)
{
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        fail("pipe2");
    read_end.reset(ends[0]);
    write_end.reset(ends[1]);
}

int open_or_fail(const char* path, int flags, mode_t mode = 0)
{
    int fd = open(path, flags | O_CLOEXEC, mode);
    if (fd < 0)
        fail(path);
    return fd;
}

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

// Where the launcher reports the program's peak memory, in its child.
constexpr int REPORT_FD = 3;

// Everything execve needs, built before fork: after it the child of a
// threaded process may only make async-signal-safe calls. A launched
// command runs through the launcher, which reports its peak memory and adds
// the settings to the program's environment alone.
struct ExecImage {
    std::string path;
    std::vector<std::string> arguments;
    std::vector<std::string> variables;
    std::vector<char*> argv;
    std::vector<char*> envp;

    ExecImage(const std::vector<std::string>& command, const std::vector<std::string>& settings,
              bool launched)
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
};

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

// In the forked child: standard input and output (-1 leaves one closed),
// the launcher's report descriptor, SIGPIPE at its default whatever the
// tests do with it, then the program. All sources are first moved clear of
// the targets, so that none is overwritten by another and dup2 never meets
// equal descriptors, which would leave close-on-exec set.
[[noreturn]] void exec_child(const ExecImage& image, int in, int out, int report)
{
    int moved_in = moved(in);
    int moved_out = moved(out);
    int moved_report = moved(report);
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

// Kills the program's process group if it runs past its time.
class Watchdog {
  public:
    Watchdog(pid_t child, milliseconds timeout)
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
    ~Watchdog() { stop(); }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

    // Stops watching; true when the program had to be killed.
    bool stop()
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

  private:
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopped_ = false;
    bool fired_ = false;
    std::thread thread_;
};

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

// Reaps the ended child and records how it ended.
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

bool write_all(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        ssize_t count = write(fd, bytes.data(), bytes.size());
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false; // the program ended without reading all of it
        bytes.remove_prefix(static_cast<std::size_t>(count));
    }
    return true;
}

// Waits until the program has read everything in the pipe, so that its next
// read can only see what is written next; false if it stopped reading.
bool wait_until_drained(int fd, Clock::time_point deadline)
{
    for (;;) {
        int waiting = 0;
        if (ioctl(fd, FIONREAD, &waiting) != 0 || waiting == 0)
            return true;
        pollfd event{fd, 0, 0};
        if (poll(&event, 1, 1) > 0 && (event.revents & POLLERR) != 0)
            return false;
        if (Clock::now() > deadline)
            return false;
    }
}

void feed(const Invocation& invocation, int fd)
{
    if (invocation.produce) {
        invocation.produce([fd](std::string_view bytes) { return write_all(fd, bytes); });
        return;
    }
    Clock::time_point deadline = Clock::now() + invocation.timeout;
    for (const std::string& chunk : invocation.chunks) {
        if (!write_all(fd, chunk))
            return;
        if (invocation.input == Input::chunked_pipe) {
            if (!wait_until_drained(fd, deadline))
                return;
            std::this_thread::sleep_for(milliseconds(2));
        }
    }
}

// Writes the program's standard input from a thread of its own, so that a
// program that writes much before it reads cannot stall on a full pipe.
class Feeder {
  public:
    Feeder(const Invocation& invocation, Fd& end)
    {
        if (end.get() >= 0)
            thread_ = std::thread([&invocation, &end] {
                feed(invocation, end.get());
                end.reset();
            });
    }
    ~Feeder() { join(); }
    Feeder(const Feeder&) = delete;
    Feeder& operator=(const Feeder&) = delete;
    void join()
    {
        if (thread_.joinable())
            thread_.join();
    }

  private:
    std::thread thread_;
};

// Drops all but the last limit bytes, in large steps while output comes.
void keep_tail(std::string& kept, std::size_t limit, std::size_t slack)
{
    if (kept.size() > limit && kept.size() - limit > slack)
        kept.erase(0, kept.size() - limit);
}

// Reads the program's output until it ends and the pipe is empty; a helper
// the program left behind holding the pipe open does not keep this waiting.
void collect(int fd, pid_t child, Outcome& outcome, std::size_t limit)
{
    char chunk[65536];
    for (;;) {
        pollfd event{fd, POLLIN, 0};
        int ready = poll(&event, 1, 20);
        if (ready < 0 && errno != EINTR)
            fail("poll");
        if (ready <= 0) {
            if (has_ended(child))
                return;
            continue;
        }
        ssize_t count = read(fd, chunk, sizeof chunk);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return;
        outcome.output.append(chunk, static_cast<std::size_t>(count));
        outcome.output_size += static_cast<std::size_t>(count);
        keep_tail(outcome.output, limit, 1 << 20);
    }
}

// The launcher's report; 0 when it was killed before it could make one.
long reported_peak(int fd)
{
    char text[32] = {};
    ssize_t count = read(fd, text, sizeof text - 1);
    return count > 0 ? std::atol(text) : 0;
}

std::string concatenated(const std::vector<std::string>& chunks)
{
    std::string all;
    for (const std::string& chunk : chunks)
        all += chunk;
    return all;
}

// The descriptors the child gets and the ends this process keeps.
struct Streams {
    Fd child_in, child_out, child_report;
    Fd feed_end, capture_end, report_end;
};

void open_input(const Invocation& invocation, const TempDir& dir, Streams& streams)
{
    switch (invocation.input) {
    case Input::file: {
        fs::path path = dir.path / "input";
        std::ofstream(path, std::ios::binary) << concatenated(invocation.chunks);
        streams.child_in.reset(open_or_fail(path.c_str(), O_RDONLY));
        break;
    }
    case Input::pipe:
    case Input::chunked_pipe:
        make_pipe(streams.child_in, streams.feed_end);
        break;
    case Input::closed:
        break;
    case Input::directory:
        streams.child_in.reset(open_or_fail(dir.path.c_str(), O_RDONLY | O_DIRECTORY));
        break;
    }
}

void open_output(const Invocation& invocation, const TempDir& dir, Streams& streams)
{
    switch (invocation.output) {
    case Output::pipe:
        make_pipe(streams.capture_end, streams.child_out);
        break;
    case Output::file:
        streams.child_out.reset(
            open_or_fail((dir.path / "output").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644));
        break;
    case Output::full_device:
        streams.child_out.reset(open_or_fail("/dev/full", O_WRONLY));
        break;
    case Output::closed:
        break;
    case Output::gone_reader: {
        Fd reader;
        make_pipe(reader, streams.child_out);
        break;
    }
    }
}

pid_t start(const ExecImage& image, const Streams& streams)
{
    pid_t child = fork();
    if (child < 0)
        fail("fork");
    if (child == 0) {
        setpgid(0, 0);
        exec_child(image, streams.child_in.get(), streams.child_out.get(),
                   streams.child_report.get());
    }
    setpgid(child, child); // whichever of the two runs first
    return child;
}

} // namespace

std::vector<std::string> split_words(std::string_view text)
{
    return split(text, ' ');
}

Outcome run(const Invocation& invocation)
{
    std::signal(SIGPIPE, SIG_IGN); // a program that stops reading must not end the tests
    TempDir dir;
    Streams streams;
    open_input(invocation, dir, streams);
    open_output(invocation, dir, streams);
    make_pipe(streams.report_end, streams.child_report);
    ExecImage image(invocation.command, invocation.environment, true);

    pid_t child = start(image, streams);
    Watchdog watchdog(child, invocation.timeout);
    streams.child_in.reset();
    streams.child_out.reset();
    streams.child_report.reset();
    Feeder feeder(invocation, streams.feed_end);

    Outcome outcome;
    if (streams.capture_end.get() >= 0)
        collect(streams.capture_end.get(), child, outcome, invocation.output_kept);
    wait_for_end(child);
    outcome.timed_out = watchdog.stop();
    reap(child, outcome);
    outcome.max_rss_kb = reported_peak(streams.report_end.get());
    feeder.join();
    if (invocation.output == Output::file) {
        outcome.output = file_contents(dir.path / "output");
        outcome.output_size = outcome.output.size();
    }
    keep_tail(outcome.output, invocation.output_kept, 0);
    return outcome;
}

namespace {

// Line editing and its extensions on, echo and output processing off, as
// the class comment says. Signal keys stay on as on a real console: only a
// Ctrl-Z quoted with Ctrl-V reaches the program as a byte.
termios console_settings()
{
    termios settings{};
    settings.c_iflag = ICRNL;
    settings.c_oflag = 0;
    settings.c_cflag = CS8 | CREAD | CLOCAL;
    settings.c_lflag = ICANON | IEXTEN | ISIG;
    settings.c_cc[VINTR] = 0x03;
    settings.c_cc[VQUIT] = 0x1C;
    settings.c_cc[VERASE] = 0x7F;
    settings.c_cc[VKILL] = 0x15;
    settings.c_cc[VEOF] = 0x04;
    settings.c_cc[VSUSP] = 0x1A;
    settings.c_cc[VLNEXT] = 0x16;
    settings.c_cc[VMIN] = 1;
    settings.c_cc[VTIME] = 0;
    cfsetispeed(&settings, B38400);
    cfsetospeed(&settings, B38400);
    return settings;
}

void set_close_on_exec(int fd)
{
    if (fcntl(fd, F_SETFD, FD_CLOEXEC) != 0)
        fail("fcntl");
}

} // namespace

Console::Console(const std::vector<std::string>& command,
                 const std::vector<std::string>& environment, milliseconds patience)
    : patience_(patience)
{
    std::signal(SIGPIPE, SIG_IGN);
    termios settings = console_settings();
    if (openpty(&master_, &slave_, nullptr, &settings, nullptr) != 0)
        fail("openpty");
    set_close_on_exec(master_);
    set_close_on_exec(slave_);
    ExecImage image(command, environment, false);
    child_ = fork();
    if (child_ < 0)
        fail("fork");
    if (child_ == 0) {
        // A session of its own with the terminal as its controlling one.
        setsid();
        ioctl(slave_, TIOCSCTTY, 0);
        exec_child(image, slave_, slave_, -1);
    }
}

Console::~Console()
{
    if (child_ > 0) {
        kill(child_, SIGKILL);
        waitpid(child_, nullptr, 0);
    }
    close(master_);
    close(slave_);
}

std::size_t Console::take(std::string& into, std::size_t count, milliseconds period)
{
    Clock::time_point deadline = Clock::now() + period;
    char chunk[4096];
    while (into.size() < count) {
        auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
        pollfd event{master_, POLLIN, 0};
        if (left <= 0 || poll(&event, 1, static_cast<int>(left)) <= 0)
            break;
        std::size_t room = std::min(sizeof chunk, count - into.size());
        ssize_t got = ::read(master_, chunk, room);
        if (got <= 0)
            break;
        into.append(chunk, static_cast<std::size_t>(got));
    }
    return into.size();
}

std::string Console::read(std::size_t count)
{
    std::string bytes;
    take(bytes, count, patience_);
    return bytes;
}

std::string Console::read_for(milliseconds period)
{
    std::string bytes;
    take(bytes, std::numeric_limits<std::size_t>::max(), period);
    return bytes;
}

void Console::type(std::string_view keys)
{
    if (!write_all(master_, keys))
        fail("typing on the terminal");
}

int Console::unread_input() const
{
    int waiting = -1;
    if (ioctl(slave_, FIONREAD, &waiting) != 0)
        fail("FIONREAD");
    return waiting;
}

bool Console::running() const
{
    return child_ > 0 && !has_ended(child_);
}

Outcome Console::finish()
{
    Outcome outcome;
    Clock::time_point deadline = Clock::now() + patience_;
    while (!has_ended(child_) && Clock::now() < deadline)
        take(outcome.output, std::numeric_limits<std::size_t>::max(), milliseconds(10));
    if (!has_ended(child_)) {
        outcome.timed_out = true;
        kill(child_, SIGKILL);
    }
    reap(child_, outcome);
    child_ = -1;
    // What it wrote before it ended is still in the terminal.
    take(outcome.output, std::numeric_limits<std::size_t>::max(), milliseconds(50));
    outcome.output_size = outcome.output.size();
    return outcome;
}
