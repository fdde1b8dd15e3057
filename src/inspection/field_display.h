#pragma once

#include <string>
#include <string_view>

#include "inspection/firmware_field_table.h"

// What a field looks like on screen. The record and the report keep a field's bytes as the
// image holds them; only what is drawn changes here.

// Shown, one for one, in place of each control byte (0x01 to 0x1F and 0x7F): U+2591 LIGHT
// SHADE, a single-width glyph of Lucida Console and of its monospaced stand-ins, unlike any
// character an identification text would hold. UTF-8.
inline constexpr std::string_view kControlBytePlaceholder = "\u2591";

// `field`'s bytes decoded for display (DecodeCodePageText) with every control byte shown as
// kControlBytePlaceholder, so that a CR or LF inside a field cannot break its line and push
// the later fields off their captions. UTF-8.
std::string DisplayFieldText(std::string_view field);

// The report as the main window shows it: the five display texts, one per line, joined by
// CR LF as FormatFirmwareInfo joins them. UTF-8.
std::string DisplayReportText(const FirmwareInfo& info);
