// SPDX-License-Identifier: MIT
// What the test programs share: the texts both programs print, byte strings
// made to order, files read whole, and the two kinds of device a stream can
// be.
#pragma once

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

// The value of a stream's console flag: a file or a pipe, or a console.
constexpr bool PIPE = false;
constexpr bool CONSOLE = true;

inline std::string repeated(char c, std::size_t count)
{
    return std::string(count, c);
}

// Every byte of the file; empty when it cannot be read.
inline std::string file_contents(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// ririvur's texts: the opening with the first question, the two later
// questions and their verdicts.
inline const std::string OPENING = "\tRirivurszamlalo program\n\nAdja meg az etel nevet!\n";
inline const std::string QUANTITY_PROMPT = "Adja meg a mennyiseget [1-2], tort is:\n";
inline const std::string CALORIES_PROMPT = "Adja 100g-jaban mennyi kaloria van: [1-2000]\n";

enum Verdict : bool { NEM_JO = false, JO = true };

// The quantity's verdict ends its line; the calories' verdict ends the run
// without one.
inline std::string verdict_line(Verdict verdict)
{
    return verdict ? "Jo\n" : "Nem jo\n";
}
inline std::string last_verdict(Verdict verdict)
{
    return verdict ? "Jo" : "Nem jo";
}

// The whole output of a run with the two verdicts given.
inline std::string dialogue(Verdict quantity, Verdict calories)
{
    return OPENING + QUANTITY_PROMPT + verdict_line(quantity) + CALORIES_PROMPT +
           last_verdict(calories);
}

// riravurare's texts: the question of each pass and its two answers.
inline const std::string NUMBER_PROMPT =
    "Adjon meg egy szamot, a program kiirja a forditottjat, es az osszeguket!\n";

inline std::string results(const std::string& reverse, const std::string& sum)
{
    return "A szam forditottja: " + reverse + "\nA 2 szam osszege: " + sum + "\n";
}

inline std::string pass(const std::string& reverse, const std::string& sum)
{
    return NUMBER_PROMPT + results(reverse, sum);
}

// The output of passes, each given as its reverse and its sum.
inline std::string passes(const std::vector<std::pair<const char*, const char*>>& each)
{
    std::string output;
    for (const auto& [reverse, sum] : each)
        output += pass(reverse, sum);
    return output;
}
