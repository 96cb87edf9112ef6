// SPDX-License-Identifier: MIT
// Helpers shared by all the test programs: the exact texts both programs
// print, repeated-byte strings, whole-file reads, and names for the two kinds
// of stream.
#pragma once

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

// Values for a stream's console flag. A file and a pipe count as PIPE.
constexpr bool PIPE = false;
constexpr bool CONSOLE = true;

// Returns count copies of c.
inline std::string repeated(char c, std::size_t count)
{
    return std::string(count, c);
}

// Returns every byte of the file, or an empty string if it cannot be read.
inline std::string file_contents(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// ririvur's texts. OPENING is the title followed by the first question.
inline const std::string OPENING = "\tRirivurszamlalo program\n\nAdja meg az etel nevet!\n";
inline const std::string QUANTITY_PROMPT = "Adja meg a mennyiseget [1-2], tort is:\n";
inline const std::string CALORIES_PROMPT = "Adja 100g-jaban mennyi kaloria van: [1-2000]\n";

enum Verdict : bool { NEM_JO = false, JO = true };

// Returns the quantity's verdict, which ends with a line feed.
inline std::string verdict_line(Verdict verdict)
{
    return verdict ? "Jo\n" : "Nem jo\n";
}

// Returns the calories' verdict. It is the last output of a run and has no
// line feed.
inline std::string last_verdict(Verdict verdict)
{
    return verdict ? "Jo" : "Nem jo";
}

// Returns the whole output of a ririvur run that gives these two verdicts.
inline std::string dialogue(Verdict quantity, Verdict calories)
{
    return OPENING + QUANTITY_PROMPT + verdict_line(quantity) + CALORIES_PROMPT +
           last_verdict(calories);
}

// riravurare's question, asked at the start of every pass.
inline const std::string NUMBER_PROMPT =
    "Adjon meg egy szamot, a program kiirja a forditottjat, es az osszeguket!\n";

// Returns the two result lines of a pass: the reverse, then the sum.
inline std::string results(const std::string& reverse, const std::string& sum)
{
    return "A szam forditottja: " + reverse + "\nA 2 szam osszege: " + sum + "\n";
}

// Returns the output of one whole pass: the question, then its results.
inline std::string pass(const std::string& reverse, const std::string& sum)
{
    return NUMBER_PROMPT + results(reverse, sum);
}

// Returns the output of several passes in order. Each pass is given as its
// reverse and its sum.
inline std::string passes(const std::vector<std::pair<const char*, const char*>>& each)
{
    std::string output;
    for (const auto& [reverse, sum] : each)
        output += pass(reverse, sum);
    return output;
}
