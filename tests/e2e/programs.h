// SPDX-License-Identifier: MIT
// The two programs as the end-to-end tests run them, and what the tests
// share: the channels a table row goes through and how its output is judged.
//
// The environment chooses what runs:
//   E2E_RIRIVUR, E2E_RIRAVURARE  the programs' paths instead of the built ones
//   E2E_WRAPPER                  a command prefix, split at spaces, put in
//                                front of each program (valgrind ..., wine)
//   E2E_CRLF=1                   the programs end each output line with CR LF
//   E2E_SANITIZED=1              the programs carry a sanitizer's runtime
// Test names carry their channel: the suffixes _File, _Pipe and _ChunkedPipe
// mark runs through regular files and pipes alone, and a gtest filter of
// "*_File:*_Pipe:*_ChunkedPipe" picks exactly those. Runs on a terminal or
// on non-blocking devices, which watch the program wait (see session.h),
// sit in the suites Stepwise/, Pty, Mixed/ and NonBlockingOutput; stream
// faults in suites under Fault/ and HugeLineFault; the heap check, which
// runs valgrind itself, under Memcheck/; the harness's own checks in Harness
// and OlderSystem.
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

// Whether the programs carry a sanitizer's runtime: built with the same
// compiler flags as the tests, or said so by E2E_SANITIZED=1.
bool sanitized();

// The program's command line, wrapper first.
std::vector<std::string> command_for(Program program);

// True when E2E_WRAPPER puts something in front of the programs.
bool wrapped();

// The output as the programs write it: each LF as CR LF under E2E_CRLF=1.
std::string as_written(std::string_view text);

// How long a run may take: generous, and more so under a wrapper.
milliseconds patience();

// A run of program with standard input and output as given.
Invocation run_of(Program program, Input input, Output output,
                  std::vector<std::string> chunks = {});

// One line of a table: the bytes on standard input (one chunk, or the
// pieces in which a chunked pipe writes them), the exact output and status.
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

// "<row name>_File", "_Pipe" or "_ChunkedPipe".
std::string row_case_name(const testing::TestParamInfo<RowCase>& info);

// A whole run's input and every byte it must print.
struct Script {
    std::string input;
    std::string output;
};

// riravurare given the numbers 1 to count, one a line, then 0: most of them
// bare, some signed, spaced, ended by CR LF, nine or ten digits long or
// followed by a letter.
Script numbers_session(int count);

// Runs the row through its channel, output to a pipe, and checks the exact
// output and the status. A row of one chunk is written to a chunked pipe a
// line at a time.
void check_row(Program program, const Row& row, Input channel);
