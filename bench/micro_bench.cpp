// SPDX-License-Identifier: MIT
// Micro-benchmarks of the answer input and the answer checks: the decimal
// conversions, the integer text form, the two checks and the line reader over
// an in-memory device. Texts of one kind are taken in turn from a table, so
// that no single text is learnt by the branch predictor.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "both_ways.h"
#include "checks.h"
#include "conversions.h"
#include "int_text.h"
#include "line_reader.h"

namespace {

using Texts = std::vector<std::string>;

// Fixed, so that every run measures the same texts.
constexpr std::mt19937::result_type SEED = 20240229;
constexpr std::size_t TABLE_SIZE = 1024;

std::string random_digits(std::mt19937& random, int count)
{
    std::uniform_int_distribution<int> digit('0', '9');
    std::string text;
    for (int i = 0; i < count; ++i)
        text += static_cast<char>(digit(random));
    return text;
}

// Decimal numbers of min to max digits, the first digit never 0.
Texts numbers(int min_digits, int max_digits)
{
    std::mt19937 random(SEED);
    std::uniform_int_distribution<int> length(min_digits, max_digits);
    std::uniform_int_distribution<int> first('1', '9');
    Texts texts;
    while (texts.size() < TABLE_SIZE)
        texts.push_back(static_cast<char>(first(random)) +
                        random_digits(random, length(random) - 1));
    return texts;
}

// 1 or 2, a point and 1 to max_fraction digits: what a user types.
Texts quantities(int max_fraction)
{
    std::mt19937 random(SEED);
    std::uniform_int_distribution<int> whole(1, 2);
    std::uniform_int_distribution<int> length(1, max_fraction);
    Texts texts;
    while (texts.size() < TABLE_SIZE)
        texts.push_back(std::to_string(whole(random)) + "." +
                        random_digits(random, length(random)));
    return texts;
}

// Exactly halfway between two doubles, where no shortcut can round.
Texts halfway_quantities()
{
    return {"1.00000000000000011102230246251565404236316680908203125",
            "1.99999999999999988897769753748434595763683319091796875", "9007199254740993"};
}

// Answers that a check rejects at a glance.
Texts malformed()
{
    return {"abc", "1,5", "-1", "1.5.", " 12", "12a", "", "1e3"};
}

// Calories with more zeros in front than any integer could hold.
Texts zero_padded_calories()
{
    Texts texts;
    for (const std::string& number : numbers(1, 4))
        texts.push_back(std::string(127 - number.size(), '0') + number);
    return texts;
}

// Each text with the same characters after it.
Texts suffixed(Texts texts, const std::string& suffix)
{
    for (std::string& text : texts)
        text += suffix;
    return texts;
}

// Calls function on each text in turn; a text is an item, its characters bytes.
template <class Function>
void over_texts(benchmark::State& state, Function function, const Texts& texts)
{
    std::size_t next = 0;
    std::int64_t bytes = 0;
    for (auto _ : state) {
        const std::string& text = texts[next];
        benchmark::DoNotOptimize(function(text.c_str()));
        bytes += static_cast<std::int64_t>(text.size());
        if (++next == texts.size())
            next = 0;
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(bytes);
}

void bm_text_to_int(benchmark::State& state, const Texts& texts)
{
    over_texts(state, text_to_int, texts);
}
BENCHMARK_CAPTURE(bm_text_to_int, short, numbers(1, 3));
BENCHMARK_CAPTURE(bm_text_to_int, bulk, numbers(1, 10));
BENCHMARK_CAPTURE(bm_text_to_int, full_line, numbers(127, 127));

// A line of riravurare read both ways: the number and its reverse.
void bm_text_to_int_both_ways(benchmark::State& state, const Texts& texts)
{
    // As riravurare reads them: in a line buffer, read as words up to its end.
    auto in_line_buffer = [](const char* text) {
        char line[LINE_BUFFER_SIZE] = {};
        std::strncpy(line, text, sizeof line - 1);
        return text_to_int_both_ways(line, sizeof line);
    };
    over_texts(state, in_line_buffer, texts);
}
BENCHMARK_CAPTURE(bm_text_to_int_both_ways, bulk, numbers(1, 10));
BENCHMARK_CAPTURE(bm_text_to_int_both_ways, full_line, numbers(127, 127));
BENCHMARK_CAPTURE(bm_text_to_int_both_ways, trailing_letter, suffixed(numbers(1, 10), "a"));

void bm_text_to_real(benchmark::State& state, const Texts& texts)
{
    over_texts(state, text_to_real, texts);
}
BENCHMARK_CAPTURE(bm_text_to_real, short, quantities(4));
BENCHMARK_CAPTURE(bm_text_to_real, long, quantities(40));
BENCHMARK_CAPTURE(bm_text_to_real, full_line, quantities(125));
BENCHMARK_CAPTURE(bm_text_to_real, halfway, halfway_quantities());

void bm_quantity_ok(benchmark::State& state, const Texts& texts)
{
    over_texts(state, quantity_ok, texts);
}
BENCHMARK_CAPTURE(bm_quantity_ok, short, quantities(4));
BENCHMARK_CAPTURE(bm_quantity_ok, full_line, quantities(125));
BENCHMARK_CAPTURE(bm_quantity_ok, malformed, malformed());

void bm_calories_ok(benchmark::State& state, const Texts& texts)
{
    over_texts(state, calories_ok, texts);
}
BENCHMARK_CAPTURE(bm_calories_ok, in_range, numbers(1, 4));
BENCHMARK_CAPTURE(bm_calories_ok, bulk, numbers(1, 10));
BENCHMARK_CAPTURE(bm_calories_ok, zero_padded, zero_padded_calories());
BENCHMARK_CAPTURE(bm_calories_ok, malformed, malformed());

// Values spread over the whole range (mostly ten digits), or small ones.
std::vector<std::int32_t> int_values(std::int32_t min, std::int32_t max)
{
    std::mt19937 random(SEED);
    std::uniform_int_distribution<std::int32_t> value(min, max);
    std::vector<std::int32_t> values(TABLE_SIZE);
    std::generate(values.begin(), values.end(), [&] { return value(random); });
    values.front() = min;
    values.back() = max;
    return values;
}

void bm_int_to_text(benchmark::State& state, const std::vector<std::int32_t>& values)
{
    char text[INT_TEXT_SIZE];
    std::size_t next = 0;
    std::int64_t bytes = 0;
    for (auto _ : state) {
        bytes += static_cast<std::int64_t>(int_to_text(values[next], text));
        benchmark::ClobberMemory();
        if (++next == values.size())
            next = 0;
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(bytes);
}
BENCHMARK_CAPTURE(bm_int_to_text, small, int_values(-999, 999));
BENCHMARK_CAPTURE(bm_int_to_text, full_range,
                  int_values(std::numeric_limits<std::int32_t>::min(),
                             std::numeric_limits<std::int32_t>::max()));

// A device that serves one prepared stream over and over: as much as asked
// for, as a pipe or a file does, or one line per read, as a console does.
struct MemoryDevice {
    std::string stream;
    bool line_per_read;
    std::size_t position = 0;
    std::int64_t served = 0;
};

long memory_read(void* device, unsigned char* bytes, std::size_t size)
{
    auto& memory = *static_cast<MemoryDevice*>(device);
    const char* from = memory.stream.data() + memory.position;
    std::size_t count = std::min(size, memory.stream.size() - memory.position);
    if (memory.line_per_read) {
        if (const void* lf = std::memchr(from, '\n', count))
            count = static_cast<std::size_t>(static_cast<const char*>(lf) - from) + 1;
    }
    std::memcpy(bytes, from, count);
    memory.position += count;
    if (memory.position == memory.stream.size())
        memory.position = 0;
    memory.served += static_cast<std::int64_t>(count);
    return static_cast<long>(count);
}

// About 64 KiB of lines, each ended by line_end.
std::string stream_of(const Texts& lines, const char* line_end)
{
    std::string stream;
    for (std::size_t i = 0; stream.size() < 65536; ++i)
        stream += lines[i % lines.size()] + line_end;
    return stream;
}

// One call is an item (an answer), whatever part of a line it gets.
void bm_read_answer(benchmark::State& state, std::string stream, bool console)
{
    MemoryDevice device{std::move(stream), console};
    TextInput input{memory_read, &device, console};
    char answer[LINE_BUFFER_SIZE];
    for (auto _ : state) {
        benchmark::DoNotOptimize(read_answer(input, answer, LINE_BUFFER_SIZE));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(device.served);
}
BENCHMARK_CAPTURE(bm_read_answer, pipe_bulk, stream_of(numbers(1, 10), "\n"), false);
BENCHMARK_CAPTURE(bm_read_answer, pipe_bulk_crlf, stream_of(numbers(1, 10), "\r\n"), false);
BENCHMARK_CAPTURE(bm_read_answer, pipe_over_long, stream_of(numbers(300, 300), "\n"), false);
BENCHMARK_CAPTURE(bm_read_answer, console_bulk, stream_of(numbers(1, 10), "\n"), true);
BENCHMARK_CAPTURE(bm_read_answer, console_bulk_crlf, stream_of(numbers(1, 10), "\r\n"), true);
BENCHMARK_CAPTURE(bm_read_answer, console_over_long, stream_of(numbers(300, 300), "\n"), true);

} // namespace
