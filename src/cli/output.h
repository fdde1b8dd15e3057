#pragma once

#include <string_view>

// Where the program's words go: results to standard output, failures to standard error.
class Output {
public:
    virtual void Result(std::string_view utf8) = 0;
    virtual void Failure(std::string_view utf8) = 0;

protected:
    ~Output() = default;
};
