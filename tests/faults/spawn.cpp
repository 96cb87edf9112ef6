/*
 * Runs a program on given input and returns its exit status with what it wrote to standard output,
 * going either through a pair of pipes or through files in a temporary directory. Both routes
 * describe the child's streams in a SpawnSetup, start it through one helper and reduce its wait
 * status to a single number. On pipes, a thread feeds the input while the caller drains the
 * output. On files, the output is read back once the child has ended.
 */
#include "spawn.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>
#include <thread>

extern char** environ;

namespace fs = std::filesystem;

namespace {

// Reads errno, so it must be called right after the failing call, before anything else can change
// it.
[[noreturn]] void fail(const char* what)
{
    throw std::system_error(errno, std::generic_category(), what);
}

// A fresh directory for one run's files, removed with it.
struct TempDir {
    fs::path path;
    TempDir()
    {
        // mkdtemp replaces the X's in place, so it needs a writable string, and path is set only
        // once the final name is known.
        std::string pattern = (fs::temp_directory_path() / "faults.XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            fail("mkdtemp");
        path = pattern;
    }
    ~TempDir() { fs::remove_all(path); }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
};

std::string name_of(const std::string& setting)
{
    return setting.substr(0, setting.find('='));
}

// This process's environment with the extra settings in place of any of the
// same name: the first of two settings of one name is the one a program sees.
std::vector<std::string> merged_environment(const std::vector<std::string>& extra)
{
    std::vector<std::string> all = extra;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        std::string name = name_of(*entry);
        bool replaced = std::any_of(extra.begin(), extra.end(),
                                    [&](const std::string& e) { return name_of(e) == name; });
        if (!replaced)
            all.emplace_back(*entry);
    }
    return all;
}

// The pointers lead into the strings' own buffers, so the strings must outlive the result and stay
// unchanged. The closing null marks the end of the list for posix_spawn.
std::vector<char*> pointers_to(std::vector<std::string>& strings)
{
    std::vector<char*> pointers;
    for (std::string& s : strings)
        pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

struct Pipe {
    // -1 marks an end as closed, so the destructor skips ends already closed by hand.
    int read_end = -1;
    int write_end = -1;
    Pipe()
    {
        int ends[2];
        // Close-on-exec keeps these descriptors out of the child. Only the copies made by dup2 on
        // its standard streams survive, so the child holds no write end of its own input.
        if (pipe2(ends, O_CLOEXEC) != 0)
            fail("pipe2");
        read_end = ends[0];
        write_end = ends[1];
    }
    ~Pipe()
    {
        close_read();
        close_write();
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    void close_read()
    {
        if (read_end >= 0)
            close(read_end);
        read_end = -1;
    }
    void close_write()
    {
        if (write_end >= 0)
            close(write_end);
        write_end = -1;
    }
};

void write_all(int fd, const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t count = write(fd, bytes.data() + done, bytes.size() - done);
        if (count < 0 && errno == EINTR)
            continue;
        // The program may end without reading all of its input.
        if (count <= 0)
            return;
        // A write may take only part of the bytes: if 4096 of 10000 go out, the next call starts
        // at offset 4096.
        done += static_cast<std::size_t>(count);
    }
}

std::string read_all(int fd)
{
    std::string bytes;
    char chunk[4096];
    for (;;) {
        ssize_t count = read(fd, chunk, sizeof chunk);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            fail("read");
        // Zero means that every write end is closed, not just that the pipe is empty for now.
        if (count == 0)
            return bytes;
        bytes.append(chunk, static_cast<std::size_t>(count));
    }
}

std::string file_contents(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int wait_for(pid_t child)
{
    int status = 0;
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR)
            fail("waitpid");
    // A child ended by a signal gives 128 plus its number, so SIGKILL (9) gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The child gets SIGPIPE back at its default, whatever this process does
// with it while it feeds a pipe that the child may have stopped reading.
struct SpawnSetup {
    posix_spawn_file_actions_t actions{};
    posix_spawnattr_t attributes{};
    SpawnSetup()
    {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGPIPE);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        // Without this flag, posix_spawn ignores the signal set, and the child would inherit an
        // ignored SIGPIPE.
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    }
    ~SpawnSetup()
    {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;
};

pid_t spawn(const std::string& program, SpawnSetup& setup,
            const std::vector<std::string>& environment)
{
    std::vector<std::string> arguments{program};
    std::vector<std::string> variables = merged_environment(environment);
    pid_t child = 0;
    int error = posix_spawn(&child, program.c_str(), &setup.actions, &setup.attributes,
                            pointers_to(arguments).data(), pointers_to(variables).data());
    if (error != 0) {
        // posix_spawn returns its error instead of setting errno, which is where fail() looks.
        errno = error;
        fail("posix_spawn");
    }
    return child;
}

Outcome run_through_pipes(const std::string& program, const std::string& input,
                          const std::vector<std::string>& environment)
{
    Pipe in;
    Pipe out;
    SpawnSetup setup;
    posix_spawn_file_actions_adddup2(&setup.actions, in.read_end, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&setup.actions, out.write_end, STDOUT_FILENO);
    // With SIGPIPE ignored, writing to a child that has gone fails with an error, on which
    // write_all stops, instead of killing this process.
    std::signal(SIGPIPE, SIG_IGN);
    pid_t child = spawn(program, setup, environment);
    in.close_read();
    // While this process held a write end, read_all would never see the end of the output.
    out.close_write();
    // Writing all input before reading could deadlock: the child blocks on a full output pipe
    // while this process blocks on a full input pipe.
    std::thread feeder([&] {
        write_all(in.write_end, input);
        in.close_write();
    });
    std::string output = read_all(out.read_end);
    feeder.join();
    return {wait_for(child), output};
}

Outcome run_through_files(const std::string& program, const std::string& input,
                          const std::vector<std::string>& environment)
{
    TempDir dir;
    fs::path in = dir.path / "input";
    fs::path out = dir.path / "output";
    // The temporary stream is flushed and closed at the end of this statement, before the child
    // opens the file.
    std::ofstream(in, std::ios::binary) << input;
    SpawnSetup setup;
    posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&setup.actions, STDOUT_FILENO, out.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Waiting first ensures the output is complete when it is read.
    int status = wait_for(spawn(program, setup, environment));
    return {status, file_contents(out)};
}

} // namespace

Outcome run_program(const std::string& program, const std::string& input, Channel channel,
                    const std::vector<std::string>& environment)
{
    return channel == Channel::pipe ? run_through_pipes(program, input, environment)
                                    : run_through_files(program, input, environment);
}
