/*
 * Takes the tested program's path from the command line, keeps it for the tests and runs them.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>

#include "e2e_environment.h"

namespace {
std::filesystem::path executable;
}

std::filesystem::path VelmoraExecutable() { return executable; }

// Subkeys come first, because RegDeleteKeyW does not delete a key that still has subkeys.
void ForgetSettings() {
    for (const wchar_t* key :
         {L"Software\\Velmora\\formXY", L"Software\\Velmora\\Path", L"Software\\Velmora"})
        RegDeleteKeyW(HKEY_CURRENT_USER, key);
}

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: velmora_e2e <path of Velmora.exe>\n");
        return 2;
    }
    executable = std::filesystem::absolute(argv[1]);
    return RUN_ALL_TESTS();
}
