/*
 * Converts between single-byte text, Unicode characters and UTF-8. A byte that starts a
 * well-formed UTF-8 sequence of two to four bytes is read as that sequence. Every other byte maps
 * one to one through the single-byte table, so mixed text decodes without failing. utf8SequenceAt
 * is the one validator, used by isUtf8 and textCharacters, and displayUtf8 re-encodes the
 * characters of textCharacters with appendUtf8.
 */
#include "common/text_encoding.h"

#include <array>
#include <cstdio>

namespace tolvar {

namespace {

// Windows-1252 at 0x80..0x9F; the unassigned bytes keep their control character.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Chooses one to four bytes by the code point's range; e.g. 0xE9 < 0x800 gives 0xC0|(0xE9>>6) =
// 0xC3 and 0x80|(0xE9&0x3F) = 0xA9.
void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The length of the well-formed UTF-8 sequence of more than one byte that
// starts at `at` (its character in `c`), or 0 when none does.
std::size_t utf8SequenceAt(std::string_view text, std::size_t at, char32_t& c)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    std::size_t length = 0;
    // Leads 0xC0 and 0xC1 are left out because they can only start an overlong two-byte form; 0xF4
    // is the highest lead that can stay within 0x10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        c = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        c = lead & 0x07;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text does not count, so textCharacters reads its lead
    // as a single-byte character.
    if (at + length > text.size())
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(at + k) & 0xC0) != 0x80)
            return 0;
        c = (c << 6) | (byte(at + k) & 0x3F);
    }
    // Two-byte overlongs are already excluded by the lead range; longer ones are caught only after
    // decoding, e.g. E0 80 80 decodes to 0 and is rejected.
    const bool overlong = (length == 3 && c < 0x800) || (length == 4 && c < 0x10000);
    const bool surrogate = c >= 0xD800 && c <= 0xDFFF;
    if (overlong || surrogate || c > 0x10FFFF)
        return 0;
    return length;
}

}  // namespace

char32_t singleByteCharacter(unsigned char byte)
{
    return byte >= 0x80 && byte <= 0x9F ? kHighControls[byte - 0x80] : char32_t{byte};
}

std::optional<unsigned char> singleByteOf(char32_t character)
{
    // Below 0x80 and from 0xA0 to 0xFF a character is its own byte; only the other characters need
    // the reverse search of the table.
    if (character < 0x80 || (character >= 0xA0 && character <= 0xFF))
        return static_cast<unsigned char>(character);
    for (std::size_t i = 0; i < kHighControls.size(); ++i)
        if (kHighControls[i] == character)
            return static_cast<unsigned char>(0x80 + i);
    return std::nullopt;
}

bool isUtf8(std::string_view text)
{
    char32_t c = 0;
    for (std::size_t i = 0; i < text.size();) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        const std::size_t length = utf8SequenceAt(text, i, c);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

std::u32string textCharacters(std::string_view text)
{
    std::u32string characters;
    characters.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        char32_t c = byte;
        // ASCII bypasses the validator; a byte that starts no valid sequence, such as a lone 0xE9,
        // becomes one character through the table, and the scan moves on by one byte.
        const std::size_t length = byte < 0x80 ? 1 : utf8SequenceAt(text, i, c);
        characters += length ? c : singleByteCharacter(byte);
        i += length ? length : 1;
    }
    return characters;
}

std::string displayUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char32_t c : textCharacters(text))
        appendUtf8(out, c);
    return out;
}

std::string characterName(char32_t character)
{
    char name[16];
    // %04X pads to at least four hex digits, so characters above 0xFFFF print five or six; 16
    // bytes hold that and the prefix.
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(character));
    return name;
}

}  // namespace tolvar
