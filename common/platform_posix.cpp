// Standard input and output on POSIX: file descriptors 0 and 1.
#include <cerrno>
#include <unistd.h>

#include "platform.h"

namespace {

// An interrupted read is no failure: it is made again.
long read_standard_input(void*, unsigned char* bytes, std::size_t size) noexcept
{
    for (;;) {
        ssize_t count = ::read(STDIN_FILENO, bytes, size);
        if (count >= 0 || errno != EINTR)
            return count;
    }
}

// Writes until every byte is out, whatever short counts and interruptions
// come between.
bool write_standard_output(void*, const char* bytes, std::size_t size) noexcept
{
    while (size > 0) {
        ssize_t count = ::write(STDOUT_FILENO, bytes, size);
        if (count > 0) {
            bytes += count;
            size -= static_cast<std::size_t>(count);
        }
        else if (count == 0 || errno != EINTR) {
            return false;
        }
    }
    return true;
}

} // namespace

TextInput& standard_input() noexcept
{
    static TextInput input{read_standard_input, nullptr, isatty(STDIN_FILENO) == 1};
    return input;
}

TextOutput& standard_output() noexcept
{
    static TextOutput output{write_standard_output, nullptr, isatty(STDOUT_FILENO) == 1};
    return output;
}
