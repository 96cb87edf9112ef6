// Standard input and output on Windows: the process's standard handles, read
// and written as raw bytes, with every line feed of the output sent as CR LF.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include "platform.h"

namespace {

// All zero until first asked for, so that their buffers take no file space.
TextInput input;
TextOutput output;

// One call of ReadFile or WriteFile moves at most this much; the chunks the
// line reader and the output buffer hand over are far smaller.
constexpr std::size_t LARGEST_TRANSFER = 1u << 30;

// Output goes to the device through this many bytes of translated text at a
// time: room for a whole console message in one write.
constexpr std::size_t TEXT_PIECE_SIZE = 1024;

// A process started without a standard device gets no handle or an invalid
// one for it.
bool present(HANDLE handle) noexcept
{
    return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

// The NUL device is a character device as well, but only a console has a
// console mode; input and output are asked separately, since either may be
// redirected.
bool is_console(HANDLE handle) noexcept
{
    DWORD mode = 0;
    return present(handle) && GetFileType(handle) == FILE_TYPE_CHAR &&
           GetConsoleMode(handle, &mode) != 0;
}

DWORD transfer_size(std::size_t size) noexcept
{
    return static_cast<DWORD>(size < LARGEST_TRANSFER ? size : LARGEST_TRANSFER);
}

// A pipe whose writing end is closed answers with ERROR_BROKEN_PIPE: that is
// the end of the input, not a failed read. Without a device the input is
// over at once, every time.
long read_standard_input(void* device, unsigned char* bytes, std::size_t size) noexcept
{
    if (!present(device))
        return 0;
    DWORD count = 0;
    if (ReadFile(device, bytes, transfer_size(size), &count, nullptr) != 0)
        return static_cast<long>(count);
    return GetLastError() == ERROR_BROKEN_PIPE ? 0 : -1;
}

// Hands bytes to the device until every one is out; a device that takes
// nothing counts as failed, so that this cannot spin.
bool write_all(HANDLE device, const char* bytes, std::size_t size) noexcept
{
    while (size > 0) {
        DWORD count = 0;
        if (WriteFile(device, bytes, transfer_size(size), &count, nullptr) == 0 || count == 0)
            return false;
        bytes += count;
        size -= count;
    }
    return true;
}

// Text lines end in CR LF here. The translation runs through a small buffer
// on the stack, written out whenever a CR LF pair might no longer fit.
bool write_standard_output(void* device, const char* bytes, std::size_t size) noexcept
{
    if (!present(device))
        return false;
    char text[TEXT_PIECE_SIZE];
    std::size_t used = 0;
    for (std::size_t k = 0; k < size; ++k) {
        if (used + 2 > TEXT_PIECE_SIZE) {
            if (!write_all(device, text, used))
                return false;
            used = 0;
        }
        if (bytes[k] == '\n')
            text[used++] = '\r';
        text[used++] = bytes[k];
    }
    return write_all(device, text, used);
}

} // namespace

TextInput& standard_input() noexcept
{
    if (input.read == nullptr) {
        input.read = read_standard_input;
        input.device = GetStdHandle(STD_INPUT_HANDLE);
        input.console = is_console(input.device);
    }
    return input;
}

TextOutput& standard_output() noexcept
{
    if (output.write == nullptr) {
        output.write = write_standard_output;
        output.device = GetStdHandle(STD_OUTPUT_HANDLE);
        output.console = is_console(output.device);
    }
    return output;
}
