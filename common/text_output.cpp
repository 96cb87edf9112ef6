#include "text_output.h"

#include <cstring>

#include "conversions.h"
#include "platform.h"

namespace {

void flush(TextOutput& output) noexcept
{
    if (output.used > 0 && !output.failed)
        output.failed = !output.write(output.device, output.buffer, output.used);
    output.used = 0;
}

void append(TextOutput& output, const char* bytes, std::size_t size) noexcept
{
    while (size > 0 && !output.failed) {
        std::size_t room = OUTPUT_BUFFER_SIZE - output.used;
        std::size_t part = size < room ? size : room;
        std::memcpy(output.buffer + output.used, bytes, part);
        output.used += part;
        bytes += part;
        size -= part;
        if (output.used == OUTPUT_BUFFER_SIZE)
            flush(output);
    }
}

// A console shows each message whole, in one write, before the program waits.
void end_message(TextOutput& output) noexcept
{
    if (output.console)
        flush(output);
}

} // namespace

void print(TextOutput& output, const char* message) noexcept
{
    append(output, message, std::strlen(message));
    end_message(output);
}

void print_number(TextOutput& output, const char* message, std::int32_t value) noexcept
{
    const char* mark = std::strstr(message, "%d");
    if (mark == nullptr) {
        print(output, message);
        return;
    }
    char number[INT_TEXT_SIZE];
    append(output, message, static_cast<std::size_t>(mark - message));
    append(output, number, int_to_text(value, number));
    append(output, mark + 2, std::strlen(mark + 2));
    end_message(output);
}

int finish_output(TextOutput& output) noexcept
{
    flush(output);
    return output.failed ? 1 : 0;
}

void print(const char* message) noexcept
{
    print(standard_output(), message);
}

void print_number(const char* message, std::int32_t value) noexcept
{
    print_number(standard_output(), message, value);
}

int finish_output() noexcept
{
    return finish_output(standard_output());
}
