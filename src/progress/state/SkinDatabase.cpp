/*
 * Turns skin files in JSON into the game's skin catalogue and answers lookups by id. Text goes
 * through a Reader, which fills a Skin field by field and keeps an error; ToText takes the
 * opposite path. The catalogue is one shared list, filled at first need from the asset files or
 * directly by SetSkins, and both ways sort it by cost and run the template maker over it. A maker
 * therefore has to be set before the list is filled. References and pointers handed out point into
 * that list, so they must not be kept across Unload or SetSkins.
 */
#include "progress/state/SkinDatabase.h"

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <set>

#include "platform/assets/Assets.h"
#include "platform/log/Log.h"
#include "progress/state/SaveData.h"

namespace crisp {
namespace {

using json = nlohmann::json;

// Process-wide by the game's rules: the catalogue is read once a run.
std::optional<std::vector<Skin>>& Catalogue() {
    static std::optional<std::vector<Skin>> skins;
    return skins;
}

// Holds no function until SetTemplateMaker stores one, which is why Sort tests it before calling.
SkinDatabase::TemplateMaker& Maker() {
    static SkinDatabase::TemplateMaker maker;
    return maker;
}

// Field readers that return false on failure, so calls chain with && and stop at the first bad
// value. For the optional fields an absent key is a success that leaves `out` untouched: the
// defaults are whatever the structs already hold.
struct Reader {
    std::string error;

    // Keeps the first reason only, so a later failure cannot hide the original one. The constant
    // false lets a reader fail and return in one statement.
    bool Fail(std::string why) {
        if (error.empty())
            error = std::move(why);
        return false;
    }
    bool Number(const json& o, const char* key, float& out) {
        auto it = o.find(key);
        if (it == o.end())
            return true;
        if (!it->is_number())
            return Fail(std::string(key) + " is not a number");
        out = it->get<float>();
        return true;
    }
    bool Vec3(const json& o, const char* key, glm::vec3& out) {
        auto it = o.find(key);
        if (it == o.end())
            return true;
        if (!it->is_array() || it->size() != 3)
            return Fail(std::string(key) + " is not three numbers");
        for (std::size_t i = 0; i < 3; ++i) {
            if (!(*it)[i].is_number())
                return Fail(std::string(key) + " is not three numbers");
            out[static_cast<int>(i)] = (*it)[i].get<float>();
        }
        return true;
    }
    // "#RRGGBB" or "#RRGGBBAA".
    bool Color(const json& o, const char* key, glm::vec4& out) {
        auto it = o.find(key);
        if (it == o.end())
            return true;
        const std::string text = it->is_string() ? it->get<std::string>() : "";
        unsigned value = 0;
        int used = 0;
        // Nine characters means "#RRGGBBAA", seven means "#RRGGBB".
        const bool alpha = text.size() == 9;
        // %n reports how many characters %x consumed; comparing it with the length refuses text
        // whose number ends early, such as "#12G456", where only two are read.
        if ((text.size() != 7 && !alpha) || text[0] != '#' ||
            std::sscanf(text.c_str() + 1, "%x%n", &value, &used) != 1 || used != static_cast<int>(text.size()) - 1)
            return Fail(std::string(key) + " is not a colour #RRGGBB");
        // With alpha the colour sits one byte higher. "#FF800080" gives rgb 0xFF8000 and alpha
        // 0x80, so about (1, 0.502, 0, 0.502); without alpha the value is used as it is and alpha
        // is 1.
        const unsigned rgb = alpha ? value >> 8 : value;
        out = {static_cast<float>((rgb >> 16) & 0xFF) / 255.0f, static_cast<float>((rgb >> 8) & 0xFF) / 255.0f,
               static_cast<float>(rgb & 0xFF) / 255.0f, alpha ? static_cast<float>(value & 0xFF) / 255.0f : 1.0f};
        return true;
    }
    bool Part(const json& o, SkinPart& part) {
        // find on a JSON value that is not an object simply finds nothing, so without this test a
        // stray number in the list would pass as a part made of defaults.
        if (!o.is_object())
            return Fail("a part is not an object");
        static const std::pair<const char*, SkinPart::Shape> SHAPES[] = {{"box", SkinPart::Shape::Box},
                                                                         {"roundedBox", SkinPart::Shape::RoundedBox},
                                                                         {"sphere", SkinPart::Shape::Sphere},
                                                                         {"cylinder", SkinPart::Shape::Cylinder}};
        if (auto it = o.find("shape"); it != o.end()) {
            auto found = std::find_if(std::begin(SHAPES), std::end(SHAPES),
                                      [&](const auto& s) { return it->is_string() && *it == s.first; });
            if (found == std::end(SHAPES))
                return Fail("unknown shape " + it->dump());
            part.shape = found->second;
        }
        return Vec3(o, "size", part.size) && Number(o, "radius", part.radius) && Vec3(o, "position", part.position) &&
               Vec3(o, "rotation", part.rotation) && Color(o, "color", part.color) &&
               Number(o, "smoothness", part.smoothness) && Color(o, "emission", part.emission);
    }
    // Unlike the other fields, a look is required, and so is at least one part in it; only
    // crumbColor may be absent. Parts are appended as they are read, so a failure leaves `look`
    // half filled, and Parse then discards the whole skin.
    bool Look(const json& o, const char* key, SkinLook& look) {
        auto it = o.find(key);
        if (it == o.end() || !it->is_object())
            return Fail(std::string(key) + " is missing");
        auto parts = it->find("parts");
        if (parts == it->end() || !parts->is_array() || parts->empty())
            return Fail(std::string(key) + " has no parts");
        for (const json& p : *parts) {
            SkinPart part;
            if (!Part(p, part))
                return false;
            look.parts.push_back(part);
        }
        return Color(*it, "crumbColor", look.crumbColor);
    }
    bool Int(const json& o, const char* key, std::int32_t& out) {
        auto it = o.find(key);
        if (it == o.end())
            return true;
        // The library counts 5.0 as a float, so it is refused here although its value is whole.
        // 2147483648 is refused as one above the largest int.
        if (!it->is_number_integer() || *it < INT32_MIN || *it > INT32_MAX)
            return Fail(std::string(key) + " is not a 32-bit integer");
        out = it->get<std::int32_t>();
        return true;
    }
};

json ColorJson(const glm::vec4& c) {
    // Adding 0.5 before the cast rounds to the nearest byte: 0.5 gives 127.5 + 0.5 = 128, written
    // 80. Clamping first keeps each channel to two hex digits.
    auto byte = [](float v) { return static_cast<unsigned>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    char buffer[16];
    if (byte(c.a) == 255)
        std::snprintf(buffer, sizeof buffer, "#%02X%02X%02X", byte(c.r), byte(c.g), byte(c.b));
    else
        std::snprintf(buffer, sizeof buffer, "#%02X%02X%02X%02X", byte(c.r), byte(c.g), byte(c.b), byte(c.a));
    return buffer;
}

json LookJson(const SkinLook& look) {
    // Indexed by the enum's value, so the order must follow SkinPart::Shape, and the spellings
    // must match the table in Reader::Part.
    static const char* SHAPES[] = {"box", "roundedBox", "sphere", "cylinder"};
    json parts = json::array();
    for (const SkinPart& p : look.parts) {
        // Floats are stored as doubles, so 0.1f is written as 0.10000000149011612 and reads back
        // as the same float.
        json part = {{"shape", SHAPES[static_cast<int>(p.shape)]},
                     {"size", {p.size.x, p.size.y, p.size.z}},
                     {"position", {p.position.x, p.position.y, p.position.z}},
                     {"rotation", {p.rotation.x, p.rotation.y, p.rotation.z}},
                     {"color", ColorJson(p.color)},
                     {"smoothness", p.smoothness}};
        // A radius or emission left out here comes back as SkinPart's default, so a part survives
        // the round trip only while the values tested here equal those defaults.
        if (p.radius != 0.0f)
            part["radius"] = p.radius;
        if (p.emission != glm::vec4(0, 0, 0, 1))
            part["emission"] = ColorJson(p.emission);
        parts.push_back(std::move(part));
    }
    return {{"parts", std::move(parts)}, {"crumbColor", ColorJson(look.crumbColor)}};
}

// Also applies the template maker, after sorting, so a cost changed by the maker does not move its
// skin. Equal costs keep their incoming order. The maker must not ask for the catalogue: during a
// load it is not stored yet, and the call would start loading again.
void Sort(std::vector<Skin>& skins) {
    std::stable_sort(skins.begin(), skins.end(), [](const Skin& a, const Skin& b) { return a.cost < b.cost; });
    if (Maker()) {
        for (Skin& s : skins) Maker()(s);
    }
}

}  // namespace

std::optional<Skin> SkinDatabase::Parse(const std::string& text, std::string* error) {
    Reader r;
    // The false turns exceptions off: malformed text yields a discarded value, tested below.
    const json doc = json::parse(text, nullptr, false);
    Skin skin;
    bool ok = false;
    if (doc.is_discarded() || !doc.is_object()) {
        r.Fail("not a JSON object");
    } else {
        if (auto it = doc.find("skinName"); it != doc.end()) {
            if (it->is_string())
                skin.skinName = it->get<std::string>();
            else
                r.Fail("skinName is not text");
        }
        if (auto it = doc.find("isUnlockedByDefault"); it != doc.end()) {
            if (it->is_boolean())
                skin.isUnlockedByDefault = it->get<bool>();
            else
                r.Fail("isUnlockedByDefault is not true or false");
        }
        // The two fields above record an error without returning, hence the test of r.error before
        // going on. The id's range is left to LoadAllSkins.
        ok = r.error.empty() && r.Int(doc, "id", skin.id) && r.Int(doc, "cost", skin.cost) &&
             r.Look(doc, "previewLook", skin.previewLook) && r.Look(doc, "gameplayLook", skin.gameplayLook);
    }
    if (!ok) {
        if (error)
            *error = r.error;
        return std::nullopt;
    }
    return skin;
}

// Keys come out in alphabetical order, as the library's default object sorts them. skinName must
// be valid UTF-8, or dump throws. The skin's source is not written.
std::string SkinDatabase::ToText(const Skin& skin) {
    const json doc = {{"skinName", skin.skinName},
                      {"id", skin.id},
                      {"isUnlockedByDefault", skin.isUnlockedByDefault},
                      {"cost", skin.cost},
                      {"previewLook", LookJson(skin.previewLook)},
                      {"gameplayLook", LookJson(skin.gameplayLook)}};
    return doc.dump(2) + "\n";
}

// An empty result is stored too, so a run without usable skins does not search the files again. A
// bad file costs only its own skin.
const std::vector<Skin>& SkinDatabase::LoadAllSkins() {
    auto& catalogue = Catalogue();
    if (catalogue)
        return *catalogue;
    std::vector<Skin> skins;
    std::set<std::int32_t> ids;
    for (const AssetFile& file : Assets::LoadAll(FILE_ENDING)) {
        std::string why = file.error;
        std::optional<Skin> skin;
        if (why.empty())
            skin = Parse(file.text, &why);
        if (!skin) {
            Log::Info("Skipping skin " + file.path + ": " + why);
            continue;
        }
        if (skin->id < 0 || skin->id >= Skin::ID_LIMIT) {
            Log::Info("Skipping skin " + file.path + ": no id in [0, 10000000); give it one with crisp-skin new");
            continue;
        }
        // Of two files with the same id, the one loaded first wins.
        if (!ids.insert(skin->id).second) {
            Log::Info("Skipping skin " + file.path + ": id " + std::to_string(skin->id) + " is already taken");
            continue;
        }
        skin->source = file.path;
        skins.push_back(std::move(*skin));
    }
    Sort(skins);
    catalogue = std::move(skins);
    return *catalogue;
}

int SkinDatabase::IndexOf(const std::vector<Skin>& skins, std::int32_t id) {
    for (std::size_t i = 0; i < skins.size(); ++i) {
        if (skins[i].id == id)
            return static_cast<int>(i);
    }
    return -1;
}

// Falls back from the asked id to the default toast, then to the first skin, which is the
// cheapest; null only when the catalogue is empty.
const Skin* SkinDatabase::FindOrDefault(std::int32_t id) {
    const std::vector<Skin>& skins = LoadAllSkins();
    int index = IndexOf(skins, id);
    if (index < 0)
        index = IndexOf(skins, SaveData::DEFAULT_TOAST_ID);
    if (index < 0)
        index = skins.empty() ? -1 : 0;
    return index < 0 ? nullptr : &skins[static_cast<std::size_t>(index)];
}

void SkinDatabase::SetTemplateMaker(TemplateMaker maker) {
    Maker() = std::move(maker);
}

void SkinDatabase::Unload() {
    Catalogue().reset();
}

// Takes the place of the files until Unload. Ids are not checked here; with duplicates, IndexOf
// finds the cheapest.
void SkinDatabase::SetSkins(std::vector<Skin> skins) {
    Sort(skins);
    Catalogue() = std::move(skins);
}

}  // namespace crisp
