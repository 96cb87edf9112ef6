// SPDX-License-Identifier: MIT
// An output buffer used up to its last few bytes, with guard bytes right
// behind it, for the tests of what is laid out at the buffer's end.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "text_output.h"

// A device that keeps every byte written to it, in order, and each write.
struct Recorder {
    std::string written;
    std::vector<std::string> writes;
};

inline bool record(void* device, const char* bytes, std::size_t size)
{
    auto& recorder = *static_cast<Recorder*>(device);
    recorder.written.append(bytes, size);
    recorder.writes.emplace_back(bytes, size);
    return true;
}

// An output with guard bytes right behind its buffer, which is its last
// member: a write past the buffer lands in them. No sanitizer sees such a
// write, as it stays inside one object.
struct GuardedOutput {
    TextOutput output;
    unsigned char guard[16];
};
static_assert(offsetof(GuardedOutput, guard) == offsetof(TextOutput, buffer) + OUTPUT_BUFFER_SIZE,
              "the guard must follow the buffer's last byte");

constexpr unsigned char GUARD_BYTE = 0xA5;

// Returns what fills all but left bytes of the buffer.
inline std::string filler(std::size_t left)
{
    return std::string(OUTPUT_BUFFER_SIZE - left, '.');
}

// Returns a file's or a pipe's output to device, with left bytes of its
// buffer left after filler(left), and its guard set.
inline std::unique_ptr<GuardedOutput> output_with_room(Recorder& device, std::size_t left)
{
    auto guarded = std::make_unique<GuardedOutput>();
    guarded->output = TextOutput{record, &device};
    std::memset(guarded->guard, GUARD_BYTE, sizeof guarded->guard);
    print(guarded->output, std::string_view(filler(left)));
    return guarded;
}

// Returns whether nothing was written past the buffer.
inline bool guard_intact(const GuardedOutput& guarded)
{
    for (unsigned char byte : guarded.guard)
        if (byte != GUARD_BYTE)
            return false;
    return true;
}
