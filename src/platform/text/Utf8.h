#pragma once
// UTF-8 as RFC 3629 has it, for everything that reads text from outside: typed and pasted
// text, names from the leaderboard's players, strings of a save stream, text to draw.
// A well-formed sequence is one to four bytes encoding U+0000..U+10FFFF in its shortest
// form, never a surrogate (U+D800..U+DFFF). So C0, C1 and F5..FF never lead, a
// continuation byte never stands alone, and a sequence cut short is no character. NUL is
// a character like any other.
//
// Text that is not all well formed is taken a byte at a time where it goes wrong: each
// byte that starts no well-formed sequence counts as one code point of its own (it decodes
// to one replacement, and a boundary lies on each side of it), so decoding, counting and
// stepping always agree, and stepping back from a boundary lands where stepping on from
// the start would have.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace crisp::utf8 {

inline constexpr std::uint32_t REPLACEMENT = 0xFFFD;

// Every byte belongs to a well-formed sequence.
bool IsValid(std::string_view s);

// The length of the well-formed sequence that starts at byte `at`, and its code point; 0
// where none does (a byte that cannot lead, an ill-formed or cut-short sequence, the end).
std::size_t SequenceAt(std::string_view s, std::size_t at, std::uint32_t* codePoint = nullptr);

// The code points of `s`, each byte that starts no well-formed sequence as `replacement`.
std::vector<std::uint32_t> Decode(std::string_view s, std::uint32_t replacement = REPLACEMENT);

// Appends the UTF-8 of `codePoint`; false, and nothing appended, for a surrogate or a code
// point past U+10FFFF.
bool Append(std::string& out, std::uint32_t codePoint);

// Code point boundaries, for a caret: the one after byte offset `at` (s.size() at the
// end), the one before it (0 at the start), and the one `count` code points on.
std::size_t Next(std::string_view s, std::size_t at);
std::size_t Previous(std::string_view s, std::size_t at);
std::size_t Advance(std::string_view s, std::size_t at, std::size_t count);

// A code point that is no text to show in a name or a line someone typed: the C0 controls
// and DEL, the C1 controls (U+0080..U+009F, NEL among them), the line and paragraph
// separators (U+2028, U+2029), and the bidirectional marks, embeddings, overrides and
// isolates (U+061C, U+200E, U+200F, U+202A..U+202E, U+2066..U+2069), which would turn the
// text around them.
bool IsControl(std::uint32_t codePoint);

// Well formed, with no control character anywhere.
bool IsPlainText(std::string_view s);

// How many code points `s` holds.
std::size_t Count(std::string_view s);

// The longest prefix of at most `count` code points, and of at most `maxBytes` bytes,
// each ending on a boundary.
std::string_view Truncate(std::string_view s, std::size_t count);
std::string_view TruncateBytes(std::string_view s, std::size_t maxBytes);

}  // namespace crisp::utf8
