#include "platform/text/Utf8.h"

#include <utf8.h>

#include <algorithm>
#include <cstring>
#include <iterator>

// utfcpp's own namespace is ::utf8; this file's is crisp::utf8, so the library is always
// named from the global scope.
namespace crisp::utf8 {

namespace {

constexpr std::size_t LONGEST = 4;  // bytes in a sequence

bool Encodable(std::uint32_t codePoint) {
    return codePoint <= 0x10FFFF && (codePoint < 0xD800 || codePoint > 0xDFFF);
}

// Most text is ASCII: all of it is looked at, a word at a time, before anything is decoded.
bool Ascii(std::string_view s) {
    std::uint64_t bits = 0;
    const std::size_t n = s.size();
    if (n >= 8) {
        std::uint64_t word;
        for (std::size_t i = 0; i + 8 < n; i += 8) {
            std::memcpy(&word, s.data() + i, 8);
            bits |= word;
        }
        std::memcpy(&word, s.data() + n - 8, 8);  // the last eight, overlapping
        bits |= word;
    } else {
        for (char c : s) bits |= static_cast<unsigned char>(c);
    }
    return (bits & 0x8080808080808080ull) == 0;
}

}  // namespace

bool IsValid(std::string_view s) {
    return Ascii(s) || ::utf8::is_valid(s.begin(), s.end());
}

std::size_t SequenceAt(std::string_view s, std::size_t at, std::uint32_t* codePoint) {
    if (at >= s.size())
        return 0;
    const auto lead = static_cast<unsigned char>(s[at]);
    if (lead < 0x80) {
        if (codePoint)
            *codePoint = lead;
        return 1;
    }
    const char* begin = s.data() + at;
    const char* end = begin + std::min(LONGEST, s.size() - at);
    // The first invalid position of the window is its start exactly when no well-formed
    // sequence starts there; one that is well formed decodes without further checks.
    if (::utf8::find_invalid(begin, end) == begin)
        return 0;
    const char* it = begin;
    const std::uint32_t decoded = ::utf8::unchecked::next(it);
    if (codePoint)
        *codePoint = decoded;
    return static_cast<std::size_t>(it - begin);
}

std::vector<std::uint32_t> Decode(std::string_view s, std::uint32_t replacement) {
    std::vector<std::uint32_t> out;
    out.reserve(s.size());
    const char* it = s.data();
    const char* end = it + s.size();
    while (it != end) {
        const char* bad = ::utf8::find_invalid(it, end);
        while (it != bad) out.push_back(::utf8::unchecked::next(it));
        if (bad == end)
            break;
        out.push_back(replacement);
        ++it;
    }
    return out;
}

bool Append(std::string& out, std::uint32_t codePoint) {
    if (!Encodable(codePoint))
        return false;
    ::utf8::unchecked::append(codePoint, std::back_inserter(out));
    return true;
}

std::size_t Next(std::string_view s, std::size_t at) {
    if (at >= s.size())
        return s.size();
    return at + std::max<std::size_t>(SequenceAt(s, at), 1);
}

std::size_t Previous(std::string_view s, std::size_t at) {
    at = std::min(at, s.size());
    if (at == 0)
        return 0;
    // A sequence that ends at `at` starts on one of the bytes before it; at most one can,
    // since a longer one would hold the shorter one's lead as a continuation byte.
    for (std::size_t back = 2; back <= std::min(LONGEST, at); ++back) {
        if (SequenceAt(s, at - back) == back)
            return at - back;
    }
    return at - 1;  // one byte: a character of its own, or one that starts nothing
}

std::size_t Advance(std::string_view s, std::size_t at, std::size_t count) {
    for (std::size_t i = 0; i < count && at < s.size(); ++i) at = Next(s, at);
    return std::min(at, s.size());
}

bool IsControl(std::uint32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029 || c == 0x061C || c == 0x200E ||
           c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

bool IsPlainText(std::string_view s) {
    for (std::size_t at = 0; at < s.size();) {
        std::uint32_t c = 0;
        const std::size_t length = SequenceAt(s, at, &c);
        if (length == 0 || IsControl(c))
            return false;
        at += length;
    }
    return true;
}

std::size_t Count(std::string_view s) {
    std::size_t n = 0;
    for (std::size_t at = 0; at < s.size(); at = Next(s, at)) ++n;
    return n;
}

std::string_view Truncate(std::string_view s, std::size_t count) {
    return s.substr(0, Advance(s, 0, count));
}

std::string_view TruncateBytes(std::string_view s, std::size_t maxBytes) {
    if (maxBytes >= s.size())
        return s;
    // Cut before the sequence that `maxBytes` falls inside, if one does.
    for (std::size_t back = 1; back < LONGEST && back <= maxBytes; ++back) {
        const std::size_t from = maxBytes - back;
        if (from + SequenceAt(s, from) > maxBytes)
            return s.substr(0, from);
    }
    return s.substr(0, maxBytes);
}

}  // namespace crisp::utf8
