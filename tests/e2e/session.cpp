// SPDX-License-Identifier: MIT
#include "session.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <stdexcept>
#include <thread>

#include "descriptors.h"
#include "launching.h"
#include "program_end.h"
#include "sleeping_call.h"
#include "system_checks.h"
#include "terminal.h"

using namespace harness;

namespace {

// Makes one of the child's standard streams. On the terminal, child_end is a
// copy of the slave. Otherwise child_end is one end of a new pipe and
// kept_end the other; child_reads says which end the child gets.
void open_stream(bool on_terminal, const Fd& slave, Fd& child_end, Fd& kept_end, bool child_reads)
{
    if (on_terminal)
        child_end.reset(duplicate(slave.get()));
    else if (child_reads)
        make_pipe(child_end, kept_end);
    else
        make_pipe(kept_end, child_end);
}

// Sets the output pipe's capacity to asked where the system allows it.
// Returns the capacity the pipe has.
std::size_t sized_output_pipe(int child_end, int asked)
{
    if (asked > 0 && system_checks().pipe_sizes)
        return static_cast<std::size_t>(set_pipe_size(child_end, asked));
    return default_pipe_capacity();
}

// Returns true once holds() is true. Returns false if the program ends or
// the deadline passes first. Nothing signals when a process falls asleep,
// so the condition is checked again every millisecond. The interval only
// sets how soon a change is seen; no verdict depends on it.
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

// The descriptors a session's child gets, and those this side keeps.
struct harness::SessionEnds {
    Fd master, slave; // a terminal, when either stream is one
    Fd child_in, child_out;
    Fd input_end, output_end; // this side of pipes
    // Only where the sleep cannot be seen. input_watch is a copy of the input
    // pipe's reading end, to count the unread bytes: not every system counts
    // them at the writing end. output_watch is a copy of the output pipe's
    // writing end, to see when the pipe is full.
    Fd input_watch, output_watch;
    std::size_t output_capacity = 0;
};

namespace {

// Makes the child's streams, and this side's ends of them, as streams asks.
void open_ends(const Streams& streams, SessionEnds& ends)
{
    bool typed = streams.input == Input::terminal;
    bool shown = streams.output == Output::terminal;
    if ((!typed && streams.input != Input::pipe) || (!shown && streams.output != Output::pipe))
        throw std::invalid_argument("a session's streams are terminals or pipes");
    if (typed || shown)
        open_terminal(ends.master, ends.slave);
    open_stream(typed, ends.slave, ends.child_in, ends.input_end, true);
    open_stream(shown, ends.slave, ends.child_out, ends.output_end, false);
    bool watched = !system_checks().sleeping_calls;
    if (!typed && watched)
        ends.input_watch.reset(duplicate(ends.child_in.get()));
    if (!shown) {
        ends.output_capacity = sized_output_pipe(ends.child_out.get(), streams.output_pipe_size);
        if (watched)
            ends.output_watch.reset(duplicate(ends.child_out.get()));
    }
    if (streams.nonblocking_input)
        set_nonblocking(ends.child_in.get());
    if (streams.nonblocking_output)
        set_nonblocking(ends.child_out.get());
}

void close_if_open(int& fd)
{
    if (fd >= 0)
        close(fd);
    fd = -1;
}

} // namespace

Session::Session(const std::vector<std::string>& command, milliseconds patience, Streams streams)
    : streams_(streams), patience_(patience)
{
    std::signal(SIGPIPE, SIG_IGN);
    SessionEnds ends;
    open_ends(streams, ends);
    ExecImage image(command, {}, false);
    child_ =
        start_in_session(image, {ends.child_in.get(), ends.child_out.get(), -1}, ends.slave.get());
    end_ = std::make_unique<ProgramEnd>(child_);
    keep(ends);
}

void Session::keep(SessionEnds& ends)
{
    bool shown = streams_.output == Output::terminal;
    master_ = ends.master.release();
    slave_ = ends.slave.release();
    input_end_ = ends.input_end.release();
    output_end_ = shown ? master_ : ends.output_end.release();
    input_watch_ = ends.input_watch.release();
    output_watch_ = ends.output_watch.release();
    output_capacity_ = ends.output_capacity;
    for (int fd : {master_, input_end_, output_end_})
        if (fd >= 0)
            set_nonblocking(fd);
}

Session::~Session()
{
    if (child_ > 0) {
        kill(child_, SIGKILL);
        end_.reset();
        waitpid(child_, nullptr, 0);
    }
    close_descriptors();
}

void Session::close_descriptors()
{
    if (output_end_ == master_)
        output_end_ = -1;
    for (int* fd : {&master_, &slave_, &input_end_, &output_end_, &input_watch_, &output_watch_})
        close_if_open(*fd);
}

// After finish(), the program is gone and an input pipe is closed. No write
// is made then, so errno says nothing about it and is not reported.
void Session::type(std::string_view keys)
{
    int fd = streams_.input == Input::terminal ? master_ : input_end_;
    if (fd < 0 || !end_)
        throw std::logic_error("typing after the session finished");
    if (!write_all(fd, keys, end_->descriptor()))
        fail("typing");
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
    std::string bytes = arrived_.substr(0, most);
    arrived_.erase(0, bytes.size());
    drain(bytes, most - bytes.size());
    return bytes;
}

// Typed keys reach the terminal's line discipline through a work queue, a
// moment after they are written. A poll of the terminal first hands over
// what is queued, then reports input while any typed line or Ctrl-D is
// unread. A poll is used because the count of unread bytes misses a Ctrl-D
// alone on its line. On a pipe, the unread bytes are counted.
bool Session::nothing_unread() const
{
    if (streams_.input == Input::terminal)
        return !has_input(slave_);
    int counted = input_watch_ >= 0 ? input_watch_ : input_end_;
    return counted < 0 || unread_bytes(counted) == 0;
}

bool Session::shown_arrived(std::size_t size)
{
    drain(arrived_);
    return arrived_.size() >= size;
}

bool Session::waits_for_input(std::string_view shown)
{
    Clock::time_point deadline = Clock::now() + patience_;
    if (system_checks().sleeping_calls)
        return wait_until(
            [this] { return nothing_unread() && sleeps_on(child_, STDIN_FILENO, POLLIN); }, child_,
            deadline);
    return wait_until(
        [this, size = shown.size()] { return shown_arrived(size) && nothing_unread(); }, child_,
        deadline);
}

// The unread output is part of the condition: once this side reads it, the
// program's sleep is over, though /proc may still show it for a moment.
// Where the sleep cannot be seen, a device with no room stands in for it: a
// program with more to write must wait there.
bool Session::waits_for_output_room()
{
    Clock::time_point deadline = Clock::now() + patience_;
    if (system_checks().sleeping_calls)
        return wait_until(
            [this] { return has_input(output_end_) && sleeps_on(child_, STDOUT_FILENO, POLLOUT); },
            child_, deadline);
    int device = output_watch_ >= 0 ? output_watch_ : slave_;
    return wait_until([this, device] { return has_input(output_end_) && !has_room(device); },
                      child_, deadline);
}

void Session::reap_child(Outcome& outcome)
{
    end_.reset();
    reap(child_, outcome);
    child_ = -1;
}

Outcome Session::finish()
{
    Outcome outcome;
    outcome.output = std::move(arrived_);
    arrived_.clear();
    close_if_open(input_end_);
    // Output is read while the program runs, so that it cannot stall on a
    // full pipe or terminal.
    Clock::time_point deadline = Clock::now() + patience_;
    int ended = end_->descriptor();
    for (bool running = !has_ended(child_); running;) {
        int watched = drain(outcome.output) ? output_end_ : ended;
        Event event = wait_for(watched, POLLIN, ended, milliseconds_until(deadline));
        running = event == Event::ready;
        if (event == Event::timed_out) {
            outcome.timed_out = true;
            kill(child_, SIGKILL);
        }
    }
    reap_child(outcome);
    // The program has ended, so only a helper it left behind can still hold
    // the terminal or the pipe. The reads below stop at EIO or the pipe's
    // end, or, while a helper holds it, as soon as nothing is left. Either
    // way they get everything the program wrote.
    close_if_open(slave_);
    close_if_open(output_watch_);
    drain(outcome.output);
    outcome.output_size = outcome.output.size();
    return outcome;
}
