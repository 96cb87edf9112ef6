// SPDX-License-Identifier: MIT
// Whole runs of both programs under valgrind's memcheck, which counts every
// heap allocation of the process. The programs must make none, and neither
// may the runtime code that runs before main. The copies run here are linked
// dynamically, because valgrind sees allocations only through the dynamic
// linker.
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>

#include "programs.h"

namespace {

namespace fs = std::filesystem;

struct Heap {
    const char* name;
    const char* path;
    const char* input;
};

const Heap RUNS[] = {
    {"Ririvur", RIRIVUR_DYNAMIC_PATH, "alma\n1.5\n52\n"},
    {"Riravurare", RIRAVURARE_DYNAMIC_PATH, "123\n-5\n12abc\n0\n"},
};

void PrintTo(const Heap& heap, std::ostream* out)
{
    *out << heap.name;
}

// Returns N from valgrind's "total heap usage: N allocs" line, as written
// there ("1,024"), or "" if the report has no such line.
std::string allocation_count(std::string_view report)
{
    constexpr std::string_view LEAD = "total heap usage: ";
    std::size_t at = report.find(LEAD);
    if (at == std::string_view::npos)
        return "";
    std::string_view rest = report.substr(at + LEAD.size());
    std::size_t digits = std::min(rest.find_first_not_of("0123456789,"), rest.size());
    if (digits == 0 || !rest.substr(digits).starts_with(" allocs"))
        return "";
    return std::string(rest.substr(0, digits));
}

bool valgrind_installed()
{
    return std::system("valgrind --version >/dev/null 2>&1") == 0;
}

class HeapUse : public testing::TestWithParam<Heap> {};

TEST_P(HeapUse, NoAllocationInAWholeRun)
{
    if (sanitized())
        GTEST_SKIP() << "valgrind cannot run a program built with a sanitizer";
    if (!valgrind_installed())
        GTEST_SKIP() << "valgrind is not installed";
    const Heap& heap = GetParam();
    fs::path log = fs::temp_directory_path() /
                   ("e2e_heap." + std::to_string(getpid()) + "." + heap.name + ".log");
    Invocation invocation;
    invocation.command = {"valgrind", "--log-file=" + log.string(), "--error-exitcode=97",
                          "--leak-check=full", heap.path};
    invocation.chunks = {heap.input};
    invocation.timeout = milliseconds(120000);
    Outcome outcome = run(invocation);
    std::string report = file_contents(log);
    fs::remove(log);

    ASSERT_FALSE(outcome.timed_out);
    EXPECT_EQ(outcome.status(), 0) << report;
    std::string allocations = allocation_count(report);
    ASSERT_FALSE(allocations.empty()) << report;
    EXPECT_EQ(allocations, "0") << report;
}

INSTANTIATE_TEST_SUITE_P(Memcheck, HeapUse, testing::ValuesIn(RUNS),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
