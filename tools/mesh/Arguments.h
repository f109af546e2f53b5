#pragma once

#include <optional>
#include <string>
#include <vector>

// The command line after the command word: options and their values, read in order.
class Arguments {
public:
    Arguments(int argc, char** argv, int first);

    bool Empty() const { return position >= words.size(); }
    // The next word, consumed; none at the end.
    std::optional<std::string> Next();
    // The next word as a number; none when absent or not a number.
    std::optional<float> NextFloat();
    std::optional<int> NextInt();
    // Comma-separated names.
    static std::vector<std::string> SplitNames(const std::string& text);

private:
    std::vector<std::string> words;
    std::size_t position = 0;
};

// Prints "meshtool: message" on standard error; returns exit status 1.
int Fail(const std::string& message);
