// SPDX-License-Identifier: MIT
#include "programs.h"

#include <cstdint>
#include <cstdlib>

namespace {

// The programs are built with the tests' compiler flags, sanitizer flags
// included. So this file's own build tells whether they carry a sanitizer.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define E2E_BUILT_WITH_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(E2E_BUILT_WITH_SANITIZER)
constexpr bool BUILT_WITH_SANITIZER = true;
#else
constexpr bool BUILT_WITH_SANITIZER = false;
#endif

// Returns the environment variable name, or "" if it is not set.
std::string setting(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// Returns the words of E2E_WRAPPER.
std::vector<std::string> wrapper()
{
    return split_words(setting("E2E_WRAPPER"));
}

// Returns text split after each LF. Bytes after the last LF form a last
// line of their own.
std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = std::min(text.find('\n', start), text.size() - 1) + 1;
        lines.push_back(text.substr(start, end - start));
        start = end;
    }
    return lines;
}

const char* channel_name(Input input)
{
    switch (input) {
    case Input::file:
        return "File";
    case Input::pipe:
        return "Pipe";
    case Input::chunked_pipe:
        return "ChunkedPipe";
    case Input::closed:
        return "ClosedInput";
    case Input::directory:
        return "DirectoryInput";
    case Input::terminal:
        return "Terminal";
    }
    return "?";
}

} // namespace

std::vector<std::string> command_for(Program program)
{
    std::vector<std::string> command = wrapper();
    std::string chosen = setting(program == Program::ririvur ? "E2E_RIRIVUR" : "E2E_RIRAVURARE");
    if (chosen.empty())
        chosen = program == Program::ririvur ? RIRIVUR_PATH : RIRAVURARE_PATH;
    command.push_back(chosen);
    return command;
}

bool sanitized()
{
    return BUILT_WITH_SANITIZER || setting("E2E_SANITIZED") == "1";
}

bool wrapped()
{
    return !wrapper().empty();
}

std::string as_written(std::string_view text)
{
    if (setting("E2E_CRLF") != "1")
        return std::string(text);
    std::string written;
    for (char c : text) {
        if (c == '\n')
            written += '\r';
        written += c;
    }
    return written;
}

milliseconds patience()
{
    return wrapped() ? milliseconds(120000) : milliseconds(10000);
}

Invocation run_of(Program program, Input input, Output output, std::vector<std::string> chunks)
{
    Invocation invocation;
    invocation.command = command_for(program);
    invocation.chunks = std::move(chunks);
    invocation.input = input;
    invocation.output = output;
    invocation.timeout = patience();
    return invocation;
}

namespace {

// Returns value modulo 2^32 as a signed 32-bit number, as the program's
// arithmetic wraps.
std::int32_t wrapped_32(long long value)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

// Returns the value of a string of decimal digits.
long long digits_value(const std::string& digits)
{
    long long value = 0;
    for (char digit : digits)
        value = value * 10 + (digit - '0');
    return value;
}

} // namespace

// The line forms take turns, so that answers that take the general path,
// not only bare numbers, meet the output buffer's edges too. The reverses of
// the ten-digit numbers wrap.
Script numbers_session(int count)
{
    Script script;
    for (int k = 1; k <= count; ++k) {
        std::string digits = std::to_string(k);
        long long number = k;
        std::string line = digits;
        switch (k % 8) {
        case 1:
            line = "-" + digits;
            number = -k;
            break;
        case 2:
            line = " " + digits;
            break;
        case 3:
            line = digits + "\r";
            break;
        case 4:
            number = 100000000LL + k;
            digits = line = std::to_string(number);
            break;
        case 5:
            number = 1000000000LL + k;
            digits = line = std::to_string(number);
            break;
        case 6:
            line = digits + "x";
            break;
        case 7:
            line = "+" + digits;
            break;
        default:
            break;
        }
        // Read backwards, the line starts with its digits, and a sign or
        // space after them is ignored. A line that ends in a letter starts
        // with it when reversed, so its reverse is 0.
        std::int32_t reverse =
            k % 8 == 6 ? 0 : wrapped_32(digits_value(std::string(digits.rbegin(), digits.rend())));
        script.input += line + "\n";
        script.output +=
            pass(std::to_string(reverse), std::to_string(wrapped_32(number + reverse)));
    }
    script.input += "0\n";
    script.output += pass("0", "0");
    return script;
}

void PrintTo(const Row& row, std::ostream* out)
{
    *out << row.name;
}

void PrintTo(Input input, std::ostream* out)
{
    *out << channel_name(input);
}

void PrintTo(Output output, std::ostream* out)
{
    static const char* const NAMES[] = {"OutputPipe",   "OutputFile", "DevFull",
                                        "ClosedOutput", "GoneReader", "OutputTerminal"};
    *out << NAMES[static_cast<int>(output)];
}

void PrintTo(Program program, std::ostream* out)
{
    *out << (program == Program::ririvur ? "ririvur" : "riravurare");
}

std::string row_case_name(const testing::TestParamInfo<RowCase>& info)
{
    return std::string(std::get<0>(info.param).name) + "_" + channel_name(std::get<1>(info.param));
}

void check_row(Program program, const Row& row, Input channel)
{
    std::vector<std::string> chunks = row.input;
    if (channel == Input::chunked_pipe && chunks.size() == 1)
        chunks = lines_of(chunks[0]);
    Outcome outcome = run(run_of(program, channel, Output::pipe, chunks));
    ASSERT_FALSE(outcome.timed_out);
    EXPECT_EQ(outcome.output, as_written(row.output));
    EXPECT_EQ(outcome.status(), row.status);
}
