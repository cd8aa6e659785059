#include "state/services/LeaderboardAddress.h"

#include <cctype>

#include "platform/text/Utf8.h"

namespace crisp {
namespace {

constexpr std::string_view HTTP = "http://";
constexpr std::string_view HTTPS = "https://";

// The length of the scheme `text` starts with, 0 for none of the two.
std::size_t SchemeSize(std::string_view text) {
    return text.starts_with(HTTP) ? HTTP.size() : text.starts_with(HTTPS) ? HTTPS.size() : 0;
}

// What follows the scheme, without the '/' that may end it.
std::string_view HostPort(std::string_view address) {
    std::string_view rest = address.substr(SchemeSize(address));
    if (rest.ends_with('/'))
        rest.remove_suffix(1);
    return rest;
}

}  // namespace

bool IsLeaderboardAddress(std::string_view text) {
    const std::size_t scheme = SchemeSize(text);
    if (scheme == 0 || text.size() <= scheme)
        return false;
    const std::string_view rest = HostPort(text);
    const std::size_t colon = rest.find(':');
    const std::string_view host = rest.substr(0, colon);
    if (host.empty() || host.size() > 253 || host.front() == '.' || host.front() == '-' || host.back() == '.' ||
        host.back() == '-')
        return false;
    for (char c : host)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-')
            return false;
    if (colon == std::string_view::npos)
        return true;
    const std::string_view port = rest.substr(colon + 1);
    if (port.empty() || port.size() > 5)
        return false;
    int value = 0;
    for (char c : port) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    return value >= 1 && value <= 65535;
}

std::optional<std::string> LeaderboardAddress(std::string_view text) {
    const std::size_t from = text.find_first_not_of(" \t");
    if (from == std::string_view::npos)
        return std::string();
    const std::string_view trimmed = text.substr(from, text.find_last_not_of(" \t") - from + 1);
    if (!IsLeaderboardAddress(trimmed))
        return std::nullopt;
    return std::string(trimmed);
}

std::string QuotedForLog(std::string_view text) {
    constexpr std::size_t MOST = 60;
    std::string out;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t n = utf8::SequenceAt(text, at);
        const auto c = static_cast<unsigned char>(text[at]);
        const bool shown = n > 0 && c >= 0x20 && c != 0x7F;
        if (out.size() + (shown ? n : 1) > MOST)
            break;
        out.append(shown ? text.substr(at, n) : "?");
        at += shown ? n : 1;
    }
    return at < text.size() ? out + "\u2026" : out;
}

std::string ServerKey(std::string_view address) {
    const bool tls = address.starts_with(HTTPS);
    std::string key(HostPort(address));
    for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (key.find(':') == std::string::npos)
        key += tls ? ":443" : ":80";
    // An http key is the one it always was, so the identities kept for it stay found.
    return tls ? "https:" + key : key;
}

}  // namespace crisp
