#include "cli/output.h"

HeldOutput::HeldOutput() { held_.reserve(kHeldBytes); }

bool HeldOutput::Result(std::string_view utf8) {
    // Written out before it would outgrow its room, so the room is never moved.
    if (held_.size() + utf8.size() > kHeldBytes && !Flush()) return false;
    if (lost_) return false;
    held_ += utf8;
    return true;
}

bool HeldOutput::Flush() {
    if (lost_) return false;
    // Whole results only, so that a console's conversion never splits a character.
    const Written written = WriteResults(held_);
    held_.clear();
    if (written.whole) return true;
    lost_ = true;
    // A reader that closed its pipe early is no fault to report.
    if (!written.readerGone) loss_ = written.description;
    return false;
}
