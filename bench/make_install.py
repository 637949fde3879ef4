#!/usr/bin/env python3
"""Writes a deterministic synthetic game installation for benchmarks: about 2 GiB in 3,000 files,
a few large assets of hundreds of MiB and many small files, in nested directories.

usage: make_install.py DIR [--scale 1.0]"""
import argparse
import os
import random

MIB = 1024 * 1024


def write_file(path, size, block, seed):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as out:
        written = 0
        counter = seed
        while written < size:
            # The block with a changing prefix: no two MiB alike, no sparse or compressible runs.
            chunk = counter.to_bytes(8, "little") + block[8:]
            n = min(len(chunk), size - written)
            out.write(chunk[:n])
            written += n
            counter += 1


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("dir")
    parser.add_argument("--scale", type=float, default=1.0)
    args = parser.parse_args()
    rng = random.Random(20261215)
    block = rng.randbytes(MIB)
    large = [400, 400, 300, 250, 150]  # MiB: about 1.5 GiB in five assets
    for i, mib in enumerate(large):
        write_file(os.path.join(args.dir, "Tavrin_Data", f"resources{i}.assets"),
                   int(mib * MIB * args.scale), block, i << 32)
    for i in range(2995):  # about 0.5 GiB in small files, 1 KiB to 360 KiB
        size = int(rng.randint(1, 360) * 1024 * args.scale)
        depth = os.path.join(f"dir{i % 7}", f"sub{i % 13}")
        write_file(os.path.join(args.dir, "Tavrin_Data", "StreamingAssets", depth, f"f{i:04}.bin"),
                   size, block, (i + 100) << 32)


if __name__ == "__main__":
    main()
