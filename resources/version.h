#pragma once

// The one place the program's version is written; the version record takes it from here.
#define VELMORA_VERSION_MAJOR 1
#define VELMORA_VERSION_MINOR 0
#define VELMORA_VERSION_PATCH 0
#define VELMORA_VERSION_BUILD 0

#define VELMORA_VERSION_TEXT "1.00"
#define VELMORA_PRODUCT_NAME "Velmora 1.0.0"
#define VELMORA_FILE_DESCRIPTION "Get firmware informations for STARSAT 4200"
#define VELMORA_INTERNAL_NAME "Velmora"
#define VELMORA_ORIGINAL_FILENAME "Velmora.exe"
