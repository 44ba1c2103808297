#pragma once
// Windows-1252 without Qt: the one table of the code page, shared by the Qt codec (cp1252.h) and
// the spool's text rules that `email` reads without Qt (compose/spool_text.h).

namespace cp1252 {

// Code points of the bytes 0x80 to 0x9F; the five bytes Windows leaves unassigned map to the C1
// control of the same number, as Windows itself does, so every byte survives a round trip.
inline constexpr char16_t Alto[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The code point of one byte.
constexpr char32_t codePoint(unsigned char b) {
    return b >= 0x80 && b < 0xA0 ? char32_t(Alto[b - 0x80]) : char32_t(b);
}

// The byte of a code point, or -1 when Windows-1252 has none.
constexpr int byteFor(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return int(c);
    for (int i = 0; i < 32; ++i)
        if (Alto[i] == c) return 0x80 + i;
    return -1;
}

} // namespace cp1252
