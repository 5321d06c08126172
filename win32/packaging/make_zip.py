#!/usr/bin/python3
"""Writes the portable .zip of the Windows programs reproducibly: entries sorted, each
dated SOURCE_DATE_EPOCH (the last commit's time), the same permissions, deflated at
level 9, no extra fields. The same files give the same bytes.

Usage: make_zip.py OUT.zip PREFIX FILE...   (each FILE stored as PREFIX/its name)
"""

import os
import sys
import time
import zipfile


def main():
    target, prefix, files = sys.argv[1], sys.argv[2], sys.argv[3:]
    epoch = int(os.environ.get("SOURCE_DATE_EPOCH", "315532800"))
    # A zip date has two-second steps and starts in 1980.
    stamp = time.gmtime(max(epoch, 315532800))[:6]
    with zipfile.ZipFile(target, "w") as archive:
        for path in sorted(files, key=os.path.basename):
            info = zipfile.ZipInfo(f"{prefix}/{os.path.basename(path)}", date_time=stamp)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.create_system = 0  # MS-DOS: no Unix owner or mode stored
            info.external_attr = 0x20  # archive bit
            with open(path, "rb") as source:
                archive.writestr(info, source.read(), compresslevel=9)


if __name__ == "__main__":
    main()
