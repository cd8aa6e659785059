#pragma once
// The addresses of leaderboard servers, as the settings field takes them and the launch
// reads them from the preferences: the one check both use.
#include <optional>
#include <string>
#include <string_view>

namespace crisp {

// Whether `text` is an address the leaderboard client can use: http://host or
// http://host:port, or the same with https:// (a '/' after it allowed), the host a name or
// an IPv4 address, the port 1 to 65535.
bool IsLeaderboardAddress(std::string_view text);
// What a typed or stored address means: "" (the leaderboard on this device) for a blank
// text, the address without the blanks around it, or nothing when it is no address.
std::optional<std::string> LeaderboardAddress(std::string_view text);
// `text` as a log line may quote it: at most 60 bytes, control characters and broken UTF-8
// as '?'.
std::string QuotedForLog(std::string_view text);
// The same server's addresses as one (the host in lower case, the port said, no '/'):
// "127.0.0.1:8080" for "http://127.0.0.1:8080/", "https:scores.example.com:443" for
// "https://Scores.example.com", so http and https of one host are two servers. Only for a
// good address.
std::string ServerKey(std::string_view address);

}  // namespace crisp
