/*
 * Checks how bytes become display text. displayUtf8 keeps valid UTF-8 sequences and turns every
 * other byte, including each byte of a broken sequence, into the UTF-8 of its single-byte
 * character. singleByteCharacter and singleByteOf map the 256 bytes to characters and back, and
 * characterName and isUtf8 name and recognise text. BatchFeedback writes its messages through the
 * same conversion.
 */
#include "commands/batch_feedback.h"
#include "common/text_encoding.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

namespace tolvar {
namespace {

// What a terminal or a window receives: UTF-8 sequences as they are, every
// other byte as the single-byte character it stands for.
struct DisplayCase {
    const char* name;
    // The raw bytes given to displayUtf8.
    std::string text;
    // The exact UTF-8 expected back.
    std::string shown;
};

class DisplayUtf8 : public ::testing::TestWithParam<DisplayCase> {};

TEST_P(DisplayUtf8, ConvertsSingleBytesAndKeepsUtf8)
{
    EXPECT_EQ(displayUtf8(GetParam().text), GetParam().shown);
}

void PrintTo(const DisplayCase& c, std::ostream* os)
{
    *os << c.name;
}

// In the cut, overlong, surrogate and beyond-Unicode cases the sequence is not kept as UTF-8; as
// the expected texts show, each of its bytes is converted on its own.
INSTANTIATE_TEST_SUITE_P(
    Texts, DisplayUtf8,
    ::testing::Values(
        DisplayCase{"Ascii", "Errors:\r\n\r\n<a.asc> not found;", "Errors:\r\n\r\n<a.asc> not found;"},
        DisplayCase{"AcuteAccent", "Manual attach of 3 DLL\xB4s is needed.", "Manual attach of 3 DLL\xC2\xB4s is needed."},
        DisplayCase{"WindowsPunctuation", "\x80 5 \x93q\x94 \x96", "\xE2\x82\xAC 5 \xE2\x80\x9Cq\xE2\x80\x9D \xE2\x80\x93"},
        DisplayCase{"UnassignedByteIsItsControl", "a\x81", "a\xC2\x81"},
        DisplayCase{"Utf8FileName", "/data/Zee\xC3\xABn/\xC5\x81\xC3\xB3" "d\xC5\xBA.asc", "/data/Zee\xC3\xABn/\xC5\x81\xC3\xB3" "d\xC5\xBA.asc"},
        DisplayCase{"TextAroundAUtf8Name", "<Zee\xC3\xABn.asc> \xB4", "<Zee\xC3\xABn.asc> \xC2\xB4"},
        DisplayCase{"SingleByteTitle", "Zee\xEBn", "Zee\xC3\xABn"},
        DisplayCase{"CutSequence", "\xE2\x82", "\xC3\xA2\xE2\x80\x9A"},
        DisplayCase{"Overlong", "\xC0\xAF", "\xC3\x80\xC2\xAF"},
        DisplayCase{"Surrogate", "\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},
        DisplayCase{"BeyondUnicode", "\xF4\x90\x80\x80", "\xC3\xB4\xC2\x90\xE2\x82\xAC\xE2\x82\xAC"},
        DisplayCase{"FourBytes", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SingleByteText, EveryByteHasOneCharacterAndBack)
{
    std::set<char32_t> characters;
    // All 256 bytes are checked: the set size shows the characters are distinct, and the round
    // trip shows the mapping is one to one.
    for (int b = 0; b < 256; ++b) {
        const char32_t c = singleByteCharacter(static_cast<unsigned char>(b));
        characters.insert(c);
        EXPECT_EQ(singleByteOf(c), static_cast<unsigned char>(b)) << b;
    }
    EXPECT_EQ(characters.size(), 256u);
    EXPECT_EQ(singleByteOf(U'\u20AC'), 0x80);
    EXPECT_EQ(singleByteOf(U'\u00EB'), 0xEB);
    EXPECT_FALSE(singleByteOf(U'\u0080'));  // a control Windows-1252 gives another meaning
    // singleByteOf gives no byte for a character outside the single-byte set.
    EXPECT_FALSE(singleByteOf(U'\u0141'));
    EXPECT_EQ(characterName(U'\u0141'), "U+0141");
    // characterName writes U+ and the hex code point, with five digits for a character that needs
    // them.
    EXPECT_EQ(characterName(U'\U0001F600'), "U+1F600");
    EXPECT_TRUE(isUtf8("plain"));
    EXPECT_TRUE(isUtf8("Zee\xC3\xABn"));
    EXPECT_FALSE(isUtf8("Zee\xEBn"));
}

TEST(BatchFeedback, MessagesReachTheTerminalAsUtf8)
{
    std::ostringstream err;
    BatchFeedback fb(err, false, false, std::nullopt);
    // Only the lone single byte is converted, not the UTF-8 name; the CRLF becomes a plain line
    // end, and one more line end follows the message.
    fb.message("Manual attach of 3 DLL\xB4s is needed.\r\n<Zee\xC3\xABn.asc>");
    EXPECT_EQ(err.str(), "Manual attach of 3 DLL\xC2\xB4s is needed.\n<Zee\xC3\xABn.asc>\n");
}

}  // namespace
}  // namespace tolvar
