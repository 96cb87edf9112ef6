// Both programs on a pseudo-terminal, typed at as on a console: each prompt
// must be on the screen while the program waits, Ctrl-D ends only the read
// it falls in, and a Ctrl-Z quoted with Ctrl-V cuts only the read that
// delivers it. Keys are typed only once the output before them has come.
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "programs.h"

namespace {

const char* const ENTER = "\r";
const char* const CTRL_D = "\x04";
const char* const CTRL_V = "\x16";
const char* const CTRL_Z = "\x1a";

// Long enough for a program that runs on instead of waiting to show it.
const milliseconds QUIET{200};

class Pty : public testing::Test {
  protected:
    void start(Program program)
    {
        console_ =
            std::make_unique<Console>(command_for(program), std::vector<std::string>{}, patience());
    }

    // The next output must be exactly text.
    void expect_output(const std::string& text)
    {
        std::string wanted = as_written(text);
        EXPECT_EQ(console_->read(wanted.size()), wanted);
    }

    // The program prints nothing more, reads every line typed and is still
    // there: it waits for the next key. The terminal takes typed keys in a
    // moment after they are written, so its queue is judged only once the
    // quiet period has passed.
    void expect_waiting()
    {
        EXPECT_EQ(console_->read_for(QUIET), "") << "output while it should wait";
        EXPECT_TRUE(all_typed_lines_read()) << "typed lines left unread";
        EXPECT_TRUE(console_->running()) << "ended while it should wait";
    }

    bool all_typed_lines_read()
    {
        auto deadline = std::chrono::steady_clock::now() + patience();
        while (console_->unread_input() > 0) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(milliseconds(1));
        }
        return true;
    }

    // The program ends with status 0 and nothing more written.
    void expect_end()
    {
        Outcome outcome = console_->finish();
        EXPECT_FALSE(outcome.timed_out);
        EXPECT_EQ(outcome.output, "");
        EXPECT_EQ(outcome.status(), 0);
    }

    void type(const std::string& keys) { console_->type(keys); }

    std::unique_ptr<Console> console_;
};

TEST_F(Pty, RirivurShowsEachPromptBeforeWaiting)
{
    start(Program::ririvur);
    expect_output(OPENING);
    expect_waiting();
    type(std::string("alma") + ENTER);
    expect_output(QUANTITY_PROMPT);
    expect_waiting();
    type(std::string("1.5") + ENTER);
    expect_output("Jo\n" + CALORIES_PROMPT);
    expect_waiting();
    type(std::string("52") + ENTER);
    expect_output("Jo");
    expect_end();
}

TEST_F(Pty, RiravurareShowsEachPromptBeforeWaiting)
{
    start(Program::riravurare);
    expect_output(NUMBER_PROMPT);
    expect_waiting();
    type(std::string("123") + ENTER);
    expect_output(results("321", "444") + NUMBER_PROMPT);
    expect_waiting();
    type(std::string("0") + ENTER);
    expect_output(results("0", "0"));
    expect_end();
}

// Ctrl-D on an empty line makes that read return nothing: an empty answer,
// and the console is read again for the next question.
TEST_F(Pty, CtrlDGivesAnEmptyAnswerAndTheNextQuestionWaits)
{
    start(Program::ririvur);
    expect_output(OPENING);
    expect_waiting();
    type(CTRL_D);
    expect_output(QUANTITY_PROMPT);
    expect_waiting();
    type(CTRL_D);
    expect_output("Nem jo\n" + CALORIES_PROMPT);
    expect_waiting();
    type(std::string("2000") + ENTER);
    expect_output("Jo");
    expect_end();
}

// Ctrl-D after some characters hands them over without a line end; the
// answer goes on with what is typed next, and a second Ctrl-D ends it.
TEST_F(Pty, CtrlDInsideALineEndsOnlyThatRead)
{
    start(Program::riravurare);
    expect_output(NUMBER_PROMPT);
    type(std::string("12") + CTRL_D);
    expect_waiting();
    type(std::string("3") + ENTER);
    expect_output(results("321", "444") + NUMBER_PROMPT);
    type(std::string("45") + CTRL_D + CTRL_D);
    expect_output(results("54", "99") + NUMBER_PROMPT);
    expect_waiting();
    type(CTRL_D);
    expect_output(results("0", "0"));
    expect_end();
}

// One read delivers 12, Ctrl-Z, 34 and the line end: the Ctrl-Z drops the
// rest of that read, line end included, and the same answer goes on with
// the next read.
TEST_F(Pty, QuotedCtrlZCutsOnlyTheReadItCameIn)
{
    start(Program::riravurare);
    expect_output(NUMBER_PROMPT);
    expect_waiting();
    type(std::string("12") + CTRL_V + CTRL_Z + "34" + ENTER);
    expect_waiting();
    type(std::string("5") + ENTER);
    expect_output(results("521", "646") + NUMBER_PROMPT);
    expect_waiting();
    type(std::string("0") + ENTER);
    expect_output(results("0", "0"));
    expect_end();
}

// The rest of an over-long line is the next answer, taken at once after the
// next prompt; the pass after that waits for the keyboard.
TEST_F(Pty, OverlongLineAnswersTheNextPassAtOnce)
{
    start(Program::riravurare);
    expect_output(NUMBER_PROMPT);
    type(std::string(130, '1') + ENTER);
    expect_output(results("-954437177", "-1908874354") + NUMBER_PROMPT + results("111", "222") +
                  NUMBER_PROMPT);
    expect_waiting();
    type(std::string("0") + ENTER);
    expect_output(results("0", "0"));
    expect_end();
}

} // namespace
