#pragma once

// velmora-info's exit statuses, one meaning each, the same on every platform.
enum class ExitStatus : int {
    AllFilesRead = 0,
    SomeFileFailed = 1,  // or an entry of a folder could not be examined
    UsageError = 2,
    OutputLost = 3,  // standard output could not be written
};
