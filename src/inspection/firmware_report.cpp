/*
 * Joins the record's texts into one string, taking their order from the field table.
 */
#include "inspection/firmware_report.h"

std::string FormatFirmwareInfo(const FirmwareInfo& info) {
    std::string report;
    for (const FirmwareField& field : FirmwareFieldTable) {
        if (&field != &FirmwareFieldTable.front()) report += "\r\n";
        report += info.*field.text;
    }
    return report;
}
