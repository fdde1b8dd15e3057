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

// Results held in one room and written out whole when it would overflow or on Flush, over a
// platform's write to standard output. The first lost write stops every later one.
class HeldOutput : public Output {
public:
    bool Result(std::string_view utf8) final;
    bool Flush() final;
    std::string LossDescription() const final { return loss_; }

protected:
    HeldOutput();
    ~HeldOutput() = default;

    // How one write of everything held to standard output went.
    struct Written {
        bool whole = true;
        bool readerGone = false;  // a reader that closed its pipe early wants no more
        std::string description;  // why, when not whole and the reader is still there
    };
    virtual Written WriteResults(std::string_view utf8) = 0;

private:
    static constexpr std::size_t kHeldBytes = 64 * 1024;

    std::string held_;
    bool lost_ = false;
    std::string loss_;
};
