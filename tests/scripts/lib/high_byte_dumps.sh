# Sourced by the checks of the metrics report against the real engines:
# writes three crafted dumps whose name strings, together, hold every byte
# from 0x80 to 0xFF, each between a quote and a backslash and a quote.
#
#   write_high_byte_dumps DIR   writes DIR/high-bytes-N.txt (N = 1 to 3) and
#                               DIR/high-bytes-N.name, the name text it
#                               should report: the bytes read as Latin-1, in
#                               UTF-8
write_high_byte_dumps() {
  python3 - "$1" <<'PY'
import os, struct, sys

folder = sys.argv[1]
high = bytes(range(0x80, 0x100))
chunks = [high[0:43], high[43:86], high[86:128]]
for n, chunk in enumerate(chunks, 1):
    name = b'Q"' + chunk + b'\\"'
    raw = name.ljust(48, b"\0")
    words = struct.unpack("<12I", raw)
    lines = [
        "CPU 0:",
        "   0x00000000 0x00: eax=0x00000001 ebx=0x756e6547 ecx=0x6c65746e edx=0x49656e69",
        "   0x00000001 0x00: eax=0x000006f6 ebx=0x00000000 ecx=0x00000000 edx=0x00000010",
        "   0x80000000 0x00: eax=0x80000004 ebx=0x00000000 ecx=0x00000000 edx=0x00000000",
    ]
    for leaf in range(3):
        a, b, c, d = words[4 * leaf:4 * leaf + 4]
        lines.append(f"   0x{0x80000002 + leaf:08x} 0x00: eax=0x{a:08x} ebx=0x{b:08x} "
                     f"ecx=0x{c:08x} edx=0x{d:08x}")
    with open(os.path.join(folder, f"high-bytes-{n}.txt"), "w") as f:
        f.write("\n".join(lines) + "\n")
    with open(os.path.join(folder, f"high-bytes-{n}.name"), "w", encoding="utf-8") as f:
        f.write(name.decode("latin-1"))
PY
}
