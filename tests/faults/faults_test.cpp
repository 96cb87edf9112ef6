// SPDX-License-Identifier: MIT
// Both programs under the fault shim (fault_shim.cpp). Reads and writes that
// are interrupted by EINTR or cut short must not change the output, and the
// run must still succeed. Each case is compared with a run of the same
// program on the same input and channels without the shim.
//
// The faults must fall while the program is still reading and writing, not
// only at its start and its final flush. The inputs are sized from the
// buffers for that, and the shim's log shows when its faults fell.
//
// On pipes left non-blocking, the shim also interrupts the poll() waits that
// reads and writes then need. These must not change the output either.
//
// FAULTS_RIRIVUR and FAULTS_RIRAVURARE name other builds of the programs to
// run instead. They must be linked dynamically.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "harness.h"
#include "line_reader.h"
#include "test_support.h"
#include "text_output.h"

namespace {

struct Program {
    const char* name;
    const char* path;
    std::string input;
    // True if, to a file or a pipe, it writes only at its end, after its
    // last read.
    bool writes_only_at_end;
};

// Returns ririvur's input. Its lines end in CR LF, so that short reads split
// them. The CR of the quantity line, at offset 11, is the last byte of a read
// when reads are cut to 2 or to 3 bytes. A reader that took that CR for a
// character would reject the quantity.
std::string dialogue_input()
{
    return "kenyer\r\n1.5\r\n52\r\n";
}

// Returns riravurare's input: enough passes to fill the input chunk twice
// and the output buffer twice, whatever their sizes. Reads and writes are
// then cut and interrupted in the middle of the run. Each line is as long as
// an answer can be: spaces, then a number.
std::string reverser_input()
{
    const auto line_length = static_cast<std::size_t>(LINE_BUFFER_SIZE - 1);
    std::string input;
    for (std::size_t k = 1;
         input.size() < 2 * INPUT_CHUNK_SIZE || k * NUMBER_PROMPT.size() < 2 * OUTPUT_BUFFER_SIZE;
         ++k) {
        std::string number = std::to_string(k * 7919);
        input += repeated(' ', line_length - number.size()) + number + "\r\n";
    }
    return input + "0\r\n";
}

// Returns the path in the environment variable setting, or built if it is
// unset or empty. This lets the suite built here run another build's
// programs, such as the sanitizer build's.
const char* chosen(const char* setting, const char* built)
{
    const char* path = std::getenv(setting);
    return path != nullptr && *path != '\0' ? path : built;
}

const Program PROGRAMS[] = {
    {"ririvur", chosen("FAULTS_RIRIVUR", RIRIVUR_PATH), dialogue_input(), true},
    {"riravurare", chosen("FAULTS_RIRAVURARE", RIRAVURARE_PATH), reverser_input(), false},
};

void PrintTo(const Program& program, std::ostream* out)
{
    *out << program.name;
}

struct Faults {
    const char* name;
    std::vector<std::string> settings;
    bool interrupts;
    bool shortens;
};

const Faults FAULTS[] = {
    {"FirstCallsInterrupted", {"FAULT_READ_EINTR=3", "FAULT_WRITE_EINTR=3"}, true, false},
    {"ShortTransfers", {"FAULT_READ_MAX=3", "FAULT_WRITE_MAX=5"}, false, true},
    {"InterruptsBetweenShortTransfers",
     {"FAULT_READ_EINTR=1000", "FAULT_WRITE_EINTR=1000", "FAULT_EINTR_SPACING=1",
      "FAULT_READ_MAX=2", "FAULT_WRITE_MAX=7"},
     true,
     true},
};

void PrintTo(const Faults& faults, std::ostream* out)
{
    *out << faults.name;
}

// What the shim did to one kind of call, read from its log. A count that
// the log does not give reads as 0.
struct Tally {
    std::map<std::string, long> counts;

    long operator[](const std::string& name) const
    {
        auto found = counts.find(name);
        return found != counts.end() ? found->second : 0;
    }
};

// Returns the counts on the log's line for call ("read", "write",
// "poll_input" or "poll_output").
Tally tally_of(const std::string& log, const std::string& call)
{
    std::istringstream lines(log);
    Tally tally;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string word;
        if (!(words >> word) || word != call)
            continue;
        while (words >> word) {
            std::size_t equals = word.find('=');
            if (equals != std::string::npos)
                tally.counts[word.substr(0, equals)] = std::stol(word.substr(equals + 1));
        }
    }
    return tally;
}

// Returns a log path that no other run of this process uses.
std::filesystem::path unique_log_path()
{
    static int runs = 0;
    return std::filesystem::temp_directory_path() /
           ("fault_log." + std::to_string(getpid()) + "." + std::to_string(++runs));
}

// How standard input and output are connected: both through pipes, both
// through files, or input through a pipe and output to a terminal. On a
// terminal every message is a write of its own.
enum class Channel { pipe, file, terminal };

// Runs the program at path on input through channel, with the settings in
// environment added.
Outcome run_program(const char* path, const std::string& input, Channel channel,
                    const std::vector<std::string>& environment)
{
    static const Output OUTPUTS[] = {Output::pipe, Output::file, Output::terminal};
    Invocation invocation;
    invocation.command = {path};
    invocation.chunks = {input};
    invocation.input = channel == Channel::file ? Input::file : Input::pipe;
    invocation.output = OUTPUTS[static_cast<int>(channel)];
    invocation.environment = environment;
    return run(invocation);
}

const char* channel_name(Channel channel)
{
    static const char* const NAMES[] = {"Pipe", "File", "Terminal"};
    return NAMES[static_cast<int>(channel)];
}

void PrintTo(Channel channel, std::ostream* out)
{
    *out << channel_name(channel);
}

// Runs programs under the shim, which logs to a file of this test's own.
class Shimmed {
  protected:
    // Returns the environment for a run under the shim: the fault settings,
    // the dynamic linker's settings that load the shim, the log file, and an
    // option that stops a sanitizer's runtime objecting to a library loaded
    // ahead of it. The linker settings are those the configure step found;
    // macOS needs a second one to look every symbol up in load order.
    std::vector<std::string> shim_environment(const std::vector<std::string>& settings) const
    {
        std::vector<std::string> environment = settings;
        environment.push_back(std::string(PRELOAD_VARIABLE) + "=" + FAULT_SHIM_PATH);
        if (std::string_view(PRELOAD_EXTRA_SETTING) != "")
            environment.push_back(PRELOAD_EXTRA_SETTING);
        environment.push_back("FAULT_LOG=" + log_path.string());
        const char* asan = std::getenv("ASAN_OPTIONS");
        environment.push_back(std::string("ASAN_OPTIONS=") + (asan != nullptr ? asan : "") +
                              ":verify_asan_link_order=0");
        return environment;
    }

    ~Shimmed() { std::filesystem::remove(log_path); }

    std::filesystem::path log_path = unique_log_path();
};

using Case = std::tuple<Program, Faults, Channel>;

class UnderFaults : public testing::TestWithParam<Case>, protected Shimmed {};

TEST_P(UnderFaults, OutputAndStatusAsWithoutFaults)
{
    const auto& [program, faults, channel] = GetParam();
    Outcome plain = run_program(program.path, program.input, channel, {});
    ASSERT_EQ(plain.status(), 0);
    ASSERT_FALSE(plain.output.empty());

    Outcome faulty =
        run_program(program.path, program.input, channel, shim_environment(faults.settings));
    EXPECT_EQ(faulty.status(), 0);
    EXPECT_EQ(faulty.output.size(), plain.output.size());
    EXPECT_TRUE(faulty.output == plain.output) << "the output differs";

    // Without this check, the case would pass even if the shim had not been
    // loaded.
    std::string log = file_contents(log_path);
    Tally reads = tally_of(log, "read");
    Tally writes = tally_of(log, "write");
    for (const Tally& tally : {reads, writes}) {
        EXPECT_EQ(tally["interrupted"] > 0, faults.interrupts) << log;
        EXPECT_EQ(tally["shortened"] > 0, faults.shortens) << log;
    }
    // Without this check, every fault could fall on the first reads and the
    // final flush, and none in the middle of the run.
    EXPECT_GT(reads["before_last_write"], 0) << "no read hit before the last write\n" << log;
    if (channel == Channel::terminal || !program.writes_only_at_end) {
        EXPECT_GT(writes["before_last_read"], 0) << "no write hit before the last read\n" << log;
    }
}

std::string case_name(const testing::TestParamInfo<Case>& info)
{
    const auto& [program, faults, channel] = info.param;
    return std::string(program.name) + "_" + faults.name + "_" + channel_name(channel);
}

INSTANTIATE_TEST_SUITE_P(Faults, UnderFaults,
                         testing::Combine(testing::ValuesIn(PROGRAMS), testing::ValuesIn(FAULTS),
                                          testing::Values(Channel::pipe, Channel::file,
                                                          Channel::terminal)),
                         case_name);

// Standard input or output is a pipe left non-blocking, as another program
// sharing it may leave it. A read or write that finds the pipe not ready
// waits in poll(). A poll cut short by a signal must go on waiting: it must
// not end the input or drop output. The shim makes every other read or
// write on such a pipe find it not ready, as when the other side lags
// behind, and interrupts every other poll. The polls it lets through wait
// for real while the pipe is empty or full.
struct NonBlockingEnds {
    const char* name;
    bool input;
    bool output;
};

const NonBlockingEnds NON_BLOCKING_ENDS[] = {
    {"Input", true, false},
    {"Output", false, true},
    {"Both", true, true},
};

void PrintTo(const NonBlockingEnds& ends, std::ostream* out)
{
    *out << ends.name;
}

const std::vector<std::string> WAIT_FAULTS = {"FAULT_READ_EAGAIN=1000", "FAULT_WRITE_EAGAIN=1000",
                                              "FAULT_POLL_EINTR=1000", "FAULT_EINTR_SPACING=1"};

Outcome run_nonblocking(const Program& program, const NonBlockingEnds& ends,
                        const std::vector<std::string>& environment)
{
    Invocation invocation;
    invocation.command = {program.path};
    invocation.chunks = {program.input};
    invocation.nonblocking_input = ends.input;
    invocation.nonblocking_output = ends.output;
    invocation.environment = environment;
    return run(invocation);
}

using WaitCase = std::tuple<Program, NonBlockingEnds>;

class WaitingOnNonBlockingPipes : public testing::TestWithParam<WaitCase>, protected Shimmed {};

TEST_P(WaitingOnNonBlockingPipes, InterruptedPollsChangeNothing)
{
    const auto& [program, ends] = GetParam();
    Outcome plain = run_nonblocking(program, ends, {});
    ASSERT_EQ(plain.status(), 0);
    ASSERT_FALSE(plain.output.empty());

    Outcome faulty = run_nonblocking(program, ends, shim_environment(WAIT_FAULTS));
    EXPECT_EQ(faulty.status(), 0);
    EXPECT_EQ(faulty.output.size(), plain.output.size());
    EXPECT_TRUE(faulty.output == plain.output) << "the output differs";

    // Without this check, the case would pass even if the program never
    // waited.
    std::string log = file_contents(log_path);
    if (ends.input) {
        EXPECT_GT(tally_of(log, "read")["not_ready"], 0) << log;
        EXPECT_GT(tally_of(log, "poll_input")["interrupted"], 0) << log;
    }
    if (ends.output) {
        EXPECT_GT(tally_of(log, "write")["not_ready"], 0) << log;
        EXPECT_GT(tally_of(log, "poll_output")["interrupted"], 0) << log;
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, WaitingOnNonBlockingPipes,
                         testing::Combine(testing::ValuesIn(PROGRAMS),
                                          testing::ValuesIn(NON_BLOCKING_ENDS)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::get<1>(info.param).name;
                         });

} // namespace
