#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "cli/record_printer.h"

// How many images are read at once, and how far the walk may run ahead of the output.
struct ReadPlan {
    // Reader threads started at once; with none, the walk reads the images itself until a
    // read waits on its device, and then starts one.
    unsigned readers = 0;
    unsigned mostReaders = 1;  // at most; 1 reads one image after another on the walk's thread
    std::size_t waiting = 1;   // records found but not yet printed, at most
};

// The plan for `jobs` reads at once. 0 chooses: the walk reads while reads are quick (a warm
// page cache, where threads cost more than they overlap); once two reads in a row waited on
// the device or network a reader thread takes over, and each read that waited starts a
// reader for every image waiting, up to 64, so that a NAS gets many requests in flight.
// Both are held to what the system's limit on open files allows.
ReadPlan PlanReads(unsigned jobs);

// Walks every PATH in `paths` on the calling thread while readers read the images it finds,
// each on a thread of its own, as `plan` says; every record reaches `printer` in the walk's
// order as soon as every record before it has. Memory holds plan.waiting records and the
// walk's largest folder. Stops at once when the output is lost, and returns false then.
bool ReadInOrder(const std::vector<std::string>& paths, const ReadPlan& plan,
                 RecordPrinter& printer);
