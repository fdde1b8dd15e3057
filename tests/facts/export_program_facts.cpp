// Writes the facts the scripts and the C benchmark floors share with the programs, taken
// from the tables the programs are built with, so that none is typed a second time:
//   program_facts.json        for the Python tests, benchmarks and seed makers
//                             (tests/support/firmware_fields.py reads it)
//   firmware_field_windows.h  VELMORA_FIELD_WINDOWS, the field table as C initialisers, for
//                             the floors in bench/
// Usage: export_program_facts OUTPUT_FOLDER

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

#include "inspection/field_text.h"
#include "inspection/firmware_field_table.h"
#include "sample_image.h"

namespace {

// A JSON string: the texts here are ASCII, but quote what JSON requires all the same.
std::string Quoted(std::string_view text) {
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            quoted += escape;
        } else {
            quoted += c;
        }
    }
    return quoted + "\"";
}

// OutOfRangeText with its two numbers as {offset} and {length}, for a script's str.format:
// made by the function itself from two numbers no other part of the text holds.
std::string OutOfRangeTemplate(std::int32_t length) {
    constexpr std::int64_t kOffset = 7777777777;
    std::string text = OutOfRangeText(kOffset, length);
    const auto replace = [&text](const std::string& number, std::string_view with) {
        const std::size_t at = text.find(number);
        if (at == std::string::npos || text.find(number, at + 1) != std::string::npos) {
            std::cerr << "export_program_facts: the out-of-range text does not hold " << number
                      << " once: " << text << '\n';
            std::exit(1);
        }
        text = text.substr(0, at) + std::string(with) + text.substr(at + number.size());
    };
    replace(std::to_string(kOffset), "{offset}");
    replace(std::to_string(length), "{length}");
    return text;
}

bool Write(const std::string& path, const std::string& text) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
    file.close();
    if (file) return true;
    std::cerr << "export_program_facts: cannot write " << path << '\n';
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: export_program_facts OUTPUT_FOLDER\n";
        return 2;
    }
    const std::string folder = argv[1];

    std::ostringstream json, windows;
    json << "{\n  \"fields\": [\n";
    for (const FirmwareField& field : FirmwareFieldTable) {
        const bool last = &field == &FirmwareFieldTable.back();
        json << "    {\"name\": " << Quoted(field.name) << ", \"first\": " << field.first
             << ", \"last\": " << field.last << "}" << (last ? "\n" : ",\n");
        windows << "{" << Quoted(field.name) << ", " << field.first << ", " << field.last << "}"
                << (last ? "" : ", ");
    }
    json << "  ],\n"
         << "  \"short_image_length\": " << kShortImageLength << ",\n"
         << "  \"short_image_fields\": " << kShortImageFields << ",\n"
         << "  \"out_of_range_text\": " << Quoted(OutOfRangeTemplate(2000000000)) << ",\n"
         << "  \"out_of_range_text_one_byte\": " << Quoted(OutOfRangeTemplate(1)) << "\n"
         << "}\n";

    const std::string header =
        "/* Written by export_program_facts from src/inspection/firmware_field_table.h. */\n"
        "#define VELMORA_FIELD_WINDOWS " +
        windows.str() + "\n";
    return Write(folder + "/program_facts.json", json.str()) &&
                   Write(folder + "/firmware_field_windows.h", header)
               ? 0
               : 1;
}
