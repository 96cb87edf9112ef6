// SPDX-License-Identifier: MIT
// Whole runs of a program as its users meet it: exact bytes on standard
// input from a file, a pipe or a pipe written piece by piece, standard
// output captured from a pipe, a file or a pseudo-terminal, or sent to a
// device that fails.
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
    // O_NONBLOCK on the program's side of its input or output, as another
    // program sharing the pipe or terminal can leave it.
    bool nonblocking_input = false;
    bool nonblocking_output = false;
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
