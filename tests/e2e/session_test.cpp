// SPDX-License-Identifier: MIT
// Both programs run step by step, each answer given only once the program
// waits for it. The streams are a pseudo-terminal, as on a console; a
// terminal on one side and a pipe on the other; or devices that another
// program left non-blocking. A program waits when it sleeps reading or
// polling its input after taking every typed line. On a console, each
// message appears before that wait; on a pipe, nothing appears before the
// end.
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "programs.h"
#include "text_output.h"

namespace {

const char* const ENTER = "\r";
const char* const CTRL_D = "\x04";
const char* const CTRL_V = "\x16";
const char* const CTRL_Z = "\x1a";

class Stepwise : public testing::Test {
  protected:
    void start(Program program, Streams streams = {})
    {
        streams_ = streams;
        session_ = std::make_unique<Session>(command_for(program), patience(), streams);
    }

    void type(const std::string& keys) { session_->type(keys); }

    // Types line followed by the line end of the input device: Enter on a
    // terminal, LF on a pipe.
    void answer(const std::string& line)
    {
        type(line + (streams_.input == Input::terminal ? ENTER : "\n"));
    }

    // Expects the program to wait for the next answer, having written
    // exactly shown since the last look.
    void expect_waiting(const std::string& shown = "")
    {
        EXPECT_TRUE(session_->waits_for_input(as_written(shown)))
            << "ended or ran on where it should wait";
        EXPECT_EQ(session_->written(), as_written(shown));
    }

    // Expects the program to end with status 0, having written exactly
    // shown since the last look.
    void expect_end(const std::string& shown = "")
    {
        Outcome outcome = session_->finish();
        EXPECT_FALSE(outcome.timed_out);
        EXPECT_EQ(outcome.output, as_written(shown));
        EXPECT_EQ(outcome.status(), 0);
    }

    Streams streams_;
    std::unique_ptr<Session> session_;
};

// A whole run answered one line at a time. Each step is what a console
// shows before an answer, and the answer. last is what it shows after the
// last answer.
struct Dialogue {
    const char* name;
    Program program;
    std::vector<std::pair<std::string, std::string>> steps;
    std::string last;
};

const Dialogue DIALOGUES[] = {
    {"Ririvur",
     Program::ririvur,
     {{OPENING, "alma"}, {QUANTITY_PROMPT, "1.5"}, {verdict_line(JO) + CALORIES_PROMPT, "52"}},
     last_verdict(JO)},
    {"Riravurare",
     Program::riravurare,
     {{NUMBER_PROMPT, "123"}, {results("321", "444") + NUMBER_PROMPT, "0"}},
     results("0", "0")},
};

void PrintTo(const Dialogue& dialogue, std::ostream* out)
{
    *out << dialogue.name;
}

struct Channels {
    const char* name;
    Streams streams;
};

void PrintTo(const Channels& channels, std::ostream* out)
{
    *out << channels.name;
}

const Channels CHANNELS[] = {
    {"Terminal", {Input::terminal, Output::terminal}},
    {"TerminalInPipeOut", {Input::terminal, Output::pipe}},
    {"NonBlockingTerminal", {Input::terminal, Output::terminal, true}},
    {"NonBlockingPipeIn", {Input::pipe, Output::pipe, true}},
};

class EachAnswer : public Stepwise,
                   public testing::WithParamInterface<std::tuple<Dialogue, Channels>> {};

// The program waits for each answer whatever its input is. On a console, the
// output shows each message before that wait. On a pipe it shows nothing
// before the end, even when the input is a terminal.
TEST_P(EachAnswer, WaitedForAndTaken)
{
    const auto& [dialogue, channels] = GetParam();
    bool console = channels.streams.output == Output::terminal;
    start(dialogue.program, channels.streams);
    std::string all;
    for (const auto& [shown, line] : dialogue.steps) {
        all += shown;
        expect_waiting(console ? shown : "");
        answer(line);
    }
    expect_end(console ? dialogue.last : all + dialogue.last);
}

INSTANTIATE_TEST_SUITE_P(Stepwise, EachAnswer,
                         testing::Combine(testing::ValuesIn(DIALOGUES),
                                          testing::ValuesIn(CHANNELS)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::get<1>(info.param).name;
                         });

using Pty = Stepwise;

// Ctrl-D on an empty line makes that read return nothing. The answer is
// empty, and the console is read again for the next question.
TEST_F(Pty, CtrlDGivesAnEmptyAnswerAndTheNextQuestionWaits)
{
    start(Program::ririvur);
    expect_waiting(OPENING);
    type(CTRL_D);
    expect_waiting(QUANTITY_PROMPT);
    type(CTRL_D);
    expect_waiting(verdict_line(NEM_JO) + CALORIES_PROMPT);
    answer("2000");
    expect_end(last_verdict(JO));
}

// Ctrl-D after some characters hands them over without a line end. The
// answer goes on with what is typed next, and a second Ctrl-D ends it.
TEST_F(Pty, CtrlDInsideALineEndsOnlyThatRead)
{
    start(Program::riravurare);
    expect_waiting(NUMBER_PROMPT);
    type(std::string("12") + CTRL_D);
    expect_waiting();
    answer("3");
    expect_waiting(results("321", "444") + NUMBER_PROMPT);
    type(std::string("45") + CTRL_D + CTRL_D);
    expect_waiting(results("54", "99") + NUMBER_PROMPT);
    type(CTRL_D);
    expect_end(results("0", "0"));
}

// One read delivers 12, Ctrl-Z, 34 and the line end. The Ctrl-Z drops the
// rest of that read, line end included, and the same answer goes on with
// the next read.
TEST_F(Pty, QuotedCtrlZCutsOnlyTheReadItCameIn)
{
    start(Program::riravurare);
    expect_waiting(NUMBER_PROMPT);
    type(std::string("12") + CTRL_V + CTRL_Z + "34" + ENTER);
    expect_waiting();
    answer("5");
    expect_waiting(results("521", "646") + NUMBER_PROMPT);
    answer("0");
    expect_end(results("0", "0"));
}

// The rest of an over-long line is the next answer, taken at once after the
// next prompt. The pass after that waits for the keyboard.
TEST_F(Pty, OverlongLineAnswersTheNextPassAtOnce)
{
    start(Program::riravurare);
    expect_waiting(NUMBER_PROMPT);
    answer(repeated('1', 130));
    expect_waiting(results("-954437177", "-1908874354") + NUMBER_PROMPT + results("111", "222") +
                   NUMBER_PROMPT);
    answer("0");
    expect_end(results("0", "0"));
}

// Input from a pipe, output to a terminal. A Ctrl-Z ends the input for good,
// as on any pipe, even though the output is a console. What follows the
// Ctrl-Z comes in a later read, which a Ctrl-Z typed on a console would let
// through.
struct CtrlZRun {
    const char* name;
    Program program;
    std::vector<std::string> chunks;
    std::string output;
};

const CtrlZRun CTRL_Z_RUNS[] = {
    {"Ririvur", Program::ririvur, {"alma\n\x1a", "1.5\n52\n"}, dialogue(NEM_JO, NEM_JO)},
    {"Riravurare", Program::riravurare, {"12\n\x1a", "5\n0\n"}, passes({{"21", "33"}, {"0", "0"}})},
};

void PrintTo(const CtrlZRun& run_case, std::ostream* out)
{
    *out << run_case.name;
}

class PipeInTerminalOut : public testing::TestWithParam<CtrlZRun> {};

TEST_P(PipeInTerminalOut, CtrlZEndsTheInputForGood)
{
    const CtrlZRun& run_case = GetParam();
    Outcome outcome =
        run(run_of(run_case.program, Input::chunked_pipe, Output::terminal, run_case.chunks));
    ASSERT_FALSE(outcome.timed_out);
    EXPECT_EQ(outcome.output, as_written(run_case.output));
    EXPECT_EQ(outcome.status(), 0);
}

INSTANTIATE_TEST_SUITE_P(Mixed, PipeInTerminalOut, testing::ValuesIn(CTRL_Z_RUNS),
                         [](const auto& info) { return std::string(info.param.name); });

// Typing once the session has finished is refused as a misuse. No write is
// made, so the report must not carry the errno that an earlier call left.
// finish() closes an input pipe but leaves the terminal open.
TEST_F(Stepwise, TypingAfterTheEndIsRefusedWithoutASystemError)
{
    for (Input input : {Input::pipe, Input::terminal}) {
        SCOPED_TRACE(input == Input::pipe ? "pipe" : "terminal");
        start(Program::riravurare, {input, Output::pipe});
        answer("0");
        expect_end(pass("0", "0"));
        errno = ENOTTY;
        EXPECT_THROW(type("1"), std::logic_error);
    }
}

// Standard output is a non-blocking pipe of one page, or of the system's
// default size where a pipe's size cannot be set. This side reads a page at
// a time, and only while the program waits for room. So the program's
// writes keep meeting a full pipe and must wait. Every byte must still
// arrive and the run must succeed. The output is three output buffers long,
// whatever the buffer's size.
TEST(NonBlockingOutput, PipeReadOnlyWhenFullGetsEveryByte)
{
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    Script script =
        numbers_session(static_cast<int>(3 * OUTPUT_BUFFER_SIZE / NUMBER_PROMPT.size()));
    Streams streams{Input::pipe, Output::pipe, false, true, static_cast<int>(page)};
    Session session(command_for(Program::riravurare), patience(), streams);
    session.type(script.input);
    std::string output;
    std::size_t waits = 0;
    while (session.waits_for_output_room()) {
        ++waits;
        output += session.written(page);
    }
    Outcome outcome = session.finish();
    output += outcome.output;
    EXPECT_FALSE(outcome.timed_out);
    EXPECT_EQ(outcome.status(), 0);
    EXPECT_EQ(output.size(), as_written(script.output).size());
    EXPECT_TRUE(output == as_written(script.output)) << "the output differs";
    // Every page except the last pipe-full is read only once the program
    // waits.
    EXPECT_GE(waits + session.output_capacity() / page, output.size() / page)
        << "writes that met no full pipe";
}

} // namespace
