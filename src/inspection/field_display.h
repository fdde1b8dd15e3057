#pragma once

#include <string>
#include <string_view>

#include "inspection/firmware_field_table.h"

// What a text looks like on screen: in the window, and in the command line's report and
// messages. The record and the report keep a field's bytes as the image holds them; only what
// is drawn changes here.

// Shown, one for one, in place of each control character: U+2591 LIGHT SHADE, a single-width
// glyph of Lucida Console and of its monospaced stand-ins, unlike any character an
// identification text would hold. UTF-8.
inline constexpr std::string_view kControlBytePlaceholder = "\u2591";

// The one rule for control characters, after any decoding: every C0 control (U+0000 to
// U+001F), DEL (U+007F) and C1 control (U+0080 to U+009F). Wherever text is shown they show
// as kControlBytePlaceholder, so that no text can break its line or send a terminal a
// command; JSON escapes them.
constexpr bool IsControlCharacter(char32_t value) {
    return value <= 0x1F || (value >= 0x7F && value <= 0x9F);
}

// The invisible characters that reorder what follows them: the marks U+061C (ARABIC LETTER
// MARK), U+200E and U+200F, the embeddings and overrides U+202A to U+202E and the isolates
// U+2066 to U+2069, every bidirectional control Unicode names. A name that held one could show
// as another (a right-to-left override makes "rtl\u202Enib.exe" look like "rtlexe.bin"), so
// names show them as kControlBytePlaceholder too.
constexpr bool IsBidirectionalControl(char32_t value) {
    return value == 0x061C || value == 0x200E || value == 0x200F ||
           (value >= 0x202A && value <= 0x202E) || (value >= 0x2066 && value <= 0x2069);
}

// `utf8` with every control character shown as kControlBytePlaceholder and every byte that is
// not part of valid UTF-8 (a Linux name is bytes) as U+FFFD.
std::string DisplayText(std::string_view utf8);
// The same, appended to `out`.
void AppendDisplayText(std::string& out, std::string_view utf8);

// A file's name or path as it is shown, in the window, the report and the messages: as
// DisplayText, and the bidirectional controls shown as kControlBytePlaceholder as well, so
// that what is shown is what the name holds, in its order.
std::string DisplayNameText(std::string_view utf8);
// The same, appended to `out`.
void AppendDisplayNameText(std::string& out, std::string_view utf8);

// `field`'s bytes decoded for display (DecodeCodePageText) under the rule of DisplayText: a CR
// or LF inside a field cannot break its line and push the later fields off their captions,
// and the codes the code page leaves unassigned, which decode to C1 controls, show alike.
// UTF-8.
std::string DisplayFieldText(std::string_view field);
// The same, appended to `out`.
void AppendDisplayFieldText(std::string& out, std::string_view field);

// The report as the main window shows it: the five display texts, one per line, joined by
// CR LF as FormatFirmwareInfo joins them. UTF-8.
std::string DisplayReportText(const FirmwareInfo& info);
