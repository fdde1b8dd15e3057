/* What both floors of velmora-info's benchmark print, and the order they print it in:
 * velmora-info's own text report for images whose windows hold printable ASCII and zero bytes
 * (the benchmark's), in the order of their paths compared as bytes. */
#ifndef VELMORA_FLOOR_REPORT_H
#define VELMORA_FLOOR_REPORT_H

#include <stdio.h>
#include <string.h>
#include <strings.h>

/* The field table as the build writes it from the programs' own (VELMORA_FIELD_WINDOWS:
 * {"Name", first, last}, ... both ends inclusive). */
#include "firmware_field_windows.h"
static const struct {
    const char* name;
    long first, last;
} kWindows[] = {VELMORA_FIELD_WINDOWS};
enum { kRows = sizeof kWindows / sizeof kWindows[0], kLongestWindow = 32 };

static int IsImageName(const char* name) {
    const size_t length = strlen(name);
    return length >= 4 && strcasecmp(name + length - 4, ".bin") == 0;
}

/* Whether entry `a` of a folder comes before its sibling `b` when whole paths are compared as
 * bytes: a folder counts as its name followed by '/'. */
static int ComesFirst(const char* a, int aIsFolder, const char* b, int bIsFolder) {
    for (;; ++a, ++b) {
        const int x = *a ? (unsigned char)*a : aIsFolder ? '/' : -1;
        const int y = *b ? (unsigned char)*b : bIsFolder ? '/' : -1;
        if (x != y || x == '/' || x == -1) return x < y;
    }
}

/* One image's block, with a blank line before it unless it is the first. */
static void PrintReport(FILE* out, const char* path, unsigned char windows[][kLongestWindow],
                        int filled, int first) {
    int width = 0;
    for (int row = 0; row < kRows; ++row)
        if ((int)strlen(kWindows[row].name) > width) width = (int)strlen(kWindows[row].name);
    if (!first) fputc('\n', out);
    fputs(path, out);
    fputc('\n', out);
    for (int row = 0; row < filled; ++row) {
        fprintf(out, "%-*s : ", width, kWindows[row].name);
        const long count = kWindows[row].last - kWindows[row].first + 1;
        for (long at = 0; at < count; ++at)
            windows[row][at] =
                windows[row][at] == 0 || windows[row][at] == 0xFF ? ' ' : windows[row][at];
        fwrite(windows[row], 1, (size_t)count, out);
        fputc('\n', out);
    }
}

#endif
