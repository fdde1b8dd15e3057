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
    // Writes out every result not yet written; false when any was lost.
    virtual bool Flush() = 0;
    // Why results were lost; empty when the pipe's reader went away (it closed the pipe
    // early), which is no fault to report.
    virtual std::string LossDescription() const = 0;

protected:
    ~Output() = default;
};

// Results kept in one buffer and written out whole when it would overflow or on Flush, over a
// platform's write to standard output. The first lost write stops every later one.
class BufferedOutput : public Output {
public:
    bool Result(std::string_view utf8) final;
    bool Flush() final;
    std::string LossDescription() const final { return loss_; }

protected:
    BufferedOutput();
    ~BufferedOutput() = default;

    // How one write of the whole buffer to standard output went.
    struct Written {
        bool whole = true;
        bool pipeReaderGone = false;  // the pipe's reader closed it early: it wants no more
        std::string description;      // why, when not whole and the pipe's reader is still there
    };
    virtual Written WriteResults(std::string_view utf8) = 0;

private:
    static constexpr std::size_t kBufferBytes = 64 * 1024;

    std::string unwritten_;  // results not yet written out
    bool lost_ = false;
    std::string loss_;
};
