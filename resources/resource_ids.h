#pragma once

// Resource ids shared by the .rc and the code.
#define IDI_APPLICATION_ICON 1
#define IDB_MAIN_BACKGROUND 101
#define IDB_ABOUT_BACKGROUND 102
#define IDC_HAND_POINTER 103
