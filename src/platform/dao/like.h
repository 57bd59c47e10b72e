// The engine's pattern match for Like in queries and criteria: "*" any run of
// characters, "?" any one character, "#" one digit, "[a-z]" one character of
// a set, "[!a-z]" one character outside it. Letters match without regard to
// case. Inside a set, "!" after the first position is an ordinary character,
// so "[!a-z!0-9]" is anything but a letter, a digit or "!". A "[" with no
// closing "]" is an ordinary character.
#pragma once

#include <memory>
#include <string_view>

namespace dao {

class LikePattern {
public:
    explicit LikePattern(std::string_view pattern);
    ~LikePattern();
    LikePattern(LikePattern&&) noexcept;
    LikePattern& operator=(LikePattern&&) noexcept;
    bool Matches(std::string_view text) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

bool JetLike(std::string_view text, std::string_view pattern);

// Compares two UTF-8 texts as the pattern match does, with the case of every
// letter it knows folded: <0, 0 or >0.
int CompareFolded(std::string_view a, std::string_view b);

}  // namespace dao
