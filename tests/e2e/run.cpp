// SPDX-License-Identifier: MIT
#include "run.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "descriptors.h"
#include "launching.h"
#include "program_end.h"
#include "system_checks.h"
#include "terminal.h"
#include "test_support.h"

namespace fs = std::filesystem;
using namespace harness;

namespace {

// A new temporary directory for one run's files. Removed with everything in
// it on destruction.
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

// The descriptors the child gets, and the ends this process keeps. Where a
// pipe's size cannot be set, unread_watch keeps a copy of a chunked pipe's
// reading end, to see when the program has read a whole chunk.
struct Descriptors {
    Fd child_in, child_out, child_report;
    Fd feed_end, capture_end, report_end;
    Fd unread_watch;
};

// Where this process writes the program's standard input, and the
// descriptors that tell it when the program has read what was written and
// when the program has ended.
struct Feed {
    int fd;
    int unread_watch; // -1 where the pipe holds one write: room then means read
    int ended;
};

// Waits until the program has read everything written to the pipe. Returns
// false if the program ends first.
// Where pipe sizes can be set, the pipe holds one page, so each chunk fills
// it. It has room again only once the program has read all of the chunk, so
// waiting for room waits for the read. Elsewhere the pipe's unread bytes are
// counted every millisecond, since nothing signals a read.
bool wait_until_read(const Feed& feed)
{
    if (feed.unread_watch < 0)
        return wait_for(feed.fd, POLLOUT, feed.ended, -1) == Event::ready;
    while (unread_bytes(feed.unread_watch) > 0) {
        if (is_readable(feed.ended))
            return false;
        std::this_thread::sleep_for(milliseconds(1));
    }
    return true;
}

// Writes the invocation's input to the pipe. Stops early once nobody reads.
void feed_input(const Invocation& invocation, const Feed& feed)
{
    if (invocation.produce) {
        invocation.produce(
            [&feed](std::string_view bytes) { return write_all(feed.fd, bytes, feed.ended); });
        return;
    }
    for (const std::string& chunk : invocation.chunks) {
        if (!write_all(feed.fd, chunk, feed.ended))
            return;
        // So that no read of the program sees two chunks at once.
        if (invocation.input == Input::chunked_pipe && !wait_until_read(feed))
            return;
    }
}

// Writes the program's standard input from a thread of its own, then closes
// the pipe. The thread lets input and output move at the same time: a
// program that writes much before it reads cannot stall on a full output
// pipe while this side waits to write its input.
class Feeder {
  public:
    Feeder(const Invocation& invocation, Descriptors& fds, int ended)
    {
        if (fds.feed_end.get() < 0)
            return;
        Feed feed{fds.feed_end.get(), fds.unread_watch.get(), ended};
        thread_ = std::thread([&invocation, &end = fds.feed_end, feed] {
            feed_input(invocation, feed);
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

// Drops all but the last limit bytes of kept, but only once more than slack
// bytes are over the limit. A large slack trims rarely while output arrives.
void keep_tail(std::string& kept, std::size_t limit, std::size_t slack)
{
    if (kept.size() > limit && kept.size() - limit > slack)
        kept.erase(0, kept.size() - limit);
}

// Reads the program's output while it runs. Once it has ended, reads what
// is left and stops as soon as nothing is there. So every byte written
// before the end arrives, and a helper that the program left behind holding
// the output open cannot keep this waiting.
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

// Returns the peak memory the launcher reported, or 0 if it was killed
// before it could report.
long reported_peak(int fd)
{
    char text[32] = {};
    ssize_t count = read(fd, text, sizeof text - 1);
    return count > 0 ? std::atol(text) : 0;
}

// Returns the chunks joined into one string.
std::string concatenated(const std::vector<std::string>& chunks)
{
    std::string all;
    for (const std::string& chunk : chunks)
        all += chunk;
    return all;
}

void open_input_pipe(const Invocation& invocation, Descriptors& fds)
{
    make_pipe(fds.child_in, fds.feed_end);
    set_nonblocking(fds.feed_end.get());
    if (invocation.input != Input::chunked_pipe)
        return;
    if (system_checks().pipe_sizes)
        set_pipe_size(fds.feed_end.get(), 1);
    else
        fds.unread_watch.reset(duplicate(fds.child_in.get()));
}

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
        open_input_pipe(invocation, fds);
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

void set_nonblocking_as_asked(const Invocation& invocation, const Descriptors& fds)
{
    if (invocation.nonblocking_input && fds.child_in.get() >= 0)
        set_nonblocking(fds.child_in.get());
    if (invocation.nonblocking_output && fds.child_out.get() >= 0)
        set_nonblocking(fds.child_out.get());
}

} // namespace

std::vector<std::string> split_words(std::string_view text)
{
    return split(text, ' ');
}

Outcome run(const Invocation& invocation)
{
    std::signal(SIGPIPE, SIG_IGN); // a program that stops reading must not kill the tests
    TempDir dir;
    Descriptors fds;
    open_input(invocation, dir, fds);
    open_output(invocation, dir, fds);
    set_nonblocking_as_asked(invocation, fds);
    make_pipe(fds.report_end, fds.child_report);
    ExecImage image(invocation.command, invocation.environment, true);

    pid_t child =
        start_in_group(image, {fds.child_in.get(), fds.child_out.get(), fds.child_report.get()});
    // Where no pidfd shows the program's end, the report pipe does: the
    // launcher writes to it once the program has ended. No helper that the
    // program leaves behind holds that pipe, since the launcher's copy is
    // close-on-exec.
    ProgramEnd end(child, fds.report_end.get());
    Watchdog watchdog(child, invocation.timeout);
    fds.child_in.reset();
    fds.child_out.reset();
    fds.child_report.reset();
    Feeder feeder(invocation, fds, end.descriptor());

    Outcome outcome;
    if (fds.capture_end.get() >= 0)
        collect(fds.capture_end.get(), end.descriptor(), outcome, invocation.output_kept);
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
