// SPDX-License-Identifier: MIT
// Runs a program as its users meet it: exact bytes on standard input from a
// file, a pipe or a pipe written piece by piece, standard output captured
// from a pipe, a file or a pseudo-terminal, or sent to a device that fails;
// and a session that gives input step by step while it watches the program
// wait, for console dialogues and devices left non-blocking.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

using std::chrono::milliseconds;

enum class Input {
    file,         // a regular file holding the bytes
    pipe,         // a pipe, the bytes written whole, then closed
    chunked_pipe, // a pipe, each chunk one write once the program has read the last
    closed,       // file descriptor 0 not open
    directory,    // a directory opened for reading: every read fails
    terminal,     // a pseudo-terminal, typed at: in a Session only
};

enum class Output {
    pipe,        // captured through a pipe
    file,        // captured through a regular file
    full_device, // /dev/full: every write fails for want of space
    closed,      // file descriptor 1 not open
    gone_reader, // a pipe whose reading end was closed before the program started
    terminal,    // captured through a pseudo-terminal that leaves the bytes as written
};

// Hands bytes to the program's standard input; false once nobody reads them.
using InputSink = std::function<bool(std::string_view bytes)>;
// Makes standard input as it is written, for input too large to hold.
using InputProducer = std::function<void(const InputSink& write)>;

struct Invocation {
    // The executable (found on PATH when it has no slash) and its arguments,
    // a wrapper's words first when there is one.
    std::vector<std::string> command;
    // Standard input: concatenated for a file or a pipe, one write each for
    // a chunked pipe.
    std::vector<std::string> chunks;
    // Replaces chunks for a pipe when set.
    InputProducer produce;
    Input input = Input::pipe;
    Output output = Output::pipe;
    // NAME=value settings that replace or extend this process's environment,
    // for the program alone.
    std::vector<std::string> environment;
    // Of captured output only the last so many bytes are kept; all are counted.
    std::size_t output_kept = std::numeric_limits<std::size_t>::max();
    // After this the program and its process group are killed.
    milliseconds timeout{10000};
};

struct Outcome {
    bool exited = false; // by exit(): exit_code is valid; otherwise signal ended it
    int exit_code = -1;
    int signal = 0;
    bool timed_out = false;
    std::string output;          // the kept bytes of captured output
    std::size_t output_size = 0; // every byte of captured output
    long max_rss_kb = 0;         // the program's own peak resident memory, from run only

    // The exit code, or 128 + the signal, as a shell reports it.
    int status() const { return exited ? exit_code : 128 + signal; }
};

// Runs one program to its end or to the timeout. Throws std::system_error
// when the machinery itself fails (no pipe, no fork), never for what the
// program does. The program is started through a small launcher: a child
// forked from this process would count this process's pages in its peak
// memory (wait4's ru_maxrss), one forked from the launcher counts its own.
Outcome run(const Invocation& invocation);

// Splits a command prefix such as "valgrind --quiet" at its spaces.
std::vector<std::string> split_words(std::string_view text);

// How a Session's standard streams are made. Input is a terminal or a pipe,
// output a terminal or a pipe; when both are the terminal, they are one open
// file description, so that either flag below sets both.
struct Streams {
    Input input = Input::terminal;
    Output output = Output::terminal;
    // O_NONBLOCK on the description the program reads or writes, as
    // another program sharing the device can leave it.
    bool nonblocking_input = false;
    bool nonblocking_output = false;
    // The capacity of an output pipe; 0 keeps the system's.
    int output_pipe_size = 0;
};

// A program run step by step, the way a person meets it: input typed or
// written while it runs, output read as it comes, and its waits seen as they
// happen, from the system call it sleeps in (/proc/PID/syscall).
//
// The terminal keeps line editing (ICANON), so a line reaches the program
// when Enter is typed, and its extensions (IEXTEN), so that Ctrl-V quotes
// the next key; Ctrl-D at the start of a line makes a read return nothing.
// It echoes nothing and leaves output unprocessed (no ECHO, no OPOST), so
// what is read from it is exactly what the program wrote. Enter is typed
// as CR and arrives as LF (ICRNL), as from a keyboard.
class Session {
  public:
    Session(const std::vector<std::string>& command, milliseconds patience, Streams streams = {});
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Keys typed on the terminal, or bytes written whole to the input pipe.
    void type(std::string_view keys);

    // The next count bytes the program writes, fewer if it ends or the
    // patience runs out first.
    std::string read(std::size_t count);

    // What the program has written and this has not read yet, at most most
    // bytes, without waiting for more.
    std::string written(std::size_t most = std::numeric_limits<std::size_t>::max());

    // Waits until the program sleeps reading standard input, or polling it,
    // with every typed line and every written byte taken: it waits for the
    // person. False when it ends or the patience runs out first.
    bool waits_for_input();

    // Waits until the program sleeps writing standard output, or polling it
    // for room. False when it ends or the patience runs out first.
    bool waits_for_output_room();

    // Closes the input (a pipe's end, or this side's hold on the terminal),
    // waits for the end of the program, killing it after the patience given,
    // and reads what it wrote to the end: the output not yet read and how
    // the program ended.
    Outcome finish();

  private:
    bool ended() const;
    bool nothing_unread() const;
    bool blocked_on(int fd, short event) const;
    // Reads what there is now, up to most bytes; false once nothing more
    // can come.
    bool drain(std::string& into, std::size_t most = std::numeric_limits<std::size_t>::max());

    Streams streams_;
    int master_ = -1;
    int slave_ = -1;       // kept open to look at the terminal's input queue
    int input_end_ = -1;   // this side of an input pipe
    int output_end_ = -1;  // where the output is read: the master or a pipe's end
    int child_ended_ = -1; // a pidfd, readable once the program has ended
    pid_t child_ = -1;
    milliseconds patience_;
};
