/*
 * Joins words and formats text for messages. shown() walks its input one sequence at a time:
 * decode() measures the sequence, hidden() judges its code point, and the output gets either an
 * escape or the original bytes.
 */
#include "words.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace dsltools {

void add_word(std::vector<std::string> &words, const std::string &word) {
    if (std::find(words.begin(), words.end(), word) == words.end()) words.push_back(word);
}

std::string word_list(const std::vector<std::string> &words, const char *last) {
    std::string s;
    for (size_t i = 0; i < words.size(); ++i) s += (i == 0 ? "" : i + 1 == words.size() ? last : ", ") + words[i];
    return s;
}

namespace {

// The code point of the UTF-8 sequence at s[i] and its length; 0 length
// for a byte that starts no well-formed sequence.
unsigned decode(const std::string &s, size_t i, uint32_t *cp) {
    auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = b(i);
    unsigned len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    // Checked before the loop reads the later bytes, so a sequence cut off by the end of the text
    // counts as malformed.
    if (len == 0 || i + len > s.size()) return 0;
    uint32_t v = len == 1 ? c : len == 2 ? c & 0x1f : len == 3 ? c & 0x0f : c & 0x07;
    for (unsigned k = 1; k < len; ++k) {
        if ((b(i + k) & 0xc0) != 0x80) return 0;
        v = v << 6 | (b(i + k) & 0x3f);
    }
    // Least value allowed for each length: the bytes c0 af decode to 0x2f, below the 0x80 of two
    // bytes, and are refused.
    static const uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (v < kLeast[len] || v > 0x10ffff || (v >= 0xd800 && v <= 0xdfff)) return 0;  // overlong, surrogate
    *cp = v;
    return len;
}

bool hidden(uint32_t cp) {
    return cp < 0x20 || (cp >= 0x7f && cp <= 0x9f) || cp == 0x061c || cp == 0x200e || cp == 0x200f ||
           (cp >= 0x202a && cp <= 0x202e) || (cp >= 0x2066 && cp <= 0x2069);
}

}  // namespace

std::string shown(const std::string &text) {
    std::string out;
    out.reserve(text.size());
    char esc[16];
    for (size_t i = 0; i < text.size();) {
        uint32_t cp = 0;
        unsigned len = decode(text, i, &cp);
        if (len == 0) {
            std::snprintf(esc, sizeof esc, "\\x%02x", static_cast<unsigned char>(text[i]));
            out += esc;
            // Moves on by one byte only, so what follows a bad lead byte is decoded afresh: e2 41
            // gives \xe2, then A.
            ++i;
            continue;
        }
        if (hidden(cp)) {
            if (cp < 0x80)
                std::snprintf(esc, sizeof esc, "\\x%02x", static_cast<unsigned>(cp));
            else
                std::snprintf(esc, sizeof esc, "\\u{%04x}", static_cast<unsigned>(cp));
            out += esc;
        } else {
            out.append(text, i, len);
        }
        i += len;
    }
    return out;
}

}  // namespace dsltools
