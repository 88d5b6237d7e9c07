#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <utility>

// An error that stands for a number of like events, such as input messages dropped in one
// burst. Errors with the same MorePhrase are of one kind: while one of them is shown, the
// others are only counted, and the count is told in the next one shown, as "... and 2841 "
// followed by the phrase ("more malformed input messages were dropped").
class ECountedError : public std::runtime_error {
public:
    ECountedError(const std::string &text, std::string morePhrase, std::size_t count)
        : std::runtime_error(text), m_morePhrase(std::move(morePhrase)), m_count(count) {}

    const std::string &MorePhrase() const { return m_morePhrase; }
    std::size_t Count() const { return m_count; }

private:
    std::string m_morePhrase;
    std::size_t m_count;
};
