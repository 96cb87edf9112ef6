// SPDX-License-Identifier: MIT
// The line reader against a plain model of the text rules. The fuzz data
// chooses the device (console or pipe), the buffer sizes of successive calls
// and every read: its bytes, or an end of input, or a failure.
//
// Layout: byte 0 bit 0 = console; byte 1 = count of size bytes (1 to 8);
// the size bytes (bit 7 set: LINE_BUFFER_SIZE, else 1 + low four bits);
// then reads, each a control byte: 0xFF = failure, 0xFE = end, otherwise a
// length followed by that many bytes.
#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <vector>

#include "fuzz_check.h"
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
    std::vector<int> sizes;
    std::vector<Read> reads;
};

Script parse(const std::uint8_t* data, std::size_t size)
{
    Script script;
    std::size_t at = 0;
    auto take = [&]() -> int { return at < size ? data[at++] : -1; };
    script.console = (take() & 1) == 1;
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

// The device: hands out the scripted reads in order, then the end of input
// for ever, and counts how often it was asked.
struct Device {
    const std::vector<Read>* reads;
    std::size_t made = 0;
};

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

// One unit of text as the reader must see it: a byte or an end of input,
// and how many reads it takes before the reader can know it.
struct Token {
    int byte;
    std::size_t reads;
};

// The text rules applied to the whole script at once: Ctrl-Z cuts its read
// (and on a pipe everything after), a read that delivers nothing is one end
// of input, CR LF is one LF even across reads, and a CR that ends a read
// waits for the next one.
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
    // After a Ctrl-Z from a pipe every request meets the end without reading.
    if (closed)
        text.insert(text.end(), trailing_ends, Token{END, made});
    return text;
}

// Ends of input the model adds after the script's reads: the calls stop
// after taking all but one of them.
constexpr std::size_t TRAILING_ENDS = 4;

struct Answer {
    std::array<unsigned char, LINE_BUFFER_SIZE> bytes;
    std::size_t count = 0;
    std::size_t reads = 0; // reads the reader must have made by its return
};

// read_answer on the model's text: stop at an end or an LF (both taken), or
// leave the next byte where it is once only the terminator fits.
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

// A buffer of size bytes between guard bytes, as it is before the call: no
// two neighbours alike and no zero, so that a byte the call changed shows.
Area fresh_area(std::size_t size)
{
    Area area;
    area.fill(GUARD_BYTE);
    for (std::size_t i = 0; i < size; ++i)
        area[GUARD + i] = static_cast<unsigned char>(0x80 + 37 * i);
    return area;
}

// The same after a call that stored the expected answer: the text, its
// terminator, and nothing else changed.
Area expected_area(std::size_t size, const Answer& expected)
{
    Area area = fresh_area(size);
    std::copy_n(expected.bytes.begin(), expected.count, area.begin() + GUARD);
    area[GUARD + expected.count] = '\0';
    return area;
}

// Calls read_answer on a buffer of exactly size bytes between guard bytes,
// and checks what it stored, where it wrote and how far it read.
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

// Every run builds its input afresh in the same static storage, which keeps
// redzones around it: one from the heap per run would cost more than all the
// checks together.
alignas(TextInput) unsigned char input_storage[sizeof(TextInput)];

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Script script = parse(data, size);
    std::vector<Token> text = text_of(script, TRAILING_ENDS);

    Device device{&script.reads};
    auto* input = new (input_storage) TextInput{scripted_read, &device, script.console};
    std::size_t at = 0;
    // The ends after the script's own text only show that the ends keep
    // coming: the calls stop once they have taken a few of them.
    std::size_t first_trailing_end = text.size() - TRAILING_ENDS;
    std::size_t calls_past_script = 0;
    // A call on a buffer of size 1 meets a character, hands it back and
    // stores nothing. Once a whole round of the sizes has taken nothing, and
    // every size has met the handed-back character, each later round repeats
    // the calls already checked.
    std::size_t calls_taking_nothing = 0;
    for (std::size_t call = 0; calls_past_script < TRAILING_ENDS - 1; ++call) {
        int buffer_size = script.sizes[call % script.sizes.size()];
        std::size_t before = at;
        Answer expected = model_answer(text, at, buffer_size);
        check_call(*input, device, buffer_size, expected, call);
        calls_taking_nothing = at == before ? calls_taking_nothing + 1 : 0;
        if (calls_taking_nothing > script.sizes.size())
            break;
        if (at > first_trailing_end)
            ++calls_past_script;
    }
    return 0;
}
