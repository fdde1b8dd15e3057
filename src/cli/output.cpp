#include "cli/output.h"

BufferedOutput::BufferedOutput() { unwritten_.reserve(kBufferBytes); }

bool BufferedOutput::Result(std::string_view utf8) {
    // Written out before it would outgrow its capacity, so the buffer is never moved.
    if (unwritten_.size() + utf8.size() > kBufferBytes && !Flush()) return false;
    if (lost_) return false;
    unwritten_ += utf8;
    return true;
}

bool BufferedOutput::Flush() {
    if (lost_) return false;
    // Whole results only, so that a console's conversion never splits a character.
    const Written written = WriteResults(unwritten_);
    unwritten_.clear();
    if (written.whole) return true;
    lost_ = true;
    // A pipe whose reader closed it early is no fault to report.
    if (!written.pipeReaderGone) loss_ = written.description;
    return false;
}
