// Runs a program with chosen standard input, through a pipe or a file, and
// collects its standard output and exit status.
#pragma once

#include <string>
#include <vector>

enum class Channel { pipe, file };

struct Outcome {
    int status; // the exit status, or 128 + the signal that ended it
    std::string output;
};

// Standard input and output both go through channel; environment holds
// NAME=value settings added to this process's own environment.
Outcome run_program(const std::string& program, const std::string& input, Channel channel,
                    const std::vector<std::string>& environment);
