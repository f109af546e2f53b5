/*
 * Hands out the command-line words one by one through a shared position that moves on even when a
 * word is not the number asked for, so a caller gets one try at each.
 */
#include "tools/mesh/Arguments.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>

Arguments::Arguments(const int argc, char** const argv, const int first)
{
    for (int i = first; i < argc; ++i) {
        words.emplace_back(argv[i]);
    }
}

std::optional<std::string> Arguments::Next()
{
    if (Empty()) {
        return std::nullopt;
    }
    return words[position++];
}

std::optional<float> Arguments::NextFloat()
{
    const std::optional<std::string> word = Next();
    // strtof would stop at an empty word's terminator, and the end test below would then take it
    // as 0.
    if (!word || word->empty()) {
        return std::nullopt;
    }
    char* end = nullptr;
    const float value = std::strtof(word->c_str(), &end);
    if (end == nullptr || *end != '\0') {
        return std::nullopt;
    }
    return value;
}

std::optional<int> Arguments::NextInt()
{
    const std::optional<std::string> word = Next();
    if (!word) {
        return std::nullopt;
    }
    int value = 0;
    const char* const last = word->data() + word->size();
    const auto [end, error] = std::from_chars(word->data(), last, value);
    // The whole word must be the number: "12x" stops before the end, and a value too large for int
    // sets the error.
    if (error != std::errc() || end != last) {
        return std::nullopt;
    }
    return value;
}

std::vector<std::string> Arguments::SplitNames(const std::string& text)
{
    std::vector<std::string> names;
    std::size_t start = 0;
    // The inclusive bound keeps a name after a trailing comma: "A," gives "A" and "", and empty
    // text gives one empty name.
    while (start <= text.size()) {
        const std::size_t comma = text.find(',', start);
        const std::size_t end = comma == std::string::npos ? text.size() : comma;
        names.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return names;
}

int Fail(const std::string& message)
{
    std::fprintf(stderr, "meshtool: %s\n", message.c_str());
    return 1;
}
