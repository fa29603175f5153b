#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tolvar {

// The program's texts and the files it writes are single-byte text in the
// Windows-1252 code page (Latin-1 with printable characters in 0x80..0x9F;
// its five unassigned bytes stand for the control characters of the same
// number, so every byte has exactly one character).
char32_t singleByteCharacter(unsigned char byte);
// The byte of a character, or nothing when single-byte text cannot hold it.
std::optional<unsigned char> singleByteOf(char32_t character);

// Whether a text is well-formed UTF-8 (no overlong forms, no surrogates).
bool isUtf8(std::string_view text);

// The characters of a text: each UTF-8 sequence the one character it
// encodes, every other byte its single-byte character.
std::u32string textCharacters(std::string_view text);

// A text of the program as UTF-8, for a terminal or a window: every sequence
// that is already UTF-8 (a file name, a title from a UTF-8 point file) stays
// as it is; every other byte is read as a single-byte character. ASCII text
// comes back unchanged.
std::string displayUtf8(std::string_view text);

// "U+0141": how a message names a character.
std::string characterName(char32_t character);

}  // namespace tolvar
