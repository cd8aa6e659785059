#include "crisp-save/SaveJson.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <set>
#include <string_view>
#include <vector>

namespace crisp {
namespace {

using json = nlohmann::ordered_json;

constexpr std::uint32_t QUIET_NAN_BITS = 0x7fc00000u;

json FloatJson(float f) {
    std::uint32_t bits = std::bit_cast<std::uint32_t>(f);
    if (std::isnan(f)) {
        if ((bits & 0x7fffffffu) == QUIET_NAN_BITS)
            return (bits >> 31) ? "-NaN" : "NaN";
        char text[24];
        std::snprintf(text, sizeof text, "NaN(0x%08x)", bits);
        return text;
    }
    if (std::isinf(f))
        return f > 0 ? "Infinity" : "-Infinity";
    // The shortest decimal that reads back as this float, when it also survives the trip
    // through a double; otherwise the float's exact value.
    char text[32];
    auto [end, ec] = std::to_chars(text, text + sizeof text, f);
    double shortest = 0;
    std::from_chars(text, end, shortest);
    if (std::bit_cast<std::uint32_t>(static_cast<float>(shortest)) == bits)
        return shortest;
    return static_cast<double>(f);
}

// Doubles from here on round to infinity as floats: the largest float plus half its last step.
constexpr double FLOAT_OVERFLOW = 0x1.ffffffp+127;

bool FloatFrom(const json& j, float& out) {
    if (j.is_number()) {
        // Any number that rounds to a finite float: the largest floats are shown rounded to
        // their shortest decimal, which lies a little above them.
        double d = j.get<double>();
        if (!(std::fabs(d) < FLOAT_OVERFLOW))
            return false;
        out = static_cast<float>(d);
        return true;
    }
    if (!j.is_string())
        return false;
    const std::string& s = j.get_ref<const std::string&>();
    if (s == "NaN")
        return out = std::bit_cast<float>(QUIET_NAN_BITS), true;
    if (s == "-NaN")
        return out = std::bit_cast<float>(QUIET_NAN_BITS | 0x80000000u), true;
    if (s == "Infinity")
        return out = std::numeric_limits<float>::infinity(), true;
    if (s == "-Infinity")
        return out = -std::numeric_limits<float>::infinity(), true;
    // Any other NaN as its bits, exactly as shown: NaN(0x) around eight hex digits.
    constexpr std::string_view head = "NaN(0x";
    constexpr std::size_t digits = 8;
    if (s.size() != head.size() + digits + 1 || s.compare(0, head.size(), head) != 0 || s.back() != ')')
        return false;
    std::uint32_t bits = 0;
    const char* first = s.data() + head.size();
    auto [end, ec] = std::from_chars(first, first + digits, bits, 16);
    if (ec != std::errc() || end != first + digits)
        return false;
    out = std::bit_cast<float>(bits);
    return std::isnan(out);
}

bool IntFrom(const json& j, std::int64_t lo, std::int64_t hi, std::int64_t& out) {
    if (j.is_number_unsigned()) {
        std::uint64_t u = j.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(hi))
            return false;
        out = static_cast<std::int64_t>(u);
        return true;
    }
    if (!j.is_number_integer())
        return false;
    out = j.get<std::int64_t>();
    return out >= lo && out <= hi;
}

bool Int32From(const json& j, std::int32_t& out) {
    std::int64_t v;
    if (!IntFrom(j, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max(), v)) {
        return false;
    }
    out = static_cast<std::int32_t>(v);
    return true;
}

// Civil date of a tick count, for reading only.
std::string TicksText(std::int64_t ticks) {
    std::int64_t days = ticks / (86400 * TimeSpan::TICKS_PER_SECOND);
    std::int64_t rest = ticks % (86400 * TimeSpan::TICKS_PER_SECOND);
    // Days since 0001-01-01 to a proleptic Gregorian date (era-based, 400-year cycles).
    std::int64_t z = days + 306;  // days since 0000-03-01: years start in March
    std::int64_t era = z / 146097;
    std::int64_t doe = z - era * 146097;
    std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    std::int64_t mp = (5 * doy + 2) / 153;
    std::int64_t day = doy - (153 * mp + 2) / 5 + 1;
    std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
    std::int64_t year = yoe + era * 400 + (month <= 2);
    char text[48];
    std::snprintf(text, sizeof text, "%04lld-%02lld-%02lldT%02lld:%02lld:%02lld.%07lld", static_cast<long long>(year),
                  static_cast<long long>(month), static_cast<long long>(day),
                  static_cast<long long>(rest / (3600 * TimeSpan::TICKS_PER_SECOND)),
                  static_cast<long long>(rest / (60 * TimeSpan::TICKS_PER_SECOND) % 60),
                  static_cast<long long>(rest / TimeSpan::TICKS_PER_SECOND % 60),
                  static_cast<long long>(rest % TimeSpan::TICKS_PER_SECOND));
    return text;
}

// Refuses a member not in `names`: a misspelt member would otherwise be dropped silently.
bool OnlyMembers(const json& j, std::initializer_list<std::string_view> names, const char* where, std::string& error) {
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (std::find(names.begin(), names.end(), it.key()) == names.end()) {
            error = std::string(where) + (*where ? " has an" : "an") + " unknown member \"" + it.key() + "\"";
            return false;
        }
    }
    return true;
}

json VectorJson(const SerializableVector3& v) {
    return {{"x", FloatJson(v.x)}, {"y", FloatJson(v.y)}, {"z", FloatJson(v.z)}};
}

bool VectorFrom(const json& j, SerializableVector3& v, std::string& error, const char* name) {
    if (!j.is_object() || !j.contains("x") || !j.contains("y") || !j.contains("z")) {
        error = std::string(name) + " must be an object with x, y and z";
        return false;
    }
    if (!OnlyMembers(j, {"x", "y", "z"}, name, error))
        return false;
    if (!FloatFrom(j["x"], v.x) || !FloatFrom(j["y"], v.y) || !FloatFrom(j["z"], v.z)) {
        error = std::string(name) + ": x, y and z must be numbers in float range, \"NaN\", \"-NaN\", \"NaN(0x...)\", " +
                "\"Infinity\" or \"-Infinity\"";
        return false;
    }
    return true;
}

// Capacity a list may be given without its spare slots, which are then zeros: a few bytes
// of JSON must not ask for gigabytes. With the slots spelt out any capacity goes.
constexpr std::int32_t MAX_ZERO_FILLED_CAPACITY = 1 << 24;

bool ListFrom(const json& skins, const json* list, IntList& out, std::string& error) {
    if (!skins.is_array()) {
        error = "unlockedSkins must be an array of 32-bit integers";
        return false;
    }
    std::vector<std::int32_t> items;
    items.reserve(skins.size());
    for (const json& s : skins) {
        std::int32_t id;
        if (!Int32From(s, id)) {
            error = "unlockedSkins must be an array of 32-bit integers";
            return false;
        }
        items.push_back(id);
    }
    if (!list) {
        out = IntList();
        for (std::int32_t id : items) out.Add(id);
        return true;
    }
    const json& l = *list;
    std::int32_t capacity, version;
    if (!l.is_object() || !l.contains("capacity") || !l.contains("version") || !Int32From(l["capacity"], capacity) ||
        !Int32From(l["version"], version)) {
        error = "unlockedSkinsList must be an object with integer capacity and version";
        return false;
    }
    if (!OnlyMembers(l, {"capacity", "version", "spareSlots"}, "unlockedSkinsList", error))
        return false;
    if (capacity < static_cast<std::int64_t>(items.size())) {
        error = "unlockedSkinsList.capacity must be at least the number of skins";
        return false;
    }
    std::size_t spare = static_cast<std::size_t>(capacity) - items.size();
    if (l.contains("spareSlots")) {
        const json& slots = l["spareSlots"];
        if (!slots.is_array() || slots.size() != spare) {
            error = "unlockedSkinsList.spareSlots must hold capacity minus the number of skins integers";
            return false;
        }
        items.reserve(static_cast<std::size_t>(capacity));
        for (const json& s : slots) {
            std::int32_t v;
            if (!Int32From(s, v)) {
                error = "unlockedSkinsList.spareSlots must hold 32-bit integers";
                return false;
            }
            items.push_back(v);
        }
    } else if (capacity > MAX_ZERO_FILLED_CAPACITY) {
        error = "unlockedSkinsList.capacity above " + std::to_string(MAX_ZERO_FILLED_CAPACITY) +
                " needs its spareSlots given";
        return false;
    } else {
        items.resize(static_cast<std::size_t>(capacity), 0);
    }
    int size = static_cast<int>(skins.size());
    out = IntList(std::move(items), size, version);
    return true;
}

bool TimeFrom(const json& t, DateTime& out, std::string& error) {
    std::int64_t ticks, kind;
    if (!t.is_object() || !t.contains("ticks") || !t.contains("kind") ||
        !IntFrom(t["ticks"], 0, DateTime::MAX_TICKS, ticks) || !IntFrom(t["kind"], 0, 3, kind)) {
        error =
            "lastTimeGyrello must be {\"ticks\": 0 to " + std::to_string(DateTime::MAX_TICKS) + ", \"kind\": 0 to 3}";
        return false;
    }
    if (!OnlyMembers(t, {"ticks", "kind", "text"}, "lastTimeGyrello", error))
        return false;
    // The text is there for people to read; the ticks are the time. One that says another
    // time than the ticks was edited in vain, so it is refused rather than ignored.
    if (t.contains("text")) {
        std::string expected = TicksText(ticks);
        if (!t["text"].is_string() || t["text"].get_ref<const std::string&>() != expected) {
            error = "lastTimeGyrello.text " + t["text"].dump() + " is not the time its ticks give (\"" + expected +
                    "\"): change the ticks, or leave the text out";
            return false;
        }
    }
    out = {ticks, static_cast<DateTime::Kind>(kind)};
    return true;
}

// Follows the text as it is read, for what the value built from it cannot show afterwards:
// a member given twice (the value keeps only the last), and where a syntax error lies.
// It serves as the parser's callback and, to find a syntax error, as a reader of its own.
class TextCheck {
public:
    std::string error;  // the first fault found

    bool Event(json::parse_event_t event, json& parsed) {
        using Event = json::parse_event_t;
        switch (event) {
            case Event::object_start:
                start_object(0);
                break;
            case Event::object_end:
                end_object();
                break;
            case Event::array_start:
                start_array(0);
                break;
            case Event::array_end:
                end_array();
                break;
            case Event::key:
                key(parsed.get_ref<json::string_t&>());
                break;
            case Event::value:
                Scalar();
                break;
        }
        return true;  // every value is kept; a fault is told once the whole text is read
    }

    bool null() { return Scalar(); }
    bool boolean(bool) { return Scalar(); }
    bool number_integer(json::number_integer_t) { return Scalar(); }
    bool number_unsigned(json::number_unsigned_t) { return Scalar(); }
    bool number_float(json::number_float_t, const json::string_t&) { return Scalar(); }
    bool string(json::string_t&) { return Scalar(); }
    bool binary(json::binary_t&) { return Scalar(); }
    bool start_object(std::size_t) {
        std::string path = ChildPath();
        frames_.push_back({true, {}, {}, 0, std::move(path)});
        return true;
    }
    bool key(json::string_t& name) {
        Frame& f = frames_.back();
        if (!f.keys.insert(name).second) {
            if (error.empty())
                error = "member \"" + name + "\" is given twice" + (f.path.empty() ? "" : " in " + f.path);
            return false;
        }
        f.key = name;
        return true;
    }
    bool end_object() { return frames_.pop_back(), true; }
    bool start_array(std::size_t) {
        std::string path = ChildPath();
        frames_.push_back({false, {}, {}, 0, std::move(path)});
        return true;
    }
    bool end_array() { return frames_.pop_back(), true; }
    bool parse_error(std::size_t, const std::string&, const json::exception& e) {
        // Without the library's "[json.exception.parse_error.101] " tag.
        std::string_view what = e.what();
        if (auto at = what.find("] "); at != std::string_view::npos)
            what.remove_prefix(at + 2);
        error = "not JSON: " + std::string(what);
        return false;
    }

private:
    struct Frame {
        bool object;
        std::set<std::string> keys;
        std::string key;    // the member being read, in an object
        std::size_t index;  // the item being read, in an array
        std::string path;
    };

    bool Scalar() {
        if (!frames_.empty() && !frames_.back().object)
            ++frames_.back().index;
        return true;
    }
    std::string ChildPath() {
        if (frames_.empty())
            return {};
        Frame& f = frames_.back();
        if (f.object)
            return f.path.empty() ? f.key : f.path + "." + f.key;
        return f.path + "[" + std::to_string(f.index++) + "]";
    }

    std::vector<Frame> frames_;
};

}  // namespace

json SaveJson::ToJson(const SaveData& record) {
    const IntList& skins = record.unlockedSkins;
    json::array_t spare;
    spare.reserve(static_cast<std::size_t>(skins.capacity() - skins.size()));
    for (int i = skins.size(); i < skins.capacity(); ++i) {
        spare.emplace_back(skins.items()[static_cast<std::size_t>(i)]);
    }
    json j = json::object();
    j["unlockedSkins"] = skins.ToVector();
    // Member by member: an initialiser list would copy the slots, which may be millions.
    json& list = j["unlockedSkinsList"] = json::object();
    list["capacity"] = skins.capacity();
    list["version"] = skins.version();
    list["spareSlots"] = std::move(spare);
    j["highScore"] = record.highScore;
    j["trophies"] = record.trophies;
    j["equippedToast"] = record.equippedToast;
    j["lastCameraPosition"] = VectorJson(record.lastCameraPosition);
    j["lastCameraRotation"] = VectorJson(record.lastCameraRotation);
    j["lastTimeGyrello"] = {{"ticks", record.lastTimeGyrello.ticks},
                            {"kind", static_cast<int>(record.lastTimeGyrello.kind)},
                            {"text", TicksText(record.lastTimeGyrello.ticks)}};
    return j;
}

bool SaveJson::FromJson(const json& j, SaveData& record, std::string& error) {
    record = SaveData();
    if (!j.is_object()) {
        error = "the record must be a JSON object";
        return false;
    }
    if (!OnlyMembers(j,
                     {"unlockedSkins", "unlockedSkinsList", "highScore", "trophies", "equippedToast",
                      "lastCameraPosition", "lastCameraRotation", "lastTimeGyrello"},
                     "", error)) {
        return false;
    }
    if (j.contains("unlockedSkinsList") && !j.contains("unlockedSkins")) {
        error = "unlockedSkinsList needs unlockedSkins";
        return false;
    }
    if (j.contains("unlockedSkins") &&
        !ListFrom(j["unlockedSkins"], j.contains("unlockedSkinsList") ? &j["unlockedSkinsList"] : nullptr,
                  record.unlockedSkins, error)) {
        return false;
    }
    struct IntMember {
        const char* name;
        std::int32_t* field;
    } ints[] = {
        {"highScore", &record.highScore}, {"trophies", &record.trophies}, {"equippedToast", &record.equippedToast}};
    for (const IntMember& m : ints) {
        if (j.contains(m.name) && !Int32From(j[m.name], *m.field)) {
            error = std::string(m.name) + " must be a 32-bit integer";
            return false;
        }
    }
    if (j.contains("lastCameraPosition") &&
        !VectorFrom(j["lastCameraPosition"], record.lastCameraPosition, error, "lastCameraPosition")) {
        return false;
    }
    if (j.contains("lastCameraRotation") &&
        !VectorFrom(j["lastCameraRotation"], record.lastCameraRotation, error, "lastCameraRotation")) {
        return false;
    }
    if (j.contains("lastTimeGyrello") && !TimeFrom(j["lastTimeGyrello"], record.lastTimeGyrello, error)) {
        return false;
    }
    return true;
}

bool SaveJson::Parse(std::string_view text, json& out, std::string& error) {
    TextCheck check;
    out = json::parse(
        text, [&check](int, json::parse_event_t event, json& parsed) { return check.Event(event, parsed); },
        /*allow_exceptions=*/false);
    if (out.is_discarded()) {
        // Read again for the reason, which the value does not keep.
        TextCheck syntax;
        json::sax_parse(text, &syntax);
        error = syntax.error.empty() ? "not JSON" : syntax.error;
        out = json();
        return false;
    }
    if (!check.error.empty()) {
        error = check.error;
        out = json();
        return false;
    }
    return true;
}

}  // namespace crisp
