# SPDX-License-Identifier: MIT
# Writes ZIP with the files under FOLDER, in the order of their names, each
# with its permissions and dated at SOURCE_DATE_EPOCH (else its own time).
#   python3 reproducible-zip.py ZIP FOLDER
import os
import sys
import time
import zipfile

zip_path, folder = sys.argv[1:]
epoch = os.environ.get("SOURCE_DATE_EPOCH")
paths = sorted(os.path.join(top, name) for top, _, names in os.walk(folder) for name in names)
with zipfile.ZipFile(zip_path, "w") as archive:
    for path in paths:
        info = os.stat(path)
        when = int(epoch) if epoch else int(info.st_mtime)
        entry = zipfile.ZipInfo(path, time.gmtime(max(when, 315532800))[:6])
        entry.create_system = 3  # the permissions are Unix ones
        entry.external_attr = (info.st_mode & 0xFFFF) << 16
        entry.compress_type = zipfile.ZIP_DEFLATED
        with open(path, "rb") as data:
            archive.writestr(entry, data.read(), compresslevel=9)
