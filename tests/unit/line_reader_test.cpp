// SPDX-License-Identifier: MIT
// The line reader over a scripted device: line ends, CR LF across reads,
// Ctrl-Z on a pipe and on a console, end of input that is not remembered,
// failed reads, the 127-character limit and the caller's buffer.
#include "line_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "line_in_place.h"
#include "test_support.h"
#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif
#include "words.h"

namespace {

using namespace std::string_literals;

// What one read of the device gives: bytes (an empty text is the end of the
// input, a read that returns 0), or nothing for a read that fails.
using Read = std::optional<std::string>;
const Read FAILED = std::nullopt;

// A device that answers each read with the next scripted one, then with
// after_script for ever, and counts the reads made.
struct ScriptedDevice {
    std::vector<Read> script;
    long after_script = 0;
    std::size_t reads = 0;
};

long scripted_read(void* device, unsigned char* bytes, std::size_t size)
{
    auto& scripted = *static_cast<ScriptedDevice*>(device);
    std::size_t index = scripted.reads++;
    if (index >= scripted.script.size())
        return scripted.after_script;
    const Read& read = scripted.script[index];
    if (!read)
        return -1;
    if (read->size() > size) {
        ADD_FAILURE() << "scripted read of " << read->size() << " bytes, room for " << size;
        return -1;
    }
    std::memcpy(bytes, read->data(), read->size());
    return static_cast<long>(read->size());
}

class LineReader : public ::testing::Test {
  protected:
    void start(std::vector<Read> script, bool console, long after_script = 0)
    {
        device_.script = std::move(script);
        device_.after_script = after_script;
        input_.console = console;
    }

    // A fresh pipe that delivers stream in reads of read_size bytes.
    void start_in_reads(const std::string& stream, std::size_t read_size)
    {
        std::vector<Read> script;
        for (std::size_t at = 0; at < stream.size(); at += read_size)
            script.emplace_back(stream.substr(at, read_size));
        device_ = ScriptedDevice{};
        input_ = TextInput{scripted_read, &device_, false};
        start(script, PIPE);
    }

    // Makes one call with a buffer of LINE_BUFFER_SIZE, after which it checks
    // the count returned and the zero. Returns the answer as stored. The
    // buffer is left unset, as a caller may leave it.
    std::string answer()
    {
        char buffer[LINE_BUFFER_SIZE];
        int count = read_answer(input_, buffer, LINE_BUFFER_SIZE);
        EXPECT_GE(count, 0);
        EXPECT_LT(count, LINE_BUFFER_SIZE);
        EXPECT_EQ(buffer[count], '\0');
        return std::string(buffer, static_cast<std::size_t>(count));
    }

    std::size_t reads() const { return device_.reads; }

    ScriptedDevice device_;
    TextInput input_{scripted_read, &device_, false};
};

struct ReaderCase {
    const char* name;
    std::vector<Read> script;
    bool console;
    std::vector<std::string> answers; // of successive calls
    std::size_t reads;                // made by the end of the last call
    long after_script = 0;
};

void PrintTo(const ReaderCase& c, std::ostream* out)
{
    *out << c.name;
}

// Test names from the case names: "CR LF in one read" becomes CR_LF_in_one_read.
std::string case_name(const ::testing::TestParamInfo<ReaderCase>& info)
{
    std::string name = info.param.name;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

class LineReaderTable : public LineReader, public ::testing::WithParamInterface<ReaderCase> {};

TEST_P(LineReaderTable, GivesTheAnswersInOrder)
{
    const ReaderCase& c = GetParam();
    start(c.script, c.console, c.after_script);
    for (std::size_t i = 0; i < c.answers.size(); ++i)
        EXPECT_EQ(answer(), c.answers[i]) << "call " << i + 1;
    EXPECT_EQ(reads(), c.reads);
}

const std::string A127(127, 'a');

INSTANTIATE_TEST_SUITE_P(
    Lines, LineReaderTable,
    ::testing::ValuesIn(std::vector<ReaderCase>{
        ReaderCase{"two lines in one read", {"abc\nde\n"}, PIPE, {"abc", "de", ""}, 2},
        ReaderCase{"a line over two reads", {"ab", "c\n"}, PIPE, {"abc"}, 2},
        ReaderCase{"empty lines", {"\n\r\n"}, PIPE, {"", ""}, 1},
        ReaderCase{"last line without a line feed", {"42"}, PIPE, {"42", ""}, 3},
        ReaderCase{"zero byte stored",
                   {"1\0"s
                    "2\n"},
                   PIPE,
                   {"1\0"s
                    "2"},
                   1},
        ReaderCase{"0xFF is no end of input",
                   {"9\xFF"
                    "9\n\xFF\n"},
                   PIPE,
                   {"9\xFF"
                    "9",
                    "\xFF"},
                   1},
        ReaderCase{"all other bytes as they came",
                   {"\t\v\x01\x80\x7F\n"},
                   PIPE,
                   {"\t\v\x01\x80\x7F"},
                   1}}),
    case_name);

INSTANTIATE_TEST_SUITE_P(
    CarriageReturns, LineReaderTable,
    ::testing::ValuesIn(std::vector<ReaderCase>{
        ReaderCase{"CR LF in one read", {"abc\r\nx\n"}, PIPE, {"abc", "x"}, 1},
        ReaderCase{"CR LF split across reads", {"abc\r", "\nxy\n"}, PIPE, {"abc", "xy"}, 2},
        ReaderCase{"lone CR is ordinary", {"a\rb\n"}, PIPE, {"a\rb"}, 1},
        ReaderCase{"CR CR LF", {"\r\r\n"}, PIPE, {"\r"}, 1},
        ReaderCase{"CR CR LF split after the second CR", {"\r\r", "\n"}, PIPE, {"\r"}, 2},
        ReaderCase{"CR ending a read, next read not LF", {"a\r", "b\n"}, PIPE, {"a\rb"}, 2},
        // The end met while looking past the CR ends that answer, and only
        // it: the next call reads again.
        ReaderCase{"CR at the end of input", {"abc\r"}, PIPE, {"abc\r", ""}, 3},
        ReaderCase{"CR before an end that is not remembered",
                   {"abc\r", "", "def\n"},
                   PIPE,
                   {"abc\r", "def"},
                   3},
        ReaderCase{
            "CR before a failed read", {"abc\r", FAILED, "def\n"}, PIPE, {"abc\r", "def"}, 3},
        ReaderCase{"CR before a leading Ctrl-Z on a console",
                   {"abc\r", "\x1Axyz\n", "def\n"},
                   CONSOLE,
                   {"abc\r", "def"},
                   3},
        ReaderCase{"CR before a leading Ctrl-Z on a pipe",
                   {"abc\r", "\x1Axyz\n", "def\n"},
                   PIPE,
                   {"abc\r", "", ""},
                   2},
        // The CR is handed back at the limit; the end it met is owed to the
        // call that takes it, without a read.
        ReaderCase{
            "CR at the limit before an end", {A127 + "\r", "", "x\n"}, PIPE, {A127, "\r", "x"}, 3},
        ReaderCase{
            "CR at the limit, LF in the next read", {A127 + "\r", "\nxy\n"}, PIPE, {A127, "xy"}, 2},
        // The CR's LF test has read the next chunk: the CR goes back in
        // front of it.
        ReaderCase{"CR at the limit, no LF in the next read",
                   {A127 + "\r", "xy\n"},
                   PIPE,
                   {A127, "\rxy"},
                   2}}),
    case_name);

INSTANTIATE_TEST_SUITE_P(CtrlZ, LineReaderTable,
                         ::testing::ValuesIn(std::vector<ReaderCase>{
                             ReaderCase{"pipe: after a line, input over for good",
                                        {"12\n\x1A"
                                         "34\n",
                                         "56\n"},
                                        PIPE,
                                        {"12", "", ""},
                                        1},
                             ReaderCase{"pipe: inside a line",
                                        {"12\x1A"
                                         "34\n",
                                         "5\n"},
                                        PIPE,
                                        {"12", ""},
                                        1},
                             ReaderCase{"pipe: first byte of a read",
                                        {"\x1A"
                                         "abc\n",
                                         "def\n"},
                                        PIPE,
                                        {"", ""},
                                        1},
                             ReaderCase{"pipe: first byte of a later read",
                                        {"12",
                                         "\x1A"
                                         "34\n",
                                         "5\n"},
                                        PIPE,
                                        {"12", ""},
                                        2},
                             ReaderCase{"console: rest of the read dropped, next read used",
                                        {"12\x1A"
                                         "34\r\n",
                                         "5\r\n"},
                                        CONSOLE,
                                        {"125"},
                                        2},
                             ReaderCase{"console: after a line, the next call reads again",
                                        {"12\n\x1A"
                                         "34\n",
                                         "5\n"},
                                        CONSOLE,
                                        {"12", "5"},
                                        2},
                             ReaderCase{"console: first byte of a read ends the answer",
                                        {"12",
                                         "\x1A"
                                         "34\n",
                                         "5\n"},
                                        CONSOLE,
                                        {"12", "5"},
                                        3},
                             ReaderCase{"console: first byte of the first read",
                                        {"\x1A"
                                         "abc\n",
                                         "def\n"},
                                        CONSOLE,
                                        {"", "def"},
                                        2},
                             ReaderCase{"console: Ctrl-Z twice in one read",
                                        {"1\x1A"
                                         "2\x1A"
                                         "3\n",
                                         "4\n"},
                                        CONSOLE,
                                        {"14"},
                                        2},
                             ReaderCase{"pipe: character handed back at the limit",
                                        {A127 + "b\x1A"
                                                "c\n"},
                                        PIPE,
                                        {A127, "b", ""},
                                        1}}),
                         case_name);

INSTANTIATE_TEST_SUITE_P(
    EndAndFailure, LineReaderTable,
    ::testing::ValuesIn(std::vector<ReaderCase>{
        ReaderCase{"end at once, every call", {}, PIPE, {"", "", ""}, 3},
        ReaderCase{"end is not remembered", {"", "abc\n"}, PIPE, {"", "abc"}, 2},
        ReaderCase{"end inside a line", {"42", "", "7\n"}, PIPE, {"42", "7"}, 3},
        ReaderCase{"failed read, then data", {FAILED, "abc\n"}, PIPE, {"", "abc"}, 2},
        ReaderCase{"failed read inside a line", {"ab", FAILED, "c\n"}, PIPE, {"ab", "c"}, 3},
        ReaderCase{"every read fails", {"x\n"}, PIPE, {"x", "", ""}, 3, -1},
        ReaderCase{
            "console end is not remembered either", {"", "abc\n"}, CONSOLE, {"", "abc"}, 2}}),
    case_name);

INSTANTIATE_TEST_SUITE_P(
    LengthLimit, LineReaderTable,
    ::testing::ValuesIn(std::vector<ReaderCase>{
        ReaderCase{"127 characters", {A127 + "\nnext\n"}, PIPE, {A127, "next"}, 1},
        ReaderCase{
            "127 characters, LF in the next read", {A127, "\nnext\n"}, PIPE, {A127, "next"}, 2},
        ReaderCase{"127 characters, CR LF", {A127 + "\r\nnext\n"}, PIPE, {A127, "next"}, 1},
        ReaderCase{"128 characters", {A127 + "b\nnext\n"}, PIPE, {A127, "b", "next"}, 1},
        ReaderCase{
            "128 characters, the last in the next read", {A127, "b\n"}, PIPE, {A127, "b"}, 2},
        ReaderCase{"300 characters",
                   {std::string(300, 'c') + "\n"},
                   PIPE,
                   {std::string(127, 'c'), std::string(127, 'c'), std::string(46, 'c'), ""},
                   2}}),
    case_name);

// Lines are searched eight bytes at a time up to the last eight of a read:
// the same stream cut into reads of every length, so that each line end and
// each byte of a line falls at every offset from a read's end, gives the
// same answers. Control bytes other than LF and CR are plain characters; a
// CR before an LF is part of the line end.
TEST_F(LineReader, AnswersDoNotDependOnWhereReadsEnd)
{
    const std::vector<std::string> lines = {
        "",    "1",    "12345678", "123456789", "a\tb\v\f\x01", "\0\x0E\x1B",
        "\rx", "x\ry", "1234567",  A127,        "\x0C"};
    for (const char* line_end : {"\n", "\r\n"}) {
        std::string stream;
        for (const std::string& line : lines)
            stream += line + line_end;
        for (std::size_t read_size = 1; read_size <= 3 * 8 + 1; ++read_size) {
            start_in_reads(stream, read_size);
            for (const std::string& line : lines)
                ASSERT_EQ(answer(), line)
                    << "reads of " << read_size << ", " << (line_end[0] == '\r' ? "CR LF" : "LF");
            ASSERT_EQ(answer(), "");
        }
    }
}

// A reader of the same stream that takes each line where it lies when it
// can, and by read_answer when it cannot.
struct InPlaceFirst {
    ScriptedDevice device;
    TextInput input{scripted_read, &device, PIPE};
    std::size_t taken_in_place = 0;

    std::string answer()
    {
        std::string line;
        if (take_line_where_it_lies(input, line)) {
            ++taken_in_place;
            return line;
        }
        char buffer[LINE_BUFFER_SIZE];
        int count = read_answer(input, buffer, LINE_BUFFER_SIZE);
        return std::string(buffer, static_cast<std::size_t>(count));
    }
};

// Lines taken where they lie wherever the bytes ahead allow, and by
// read_answer elsewhere, are the lines read_answer alone gives, from the
// same reads. The stream is cut into reads of every size, so that each
// line and its end fall at every offset from a read's end: a CR LF split
// between reads, a line the length limit splits, whose next byte is given
// back and then lies first ahead. After each call the bytes ahead end with
// their zero, however the last read ended.
TEST_F(LineReader, LinesTakenWhereTheyLieAreTheAnswers)
{
    const std::vector<std::string> lines = {
        "",   "1",  "12345678", "123456789",           "a\tb\v", "\0x"s, "x\ry",
        "\r", A127, A127 + "b", std::string(300, 'c'), "7"};
    for (const char* line_end : {"\n", "\r\n"}) {
        std::string stream;
        for (const std::string& line : lines)
            stream += line + line_end;
        stream += "last";
        std::size_t taken_in_place = 0;
        for (std::size_t read_size = 1; read_size <= 3 * WORD_SIZE + 1; ++read_size) {
            start_in_reads(stream, read_size);
            auto twin = std::make_unique<InPlaceFirst>();
            twin->device.script = device_.script;
            for (std::size_t call = 0; reads() <= device_.script.size(); ++call) {
                ASSERT_EQ(twin->answer(), answer())
                    << "call " << call << ", reads of " << read_size;
                BytesAhead ahead = bytes_ahead(twin->input);
                ASSERT_EQ(ahead.bytes[ahead.pending], '\0') << "call " << call;
            }
            EXPECT_EQ(twin->device.reads, reads()) << "reads of " << read_size;
            taken_in_place += twin->taken_in_place;
        }
        EXPECT_GT(taken_in_place, 0u);
    }
}

// A byte given back at the length limit is the first byte ahead: where it
// lay in the chunk, or, for a CR whose LF test read the next chunk, in
// front of that chunk.
TEST_F(LineReader, AByteGivenBackIsTheFirstAhead)
{
    const std::pair<std::string, std::size_t> cases[] = {
        {"b\n", 2 * LINE_BUFFER_SIZE}, // one read
        {"\rb\n", LINE_BUFFER_SIZE},   // the CR ends the first read
    };
    for (const auto& [rest, read_size] : cases) {
        start_in_reads(A127 + rest, read_size);
        ASSERT_EQ(answer(), A127);
        BytesAhead ahead = bytes_ahead(input_);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(ahead.bytes), ahead.pending + 1),
                  rest + '\0');
    }
}

// The caller's buffer: the answer and its terminator, and every byte after
// them as it was before the call, up to its end and past it. Every line
// length against every size, ended by LF and by CR LF and read in pieces of
// every size up to a word and more, so that the line's end falls at every
// offset of a word, of the room and of a read.
TEST_F(LineReader, WritesOnlyTheAnswerAndItsZero)
{
    constexpr std::size_t MOST = 3 * WORD_SIZE + 1;
    char before[MOST + WORD_SIZE];
    for (std::size_t i = 0; i < sizeof before; ++i)
        before[i] = static_cast<char>(0x80 + 37 * i); // no two neighbours alike, no zero
    for (const char* line_end : {"\n", "\r\n"})
        for (std::size_t length = 0; length <= MOST; ++length)
            for (std::size_t size = 1; size <= MOST; ++size)
                for (std::size_t read_size = 1; read_size <= WORD_SIZE + 2; ++read_size) {
                    std::string line(length, 'x');
                    start_in_reads(line + line_end, read_size);
                    char buffer[sizeof before];
                    std::memcpy(buffer, before, sizeof buffer);
                    auto count = static_cast<std::size_t>(
                        read_answer(input_, buffer, static_cast<int>(size)));
                    ASSERT_EQ(count, std::min(length, size - 1)) << length << " in " << size;
                    std::string expected = line.substr(0, count) + '\0' +
                                           std::string(before + count + 1, before + sizeof before);
                    ASSERT_EQ(std::string(buffer, sizeof buffer), expected)
                        << length << " characters in " << size << ", reads of " << read_size
                        << (line_end[0] == '\r' ? ", CR LF" : ", LF");
                }
}

// A buffer whose bytes after the zero lie on a page that cannot be read or
// written: the reader must touch nothing past the zero, whatever the
// caller's bytes there hold.
class GuardedPage {
  public:
    GuardedPage()
    {
#ifdef _WIN32
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        size_ = info.dwPageSize;
        pages_ = static_cast<char*>(
            VirtualAlloc(nullptr, 2 * size_, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        DWORD old;
        usable_ = pages_ != nullptr && VirtualProtect(pages_ + size_, size_, PAGE_NOACCESS, &old);
#else
        size_ = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        void* pages =
            mmap(nullptr, 2 * size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        pages_ = pages == MAP_FAILED ? nullptr : static_cast<char*>(pages);
        usable_ = pages_ != nullptr && mprotect(pages_ + size_, size_, PROT_NONE) == 0;
#endif
    }
    ~GuardedPage()
    {
        if (pages_ == nullptr)
            return;
#ifdef _WIN32
        VirtualFree(pages_, 0, MEM_RELEASE);
#else
        munmap(pages_, 2 * size_);
#endif
    }
    GuardedPage(const GuardedPage&) = delete;
    GuardedPage& operator=(const GuardedPage&) = delete;

    bool usable() const
    {
        return usable_;
    }
    // Returns a pointer past the last byte that may be touched.
    char* end() const
    {
        return pages_ + size_;
    }

  private:
    std::size_t size_ = 0;
    char* pages_ = nullptr;
    bool usable_ = false;
};

// Every line length up to the limit, ended by LF, by CR LF and by the end of
// the input, read in pieces that put its end at every offset of a word: the
// zero lands on the page's last byte, and the rest of the buffer the call
// is given lies on the page no one may touch. A read or a write there ends
// the test program by a signal.
TEST_F(LineReader, TouchesNothingPastTheZero)
{
    GuardedPage page;
    ASSERT_TRUE(page.usable());
    for (const char* line_end : {"\n", "\r\n", ""})
        for (std::size_t length = 0; length < LINE_BUFFER_SIZE; ++length)
            for (std::size_t read_size : {std::size_t{1}, WORD_SIZE - 1, WORD_SIZE, WORD_SIZE + 1,
                                          std::size_t{LINE_BUFFER_SIZE}}) {
                std::string line(length, 'x');
                std::string after = *line_end == '\0' ? "" : "5\n"; // more input behind the line
                start_in_reads(line + line_end + after, read_size);
                char* buffer = page.end() - length - 1;
                ASSERT_EQ(read_answer(input_, buffer, LINE_BUFFER_SIZE), static_cast<int>(length));
                ASSERT_EQ(std::string(buffer, length + 1), line + '\0')
                    << length << " characters, reads of " << read_size;
            }
}

TEST_F(LineReader, NeverWritesBeyondSize)
{
    start({"0123456789abcdef\n"}, PIPE);
    char buffer[12];
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(read_answer(input_, buffer, 8), 7);
    EXPECT_EQ(std::string(buffer, sizeof buffer), "0123456\0####"s);
    EXPECT_EQ(read_answer(input_, buffer, 8), 7);
    EXPECT_EQ(std::string(buffer, sizeof buffer), "789abcd\0####"s);
    EXPECT_EQ(answer(), "ef");
}

TEST_F(LineReader, SizeOneStoresOnlyTheTerminator)
{
    start({"ab\n\ncd\n"}, PIPE);
    char buffer[4];
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(read_answer(input_, buffer, 1), 0);
    EXPECT_EQ(read_answer(input_, buffer, 1), 0);
    EXPECT_EQ(std::string(buffer, sizeof buffer), "\0###"s);
    EXPECT_EQ(answer(), "ab");                    // the handed-back byte was not lost
    EXPECT_EQ(read_answer(input_, buffer, 1), 0); // an empty line is consumed
    EXPECT_EQ(answer(), "cd");
}

// Input is taken in chunks, never a byte at a time from the device.
TEST_F(LineReader, ReadsInChunks)
{
    start({"1\n2\n3\n"}, PIPE);
    EXPECT_EQ(answer(), "1");
    EXPECT_EQ(answer(), "2");
    EXPECT_EQ(answer(), "3");
    EXPECT_EQ(reads(), 1u);
}

} // namespace
