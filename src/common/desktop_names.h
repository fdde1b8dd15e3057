#pragma once

#include <string_view>

// A desktop's names as sessions write them: XDG_CURRENT_DESKTOP separates them with colons, a
// session file's DesktopNames with semicolons. A name is one whole entry, compared without
// regard to letter case: sessions and users write "GNOME" and "gnome", "sway" and "Sway".
bool NamesDesktop(std::string_view names, std::string_view desktop);

// DesktopNames of a session file's [Desktop Entry] (the text of the whole file); nothing where
// it has none.
std::string_view DesktopNamesOfSessionFile(std::string_view text);
