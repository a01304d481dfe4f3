#!/usr/bin/python3
# A second, independent QR encoder for the tests: python3-qrcode with the version, the mask,
# byte mode and level L pinned. Reads "version mask hexbytes" lines (hex may be empty) and
# prints one line of 0/1 per symbol, row-major, no quiet zone.
import sys

import qrcode
import qrcode.util

for line in sys.stdin:
    parts = line.split()
    if len(parts) < 2:
        continue
    version, mask = int(parts[0]), int(parts[1])
    data = bytes.fromhex(parts[2]) if len(parts) > 2 else b""
    code = qrcode.QRCode(version=version, error_correction=qrcode.constants.ERROR_CORRECT_L,
                         border=0, mask_pattern=mask)
    code.add_data(qrcode.util.QRData(data, mode=qrcode.util.MODE_8BIT_BYTE))
    code.make(fit=False)
    print("".join("1" if cell else "0" for row in code.get_matrix() for cell in row))
