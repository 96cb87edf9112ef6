// SPDX-License-Identifier: MIT
// Helpers shared by the end-to-end tests: how each program is run, the input
// channels a table row is run on, and how the output is checked.
//
// Environment variables choose what runs:
//   E2E_RIRIVUR, E2E_RIRAVURARE  program paths to run instead of the built ones
//   E2E_WRAPPER                  a command prefix, split at spaces, put in
//                                front of each program (valgrind ..., wine)
//   E2E_CRLF=1                   the programs end each output line with CR LF
//   E2E_SANITIZED=1              the programs carry a sanitizer's runtime
//
// Test names tell how a program is run. The suffixes _File, _Pipe and
// _ChunkedPipe mark runs through regular files and pipes only, and the gtest
// filter "*_File:*_Pipe:*_ChunkedPipe" selects exactly those. The suites:
//   Stepwise/, Pty, Mixed/, NonBlockingOutput  a terminal or non-blocking
//                                              devices; these watch the
//                                              program wait (see session.h)
//   Fault/, HugeLineFault                      stream faults
//   Memcheck/                                  the heap check, which runs
//                                              valgrind itself
//   Harness, OlderSystem                       checks of the harness itself
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "harness.h"
#include "test_support.h"

enum class Program { ririvur, riravurare };

// Returns whether the programs carry a sanitizer's runtime. They do when
// the tests were built with a sanitizer, since the programs get the same
// compiler flags, or when E2E_SANITIZED=1 says so.
bool sanitized();

// Returns the command line that runs program, the wrapper's words first.
std::vector<std::string> command_for(Program program);

// Returns whether E2E_WRAPPER puts a command in front of the programs.
bool wrapped();

// Returns text as the programs write it: each LF becomes CR LF under
// E2E_CRLF=1.
std::string as_written(std::string_view text);

// Returns how long a run may take: generous, and more so under a wrapper.
milliseconds patience();

// Returns an invocation of program with the given input, output and input
// chunks, and patience() as its timeout.
Invocation run_of(Program program, Input input, Output output,
                  std::vector<std::string> chunks = {});

// One row of a test table: the bytes on standard input, the exact output
// and the exit status. The input is one chunk, or the pieces that a chunked
// pipe writes one at a time.
struct Row {
    const char* name;
    std::vector<std::string> input;
    std::string output;
    int status = 0;
};

void PrintTo(const Row& row, std::ostream* out);
void PrintTo(Input input, std::ostream* out);
void PrintTo(Output output, std::ostream* out);
void PrintTo(Program program, std::ostream* out);

// The channels on which every row is run.
const Input ROW_CHANNELS[3] = {Input::file, Input::pipe, Input::chunked_pipe};

using RowCase = std::tuple<Row, Input>;

// Returns the test name: the row's name followed by "_File", "_Pipe" or
// "_ChunkedPipe".
std::string row_case_name(const testing::TestParamInfo<RowCase>& info);

// The input of a whole run, and the exact output it must produce.
struct Script {
    std::string input;
    std::string output;
};

// Returns a riravurare run that enters the numbers 1 to count, one a line,
// then 0. The lines cycle through eight forms: bare; with a minus, a plus or
// a space in front; ended by CR LF; nine or ten digits long; or followed by
// a letter.
Script numbers_session(int count);

// Runs program on the row through channel, with output to a pipe, and
// checks the exact output and the exit status. On a chunked pipe, a row of
// one chunk is written a line at a time.
void check_row(Program program, const Row& row, Input channel);
