#pragma once

// Module info: where the identification texts of a STARSAT 4200/4000 firmware image lie,
// how they are read out of an image file, and the report the main window shows.
#include "inspection/code_page.h"
#include "inspection/field_text.h"
#include "inspection/firmware_field_table.h"
#include "inspection/firmware_image.h"
#include "inspection/firmware_report.h"
#include "inspection/inspect_firmware_image.h"
#include "inspection/inspection_host.h"
#include "inspection/read_firmware_image.h"
#include "inspection/read_image_fields.h"
