#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// The five identification texts of an image, one per area, in table order.
// A field that was never filled is empty.
struct FirmwareInfo {
    std::string Bootloader;
    std::string Maincode;
    std::string CAS_data;
    std::string Defaultdb;
    std::string Userdb;

    bool operator==(const FirmwareInfo&) const = default;
};

// One byte window of the image; both ends inclusive.
struct FirmwareField {
    std::string_view name;
    std::int32_t first;
    std::int32_t last;
    std::string FirmwareInfo::*text;
};

// Where the identification texts lie. Nothing else in an image is looked at: no header,
// magic or checksum. The last two windows are 27 bytes long, the others 26.
inline constexpr std::array<FirmwareField, 5> FirmwareFieldTable{{
    {"Bootloader", 0x20, 0x39, &FirmwareInfo::Bootloader},
    {"Maincode", 0x10020, 0x10039, &FirmwareInfo::Maincode},
    {"CAS_data", 0x8FFA0, 0x8FFB9, &FirmwareInfo::CAS_data},
    {"Defaultdb", 0xC0020, 0xC003A, &FirmwareInfo::Defaultdb},
    {"Userdb", 0xEFFA0, 0xEFFBA, &FirmwareInfo::Userdb},
}};
