// SPDX-License-Identifier: MIT
// Both programs on standard streams that fail or hold no input: no input at
// all, input that cannot be read, output that cannot be written, and a
// single line far larger than any buffer.
#include <algorithm>
#include <csignal>
#include <string>
#include <tuple>
#include <vector>

#include "programs.h"

namespace {

const std::string DIALOGUE_WITHOUT_ANSWERS = dialogue(NEM_JO, NEM_JO);

const char* program_name(Program program)
{
    return program == Program::ririvur ? "Ririvur" : "Riravurare";
}

// Standard input that yields nothing. Every read meets the end of input at
// once, so every answer is empty and neither program waits.
class StdinFault : public testing::TestWithParam<std::tuple<Program, Input>> {};

TEST_P(StdinFault, EveryAnswerEmpty)
{
    const auto& [program, input] = GetParam();
    Outcome outcome = run(run_of(program, input, Output::pipe));
    ASSERT_FALSE(outcome.timed_out);
    EXPECT_EQ(outcome.output,
              as_written(program == Program::ririvur ? DIALOGUE_WITHOUT_ANSWERS : pass("0", "0")));
    EXPECT_EQ(outcome.status(), 0);
}

INSTANTIATE_TEST_SUITE_P(Fault, StdinFault,
                         testing::Combine(testing::Values(Program::ririvur, Program::riravurare),
                                          testing::Values(Input::closed, Input::directory)),
                         [](const auto& info) {
                             return std::string(program_name(std::get<0>(info.param))) +
                                    (std::get<1>(info.param) == Input::closed ? "_Closed"
                                                                              : "_Directory");
                         });

struct Workload {
    const char* name;
    Program program;
    std::string input;
};

// A workload's output either fits in the output buffer, so that only the
// write at the end fails, or fills it many times over, so that writes fail
// while the program still has lines to read.
const Workload WORKLOADS[] = {
    {"RirivurDialogue", Program::ririvur, "alma\n1.5\n52\n"},
    {"RiravurareShort", Program::riravurare, "123\n0\n"},
    {"RiravurareLong", Program::riravurare, numbers_session(20000).input},
};

void PrintTo(const Workload& workload, std::ostream* out)
{
    *out << workload.name;
}

const char* output_name(Output output)
{
    switch (output) {
    case Output::full_device:
        return "DevFull";
    case Output::closed:
        return "Closed";
    default:
        return "GoneReader";
    }
}

// Output that cannot be written. The run must end and fail, without any
// message. When the reader has gone away, SIGPIPE may end it instead.
class StdoutFault : public testing::TestWithParam<std::tuple<Workload, Output>> {};

TEST_P(StdoutFault, RunFails)
{
    const auto& [workload, output] = GetParam();
    Outcome outcome = run(run_of(workload.program, Input::pipe, output, {workload.input}));
    ASSERT_FALSE(outcome.timed_out);
    if (output == Output::gone_reader && !outcome.exited)
        EXPECT_EQ(outcome.signal, SIGPIPE);
    else
        EXPECT_EQ(outcome.status(), 1);
}

INSTANTIATE_TEST_SUITE_P(Fault, StdoutFault,
                         testing::Combine(testing::ValuesIn(WORKLOADS),
                                          testing::Values(Output::full_device, Output::closed,
                                                          Output::gone_reader)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    output_name(std::get<1>(info.param));
                         });

// An upper bound for the peak memory of a program that holds no more than
// its fixed buffers.
constexpr long SMALL_KB = 2048;

// Returns a producer of count ones with no line feed. The line is made
// while it is written, so that neither this process nor the program needs
// to hold it.
InputProducer ones(std::size_t count)
{
    return [count](const InputSink& write) {
        const std::string block(1 << 16, '1');
        for (std::size_t left = count; left > 0;) {
            std::size_t part = std::min(left, block.size());
            if (!write(std::string_view(block).substr(0, part)))
                return;
            left -= part;
        }
    };
}

// A guard against hangs, not a speed limit. The line takes about a second
// on an idle machine, and a loaded machine may take many times that.
constexpr milliseconds HUGE_LINE_TIMEOUT{60000};

// Runs riravurare on count ones. Only the byte count and the end of the
// output are kept, since every full pass prints the same three messages.
Outcome reverse_ones(std::size_t count)
{
    Invocation invocation = run_of(Program::riravurare, Input::pipe, Output::pipe);
    invocation.produce = ones(count);
    invocation.output_kept = 4096;
    invocation.timeout = std::max(invocation.timeout, HUGE_LINE_TIMEOUT);
    return run(invocation);
}

// Returns the last 4096 bytes of the output, given the output of one full
// pass and of the end of the run.
std::string expected_tail(const std::string& full, const std::string& last)
{
    std::string tail = last;
    while (tail.size() < 4096)
        tail = full + tail;
    return tail.substr(tail.size() - 4096);
}

// Returns 2^28, or 2^21 under a wrapper, which runs the program many times
// slower. Both sizes leave one character for the last pass, since 2^7 is 1
// modulo 127.
std::size_t huge_line_size()
{
    return wrapped() ? std::size_t(1) << 21 : std::size_t(1) << 28;
}

TEST(HugeLineFault, RiravurareTakesItInPassesWithConstantMemory)
{
    const std::size_t size = huge_line_size();
    const std::string full = as_written(pass("-954437177", "-1908874354"));
    const std::string last = as_written(pass("1", "2") + pass("0", "0"));

    Outcome outcome = reverse_ones(size);
    ASSERT_FALSE(outcome.timed_out);
    EXPECT_EQ(outcome.status(), 0);
    EXPECT_EQ(outcome.output_size, (size / 127) * full.size() + last.size());
    EXPECT_EQ(outcome.output, expected_tail(full, last));

    // Memory is measured only in a plain build. A wrapper's own memory would
    // hide the program's. A sanitizer's runtime has memory of its own, which
    // grows with the calls made (it takes fake stacks in turn). A line of
    // 1 MiB already fills every buffer the program has, so a larger line
    // must not need more.
    if (!wrapped() && !sanitized()) {
        Outcome small = reverse_ones(std::size_t(1) << 20);
        EXPECT_LE(outcome.max_rss_kb, small.max_rss_kb + 256)
            << "peak memory grew with the line: " << small.max_rss_kb << " kB for 1 MiB, "
            << outcome.max_rss_kb << " kB for " << size / (1 << 20) << " MiB";
        EXPECT_LT(outcome.max_rss_kb, SMALL_KB);
    }
}

TEST(HugeLineFault, RirivurTakesThreeAnswersAndLeavesTheRest)
{
    Invocation invocation = run_of(Program::ririvur, Input::pipe, Output::pipe);
    invocation.produce = ones(huge_line_size());
    invocation.timeout = std::max(invocation.timeout, HUGE_LINE_TIMEOUT);
    Outcome outcome = run(invocation);
    ASSERT_FALSE(outcome.timed_out);
    EXPECT_EQ(outcome.status(), 0);
    EXPECT_EQ(outcome.output, as_written(DIALOGUE_WITHOUT_ANSWERS));
    if (!wrapped() && !sanitized()) {
        EXPECT_LT(outcome.max_rss_kb, SMALL_KB);
    }
}

} // namespace
