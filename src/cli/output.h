#pragma once

#include <string>
#include <string_view>

// Where the program's words go: results to standard output, held and written in large pieces;
// failures to standard error at once, after the results before them wherever both reach the
// same place.
class Output {
public:
    // Adds to standard output. False once anything written there has been lost: the run
    // stops then, since every later word would be lost too.
    virtual bool Result(std::string_view utf8) = 0;
    virtual void Failure(std::string_view utf8) = 0;
    // Writes out every result held; false when any was lost.
    virtual bool Flush() = 0;
    // Why results were lost; empty when their reader went away (a pipe closed early), which
    // is no fault to report.
    virtual std::string LossDescription() const = 0;

protected:
    ~Output() = default;
};
