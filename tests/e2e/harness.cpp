// SPDX-License-Identifier: MIT
#include "harness.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <utility>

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
    int release() { return std::exchange(fd_, -1); }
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

// A descriptor that becomes readable when the child ends (a pidfd), so that
// one poll waits for a stream and for the end together, with no timeout.
int end_of(pid_t child)
{
    auto fd = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
    if (fd < 0)
        fail("pidfd_open");
    return fd;
}

void set_nonblocking(int fd)
{
    int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0)
        fail("fcntl");
}

// Another descriptor of the same open file description.
int duplicate(int fd)
{
    int copy = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0)
        fail("fcntl");
    return copy;
}

void set_close_on_exec(int fd)
{
    if (fcntl(fd, F_SETFD, FD_CLOEXEC) != 0)
        fail("fcntl");
}

enum class Event { ready, ended, timed_out };

// Waits until fd is ready for event, or its other side is gone, or the
// program has ended, or timeout milliseconds have passed (-1: no limit).
Event wait_for(int fd, short event, int ended, int timeout)
{
    pollfd events[2] = {{fd, event, 0}, {ended, POLLIN, 0}};
    int ready = 0;
    while ((ready = poll(events, 2, timeout)) < 0)
        if (errno != EINTR)
            fail("poll");
    if (ready == 0)
        return Event::timed_out;
    return events[1].revents != 0 ? Event::ended : Event::ready;
}

int milliseconds_until(Clock::time_point deadline)
{
    auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::clamp<decltype(left)>(left, 0, 1 << 30));
}

// Writes bytes whole to this side of a non-blocking pipe or terminal,
// waiting for room while the program reads; false once the program has
// ended or nothing reads, so that a helper it left holding the pipe cannot
// keep this waiting.
bool write_all(int fd, std::string_view bytes, int ended)
{
    while (!bytes.empty()) {
        ssize_t count = write(fd, bytes.data(), bytes.size());
        if (count > 0)
            bytes.remove_prefix(static_cast<std::size_t>(count));
        else if (count < 0 && errno == EINTR)
            continue;
        else if (count < 0 && errno == EAGAIN && wait_for(fd, POLLOUT, ended, -1) == Event::ready)
            continue;
        else
            return false;
    }
    return true;
}

// A pipe of one page holds one write: it has room again only once the
// program has read all of it, so that waiting for room waits for the read.
void hold_one_write(int fd)
{
    if (fcntl(fd, F_SETPIPE_SZ, 1) < 0)
        fail("F_SETPIPE_SZ");
}

void feed(const Invocation& invocation, int fd, int ended)
{
    if (invocation.produce) {
        invocation.produce(
            [fd, ended](std::string_view bytes) { return write_all(fd, bytes, ended); });
        return;
    }
    for (const std::string& chunk : invocation.chunks) {
        if (!write_all(fd, chunk, ended))
            return;
        // Until the program has read this chunk whole, so that its next
        // read can only see the next one.
        if (invocation.input == Input::chunked_pipe &&
            wait_for(fd, POLLOUT, ended, -1) != Event::ready)
            return;
    }
}

// Writes the program's standard input from a thread of its own, so that a
// program that writes much before it reads cannot stall on a full pipe.
class Feeder {
  public:
    Feeder(const Invocation& invocation, Fd& end, int ended)
    {
        if (end.get() >= 0)
            thread_ = std::thread([&invocation, &end, ended] {
                feed(invocation, end.get(), ended);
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

// One read of what the program wrote, at most most bytes, added to into:
// the count, 0 when nothing is there now, -1 once nothing is left to come
// (a pipe's end, or EIO from a terminal whose other side is all closed).
// A terminal hands over what it still holds for this side before it
// answers that nothing is there.
long read_some(int fd, std::string& into, std::size_t most)
{
    char chunk[65536];
    for (;;) {
        ssize_t count = ::read(fd, chunk, std::min(sizeof chunk, most));
        if (count > 0) {
            into.append(chunk, static_cast<std::size_t>(count));
            return count;
        }
        if (count < 0 && errno == EINTR)
            continue;
        return count < 0 && errno == EAGAIN ? 0 : -1;
    }
}

// Drops all but the last limit bytes, in large steps while output comes.
void keep_tail(std::string& kept, std::size_t limit, std::size_t slack)
{
    if (kept.size() > limit && kept.size() - limit > slack)
        kept.erase(0, kept.size() - limit);
}

// Reads the program's output while it runs, and once it has ended, what is
// left until nothing is: every byte written before the end arrives, and a
// helper the program left behind holding the output open cannot keep this
// waiting.
void collect(int fd, int ended, Outcome& outcome, std::size_t limit)
{
    set_nonblocking(fd);
    bool running = true;
    for (;;) {
        long count = read_some(fd, outcome.output, SIZE_MAX);
        if (count < 0 || (count == 0 && !running))
            return;
        if (count > 0) {
            outcome.output_size += static_cast<std::size_t>(count);
            keep_tail(outcome.output, limit, 1 << 20);
        }
        else {
            running = wait_for(fd, POLLIN, ended, -1) == Event::ready;
        }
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

// Line editing and its extensions on, echo and output processing off, as
// the Session's comment says. Signal keys stay on as on a real console:
// only a Ctrl-Z quoted with Ctrl-V reaches the program as a byte.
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

void open_terminal(Fd& master, Fd& slave)
{
    int ends[2];
    termios settings = console_settings();
    if (openpty(&ends[0], &ends[1], nullptr, &settings, nullptr) != 0)
        fail("openpty");
    master.reset(ends[0]);
    slave.reset(ends[1]);
    set_close_on_exec(master.get());
    set_close_on_exec(slave.get());
}

// The descriptors the child gets and the ends this process keeps.
struct Descriptors {
    Fd child_in, child_out, child_report;
    Fd feed_end, capture_end, report_end;
};

void open_input(const Invocation& invocation, const TempDir& dir, Descriptors& fds)
{
    switch (invocation.input) {
    case Input::file: {
        fs::path path = dir.path / "input";
        std::ofstream(path, std::ios::binary) << concatenated(invocation.chunks);
        fds.child_in.reset(open_or_fail(path.c_str(), O_RDONLY));
        break;
    }
    case Input::pipe:
    case Input::chunked_pipe:
        make_pipe(fds.child_in, fds.feed_end);
        set_nonblocking(fds.feed_end.get());
        if (invocation.input == Input::chunked_pipe)
            hold_one_write(fds.feed_end.get());
        break;
    case Input::closed:
        break;
    case Input::directory:
        fds.child_in.reset(open_or_fail(dir.path.c_str(), O_RDONLY | O_DIRECTORY));
        break;
    case Input::terminal:
        throw std::invalid_argument("typed input needs a Session");
    }
}

void open_output(const Invocation& invocation, const TempDir& dir, Descriptors& fds)
{
    switch (invocation.output) {
    case Output::pipe:
        make_pipe(fds.capture_end, fds.child_out);
        break;
    case Output::file:
        fds.child_out.reset(
            open_or_fail((dir.path / "output").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644));
        break;
    case Output::full_device:
        fds.child_out.reset(open_or_fail("/dev/full", O_WRONLY));
        break;
    case Output::closed:
        break;
    case Output::gone_reader: {
        Fd reader;
        make_pipe(reader, fds.child_out);
        break;
    }
    case Output::terminal:
        open_terminal(fds.capture_end, fds.child_out);
        break;
    }
}

pid_t start(const ExecImage& image, const Descriptors& fds)
{
    pid_t child = fork();
    if (child < 0)
        fail("fork");
    if (child == 0) {
        setpgid(0, 0);
        exec_child(image, fds.child_in.get(), fds.child_out.get(), fds.child_report.get());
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
    Descriptors fds;
    open_input(invocation, dir, fds);
    open_output(invocation, dir, fds);
    make_pipe(fds.report_end, fds.child_report);
    ExecImage image(invocation.command, invocation.environment, true);

    pid_t child = start(image, fds);
    Fd ended(end_of(child));
    Watchdog watchdog(child, invocation.timeout);
    fds.child_in.reset();
    fds.child_out.reset();
    fds.child_report.reset();
    Feeder feeder(invocation, fds.feed_end, ended.get());

    Outcome outcome;
    if (fds.capture_end.get() >= 0)
        collect(fds.capture_end.get(), ended.get(), outcome, invocation.output_kept);
    wait_for_end(child);
    outcome.timed_out = watchdog.stop();
    reap(child, outcome);
    outcome.max_rss_kb = reported_peak(fds.report_end.get());
    feeder.join();
    if (invocation.output == Output::file) {
        outcome.output = file_contents(dir.path / "output");
        outcome.output_size = outcome.output.size();
    }
    keep_tail(outcome.output, invocation.output_kept, 0);
    return outcome;
}

namespace {

// Whether the pollfd array at address in process pid asks for event on fd.
bool polls_for(pid_t pid, unsigned long address, unsigned long count, int fd, short event)
{
    pollfd asked[8];
    if (count == 0 || count > std::size(asked))
        return false;
    iovec here{asked, count * sizeof(pollfd)};
    iovec there{reinterpret_cast<void*>(address), here.iov_len};
    if (process_vm_readv(pid, &here, 1, &there, 1, 0) != static_cast<ssize_t>(here.iov_len))
        return false;
    return std::any_of(asked, asked + count,
                       [&](const pollfd& p) { return p.fd == fd && (p.events & event) != 0; });
}

// Whether reading fd would find something now. A poll of a terminal hands
// its line discipline what is queued for it first.
bool has_input(int fd)
{
    pollfd ready{fd, POLLIN, 0};
    if (poll(&ready, 1, 0) < 0)
        fail("poll");
    return (ready.revents & POLLIN) != 0;
}

// One standard stream of a session: the terminal, or a pipe whose other
// end this process keeps, read from when the child writes.
void open_stream(bool on_terminal, const Fd& slave, Fd& child_end, Fd& kept_end, bool child_reads)
{
    if (on_terminal)
        child_end.reset(duplicate(slave.get()));
    else if (child_reads)
        make_pipe(child_end, kept_end);
    else
        make_pipe(kept_end, child_end);
}

bool is_poll(long call)
{
#ifdef SYS_poll
    if (call == SYS_poll)
        return true;
#endif
    return call == SYS_ppoll;
}

// Checks holds until it is true, or the program has ended, or the deadline
// passes. Nothing signals when a process falls asleep, so the condition is
// looked at again every millisecond; no verdict rests on the interval.
template <typename Condition>
bool wait_until(Condition holds, pid_t child, Clock::time_point deadline)
{
    for (;;) {
        if (has_ended(child))
            return false;
        if (holds())
            return true;
        if (Clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(milliseconds(1));
    }
}

} // namespace

Session::Session(const std::vector<std::string>& command, milliseconds patience, Streams streams)
    : streams_(streams), patience_(patience)
{
    std::signal(SIGPIPE, SIG_IGN);
    bool typed = streams.input == Input::terminal;
    bool shown = streams.output == Output::terminal;
    if ((!typed && streams.input != Input::pipe) || (!shown && streams.output != Output::pipe))
        throw std::invalid_argument("a session's streams are terminals or pipes");
    Fd master, slave, input_end, output_end, child_in, child_out;
    if (typed || shown)
        open_terminal(master, slave);
    open_stream(typed, slave, child_in, input_end, true);
    open_stream(shown, slave, child_out, output_end, false);
    if (streams.output_pipe_size > 0 &&
        fcntl(child_out.get(), F_SETPIPE_SZ, streams.output_pipe_size) < 0)
        fail("F_SETPIPE_SZ");
    if (streams.nonblocking_input)
        set_nonblocking(child_in.get());
    if (streams.nonblocking_output)
        set_nonblocking(child_out.get());

    ExecImage image(command, {}, false);
    child_ = fork();
    if (child_ < 0)
        fail("fork");
    if (child_ == 0) {
        // A session of its own, the terminal as its controlling one.
        setsid();
        if (typed || shown)
            ioctl(slave.get(), TIOCSCTTY, 0);
        exec_child(image, child_in.get(), child_out.get(), -1);
    }
    child_ended_ = end_of(child_);
    master_ = master.release();
    slave_ = slave.release();
    input_end_ = input_end.release();
    output_end_ = shown ? master_ : output_end.release();
    for (int fd : {master_, input_end_, output_end_})
        if (fd >= 0)
            set_nonblocking(fd);
}

Session::~Session()
{
    if (child_ > 0) {
        kill(child_, SIGKILL);
        waitpid(child_, nullptr, 0);
    }
    for (int fd : {master_, slave_, input_end_, child_ended_})
        if (fd >= 0)
            close(fd);
    if (output_end_ >= 0 && output_end_ != master_)
        close(output_end_);
}

void Session::type(std::string_view keys)
{
    int fd = streams_.input == Input::terminal ? master_ : input_end_;
    if (fd < 0 || !write_all(fd, keys, child_ended_))
        fail("typing");
}

std::string Session::read(std::size_t count)
{
    std::string bytes;
    Clock::time_point deadline = Clock::now() + patience_;
    bool running = true;
    while (bytes.size() < count) {
        long got = read_some(output_end_, bytes, count - bytes.size());
        if (got < 0 || (got == 0 && !running))
            break;
        if (got == 0) {
            Event event = wait_for(output_end_, POLLIN, child_ended_, milliseconds_until(deadline));
            if (event == Event::timed_out)
                break;
            running = event == Event::ready;
        }
    }
    return bytes;
}

bool Session::drain(std::string& into, std::size_t most)
{
    long got = 0;
    for (std::size_t taken = 0; taken < most; taken += static_cast<std::size_t>(got))
        if ((got = read_some(output_end_, into, most - taken)) <= 0)
            return got == 0;
    return true;
}

std::string Session::written(std::size_t most)
{
    std::string bytes;
    drain(bytes, most);
    return bytes;
}

bool Session::ended() const
{
    return child_ <= 0 || has_ended(child_);
}

// Typed keys reach the terminal's line discipline from a work queue, a
// moment after they are written; a poll of the terminal hands it what is
// queued first, and reports input while any line or Ctrl-D typed so far is
// unread (the count of unread bytes leaves out a Ctrl-D alone on its line).
// A pipe counts what was written to it.
bool Session::nothing_unread() const
{
    if (streams_.input == Input::terminal)
        return !has_input(slave_);
    int waiting = 0;
    if (input_end_ >= 0 && ioctl(input_end_, FIONREAD, &waiting) != 0)
        fail("FIONREAD");
    return waiting == 0;
}

// While the process sleeps, /proc/PID/syscall names the call it sleeps in
// and its arguments; "running" otherwise. A read (POLLIN) or write
// (POLLOUT) of fd counts, and so does a poll that waits for it on fd, as the
// programs wait on a descriptor left non-blocking. A process woken but not
// yet run still shows the call it slept in, so a caller pairs this with the
// stream's state, which such a process has not changed yet.
bool Session::blocked_on(int fd, short event) const
{
    std::ifstream in("/proc/" + std::to_string(child_) + "/syscall");
    std::string line;
    std::getline(in, line);
    long call = -1;
    unsigned long first = 0;
    unsigned long second = 0;
    if (std::sscanf(line.c_str(), "%ld %lx %lx", &call, &first, &second) != 3)
        return false;
    if (call == (event == POLLIN ? SYS_read : SYS_write))
        return first == static_cast<unsigned long>(fd);
    return is_poll(call) && polls_for(child_, first, second, fd, event);
}

bool Session::waits_for_input()
{
    return wait_until([this] { return nothing_unread() && blocked_on(STDIN_FILENO, POLLIN); },
                      child_, Clock::now() + patience_);
}

// The program sleeps for room while its last output is still unread; once
// this side has read it, that sleep is over, though /proc may not show it
// yet.
bool Session::waits_for_output_room()
{
    return wait_until(
        [this] { return has_input(output_end_) && blocked_on(STDOUT_FILENO, POLLOUT); }, child_,
        Clock::now() + patience_);
}

Outcome Session::finish()
{
    Outcome outcome;
    if (input_end_ >= 0) {
        close(input_end_);
        input_end_ = -1;
    }
    // The output is read while the program runs on, so that it cannot
    // stall on a full pipe or terminal.
    Clock::time_point deadline = Clock::now() + patience_;
    for (bool running = !ended(); running;) {
        int watched = drain(outcome.output) ? output_end_ : child_ended_;
        Event event = wait_for(watched, POLLIN, child_ended_, milliseconds_until(deadline));
        running = event == Event::ready;
        if (event == Event::timed_out) {
            outcome.timed_out = true;
            kill(child_, SIGKILL);
        }
    }
    reap(child_, outcome);
    child_ = -1;
    // Now only a helper the program left can hold the terminal: the reads
    // below take everything the program wrote, up to EIO once nobody holds
    // it, or until nothing is left while a helper does.
    if (slave_ >= 0) {
        close(slave_);
        slave_ = -1;
    }
    drain(outcome.output);
    outcome.output_size = outcome.output.size();
    return outcome;
}
