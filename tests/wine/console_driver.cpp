// SPDX-License-Identifier: MIT
// The Windows side of the console tests under Wine. Starts one program on
// this process's console or on pipes of a given kind. Types keys into the
// console as a person would, writes the program's input pipe, and collects
// its output pipe. Commands come one per line on standard input, and each
// gets one answer line on standard error. Standard output is the console;
// the test reads its screen from the pseudo-terminal that Wine draws it on.
//
//   start IN OUT PATH  IN: console, pipe, nowait, message or listening;
//                      OUT: console, pipe or nowait          -> started
//   type HEX           a key press and release for each byte; waits until
//                      a read of the program has taken them  -> typed | ended
//   write HEX          the bytes in one write (one message on a
//                      message pipe)                         -> written
//   drained            waits until the program has read all that was
//                      written to a pipe                      -> drained | ended
//   quiet MS           gives the program MS ms to end         -> running | ended
//   connect            opens the client end of a listening pipe -> connected
//   close              closes this end of the input pipe     -> closed
//   received           the count of output bytes so far      -> received N
//   finish             closes the input and waits for the program
//                      to end                                -> status N,
//                                                               then output HEX
//
// Anything that goes wrong is answered "error WHAT". A wait that outlasts
// PATIENCE_MS is answered "timeout". finish then terminates the program;
// otherwise it is terminated when the commands end.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr DWORD PATIENCE_MS = 30000;

// Smaller than any write of the programs. Under Wine a no-wait pipe takes a
// write whole or not at all, so the programs' first write into it takes
// nothing unless a read is waiting.
constexpr DWORD SMALL_PIPE_SIZE = 256;

struct Session {
    PROCESS_INFORMATION process{};
    bool started = false;
    HANDLE console_input = INVALID_HANDLE_VALUE;
    HANDLE input = INVALID_HANDLE_VALUE;  // this process's end of the program's input
    HANDLE peek = INVALID_HANDLE_VALUE;   // the program's end of an input pipe, to look into
    HANDLE output = INVALID_HANDLE_VALUE; // the reading end of the program's output
    HANDLE collector = nullptr;
    std::wstring pipe_name;
    CRITICAL_SECTION lock;
    std::string collected;
};

Session session;

// Writes line and a line feed to standard error, where answers go.
void answer(const std::string& line)
{
    std::string text = line + "\n";
    DWORD count = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), text.data(), static_cast<DWORD>(text.size()), &count,
              nullptr);
}

// Returns bytes as lowercase hexadecimal, two digits per byte.
std::string to_hex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (char c : bytes) {
        auto byte = static_cast<unsigned char>(c);
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

// Returns the value of a lowercase hexadecimal digit, or -1 for any other
// character.
int hex_value(char digit)
{
    if (digit >= '0' && digit <= '9')
        return digit - '0';
    if (digit >= 'a' && digit <= 'f')
        return digit - 'a' + 10;
    return -1;
}

// Appends the bytes that text spells in lowercase hexadecimal to bytes.
// Returns false if text is not such a spelling.
bool from_hex(const std::string& text, std::string& bytes)
{
    if (text.size() % 2 != 0)
        return false;
    for (std::size_t k = 0; k < text.size(); k += 2) {
        int high = hex_value(text[k]);
        int low = hex_value(text[k + 1]);
        if (high < 0 || low < 0)
            return false;
        bytes += static_cast<char>(high * 16 + low);
    }
    return true;
}

// Adds output bytes to what has been collected.
void keep(const char* bytes, DWORD count)
{
    EnterCriticalSection(&session.lock);
    session.collected.append(bytes, count);
    LeaveCriticalSection(&session.lock);
}

// Reads the program's output pipe until it closes. Because it reads all the
// time, a program that writes more than the pipe holds never waits for this
// process.
DWORD WINAPI collect(void*)
{
    char bytes[4096];
    DWORD count = 0;
    while (ReadFile(session.output, bytes, sizeof bytes, &count, nullptr) != 0)
        keep(bytes, count);
    return 0;
}

// Reads only the bytes already waiting in the pipe, looking every
// millisecond. No read is ever pending, so a write into the pipe finds room
// only in the pipe's own buffer.
DWORD WINAPI collect_what_waits(void*)
{
    char bytes[4096];
    for (;;) {
        DWORD waiting = 0;
        if (PeekNamedPipe(session.output, nullptr, 0, nullptr, &waiting, nullptr) == 0)
            return 0;
        DWORD count = 0;
        if (waiting == 0)
            Sleep(1);
        else if (ReadFile(session.output, bytes, waiting < sizeof bytes ? waiting : sizeof bytes,
                          &count, nullptr) != 0)
            keep(bytes, count);
    }
}

HANDLE open_console(const wchar_t* name)
{
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       &inherited, OPEN_EXISTING, 0, nullptr);
}

void make_inherited(HANDLE handle)
{
    SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
}

bool set_pipe_mode(HANDLE handle, DWORD mode)
{
    return SetNamedPipeHandleState(handle, &mode, nullptr, nullptr) != 0;
}

std::wstring unique_pipe_name()
{
    wchar_t name[64];
    swprintf(name, 64, L"\\\\.\\pipe\\console-driver-%lu", GetCurrentProcessId());
    return name;
}

// Returns the program's end of a standard input of the given kind. This
// process keeps the other end in session.input; for a listening pipe, only
// once "connect" has opened it.
HANDLE program_input(const std::string& kind)
{
    if (kind == "console")
        return open_console(L"CONIN$");
    HANDLE program_end = INVALID_HANDLE_VALUE;
    if (kind == "pipe" || kind == "nowait") {
        if (CreatePipe(&program_end, &session.input, nullptr, 0) == 0)
            return INVALID_HANDLE_VALUE;
        if (kind == "nowait" && !set_pipe_mode(program_end, PIPE_READMODE_BYTE | PIPE_NOWAIT))
            return INVALID_HANDLE_VALUE;
        HANDLE self = GetCurrentProcess();
        DuplicateHandle(self, program_end, self, &session.peek, 0, FALSE, DUPLICATE_SAME_ACCESS);
    }
    else if (kind == "message") {
        // No buffer: each write waits until the program has read all of it.
        session.pipe_name = unique_pipe_name();
        session.input = CreateNamedPipeW(session.pipe_name.c_str(), PIPE_ACCESS_OUTBOUND,
                                         PIPE_TYPE_MESSAGE | PIPE_WAIT, 1, 0, 0, 0, nullptr);
        program_end = CreateFileW(session.pipe_name.c_str(), GENERIC_READ | FILE_WRITE_ATTRIBUTES,
                                  0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (!set_pipe_mode(program_end, PIPE_READMODE_MESSAGE | PIPE_WAIT))
            return INVALID_HANDLE_VALUE;
    }
    else if (kind == "listening") {
        session.pipe_name = unique_pipe_name();
        program_end = CreateNamedPipeW(session.pipe_name.c_str(), PIPE_ACCESS_INBOUND,
                                       PIPE_TYPE_BYTE | PIPE_WAIT, 1, 0, 0, 0, nullptr);
    }
    if (program_end != INVALID_HANDLE_VALUE)
        make_inherited(program_end);
    return program_end;
}

// Returns the program's end of a standard output of the given kind. This
// process reads the other end, session.output.
HANDLE program_output(const std::string& kind)
{
    if (kind == "console")
        return open_console(L"CONOUT$");
    HANDLE program_end = INVALID_HANDLE_VALUE;
    DWORD size = kind == "nowait" ? SMALL_PIPE_SIZE : 0;
    if (CreatePipe(&session.output, &program_end, nullptr, size) == 0)
        return INVALID_HANDLE_VALUE;
    if (kind == "nowait" && !set_pipe_mode(program_end, PIPE_READMODE_BYTE | PIPE_NOWAIT))
        return INVALID_HANDLE_VALUE;
    make_inherited(program_end);
    return program_end;
}

void start(const std::string& in, const std::string& out, const std::string& path)
{
    session.console_input = open_console(L"CONIN$");
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = program_input(in);
    startup.hStdOutput = program_output(out);
    startup.hStdError = open_console(L"CONOUT$");
    if (startup.hStdInput == INVALID_HANDLE_VALUE || startup.hStdOutput == INVALID_HANDLE_VALUE) {
        answer("error cannot make the devices " + in + " " + out);
        return;
    }
    std::string command = "\"" + path + "\"";
    if (CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                       &startup, &session.process) == 0) {
        answer("error cannot start " + path);
        return;
    }
    session.started = true;
    // Only the program may hold its ends, so that each pipe closes when the
    // program ends.
    CloseHandle(startup.hStdInput);
    CloseHandle(startup.hStdOutput);
    CloseHandle(startup.hStdError);
    if (session.output != INVALID_HANDLE_VALUE)
        session.collector = CreateThread(nullptr, 0, out == "nowait" ? collect_what_waits : collect,
                                         nullptr, 0, nullptr);
    answer("started");
}

// Returns the virtual key code for a typed byte.
WORD virtual_key(char key)
{
    if (key == '\r')
        return VK_RETURN;
    if (key == '\x1a')
        return 'Z';
    if (key == '.')
        return VK_OEM_PERIOD;
    if (key >= 'a' && key <= 'z')
        return static_cast<WORD>(key - 'a' + 'A');
    return static_cast<WORD>(static_cast<unsigned char>(key));
}

// Returns the key event that presses or releases key. Ctrl-Z is sent as Z
// with Ctrl held.
INPUT_RECORD key_event(char key, bool down)
{
    INPUT_RECORD record{};
    record.EventType = KEY_EVENT;
    KEY_EVENT_RECORD& event = record.Event.KeyEvent;
    event.bKeyDown = down ? TRUE : FALSE;
    event.wRepeatCount = 1;
    event.wVirtualKeyCode = virtual_key(key);
    event.uChar.UnicodeChar = static_cast<unsigned char>(key);
    event.dwControlKeyState = key == '\x1a' ? LEFT_CTRL_PRESSED : 0;
    return record;
}

// Returns whether the program has ended, waiting up to wait_ms for it.
bool ended(DWORD wait_ms)
{
    return WaitForSingleObject(session.process.hProcess, wait_ms) == WAIT_OBJECT_0;
}

// Calls count, about every millisecond, until it reports that nothing is
// waiting, and then returns done. Returns "ended" if the program ends first,
// "timeout" after PATIENCE_MS, or failure if count fails.
template <typename Count>
const char* once_emptied(Count count, const char* done, const char* failure)
{
    DWORD deadline = GetTickCount() + PATIENCE_MS;
    for (;;) {
        DWORD waiting = 0;
        if (!count(waiting))
            return failure;
        if (waiting == 0)
            return done;
        if (ended(1))
            return "ended";
        if (static_cast<LONG>(GetTickCount() - deadline) > 0)
            return "timeout";
    }
}

// A console takes key events out of its input buffer only while a read is
// waiting for them. The last event of a line, the release of Enter, is taken
// only by the read after the one that the line completed. So an empty buffer
// means that the program has taken every key and waits in a read again.
void type(const std::string& keys)
{
    std::vector<INPUT_RECORD> events;
    for (char key : keys) {
        events.push_back(key_event(key, true));
        events.push_back(key_event(key, false));
    }
    DWORD count = 0;
    if (WriteConsoleInputW(session.console_input, events.data(), static_cast<DWORD>(events.size()),
                           &count) == 0) {
        answer("error cannot type");
        return;
    }
    answer(once_emptied(
        [](DWORD& waiting) {
            return GetNumberOfConsoleInputEvents(session.console_input, &waiting) != 0;
        },
        "typed", "error cannot count the typed keys"));
}

// Writes bytes to the program's input pipe in one write.
void write_input(const std::string& bytes)
{
    DWORD count = 0;
    if (WriteFile(session.input, bytes.data(), static_cast<DWORD>(bytes.size()), &count, nullptr) ==
            0 ||
        count != bytes.size()) {
        answer("error cannot write the input");
        return;
    }
    answer("written");
}

// Looks into the pipe through session.peek, a copy of the program's end,
// since only a pipe's reading end can be looked into. ReadFile takes a
// pipe's bytes before it returns, so an empty pipe means the program's read
// is over.
void wait_until_drained()
{
    answer(once_emptied(
        [](DWORD& waiting) {
            return PeekNamedPipe(session.peek, nullptr, 0, nullptr, &waiting, nullptr) != 0;
        },
        "drained", "error cannot look into the input pipe"));
}

// Opens the client end of the listening pipe as the program's input.
void connect_input()
{
    session.input = CreateFileW(session.pipe_name.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                0, nullptr);
    answer(session.input == INVALID_HANDLE_VALUE ? "error cannot connect" : "connected");
}

void close_input()
{
    if (session.input != INVALID_HANDLE_VALUE)
        CloseHandle(session.input);
    session.input = INVALID_HANDLE_VALUE;
}

// Returns a copy of the output collected so far.
std::string collected()
{
    EnterCriticalSection(&session.lock);
    std::string bytes = session.collected;
    LeaveCriticalSection(&session.lock);
    return bytes;
}

void finish()
{
    close_input();
    if (!ended(PATIENCE_MS)) {
        TerminateProcess(session.process.hProcess, 99);
        answer("timeout");
        return;
    }
    if (session.collector != nullptr)
        WaitForSingleObject(session.collector, PATIENCE_MS);
    DWORD status = 0;
    GetExitCodeProcess(session.process.hProcess, &status);
    answer("status " + std::to_string(status));
    answer("output " + to_hex(collected()));
}

// Reads one command line from standard input into line, without its line
// feed. Returns false at the end of input.
bool read_command(std::string& line)
{
    line.clear();
    char byte = 0;
    DWORD count = 0;
    while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), &byte, 1, &count, nullptr) != 0 && count == 1) {
        if (byte == '\n')
            return true;
        line += byte;
    }
    return !line.empty();
}

// Carries out one command line and answers it.
void run(const std::string& line)
{
    std::size_t space = line.find(' ');
    std::string verb = line.substr(0, space);
    std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
    std::string bytes;
    if (verb == "start") {
        std::size_t second = rest.find(' ');
        std::size_t third = rest.find(' ', second + 1);
        if (second == std::string::npos || third == std::string::npos)
            answer("error start needs IN OUT PATH");
        else
            start(rest.substr(0, second), rest.substr(second + 1, third - second - 1),
                  rest.substr(third + 1));
    }
    else if (!session.started)
        answer("error nothing started");
    else if ((verb == "type" || verb == "write") && !from_hex(rest, bytes))
        answer("error not hex: " + rest);
    else if (verb == "type")
        type(bytes);
    else if (verb == "write")
        write_input(bytes);
    else if (verb == "drained")
        wait_until_drained();
    else if (verb == "quiet")
        answer(ended(static_cast<DWORD>(std::atoi(rest.c_str()))) ? "ended" : "running");
    else if (verb == "connect")
        connect_input();
    else if (verb == "close") {
        close_input();
        answer("closed");
    }
    else if (verb == "received")
        answer("received " + std::to_string(collected().size()));
    else if (verb == "finish")
        finish();
    else
        answer("error unknown command " + verb);
}

} // namespace

int main()
{
    InitializeCriticalSection(&session.lock);
    std::string line;
    while (read_command(line))
        run(line);
    if (session.started && !ended(0))
        TerminateProcess(session.process.hProcess, 99);
    return 0;
}
