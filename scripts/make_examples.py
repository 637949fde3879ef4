#!/usr/bin/env python3
"""Writes examples/: a tiny sample installation of release 1.0.3, its catalogue file and its
SHA-256 list (the form sha256sum writes, paths relative to the game folder).

The main assembly gets four bytes appended so that its CRC-32 is 0x4D25F17B, the value by which
the tool recognises release 1.0.3."""
import hashlib
import struct
import zlib
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent / "examples"
RELEASE_CRC = 0x4D25F17B

TABLE = []
for i in range(256):
    r = i
    for _ in range(8):
        r = (r >> 1) ^ 0xEDB88320 if r & 1 else r >> 1
    TABLE.append(r)
BY_TOP_BYTE = {entry >> 24: i for i, entry in enumerate(TABLE)}


def forge_suffix(data, target):
    """Four bytes that make zlib.crc32(data + suffix) == target."""
    want = target ^ 0xFFFFFFFF
    indices = [0] * 4
    x = want
    for k in range(3, -1, -1):  # after four steps only the table indices matter
        indices[k] = BY_TOP_BYTE[x >> 24]
        x = ((x ^ TABLE[indices[k]]) << 8) & 0xFFFFFFFF
    reg = zlib.crc32(data) ^ 0xFFFFFFFF
    out = bytearray()
    for index in indices:
        byte = (reg ^ index) & 0xFF
        out.append(byte)
        reg = (reg >> 8) ^ TABLE[index]
    assert zlib.crc32(data + out) == target
    return bytes(out)


def catalogue_bytes(entries):
    out = bytearray()
    for key in sorted(entries, key=lambda k: k.encode("utf-16-be")):  # UTF-16 code unit order
        units = key.encode("utf-16-le")
        out += struct.pack("<I", len(units) // 2) + units + struct.pack("<I", entries[key])
    return bytes(out)


def sha256_list(files):
    """sha256sum's lines for the catalogued files, in the catalogue's key order."""
    lines = []
    for name in sorted(files, key=lambda n: ("/" + n).encode("utf-16-be")):
        assert not any(c in name for c in "\\\n\r")  # no name here needs sha256sum's escapes
        lines.append(f"{hashlib.sha256(files[name]).hexdigest()}  {name}\n")
    return "".join(lines).encode()


def main():
    game = ROOT / "sample-install"
    files = {
        "Tavrin.exe": b"MZ placeholder for the game's executable\n",
        "UnityPlayer.dll": bytes(range(256)) * 16,
        "Tavrin_Data/level0": b"level data " * 300,
        "Tavrin_Data/sharedassets0.assets": bytes((i * 37) & 0xFF for i in range(5000)),
        "Tavrin_Data/StreamingAssets/intro.wmv.bin": b"\x30\x26\xb2\x75" + b"video" * 100,
    }
    assembly = b"MZ sample main assembly of release 1.0.3\n"
    files["Tavrin_Data/Managed/Assembly-CSharp.dll"] = assembly + forge_suffix(assembly, RELEASE_CRC)
    log = "\n".join([
        "Initialize engine version: 5.2.3f1",
        "GfxDevice: creating device client; threaded=1",
        "Direct3D:",
        "    Version:  Direct3D 11.0 [level 11.0]",
        "    Renderer: Intel(R) HD Graphics 4000 (ID=0x166)",
        "IsXP == False",
        "IsWin32 == False",
        "Loading Tavrin_Data/StreamingAssets/intro.wmv.bin",
        "Crash!!!",
        ""]).replace("\n", "\r\n").encode()
    for relative, content in files.items():
        path = game / relative
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(content)
    (game / "Tavrin_Data/output_log.txt").write_bytes(log)  # written by the game, not catalogued
    entries = {"/" + relative: zlib.crc32(content) for relative, content in files.items()}
    catalogues = ROOT / "catalogues"
    catalogues.mkdir(parents=True, exist_ok=True)
    (catalogues / "1.0.3").write_bytes(catalogue_bytes(entries))
    (catalogues / "1.0.3.sha256").write_bytes(sha256_list(files))


if __name__ == "__main__":
    main()
