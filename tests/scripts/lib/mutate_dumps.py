#!/usr/bin/env python3
"""Register mutations of the corpus: each case is a dump of the corpus with
one field of one leaf changed, in every block or in the last block alone,
chosen from a fixed seed (the same cases on every run).

    mutate_dumps.py DUMPDIR OUTDIR COUNT [SEED]

Writes OUTDIR/mutation-N.txt, each beginning with a comment that names the
dump and the change. The settings line of the dump is left out: a changed
leaf may make one of its settings impossible (an --xcr0 without OSXSAVE).
"""
import os
import random
import re
import sys

# The fields the program's rules read: leaf, register, lowest and highest
# bit. A leaf with subleaves has its field changed in one subleaf.
FIELDS = [
    (0x0, "eax", 0, 31),  # the highest standard leaf
    (0x1, "eax", 0, 3),  # stepping
    (0x1, "eax", 4, 7),  # model
    (0x1, "eax", 8, 11),  # family
    (0x1, "eax", 16, 19),  # extended model
    (0x1, "eax", 20, 27),  # extended family
    (0x1, "ebx", 0, 7),  # brand index
    (0x1, "ebx", 16, 23),  # logical processors of the package
    (0x1, "ebx", 24, 31),  # APIC ID
    (0x1, "ecx", 27, 27),  # OSXSAVE
    (0x1, "ecx", 31, 31),  # hypervisor
    (0x1, "edx", 4, 4),  # TSC
    (0x1, "edx", 28, 28),  # HTT
    (0x2, "eax", 8, 15),
    (0x2, "eax", 16, 23),
    (0x2, "edx", 0, 7),
    (0x2, "ecx", 24, 31),
    (0x4, "eax", 0, 4),  # cache type
    (0x4, "eax", 5, 7),  # level
    (0x4, "eax", 14, 25),  # logical processors sharing it, minus 1
    (0x4, "eax", 26, 31),  # cores of the package, minus 1
    (0x4, "ebx", 0, 11),  # line size
    (0x4, "ebx", 12, 21),  # partitions
    (0x4, "ebx", 22, 31),  # ways
    (0x4, "ecx", 0, 31),  # sets
    (0x7, "ebx", 0, 31),
    (0xB, "eax", 0, 4),  # shift
    (0xB, "ebx", 0, 15),  # logical processors at the level
    (0xB, "ecx", 8, 15),  # level type
    (0xD, "eax", 0, 31),
    (0x16, "eax", 0, 15),
    (0x1A, "eax", 24, 31),  # core type
    (0x80000000, "eax", 0, 31),  # the highest extended leaf
    (0x80000001, "ecx", 0, 31),
    (0x80000001, "edx", 0, 31),
    (0x80000005, "ecx", 24, 31),  # L1 data KB
    (0x80000005, "edx", 24, 31),  # L1 instruction KB
    (0x80000006, "ecx", 16, 31),  # L2 KB
    (0x80000006, "edx", 18, 31),  # L3 in 512 KB
    (0x80000008, "ecx", 0, 7),  # threads of the package, minus 1
    (0x80000008, "ecx", 12, 15),  # APIC ID core bits
    (0x8000001D, "eax", 0, 4),
    (0x8000001D, "eax", 5, 7),
    (0x8000001D, "eax", 14, 25),
    (0x8000001D, "ebx", 0, 11),
    (0x8000001D, "ebx", 12, 21),
    (0x8000001D, "ebx", 22, 31),
    (0x8000001D, "ecx", 0, 31),
    (0x8000001E, "ebx", 0, 15),
    (0x80000026, "ecx", 8, 15),
]

LINE = re.compile(
    r"^(\s*0x([0-9a-fA-F]{8}) 0x([0-9a-fA-F]+):)"
    r" eax=0x([0-9a-fA-F]{8}) ebx=0x([0-9a-fA-F]{8}) ecx=0x([0-9a-fA-F]{8}) edx=0x([0-9a-fA-F]{8})(\s*)$"
)
REGISTERS = ["eax", "ebx", "ecx", "edx"]


def blocks_of(lines):
    """The index of each block's header line."""
    return [i for i, line in enumerate(lines) if re.match(r"^CPU( \d+)?:", line)]


def main():
    dumps, out, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
    rng = random.Random(int(sys.argv[4]) if len(sys.argv) > 4 else 33)
    files = sorted(
        os.path.join(root, name)
        for root, _, names in os.walk(dumps)
        for name in names
        if name.endswith(".txt")
    )
    os.makedirs(out, exist_ok=True)
    made = 0
    while made < count:
        path = rng.choice(files)
        with open(path, encoding="ascii", errors="replace") as f:
            lines = [l for l in f.read().splitlines() if not l.startswith("# settings:")]
        leaf, register, low, high = rng.choice(FIELDS)
        keys = sorted(
            {(int(m.group(2), 16), int(m.group(3), 16)) for m in map(LINE.match, lines) if m}
        )
        subleaves = [s for (l, s) in keys if l == leaf]
        if not subleaves:
            continue
        subleaf = rng.choice(subleaves)
        width = high - low + 1
        value = rng.choice([0, (1 << width) - 1, rng.getrandbits(width), 1 % (1 << width)])
        headers = blocks_of(lines)
        last_only = len(headers) > 1 and rng.random() < 0.3
        first = headers[-1] if last_only else 0
        r = REGISTERS.index(register)
        changed = False
        for i in range(first, len(lines)):
            m = LINE.match(lines[i])
            if not m or (int(m.group(2), 16), int(m.group(3), 16)) != (leaf, subleaf):
                continue
            regs = [int(m.group(4 + k), 16) for k in range(4)]
            mask = ((1 << width) - 1) << low
            new = (regs[r] & ~mask) | (value << low)
            changed = changed or new != regs[r]
            regs[r] = new
            lines[i] = m.group(1) + "".join(
                f" {name}=0x{v:08x}" for name, v in zip(REGISTERS, regs)
            ) + m.group(8)
        if not changed:
            continue
        where = "the last block" if last_only else "every block"
        note = (
            f"# mutation of {os.path.relpath(path, dumps)}: leaf 0x{leaf:x} subleaf 0x{subleaf:x}"
            f" {register} bits {low}-{high} = 0x{value:x} in {where}"
        )
        with open(os.path.join(out, f"mutation-{made}.txt"), "w", encoding="ascii") as f:
            f.write(note + "\n" + "\n".join(lines) + "\n")
        made += 1


if __name__ == "__main__":
    main()
