#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "cli/record_printer.h"

// How many images are read at once, and how far the walk may run ahead of the output.
struct ReadPlan {
    unsigned readers = 1;      // started at once
    unsigned mostReaders = 1;  // at most; 1 reads one image after another on the walk's thread
    std::size_t waiting = 1;   // records found but not yet printed, at most
};

// The plan for `jobs` reads at once. 0 chooses: one reader at first, and one more each time a
// read waited on its device or network while other images waited for a reader, up to 64; a
// warm page cache so keeps few threads, a NAS many. Both are held to what the system's limit
// on open files allows.
ReadPlan PlanReads(unsigned jobs);

// Walks every PATH in `paths` on the calling thread while readers read the images it finds,
// each on a thread of its own, as `plan` says; every record reaches `printer` in the walk's
// order as soon as every record before it has. Memory holds plan.waiting records and the
// walk's largest folder. Stops at once when the output is lost, and returns false then.
bool ReadInOrder(const std::vector<std::string>& paths, const ReadPlan& plan,
                 RecordPrinter& printer);
