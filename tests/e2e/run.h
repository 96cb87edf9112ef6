// SPDX-License-Identifier: MIT
// Runs a program from start to end with chosen standard streams. Input is
// exact bytes from a file, a pipe, or a pipe written piece by piece. Output
// is captured from a pipe, a file or a pseudo-terminal, or sent to a device
// that fails.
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
    chunked_pipe, // a pipe; each chunk is one write, made once the last is read
    closed,       // file descriptor 0 not open
    directory,    // a directory opened for reading: every read fails
    terminal,     // a pseudo-terminal typed at; only in a Session
};

enum class Output {
    pipe,        // captured through a pipe
    file,        // captured through a regular file
    full_device, // /dev/full: every write fails for want of space
    closed,      // file descriptor 1 not open
    gone_reader, // a pipe whose reading end was closed before the program started
    terminal,    // captured through a pseudo-terminal that passes the bytes unchanged
};

// Writes bytes to the program's standard input. Returns false once nobody
// reads them.
using InputSink = std::function<bool(std::string_view bytes)>;
// Produces standard input piece by piece while it is written, for input too
// large to hold in memory.
using InputProducer = std::function<void(const InputSink& write)>;

struct Invocation {
    // The executable (found on PATH when it has no slash) and its arguments,
    // a wrapper's words first when there is one.
    std::vector<std::string> command;
    // Standard input. A file or a pipe gets the chunks joined; a chunked
    // pipe gets one write per chunk.
    std::vector<std::string> chunks;
    // If set, used for a pipe instead of chunks.
    InputProducer produce;
    Input input = Input::pipe;
    Output output = Output::pipe;
    // Sets O_NONBLOCK on the program's input or output, as another program
    // sharing the pipe or terminal may leave it.
    bool nonblocking_input = false;
    bool nonblocking_output = false;
    // NAME=value settings added to the program's environment, replacing any
    // variable of the same name. They do not affect this process.
    std::vector<std::string> environment;
    // Only the last output_kept bytes of captured output are kept. All bytes
    // are counted in Outcome::output_size.
    std::size_t output_kept = std::numeric_limits<std::size_t>::max();
    // When this runs out, the program's process group is killed.
    milliseconds timeout{10000};
};

struct Outcome {
    bool exited = false; // true: exit_code is valid; false: signal ended it
    int exit_code = -1;
    int signal = 0;
    bool timed_out = false;
    std::string output;          // the kept bytes of captured output
    std::size_t output_size = 0; // every byte of captured output
    long max_rss_kb = 0;         // the program's peak resident memory; set by run() only

    // Returns the exit code, or 128 + the signal, as a shell reports it.
    int status() const { return exited ? exit_code : 128 + signal; }
};

// Runs one program until it ends or its timeout runs out, and returns how it
// went. Throws std::system_error if the harness itself fails (no pipe, no
// fork), never because of what the program does.
// The program is started through a small launcher. A child forked from this
// process would count this process's pages in its peak memory (wait4's
// ru_maxrss); a child forked from the launcher counts only its own.
Outcome run(const Invocation& invocation);

// Returns the words of a command prefix such as "valgrind --quiet", split
// at spaces.
std::vector<std::string> split_words(std::string_view text);
