#pragma once
// Read first by every C++ file of the web build (-include): what the web's C++ library
// (emscripten 3.1.6's libc++) lacks of C++17 and the native builds use, nothing more.
//
// std::from_chars of a float or a double, as the standard reads them: no leading space or
// '+', no hexadecimal in the general and fixed formats, no exponent in the fixed one. The
// browser's C library reads numbers in the "C" locale, so strtod agrees with it.
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <string>

namespace crisp::web {
template <typename T>
std::from_chars_result FromCharsFloat(const char* first, const char* last, T& value, std::chars_format format) {
    std::string text(first, last);
    if (text.empty() || text[0] == ' ' || text[0] == '\t' || text[0] == '\n' || text[0] == '+')
        return {first, std::errc::invalid_argument};
    std::size_t cut = text.find_first_of(format == std::chars_format::fixed ? "xXeE" : "xX");
    if (cut != std::string::npos)
        text.resize(cut);
    char* end = nullptr;
    errno = 0;
    T parsed;
    if constexpr (sizeof(T) == sizeof(float))
        parsed = std::strtof(text.c_str(), &end);
    else
        parsed = static_cast<T>(std::strtod(text.c_str(), &end));
    if (end == text.c_str())
        return {first, std::errc::invalid_argument};
    const char* ptr = first + (end - text.c_str());
    if (errno == ERANGE)
        return {ptr, std::errc::result_out_of_range};
    value = parsed;
    return {ptr, std::errc()};
}
}  // namespace crisp::web

namespace std {
inline from_chars_result from_chars(const char* first, const char* last, float& value,
                                    chars_format format = chars_format::general) {
    return crisp::web::FromCharsFloat(first, last, value, format);
}
inline from_chars_result from_chars(const char* first, const char* last, double& value,
                                    chars_format format = chars_format::general) {
    return crisp::web::FromCharsFloat(first, last, value, format);
}
}  // namespace std

// std::bit_cast (C++20), which this libc++ does not have yet: the compiler's own.
#include <bit>
#if !defined(__cpp_lib_bit_cast)
namespace std {
template <typename To, typename From>
constexpr To bit_cast(const From& from) noexcept {
    return __builtin_bit_cast(To, from);
}
}  // namespace std
#endif

// std::to_chars of a float in its shortest form that reads back the same (C++17), made
// of the C library's printing: the fewest digits that round-trip.
#include <cstdio>
#include <cstring>
namespace std {
inline to_chars_result to_chars(char* first, char* last, float value) {
    char text[32];
    int n = 0;
    for (int digits = 1; digits <= 9; ++digits) {
        n = std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(value));
        if (std::strtof(text, nullptr) == value)
            break;
    }
    if (n <= 0 || n > last - first)
        return {last, errc::value_too_large};
    std::memcpy(first, text, static_cast<std::size_t>(n));
    return {first + n, errc()};
}
}  // namespace std

// std::make_unique_for_overwrite (C++20) of an array, which this libc++ lacks.
#include <memory>
#include <type_traits>
#if !defined(__cpp_lib_smart_ptr_for_overwrite)
namespace std {
template <typename T>
requires is_unbounded_array_v<T> unique_ptr<T> make_unique_for_overwrite(size_t n) {
    return unique_ptr<T>(new remove_extent_t<T>[n]);
}
}  // namespace std
#endif
