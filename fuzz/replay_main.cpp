// SPDX-License-Identifier: MIT
// Replaces libFuzzer's main where libFuzzer is not linked. Runs the target
// once on every file named on the command line, and on every file in every
// directory named. This replays a corpus as a plain test. A failed check
// aborts the program.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz_check.h"

namespace fs = std::filesystem;

namespace {

// Returns name itself if it is not a directory. Otherwise returns the
// regular files in it, sorted.
std::vector<fs::path> inputs_named(const char* name)
{
    std::vector<fs::path> files;
    fs::path path(name);
    if (!fs::is_directory(path))
        return {path};
    for (const auto& entry : fs::directory_iterator(path))
        if (entry.is_regular_file())
            files.push_back(entry.path());
    // A fixed order, so that a failure shows on the same file every time.
    std::sort(files.begin(), files.end());
    return files;
}

// Runs the target on the file's bytes. Returns false if the file cannot be
// read.
bool replay(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", file.c_str());
        return false;
    }
    std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::fprintf(stderr, "replaying %s\n", file.c_str());
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    std::size_t replayed = 0;
    for (int k = 1; k < argc; ++k)
        for (const fs::path& file : inputs_named(argv[k])) {
            if (!replay(file))
                return 1;
            ++replayed;
        }
    std::printf("%zu inputs replayed\n", replayed);
    // Fails when nothing was replayed: an empty corpus would pass without
    // checking anything.
    return replayed > 0 ? 0 : 1;
}
