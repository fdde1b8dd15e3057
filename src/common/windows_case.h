#pragma once

// Upper case as Windows folds names when it compares them (CharUpperBuffW, the table
// RtlUpcaseUnicodeChar reads): each UTF-16 unit mapped one to one, whatever the locale. Only a
// letter whose capital folds back to it is folded: 'é' to 'É', but 'ß', the dotless 'ı', the
// long 'ſ', the final 'ς' and the title-case 'ǅ' stay as they are. A character beyond U+FFFF,
// which Windows holds as two units that fold to themselves, stays as it is too.
//
// On Windows the system's own table answers; elsewhere ICU's simple case mappings, limited to
// the letters that go there and back, which give what Wine's CharUpperBuffW gives for every
// one of the 65,536 units. tests/common/windows_case_test.cpp runs one table of cases in both
// trees.
char32_t WindowsUpperCase(char32_t c);
