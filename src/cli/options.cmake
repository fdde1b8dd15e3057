# velmora-info's options, each written once. The configure makes from this table the usage
# line and the options of --help (the header cli/option_texts.h, for run_info.cpp and
# arguments.h) and the SYNOPSIS and OPTIONS of the manual page (docs/velmora-info.1.in):
# cmake/velmora_info_options.cmake lays them out. ParseArguments (arguments.cpp) reads what
# they describe.
#
#   velmora_info_option(NAME... [ARGUMENT WORD] [NOT_IN_USAGE] HELP text MANUAL roff)
#
# NAME: the option's spellings, short first. ARGUMENT: the word for the value that follows
# it. NOT_IN_USAGE: shown beside the usage line, as an alternative to it, not in it. HELP: its
# lines in --help, laid out after the names' column. MANUAL: its paragraph in the manual page,
# in roff, after the line the names make. In both texts @VELMORA_INFO_MOST_JOBS@ stands for
# the most reads --jobs may ask for.

# The most reads --jobs may ask for (kMostJobs).
set(VELMORA_INFO_MOST_JOBS 256)

velmora_info_option(--json
    HELP [[one JSON object per file, one per line]]
    MANUAL [[
Print JSON Lines: one object per file, on one line, in the order the files are taken, with
exactly the keys
.BR path " (as given, or as found in a folder),"
.BR length " (bytes, or null when the file could not be read as an image),"
.BR Bootloader ", " Maincode ", " CAS_data ", " Defaultdb ", " Userdb
(the text, or null when the image ends before it) and
.B error
(the description of the failure, or null).
A path that is not valid UTF\-8 (a Linux name is any bytes; a Windows name may hold an
unpaired surrogate) shows U+FFFD for each byte that is not, and gains the key
.BR path_bytes ,
right after
.BR path :
the exact bytes of the path in base64 (on Windows its WTF\-8 bytes), so that a script can
open the file again.
The texts are decoded as the window decodes them, and where the window shows \[u2591] the
exact character is kept: every C0 control, DEL and C1 control, in a text, a path or a
description, is escaped as
.BR \eu00 XX,
so that no record holds a character a terminal would take as a command.
]])

velmora_info_option(-j --jobs ARGUMENT N
    HELP [[
read up to N images at once (1 to @VELMORA_INFO_MOST_JOBS@; 1 reads one after another);
by default one after another while reads are quick, and up to 64
at once when they wait on a slow disk or network; the output is the
same in any case]]
    MANUAL [[
Read up to
.I N
images at once, from 1 to @VELMORA_INFO_MOST_JOBS@
.RB ( \-j8
and
.B \-\-jobs=8
also work).
.B \-\-jobs 1
reads one image after another, as the walk finds them.
By default the images are read one after another while reads are quick, as from the page
cache, where threads would cost more than they gain. Reader threads take over at once when
the kernel says a read had to wait for its disk (Linux asks the page cache alone for each
image's first bytes), and on the first read or folder listing that took half a millisecond
or more where the file system does not say (a network share, FUSE; a listing on Linux only
when its thread also slept meanwhile, so that a busy machine's slowness does not count); from the
second such read in a row, or the kernel's word, a reader is started for every image found
and every folder to list that waits, up to 64. The readers also list the folders the walk
will enter next, so that a tree of many small folders on a NAS keeps as many requests in
flight as one of few large folders. On Windows, which cannot tell a read from the cache,
time alone is the rule. The number is also held to what the limit on open files
.RB ( "ulimit \-n" )
and on memory
.RB ( "ulimit \-v" )
allow; where a thread or memory for it cannot be had the run goes on with fewer, down to one
image after another, and a record that truly cannot be made is one failure line.
Records are printed in the same order and with the same bytes, on standard output and
standard error, as with
.BR "\-\-jobs 1" ,
each as soon as every one before it is read; memory holds the images in flight, the folders
listed ahead and the walk's own folders, never the whole tree.
]])

velmora_info_option(--help NOT_IN_USAGE
    HELP [[show this help and exit]]
    MANUAL [[
Print the usage and the options to standard output and exit.
]])

velmora_info_option(--version NOT_IN_USAGE
    HELP [[show the version and exit]]
    MANUAL [[
Print
.B velmora-info
and its version and exit.
]])

velmora_info_option(--
    HELP [[take every later argument as a PATH]]
    MANUAL [[
Take every later argument as a
.IR PATH ,
even one that starts with a dash.
]])
