#!/usr/bin/python3
"""Writes platform/UpperCaseTable.inc: every character whose Unicode upper-case form differs from
it, with that form, as Python's own unicodedata gives them (str.upper: the full mappings, without
the conditions of a language). Run it again when the table should follow a later Unicode:
/usr/bin/python3 scripts/make-upper-case-table.py > platform/UpperCaseTable.inc"""
import unicodedata

single, several = [], []
for cp in range(0x110000):
    if 0xD800 <= cp < 0xE000:
        continue
    upper = chr(cp).upper()
    if upper == chr(cp):
        continue
    (single if len(upper) == 1 else several).append((cp, [ord(c) for c in upper]))

print("// Made by scripts/make-upper-case-table.py from Unicode %s; do not edit." % unicodedata.unidata_version)
print("// clang-format off")
print("// The characters whose upper-case form is one character, by code point.")
print("constexpr std::pair<char32_t, char32_t> kSingleUpper[] = {")
for cp, upper in single:
    print("    {0x%X, 0x%X}," % (cp, upper[0]))
print("};")
print("// Those whose upper-case form is two or three characters (\"\\u00DF\" is \"SS\"), by code point.")
print("constexpr std::pair<char32_t, std::array<char32_t, 3>> kSeveralUpper[] = {")
for cp, upper in several:
    upper = upper + [0] * (3 - len(upper))
    print("    {0x%X, {0x%X, 0x%X, 0x%X}}," % (cp, *upper))
print("};")
