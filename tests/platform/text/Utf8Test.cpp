// UTF-8 is taken strictly: no overlong forms, no surrogates, nothing past U+10FFFF, no
// byte that cannot lead, no sequence cut short. Where text goes wrong, each byte that starts
// no character counts as one, and decoding, counting and stepping both ways agree on it.
#include "platform/text/Utf8.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace crisp {
namespace {

using namespace std::string_literals;
using CodePoints = std::vector<std::uint32_t>;
constexpr std::uint32_t R = utf8::REPLACEMENT;

struct Case {
    const char* name;
    std::string bytes;
    bool valid;
    CodePoints decoded;
};

const Case CASES[] = {
    {"empty", "", true, {}},
    {"ASCII", "Toast 1!", true, {'T', 'o', 'a', 's', 't', ' ', '1', '!'}},
    {"embedded NUL", "a\0b"s, true, {'a', 0, 'b'}},
    {"2-byte min", "\xC2\x80", true, {0x80}},
    {"2-byte max", "\xDF\xBF", true, {0x7FF}},
    {"3-byte min", "\xE0\xA0\x80", true, {0x800}},
    {"3-byte max", "\xEF\xBF\xBF", true, {0xFFFF}},
    {"4-byte min", "\xF0\x90\x80\x80", true, {0x10000}},
    {"U+10FFFF", "\xF4\x8F\xBF\xBF", true, {0x10FFFF}},
    {"mixed widths", "a\u00e9\u20ac\U0001F35E", true, {'a', 0xE9, 0x20AC, 0x1F35E}},
    {"either side of the surrogates", "\xED\x9F\xBF\xEE\x80\x80", true, {0xD7FF, 0xE000}},
    {"U+110000", "\xF4\x90\x80\x80", false, {R, R, R, R}},
    {"overlong 2-byte NUL (C0 lead)", "\xC0\x80", false, {R, R}},
    {"overlong 2-byte U+007F (C1 lead)", "\xC1\xBF", false, {R, R}},
    {"overlong 3-byte NUL", "\xE0\x80\x80", false, {R, R, R}},
    {"overlong 3-byte U+07FF", "\xE0\x9F\xBF", false, {R, R, R}},
    {"overlong 4-byte NUL", "\xF0\x80\x80\x80", false, {R, R, R, R}},
    {"overlong 4-byte U+FFFF", "\xF0\x8F\xBF\xBF", false, {R, R, R, R}},
    {"first surrogate", "\xED\xA0\x80", false, {R, R, R}},
    {"last surrogate", "\xED\xBF\xBF", false, {R, R, R}},
    {"surrogate pair encoded separately", "\xED\xA0\xBD\xED\xB8\x80", false, {R, R, R, R, R, R}},
    {"F5 lead", "\xF5\x80\x80\x80", false, {R, R, R, R}},
    {"F7 lead", "\xF7\xBF\xBF\xBF", false, {R, R, R, R}},
    {"F8 lead of a 5-byte form", "\xF8\x88\x80\x80\x80", false, {R, R, R, R, R}},
    {"FE and FF", "a\xFE\xFF", false, {'a', R, R}},
    {"lone continuation bytes",
     "\x80"
     "a\xBF",
     false,
     {R, 'a', R}},
    {"2-byte cut at the end", "a\xC3", false, {'a', R}},
    {"3-byte cut at the end", "a\xE2\x82", false, {'a', R, R}},
    {"4-byte cut at the end", "a\xF0\x9F\x8D", false, {'a', R, R, R}},
    {"cut short before ASCII",
     "\xE2\x82"
     "A",
     false,
     {R, R, 'A'}},
    {"cut short before a whole character", "\xF0\x9F\xC3\xA9", false, {R, R, 0xE9}},
};

TEST(Utf8Test, DecodesCountsAndStepsEveryCaseAlike) {
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.name);
        const std::string_view s = c.bytes;
        EXPECT_EQ(utf8::IsValid(s), c.valid);
        EXPECT_EQ(utf8::Decode(s), c.decoded);
        EXPECT_EQ(utf8::Count(s), c.decoded.size());

        // On from the start: a boundary per code point, each holding what Decode gave.
        std::vector<std::size_t> forward{0};
        CodePoints stepped;
        for (std::size_t at = 0; at < s.size(); at = utf8::Next(s, at)) {
            std::uint32_t cp = 0;
            const std::size_t length = utf8::SequenceAt(s, at, &cp);
            stepped.push_back(length ? cp : R);
            forward.push_back(utf8::Next(s, at));
        }
        EXPECT_EQ(stepped, c.decoded);
        // Back from the end: the same boundaries.
        std::vector<std::size_t> backward{s.size()};
        for (std::size_t at = s.size(); at > 0;) backward.insert(backward.begin(), at = utf8::Previous(s, at));
        EXPECT_EQ(backward, forward);
        // A well-formed text is one that encodes back to itself.
        if (c.valid) {
            std::string encoded;
            for (std::uint32_t cp : c.decoded) EXPECT_TRUE(utf8::Append(encoded, cp));
            EXPECT_EQ(encoded, c.bytes);
        }
    }
}

TEST(Utf8Test, ASCIIPastAWordThenABadByteIsCaught) {
    // The ASCII run is checked a word at a time; what follows still is, wherever it starts.
    for (std::size_t run = 0; run <= 17; ++run) {
        SCOPED_TRACE(run);
        EXPECT_TRUE(utf8::IsValid(std::string(run, 'x') + "\xC3\xA9"));
        EXPECT_FALSE(utf8::IsValid(std::string(run, 'x') + "\xC0\x80" + std::string(9, 'y')));
        EXPECT_FALSE(utf8::IsValid(std::string(run, 'x') + "\xFF" + std::string(9, 'y')));
        EXPECT_FALSE(utf8::IsValid(std::string(run, 'x') + "\xE2\x82"));
    }
}

TEST(Utf8Test, ReplacementAndAppendRefuseWhatCannotBeEncoded) {
    EXPECT_EQ(utf8::Decode("a\xFF\xC3", '?'), (CodePoints{'a', '?', '?'}));
    std::string out = "x";
    EXPECT_FALSE(utf8::Append(out, 0xD800));
    EXPECT_FALSE(utf8::Append(out, 0xDFFF));
    EXPECT_FALSE(utf8::Append(out, 0x110000));
    EXPECT_EQ(out, "x");
}

TEST(Utf8Test, PlainTextHasNoControlSeparatorOrDirectionMark) {
    const struct {
        std::string_view text;
        bool plain;
    } cases[] = {
        {"Crisp Toast", true},
        {"Cr\u00e8me \u0644\u062e\u0628\u0632 \U0001F35E", true},  // right-to-left letters are text
        {"", true},
        {"a\tb", false},
        {"a\x7f", false},
        {"a\u0085b", false},       // next line, a C1 control
        {"a\u009fb", false},       // the last C1 control
        {"a\u00a0b", true},        // a no-break space is text
        {"a\u2028b", false},       // line separator
        {"a\u2029b", false},       // paragraph separator
        {"a\u200fb", false},       // right-to-left mark
        {"gnp\u202e.exe", false},  // right-to-left override
        {"a\u2067b", false},       // right-to-left isolate
        {"a\u061cb", false},       // Arabic letter mark
        {"a\u202fb", true},        // narrow no-break space, after the overrides
        {"a\xC2", false},          // not well formed
    };
    for (const auto& c : cases) EXPECT_EQ(utf8::IsPlainText(c.text), c.plain) << c.text;
}

TEST(Utf8Test, TruncationEndsOnABoundary) {
    const std::string_view s = "a\u00e9\u20ac\U0001F35E";  // 1, 2, 3 and 4 bytes
    const std::size_t byBytes[] = {0, 1, 1, 3, 3, 3, 6, 6, 6, 6, 10, 10};
    for (std::size_t n = 0; n < std::size(byBytes); ++n) EXPECT_EQ(utf8::TruncateBytes(s, n).size(), byBytes[n]) << n;
    const std::size_t byCodePoints[] = {0, 1, 3, 6, 10, 10};
    for (std::size_t n = 0; n < std::size(byCodePoints); ++n)
        EXPECT_EQ(utf8::Truncate(s, n).size(), byCodePoints[n]) << n;

    // A byte that starts nothing is a code point of its own, so a cut may fall after it.
    EXPECT_EQ(utf8::TruncateBytes("\xE2\x82"
                                  "A",
                                  1),
              "\xE2");
    EXPECT_EQ(utf8::Truncate("\xE2\x82"
                             "A",
                             2),
              "\xE2\x82");
    EXPECT_EQ(utf8::Advance(s, 1, 2), 6u);
    EXPECT_EQ(utf8::Advance(s, 6, 5), s.size());
}

}  // namespace
}  // namespace crisp
