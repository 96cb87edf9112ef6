// SPDX-License-Identifier: MIT
// Fuzz target: checks the line reader against a plain model of the text
// rules. The fuzz data chooses the device (console or pipe), the buffer size
// of each call, whether each call first tries to take its line where it
// lies in the chunk, and what each read returns: bytes, the end of input,
// or a failure.
//
// Data layout:
//   byte 0      bit 0 set: a console; bit 1 set: lines are taken where
//               they lie wherever the bytes ahead allow
//   byte 1      1 + its value modulo 8 is the count of size bytes
//   size bytes  bit 7 set: LINE_BUFFER_SIZE; otherwise 1 + the low four bits
//   reads       each a control byte: 0xFF a failure, 0xFE the end of input,
//               otherwise a length followed by that many bytes
#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "line_in_place.h"
#include "line_reader.h"

namespace {

constexpr unsigned char LF = '\n';
constexpr unsigned char CR = '\r';
constexpr unsigned char CTRL_Z = 0x1A;
constexpr int END = -1;

struct Read {
    long result; // what the read returns: a count, 0 or -1
    std::vector<unsigned char> bytes;
};

struct Script {
    bool console = false;
    bool in_place = false;
    std::vector<int> sizes;
    std::vector<Read> reads;
};

// Returns the script that the data describes. A length that runs past the
// end of the data is cut short.
Script parse(const std::uint8_t* data, std::size_t size)
{
    Script script;
    std::size_t at = 0;
    auto take = [&]() -> int { return at < size ? data[at++] : -1; };
    int flags = std::max(take(), 0);
    script.console = (flags & 1) != 0;
    script.in_place = (flags & 2) != 0;
    int count = 1 + (std::max(take(), 0) % 8);
    for (int k = 0; k < count; ++k) {
        int b = std::max(take(), 0);
        script.sizes.push_back((b & 0x80) != 0 ? LINE_BUFFER_SIZE : 1 + (b & 0x0F));
    }
    for (int control = take(); control >= 0; control = take()) {
        Read read{control == 0xFF ? -1 : 0, {}};
        if (control < 0xFE) {
            std::size_t length =
                std::min<std::size_t>(static_cast<std::size_t>(control), size - at);
            read.bytes.assign(data + at, data + at + length);
            read.result = static_cast<long>(length);
            at += length;
        }
        script.reads.push_back(read);
    }
    return script;
}

// The scripted device. It returns the scripted reads in order, then the end
// of input forever, and counts the reads made.
struct Device {
    const std::vector<Read>* reads;
    std::size_t made = 0;
};

// Makes the device's next read. Checks that the reader asks for at least
// one byte and has room for the read's bytes.
long scripted_read(void* device, unsigned char* bytes, std::size_t size)
{
    auto& d = *static_cast<Device*>(device);
    FUZZ_CHECK(size > 0, "read asked for no bytes");
    std::size_t index = d.made++;
    if (index >= d.reads->size())
        return 0;
    const Read& read = (*d.reads)[index];
    FUZZ_CHECK(read.bytes.size() <= size, "read of %zu bytes into %zu", read.bytes.size(), size);
    std::copy(read.bytes.begin(), read.bytes.end(), bytes);
    return read.result;
}

// One unit of text as the reader must see it: a byte, or an end of input.
// reads is how many reads the reader needs to make before it knows it.
struct Token {
    int byte;
    std::size_t reads;
};

// Returns the text that the script's reads make under the text rules,
// followed by trailing_ends ends of input. The rules:
// - Ctrl-Z drops the rest of its read. On a pipe it also ends the input for
//   good.
// - A read that delivers nothing, or fails, is one end of input.
// - CR LF is one LF, even when they come in different reads.
// - A CR that ends a read is known only after the next read.
std::vector<Token> text_of(const Script& script, std::size_t trailing_ends)
{
    std::vector<Token> text;
    bool closed = false;
    bool cr_waiting = false;
    std::size_t made = 0;
    std::size_t total = script.reads.size() + trailing_ends;
    for (; made < total && !closed;) {
        std::vector<unsigned char> bytes;
        if (made < script.reads.size())
            bytes = script.reads[made].bytes;
        ++made;
        auto stop = std::find(bytes.begin(), bytes.end(), CTRL_Z);
        if (stop != bytes.end()) {
            bytes.erase(stop, bytes.end());
            closed = !script.console;
        }
        std::size_t i = 0;
        if (cr_waiting) {
            cr_waiting = false;
            bool joined = !bytes.empty() && bytes[0] == LF;
            text.push_back({joined ? LF : CR, made});
            i = joined ? 1 : 0;
        }
        if (bytes.empty())
            text.push_back({END, made});
        for (; i < bytes.size(); ++i) {
            if (bytes[i] != CR) {
                text.push_back({bytes[i], made});
            }
            else if (i + 1 == bytes.size()) {
                cr_waiting = true;
            }
            else if (bytes[i + 1] == LF) {
                text.push_back({LF, made});
                ++i;
            }
            else {
                text.push_back({CR, made});
            }
        }
    }
    if (cr_waiting)
        text.push_back({CR, made});
    // After a Ctrl-Z on a pipe, every later call meets the end of input
    // without reading.
    if (closed)
        text.insert(text.end(), trailing_ends, Token{END, made});
    return text;
}

// How many ends of input the model adds after the script's reads. The
// calls stop once they have taken all but one of them.
constexpr std::size_t TRAILING_ENDS = 4;

struct Answer {
    std::array<unsigned char, LINE_BUFFER_SIZE> bytes;
    std::size_t count = 0;
    std::size_t reads = 0; // reads the reader must have made by its return
};

// Returns what read_answer must store when given a buffer of size bytes,
// reading the model's text from at, and moves at past what it takes. The
// answer stops at an end of input or an LF, which is taken too. It also
// stops when only the terminator still fits; the next byte then stays for
// the next call.
Answer model_answer(const std::vector<Token>& text, std::size_t& at, int size)
{
    Answer answer;
    for (;;) {
        const Token& token = text[at];
        answer.reads = token.reads;
        if (token.byte == END || token.byte == LF) {
            ++at;
            return answer;
        }
        if (answer.count == static_cast<std::size_t>(size - 1))
            return answer;
        answer.bytes[answer.count++] = static_cast<unsigned char>(token.byte);
        ++at;
    }
}

constexpr std::size_t GUARD = 16;
constexpr unsigned char GUARD_BYTE = 0xA5;
using Area = std::array<unsigned char, GUARD + LINE_BUFFER_SIZE + GUARD>;

// Returns a buffer of size bytes between guard bytes, as it is before a
// call. No two neighbouring bytes are alike and none is zero, so that any
// byte the call changes shows.
Area fresh_area(std::size_t size)
{
    Area area;
    area.fill(GUARD_BYTE);
    for (std::size_t i = 0; i < size; ++i)
        area[GUARD + i] = static_cast<unsigned char>(0x80 + 37 * i);
    return area;
}

// Returns the buffer as it must be after a call that stored the expected
// answer: the answer's bytes and a zero, with nothing else changed.
Area expected_area(std::size_t size, const Answer& expected)
{
    Area area = fresh_area(size);
    std::copy_n(expected.bytes.begin(), expected.count, area.begin() + GUARD);
    area[GUARD + expected.count] = '\0';
    return area;
}

// Calls read_answer on a buffer of exactly size bytes between guard bytes.
// Checks what it returned and stored, that it wrote nowhere else, and how
// many reads it made.
void check_call(TextInput& input, const Device& device, int size, const Answer& expected,
                std::size_t call)
{
    auto length = static_cast<std::size_t>(size);
    Area area = fresh_area(length);
    int count = read_answer(input, reinterpret_cast<char*>(area.data() + GUARD), size);

    FUZZ_CHECK(count == static_cast<int>(expected.count),
               "call %zu (size %d): %d stored, %zu expected", call, size, count, expected.count);
    Area wanted = expected_area(length, expected);
    // One comparison of the whole area keeps the common case fast.
    if (std::memcmp(area.data(), wanted.data(), area.size()) != 0) {
        auto [got, want] = std::mismatch(area.begin(), area.end(), wanted.begin());
        auto offset = static_cast<long>(got - area.begin()) - static_cast<long>(GUARD);
        FUZZ_CHECK(false, "call %zu (size %d): byte %ld of the buffer is 0x%02x, not 0x%02x", call,
                   size, offset, *got, *want);
    }
    FUZZ_CHECK(device.made == expected.reads, "call %zu: %zu reads made, %zu needed", call,
               device.made, expected.reads);
}

// Takes the next line where it lies, if it can, and checks it against the
// model's answer for a full buffer. Returns whether it took one.
bool check_line_in_place(TextInput& input, const Device& device, const std::vector<Token>& text,
                         std::size_t& at, std::size_t call)
{
    std::string line;
    if (!take_line_where_it_lies(input, line))
        return false;
    Answer expected = model_answer(text, at, LINE_BUFFER_SIZE);
    FUZZ_CHECK(line.size() == expected.count &&
                   std::memcmp(line.data(), expected.bytes.data(), line.size()) == 0,
               "call %zu: the line taken where it lies, %zu bytes, is not the answer", call,
               line.size());
    FUZZ_CHECK(device.made == expected.reads, "call %zu: a line of read %zu taken after %zu reads",
               call, expected.reads, device.made);
    return true;
}

// Each run builds its TextInput afresh in this static storage, which the
// sanitizer also surrounds with redzones. A heap allocation per run would
// cost more than all the checks together.
alignas(TextInput) unsigned char input_storage[sizeof(TextInput)];

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Script script = parse(data, size);
    std::vector<Token> text = text_of(script, TRAILING_ENDS);

    Device device{&script.reads};
    auto* input = new (input_storage) TextInput{scripted_read, &device, script.console};
    std::size_t at = 0;
    // The ends after the script's own text only show that ends keep coming,
    // so the calls stop after a few of them.
    std::size_t first_trailing_end = text.size() - TRAILING_ENDS;
    std::size_t calls_past_script = 0;
    // A call with a buffer of size 1 that meets a character leaves it for
    // the next call and stores only the terminator. Once a whole round of
    // the sizes has taken nothing, every size has met that same character.
    // Each later round would repeat calls already checked, so the loop
    // stops.
    std::size_t calls_taking_nothing = 0;
    for (std::size_t call = 0; calls_past_script < TRAILING_ENDS - 1; ++call) {
        int buffer_size = script.sizes[call % script.sizes.size()];
        std::size_t before = at;
        if (!script.in_place || !check_line_in_place(*input, device, text, at, call)) {
            Answer expected = model_answer(text, at, buffer_size);
            check_call(*input, device, buffer_size, expected, call);
        }
        calls_taking_nothing = at == before ? calls_taking_nothing + 1 : 0;
        if (calls_taking_nothing > script.sizes.size())
            break;
        if (at > first_trailing_end)
            ++calls_past_script;
    }
    return 0;
}
