#!/usr/bin/env python3
"""Checks what Velmora.exe carries and needs, as the tools that list a PE file see it:
its resources (type, id, language), the icon's and pointer's images, the version strings,
the manifest, that it imports nothing but DLLs every Windows system has, and that it stays
within the size a tool that does this little may take."""
import os
import re
import struct
import subprocess
import sys

# 512 KB: the program is a small window and a file read; what goes past this is library code
# or art stored wastefully, not function.
SIZE_LIMIT = 512 * 1024

SYSTEM_DLLS = {"advapi32.dll", "comctl32.dll", "comdlg32.dll", "gdi32.dll", "kernel32.dll",
               "msvcrt.dll", "shell32.dll", "user32.dll"}


def run(*command):
    return subprocess.run(command, check=True, capture_output=True).stdout


def resources(exe):
    listed = run("wrestool", "-l", exe).decode()
    return {(m[0], m[1], m[2]) for m in re.findall(r"--type=(\d+) --name=(\d+) --language=(\d+)", listed)}


def raw(exe, kind, name):
    return run("wrestool", "-x", "--raw", f"--type={kind}", f"--name={name}", exe)


def version_record(version):
    """The four numbers, the text form and the product name the version record and the
    manifest carry for a project version: 1.0.0 gives 1.0.0.0, "1.00" and "Velmora 1.0.0";
    a patch release adds its number to the text ("1.02.3")."""
    numbers = [int(part) for part in version.split(".")] + [0]
    major, minor, patch, build = numbers[:4]
    text = f"{major}.{minor:02}" + (f".{patch}" if patch else "")
    return (major, minor, patch, build), text, f"Velmora {version}"


def main(exe, objdump, config, version):
    failures = []
    (major, minor, patch, build), version_text, product_name = version_record(version)

    def expect(condition, what):
        if not condition:
            failures.append(what)

    # The limit is the shipped build's; a debug build keeps its symbols.
    exe_size = os.path.getsize(exe)
    if config == "Release":
        expect(exe_size <= SIZE_LIMIT,
               f"Velmora.exe is {exe_size:,} bytes, more than {SIZE_LIMIT:,}")

    found = resources(exe)
    wanted = {("24", "1", "1033"), ("14", "1", "1033"), ("16", "1", "1033"), ("12", "103", "1033"),
              ("2", "101", "1033"), ("2", "102", "1033")}
    wanted |= {("3", str(i), "1033") for i in range(30001, 30011)}
    wanted |= {("1", str(i), "1033") for i in range(31001, 31004)}
    for item in sorted(wanted - found):
        failures.append(f"missing resource type {item[0]} id {item[1]} language {item[2]}")

    # The icon group: ten images in order, with their sizes and colour depths.
    group = raw(exe, 14, 1)
    reserved, kind, count = struct.unpack_from("<HHH", group)
    icons = [struct.unpack_from("<BBBBHHIH", group, 6 + 14 * i) for i in range(count)]
    got = [(w or 256, h or 256, bits, ident) for w, h, _, _, _, bits, _, ident in icons]
    expect(got == [(48, 48, 4, 30001), (32, 32, 4, 30002), (16, 16, 4, 30003),
                   (48, 48, 8, 30004), (32, 32, 8, 30005), (16, 16, 8, 30006),
                   (128, 128, 32, 30007), (48, 48, 32, 30008), (32, 32, 32, 30009),
                   (16, 16, 32, 30010)], f"icon group is {got}")

    # The hand pointer: a 32 x 32 two-colour image and two 16 x 16 in 24-bit colour.
    group = raw(exe, 12, 103)
    _, kind, count = struct.unpack_from("<HHH", group)
    cursors = [struct.unpack_from("<HHHHIH", group, 6 + 14 * i) for i in range(count)]
    got = [(w, h // 2, bits) for w, h, _, bits, _, _ in cursors]
    expect(kind == 2 and got == [(32, 32, 1), (16, 16, 24), (16, 16, 24)], f"pointer is {got}")
    for _, _, _, bits, size, ident in cursors:
        image = raw(exe, 1, ident)
        hot_x, hot_y, header, width, height, planes, depth = struct.unpack_from("<HHIiiHH", image)
        expect(len(image) == size and depth == bits and header == 40,
               f"pointer image {ident} does not match its directory entry")

    version = raw(exe, 16, 1)
    fixed = version.find(struct.pack("<I", 0xFEEF04BD))
    expect(fixed > 0, "no fixed version record")
    if fixed > 0:
        ms, ls, pms, pls = struct.unpack_from("<IIII", version, fixed + 8)
        numbers = (major << 16 | minor, patch << 16 | build)
        expect((ms, ls) == numbers and (pms, pls) == numbers,
               f"versions are not {major}.{minor}.{patch}.{build}")
        file_os, file_type = struct.unpack_from("<II", version, fixed + 32)
        expect(file_os == 0x4 and file_type == 0x1, "not a 32-bit Windows application")
    text = version.decode("utf-16-le", errors="replace")
    expect("040904B0" in text, "no 0409/1200 string table")
    for key, value in [("FileDescription", "Get firmware informations for STARSAT 4200"),
                       ("ProductName", product_name), ("FileVersion", version_text),
                       ("ProductVersion", version_text), ("InternalName", "Velmora"),
                       ("OriginalFilename", "Velmora.exe")]:
        expect(re.search(re.escape(key) + r"\x00+" + re.escape(value) + r"\x00", text),
               f"version string {key} is not {value!r}")

    manifest = raw(exe, 24, 1).decode()
    expect(re.search(r'name="Microsoft\.Windows\.Common-Controls"[^>]*version="6\.0\.0\.0"', manifest)
           and 'publicKeyToken="6595b64144ccf1df"' in manifest,
           "manifest lacks the Common Controls 6 dependency")
    identity = re.search(r'<assemblyIdentity version="([^"]+)"[^>]*name="Velmora\.Velmora"', manifest)
    expect(identity and identity[1] == f"{major}.{minor}.{patch}.{build}",
           f"the manifest's own version is {identity and identity[1]!r}")

    imports = {m.lower() for m in re.findall(r"DLL Name: (\S+)", run(objdump, "-p", exe).decode())}
    expect(imports and imports <= SYSTEM_DLLS, f"imports {sorted(imports - SYSTEM_DLLS)}")
    # The dialog's library brings the shell's with it; each is loaded when the dialog first
    # opens or a drop arrives, so a start does not pay for them.
    for lazy in ("comdlg32.dll", "shell32.dll"):
        expect(lazy not in imports, f"{lazy} is loaded at start")

    for failure in failures:
        print("FAIL:", failure)
    if not failures:
        print(f"Velmora.exe: {exe_size:,} bytes, {len(found)} resources and {len(imports)} system DLLs"
              " as expected")
    return 1 if failures else 0


USAGE = "usage: check_executable.py VELMORA_EXE OBJDUMP CONFIGURATION VERSION"

if __name__ == "__main__":
    if sys.argv[1:] in (["-h"], ["--help"]):
        print(USAGE, __doc__, sep="\n")
        sys.exit(0)
    if len(sys.argv) < 5 or any(argument.startswith("-") for argument in sys.argv[1:]):
        print(USAGE, file=sys.stderr)
        sys.exit(2)
    # The text forms that version 1.0.0 must keep, whatever the rule above becomes.
    assert version_record("1.0.0") == ((1, 0, 0, 0), "1.00", "Velmora 1.0.0")
    sys.exit(main(*sys.argv[1:5]))
