// SPDX-License-Identifier: MIT
// Standard input and output on Windows: the process's standard handles, read
// and written as raw bytes, with every line feed of the output sent as CR LF.
//
// What ReadFile and WriteFile answer on each kind of standard handle, and
// what the program makes of it:
//   console       a read waits for Enter and brings the typed line with its
//                 CR LF. A line that starts with Ctrl-Z comes as 0 bytes on
//                 Windows and as the bytes under Wine; either ends the input
//                 for that request only. A write takes every byte.
//   disk file     0 bytes at its end. A write takes every byte or fails.
//   pipe          a read waits for data; ERROR_BROKEN_PIPE once every writer
//                 has gone is the end of the input, while 0 bytes only say
//                 that a writer wrote 0 bytes, and the read is made again. A
//                 message longer than the read comes with ERROR_MORE_DATA and
//                 the bytes that fit, and the next read brings the rest. A
//                 write waits for room; ERROR_NO_DATA or ERROR_BROKEN_PIPE
//                 once the reader has gone is a failure.
//   no-wait pipe  a read of an empty pipe fails at once with ERROR_NO_DATA,
//                 and a write into a full one takes 0 bytes (under Wine also
//                 when it is larger than the free room): both are waited out.
//   server end of a named pipe: ERROR_PIPE_LISTENING before a client has
//                 come is waited out like an empty no-wait pipe;
//                 ERROR_PIPE_NOT_CONNECTED after it has gone is the end.
//   NUL           a read brings 0 bytes, the end; a write takes every byte.
//   no handle     every read meets the end, every write fails.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include "platform.h"

namespace {

// Zero until first asked for, so that their buffers take no space in the
// program file.
TextInput input;
TextOutput output;

// One call of ReadFile or WriteFile moves at most this much; the chunks the
// line reader and the output buffer hand over are far smaller.
constexpr std::size_t LARGEST_TRANSFER = 1u << 30;

// The most one read of a console asks for. Before Windows 8 the console
// calls of a process share one 64 KB heap for their buffers, so that what a
// read may ask for depends on what else is there (the ReadConsole
// reference); 16 KiB, even at two bytes a character, leaves half of it
// free. A Windows console lets a typed line grow only as long as the
// waiting read can take, so each typed line still arrives in one read.
constexpr std::size_t CONSOLE_READ_SIZE = 16384;

// Output goes to the device through this many bytes of translated text at a
// time: room for a whole console message in one write.
constexpr std::size_t TEXT_PIECE_SIZE = 1024;

// A no-wait pipe answers at once and offers nothing to wait on, so the wait
// is a sleep: 1 ms at first, to go on as soon as the other end has acted,
// then doubling up to this, so that a long wait wakes a few dozen times a
// second.
constexpr DWORD LONGEST_PAUSE_MS = 32;

// What read_once returns when the device has nothing yet and must be asked
// again.
constexpr long NOTHING_YET = -2;

// Returns whether handle is a device. A process started without a standard
// device gets no handle or an invalid one for it.
bool present(HANDLE handle) noexcept
{
    return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

// Returns whether handle is a console. The NUL device is a character device
// too, but only a console has a console mode. Input and output are asked
// separately, since either may be redirected.
bool is_console(HANDLE handle) noexcept
{
    DWORD mode = 0;
    return present(handle) && GetFileType(handle) == FILE_TYPE_CHAR &&
           GetConsoleMode(handle, &mode) != 0;
}

// Returns whether handle is a pipe, anonymous or named. A socket, which
// GetFileType calls a pipe as well, is not one: 0 bytes from it are its end.
bool is_pipe_to_read(HANDLE handle) noexcept
{
    return GetNamedPipeInfo(handle, nullptr, nullptr, nullptr, nullptr) != 0;
}

// Returns size, or the most one call may move.
DWORD transfer_size(std::size_t size) noexcept
{
    return static_cast<DWORD>(size < LARGEST_TRANSFER ? size : LARGEST_TRANSFER);
}

// Sleeps for pause_ms, then doubles it up to LONGEST_PAUSE_MS.
void back_off(DWORD& pause_ms) noexcept
{
    Sleep(pause_ms);
    if (pause_ms < LONGEST_PAUSE_MS)
        pause_ms *= 2;
}

// Makes one ReadFile. Returns the count read, 0 at the end of the input, -1
// for a failed read, or NOTHING_YET.
long read_once(HANDLE device, unsigned char* bytes, std::size_t size) noexcept
{
    DWORD count = 0;
    if (ReadFile(device, bytes, transfer_size(size), &count, nullptr) != 0)
        return count == 0 && is_pipe_to_read(device) ? NOTHING_YET : static_cast<long>(count);
    switch (GetLastError()) {
    case ERROR_MORE_DATA:
        return static_cast<long>(count);
    case ERROR_BROKEN_PIPE:
    case ERROR_PIPE_NOT_CONNECTED:
        return 0;
    case ERROR_NO_DATA:
    case ERROR_PIPE_LISTENING:
        return NOTHING_YET;
    default:
        return -1;
    }
}

// Reads standard input, waiting out a device that has nothing yet. Without
// a device the input is over at once, every time.
long read_standard_input(void* device, unsigned char* bytes, std::size_t size) noexcept
{
    if (!present(device))
        return 0;
    DWORD pause_ms = 1;
    for (;;) {
        long count = read_once(device, bytes, size);
        if (count != NOTHING_YET)
            return count;
        back_off(pause_ms);
    }
}

// Reads the console, asking for at most CONSOLE_READ_SIZE bytes at a time.
long read_console(void* device, unsigned char* bytes, std::size_t size) noexcept
{
    return read_standard_input(device, bytes, size < CONSOLE_READ_SIZE ? size : CONSOLE_READ_SIZE);
}

// Hands bytes to the device until every one is out. Returns false when the
// device fails. Only a full no-wait pipe takes nothing without failing
// (GetFileType asks, since the writing end of a pipe may not be allowed to
// ask more). Under Wine such a pipe takes a write whole or not at all, so
// each refusal halves what is offered as well as waiting. Anywhere else a
// device that takes nothing has failed, so this cannot spin.
bool write_all(HANDLE device, const char* bytes, std::size_t size) noexcept
{
    DWORD offer = transfer_size(size);
    DWORD pause_ms = 1;
    while (size > 0) {
        DWORD count = 0;
        DWORD piece = offer < size ? offer : static_cast<DWORD>(size);
        if (WriteFile(device, bytes, piece, &count, nullptr) == 0)
            return false;
        if (count == 0) {
            if (GetFileType(device) != FILE_TYPE_PIPE)
                return false;
            offer = offer > 1 ? offer / 2 : 1;
            back_off(pause_ms);
            continue;
        }
        bytes += count;
        size -= count;
        pause_ms = 1;
    }
    return true;
}

// Writes bytes with every LF sent as CR LF, as text lines end here. The
// translation runs through a small buffer on the stack, written out
// whenever a CR LF pair might no longer fit.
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
        input.device = GetStdHandle(STD_INPUT_HANDLE);
        input.console = is_console(input.device);
        input.read = input.console ? read_console : read_standard_input;
    }
    return input;
}

TextOutput& standard_output() noexcept
{
    if (output.write == nullptr) {
        output.write = write_standard_output;
        output.device = GetStdHandle(STD_OUTPUT_HANDLE);
        set_console(output, is_console(output.device));
    }
    return output;
}
