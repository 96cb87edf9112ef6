// Both programs under the fault shim: reads and writes interrupted by EINTR
// and cut short must change nothing in what the programs write, and the run
// must still succeed. Each case is compared with the same program on the same
// input and channel without the shim.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "harness.h"

namespace {

struct Program {
    const char* name;
    const char* path;
    std::string input;
};

// CR LF line ends, so that reads cut to a few bytes split them: the CR of the
// quantity line (offset 11) is the last byte of a 2-byte and of a 3-byte read,
// and a reader that took it for a character would reject the quantity.
std::string dialogue_input()
{
    return "kenyer\r\n1.5\r\n52\r\n";
}

// Enough passes for the output to fill the 4096-byte buffer many times, so
// that writes are cut and interrupted in the middle of the run too.
std::string reverser_input()
{
    std::string input;
    for (int k = 1; k <= 300; ++k)
        input += std::to_string(k * 7919) + "\r\n";
    return input + "0\r\n";
}

const Program PROGRAMS[] = {
    {"ririvur", RIRIVUR_PATH, dialogue_input()},
    {"riravurare", RIRAVURARE_PATH, reverser_input()},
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

// What the shim did to one kind of call, from its log.
struct Tally {
    long calls = 0;
    long interrupted = 0;
    long shortened = 0;
};

Tally tally_of(const std::string& log, const std::string& call)
{
    std::istringstream lines(log);
    Tally tally;
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(call + " ", 0) == 0)
            std::sscanf(line.c_str() + call.size(), " calls=%ld interrupted=%ld shortened=%ld",
                        &tally.calls, &tally.interrupted, &tally.shortened);
    return tally;
}

std::string read_file(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::filesystem::path unique_log_path()
{
    static int runs = 0;
    return std::filesystem::temp_directory_path() /
           ("fault_log." + std::to_string(getpid()) + "." + std::to_string(++runs));
}

// Standard input and output both through a pipe or both through a file.
enum class Channel { pipe, file };

Outcome run_program(const char* path, const std::string& input, Channel channel,
                    const std::vector<std::string>& environment)
{
    Invocation invocation;
    invocation.command = {path};
    invocation.chunks = {input};
    invocation.input = channel == Channel::pipe ? Input::pipe : Input::file;
    invocation.output = channel == Channel::pipe ? Output::pipe : Output::file;
    invocation.environment = environment;
    return run(invocation);
}

void PrintTo(Channel channel, std::ostream* out)
{
    *out << (channel == Channel::pipe ? "pipe" : "file");
}

using Case = std::tuple<Program, Faults, Channel>;

class UnderFaults : public testing::TestWithParam<Case> {
  protected:
    // The shim's settings, its log file, and a sanitizer runtime told not to
    // object to a library loaded in front of it.
    std::vector<std::string> shim_environment(const Faults& faults) const
    {
        std::vector<std::string> environment = faults.settings;
        environment.push_back(std::string("LD_PRELOAD=") + FAULT_SHIM_PATH);
        environment.push_back("FAULT_LOG=" + log_path.string());
        const char* asan = std::getenv("ASAN_OPTIONS");
        environment.push_back(std::string("ASAN_OPTIONS=") + (asan != nullptr ? asan : "") +
                              ":verify_asan_link_order=0");
        return environment;
    }

    void TearDown() override { std::filesystem::remove(log_path); }

    std::filesystem::path log_path = unique_log_path();
};

TEST_P(UnderFaults, OutputAndStatusAsWithoutFaults)
{
    const auto& [program, faults, channel] = GetParam();
    Outcome plain = run_program(program.path, program.input, channel, {});
    ASSERT_EQ(plain.status(), 0);
    ASSERT_FALSE(plain.output.empty());

    Outcome faulty = run_program(program.path, program.input, channel, shim_environment(faults));
    EXPECT_EQ(faulty.status(), 0);
    EXPECT_EQ(faulty.output, plain.output);

    // Without this the shim could have been left out and the case pass.
    std::string log = read_file(log_path);
    for (const char* call : {"read", "write"}) {
        Tally tally = tally_of(log, call);
        EXPECT_EQ(tally.interrupted > 0, faults.interrupts) << call << " in\n" << log;
        EXPECT_EQ(tally.shortened > 0, faults.shortens) << call << " in\n" << log;
    }
}

std::string case_name(const testing::TestParamInfo<Case>& info)
{
    const auto& [program, faults, channel] = info.param;
    return std::string(program.name) + "_" + faults.name +
           (channel == Channel::pipe ? "_Pipe" : "_File");
}

INSTANTIATE_TEST_SUITE_P(Faults, UnderFaults,
                         testing::Combine(testing::ValuesIn(PROGRAMS), testing::ValuesIn(FAULTS),
                                          testing::Values(Channel::pipe, Channel::file)),
                         case_name);

} // namespace
