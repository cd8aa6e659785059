#include "progress/state/SaveStream.h"

#include <array>
#include <bit>
#include <cstring>
#include <optional>

namespace crisp {
namespace {

// Record kinds (the first byte of each record).
enum Record : std::uint8_t {
    SERIALIZED_STREAM_HEADER = 0x00,
    CLASS_WITH_ID = 0x01,
    SYSTEM_CLASS_WITH_MEMBERS = 0x02,
    CLASS_WITH_MEMBERS = 0x03,
    SYSTEM_CLASS_WITH_MEMBERS_AND_TYPES = 0x04,
    CLASS_WITH_MEMBERS_AND_TYPES = 0x05,
    BINARY_OBJECT_STRING = 0x06,
    BINARY_ARRAY = 0x07,
    MEMBER_PRIMITIVE_TYPED = 0x08,
    MEMBER_REFERENCE = 0x09,
    OBJECT_NULL = 0x0A,
    MESSAGE_END = 0x0B,
    BINARY_LIBRARY = 0x0C,
    OBJECT_NULL_MULTIPLE_256 = 0x0D,
    OBJECT_NULL_MULTIPLE = 0x0E,
    ARRAY_SINGLE_PRIMITIVE = 0x0F,
    ARRAY_SINGLE_OBJECT = 0x10,
    ARRAY_SINGLE_STRING = 0x11,
    METHOD_CALL = 0x15,
    METHOD_RETURN = 0x16,
};

// How a member's type is described (BinaryTypeEnumeration).
enum BinaryType : std::uint8_t {
    PRIMITIVE = 0,
    STRING = 1,
    OBJECT = 2,
    SYSTEM_CLASS = 3,
    CLASS = 4,
    OBJECT_ARRAY = 5,
    STRING_ARRAY = 6,
    PRIMITIVE_ARRAY = 7,
};

// The primitive types the record uses (PrimitiveTypeEnumeration).
enum Primitive : std::uint8_t { INT32 = 8, SINGLE = 11, DATE_TIME = 13 };

bool ValidPrimitive(std::uint8_t p) { return p >= 1 && p <= 18 && p != 4; }

const char* RecordName(std::uint8_t kind) {
    switch (kind) {
        case SERIALIZED_STREAM_HEADER: return "SerializedStreamHeader";
        case CLASS_WITH_ID: return "ClassWithId";
        case SYSTEM_CLASS_WITH_MEMBERS: return "SystemClassWithMembers";
        case CLASS_WITH_MEMBERS: return "ClassWithMembers";
        case SYSTEM_CLASS_WITH_MEMBERS_AND_TYPES: return "SystemClassWithMembersAndTypes";
        case CLASS_WITH_MEMBERS_AND_TYPES: return "ClassWithMembersAndTypes";
        case BINARY_OBJECT_STRING: return "BinaryObjectString";
        case BINARY_ARRAY: return "BinaryArray";
        case MEMBER_PRIMITIVE_TYPED: return "MemberPrimitiveTyped";
        case MEMBER_REFERENCE: return "MemberReference";
        case OBJECT_NULL: return "ObjectNull";
        case MESSAGE_END: return "MessageEnd";
        case BINARY_LIBRARY: return "BinaryLibrary";
        case OBJECT_NULL_MULTIPLE_256: return "ObjectNullMultiple256";
        case OBJECT_NULL_MULTIPLE: return "ObjectNullMultiple";
        case ARRAY_SINGLE_PRIMITIVE: return "ArraySinglePrimitive";
        case ARRAY_SINGLE_OBJECT: return "ArraySingleObject";
        case ARRAY_SINGLE_STRING: return "ArraySingleString";
        case METHOD_CALL: return "MethodCall";
        case METHOD_RETURN: return "MethodReturn";
        default: return nullptr;
    }
}

// ---------------------------------------------------------------------------------------
// The three classes a save stream may hold, member by member in declaration order.

enum class Kind : std::uint8_t { SaveData, Vector, List, Array };

const char* KindName(Kind kind) {
    switch (kind) {
        case Kind::SaveData: return "save record";
        case Kind::Vector: return "vector";
        case Kind::List: return "list";
        case Kind::Array: return "Int32 array";
    }
    return "?";
}

struct MemberSpec {
    std::string_view name;
    BinaryType type;
    std::uint8_t primitive;  // for PRIMITIVE and PRIMITIVE_ARRAY
    Kind target;             // for class-typed members and arrays
};

constexpr int MAX_MEMBERS = 7;

struct ClassSpec {
    Kind kind;
    std::string_view name;
    int count;
    std::array<MemberSpec, MAX_MEMBERS> members;
};

// Member slots of each class, in declaration order.
enum SaveSlot { SKINS, HIGH_SCORE, TROPHIES, EQUIPPED, POSITION, ROTATION, GYRELLO };
enum ListSlot { ITEMS, SIZE, VERSION };

constexpr ClassSpec SAVE_SPEC{Kind::SaveData,
                              SaveStream::SAVE_DATA_CLASS,
                              7,
                              {{{"unlockedSkins", SYSTEM_CLASS, 0, Kind::List},
                                {"highScore", PRIMITIVE, INT32, Kind::SaveData},
                                {"trophies", PRIMITIVE, INT32, Kind::SaveData},
                                {"equippedToast", PRIMITIVE, INT32, Kind::SaveData},
                                {"lastCameraPosition", CLASS, 0, Kind::Vector},
                                {"lastCameraRotation", CLASS, 0, Kind::Vector},
                                {"lastTimeGyrello", PRIMITIVE, DATE_TIME, Kind::SaveData}}}};
constexpr ClassSpec VECTOR_SPEC{Kind::Vector,
                                SaveStream::VECTOR_CLASS,
                                3,
                                {{{"x", PRIMITIVE, SINGLE, Kind::Vector},
                                  {"y", PRIMITIVE, SINGLE, Kind::Vector},
                                  {"z", PRIMITIVE, SINGLE, Kind::Vector}}}};
constexpr ClassSpec LIST_SPEC{Kind::List,
                              "System.Collections.Generic.List`1[[System.Int32, ...]]",
                              3,
                              {{{"_items", PRIMITIVE_ARRAY, INT32, Kind::Array},
                                {"_size", PRIMITIVE, INT32, Kind::List},
                                {"_version", PRIMITIVE, INT32, Kind::List}}}};

// The list's type name carries the core library's display name, which differs between
// runtimes; only the generic type and its argument are matched.
bool IsIntListName(std::string_view name) {
    constexpr std::string_view head = "System.Collections.Generic.List`1[[System.Int32,";
    constexpr std::string_view tail = "]]";
    if (name.size() < head.size() + tail.size() || name.substr(0, head.size()) != head ||
        name.substr(name.size() - tail.size()) != tail) {
        return false;
    }
    for (char c : name.substr(head.size(), name.size() - head.size() - tail.size())) {
        if (c == '[' || c == ']') return false;
    }
    return true;
}

const ClassSpec* SpecNamed(std::string_view name) {
    if (name == SAVE_SPEC.name) return &SAVE_SPEC;
    if (name == VECTOR_SPEC.name) return &VECTOR_SPEC;
    if (IsIntListName(name)) return &LIST_SPEC;
    return nullptr;
}


// ---------------------------------------------------------------------------------------
// Writing: the stream is always the same shape, so it is laid down piece by piece.

class Writer {
public:
    explicit Writer(Bytes& out) : out_(out) {}

    void U8(std::uint8_t v) { out_.push_back(v); }
    void I32(std::int32_t v) { Raw(&v, 4); }
    void F32(float v) { Raw(&v, 4); }
    void U64(std::uint64_t v) { Raw(&v, 8); }
    void Str(std::string_view s) {
        auto n = static_cast<std::uint32_t>(s.size());
        while (n >= 0x80) {
            U8(static_cast<std::uint8_t>(n | 0x80));
            n >>= 7;
        }
        U8(static_cast<std::uint8_t>(n));
        Raw(s.data(), s.size());
    }
    void Raw(const void* p, std::size_t n) {
        static_assert(std::endian::native == std::endian::little, "the stream is little-endian");
        const auto* b = static_cast<const std::uint8_t*>(p);
        out_.insert(out_.end(), b, b + n);
    }

private:
    Bytes& out_;
};

// Ids handed out in the order the objects are met, value types negated, as .NET does.
constexpr std::int32_t ROOT_ID = 1;
constexpr std::int32_t LIBRARY_ID = 2;
constexpr std::int32_t LIST_ID = 3;
constexpr std::int32_t POSITION_ID = -4;
constexpr std::int32_t ROTATION_ID = -5;
constexpr std::int32_t ITEMS_ID = 6;

// Everything before the first member value never changes; built once.
const Bytes& Prefix() {
    static const Bytes prefix = [] {
        Bytes b;
        Writer w(b);
        w.U8(SERIALIZED_STREAM_HEADER);
        w.I32(ROOT_ID);
        w.I32(-1);
        w.I32(1);
        w.I32(0);
        w.U8(BINARY_LIBRARY);
        w.I32(LIBRARY_ID);
        w.Str(SaveStream::LIBRARY);
        w.U8(CLASS_WITH_MEMBERS_AND_TYPES);
        w.I32(ROOT_ID);
        w.Str(SaveStream::SAVE_DATA_CLASS);
        w.I32(SAVE_SPEC.count);
        for (int i = 0; i < SAVE_SPEC.count; ++i) w.Str(SAVE_SPEC.members[i].name);
        for (int i = 0; i < SAVE_SPEC.count; ++i) w.U8(SAVE_SPEC.members[i].type);
        w.Str(SaveStream::LIST_CLASS);
        w.U8(INT32);
        w.U8(INT32);
        w.U8(INT32);
        w.Str(SaveStream::VECTOR_CLASS);
        w.I32(LIBRARY_ID);
        w.Str(SaveStream::VECTOR_CLASS);
        w.I32(LIBRARY_ID);
        w.U8(DATE_TIME);
        w.I32(LIBRARY_ID);
        w.U8(MEMBER_REFERENCE);
        w.I32(LIST_ID);
        return b;
    }();
    return prefix;
}

const Bytes& VectorHead() {
    static const Bytes head = [] {
        Bytes b;
        Writer w(b);
        w.U8(CLASS_WITH_MEMBERS_AND_TYPES);
        w.I32(POSITION_ID);
        w.Str(SaveStream::VECTOR_CLASS);
        w.I32(3);
        w.Str("x");
        w.Str("y");
        w.Str("z");
        w.U8(PRIMITIVE);
        w.U8(PRIMITIVE);
        w.U8(PRIMITIVE);
        w.U8(SINGLE);
        w.U8(SINGLE);
        w.U8(SINGLE);
        w.I32(LIBRARY_ID);
        return b;
    }();
    return head;
}

const Bytes& ListHead() {
    static const Bytes head = [] {
        Bytes b;
        Writer w(b);
        w.U8(SYSTEM_CLASS_WITH_MEMBERS_AND_TYPES);
        w.I32(LIST_ID);
        w.Str(SaveStream::LIST_CLASS);
        w.I32(LIST_SPEC.count);
        for (int i = 0; i < LIST_SPEC.count; ++i) w.Str(LIST_SPEC.members[i].name);
        w.U8(PRIMITIVE_ARRAY);
        w.U8(PRIMITIVE);
        w.U8(PRIMITIVE);
        w.U8(INT32);
        w.U8(INT32);
        w.U8(INT32);
        w.U8(MEMBER_REFERENCE);
        w.I32(ITEMS_ID);
        return b;
    }();
    return head;
}

void WriteVector(Writer& w, const SerializableVector3& v) {
    w.F32(v.x);
    w.F32(v.y);
    w.F32(v.z);
}

// ---------------------------------------------------------------------------------------
// Reading.

// A member value that is an object: absent, null, a reference by id, or a record inline
// (an index into the object table).
struct ObjectValue {
    enum Form : std::uint8_t { ABSENT, NULL_VALUE, REFERENCE, INLINE } form = ABSENT;
    std::int32_t ref = 0;
};

struct Object {
    std::int32_t id = 0;
    Kind kind = Kind::SaveData;
    // Save record.
    std::int32_t ints[3] = {};  // highScore, trophies, equippedToast; list: _size, _version
    std::uint64_t date = 0;
    ObjectValue list;  // record: unlockedSkins; list: _items
    ObjectValue vectors[2];
    // Vector.
    float xyz[3] = {};
    // Array: where its items lie in the input.
    const std::uint8_t* items = nullptr;
    std::int32_t length = 0;
};

// Class metadata that a ClassWithId record may reuse.
struct Metadata {
    std::int32_t id = 0;
    const ClassSpec* cls = nullptr;
    std::array<std::uint8_t, MAX_MEMBERS> slotOf{};  // stream position -> declaration slot
};

// A save record is five objects and one library; more than this is not a save record, and
// the small fixed tables keep a hostile stream from costing time or memory.
constexpr int MAX_OBJECTS = 16;
constexpr int MAX_LIBRARIES = 16;
constexpr int MAX_NESTING = 4;

class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> bytes)
        : begin_(bytes.data()), p_(bytes.data()), end_(bytes.data() + bytes.size()) {}

    bool Run(SaveData& out);
    std::string& error() { return error_; }

private:
    bool Fail(std::string message) {
        if (error_.empty()) {
            error_ = std::move(message) + " (at byte " + std::to_string(p_ - begin_) + ")";
        }
        return false;
    }
    bool Truncated() { return Fail("the stream ends early"); }

    std::size_t Left() const { return static_cast<std::size_t>(end_ - p_); }
    bool Take(void* into, std::size_t n) {
        if (Left() < n) return Truncated();
        std::memcpy(into, p_, n);
        p_ += n;
        return true;
    }
    bool U8(std::uint8_t& v) { return Take(&v, 1); }
    bool I32(std::int32_t& v) { return Take(&v, 4); }
    bool U64(std::uint64_t& v) { return Take(&v, 8); }
    bool F32(float& v) { return Take(&v, 4); }
    bool String(std::string_view& s);

    bool Header();
    bool Library();
    bool ClassRecord(std::uint8_t kind, int depth, int& index);
    bool MemberTypes(const ClassSpec& cls, const Metadata& meta);
    bool Values(Object& object, const Metadata& meta, int depth);
    bool ObjectMember(ObjectValue& value, const MemberSpec& member, int depth);
    bool Array(int& index);
    bool NewObject(std::int32_t id, Kind kind, int& index);
    bool UseLibrary(std::int32_t id);

    const Object* Find(std::int32_t id) const {
        for (int i = 0; i < objectCount_; ++i) {
            if (objects_[i].id == id) return &objects_[i];
        }
        return nullptr;
    }
    const Object* Resolve(const ObjectValue& value, Kind kind, std::string_view member);

    const std::uint8_t* begin_;
    const std::uint8_t* p_;
    const std::uint8_t* end_;
    std::string error_;

    std::int32_t rootId_ = 0;
    Object objects_[MAX_OBJECTS];
    int objectCount_ = 0;
    Metadata metadata_[MAX_OBJECTS];
    int metadataCount_ = 0;
    std::int32_t libraries_[MAX_LIBRARIES] = {};
    int libraryCount_ = 0;
    std::int32_t usedLibraries_[MAX_LIBRARIES] = {};
    int usedLibraryCount_ = 0;
};

bool ValidUtf8(std::string_view s) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const auto* end = p + s.size();
    while (p < end) {
        // Names are ASCII: eight bytes at a time while they are.
        if (end - p >= 8) {
            std::uint64_t word;
            std::memcpy(&word, p, 8);
            if ((word & 0x8080808080808080ull) == 0) {
                p += 8;
                continue;
            }
        }
        unsigned c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int extra;
        unsigned code, min;
        if ((c & 0xE0) == 0xC0) {
            extra = 1, code = c & 0x1F, min = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2, code = c & 0x0F, min = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3, code = c & 0x07, min = 0x10000;
        } else {
            return false;
        }
        if (end - p <= extra) return false;
        for (int i = 1; i <= extra; ++i) {
            if ((p[i] & 0xC0) != 0x80) return false;
            code = (code << 6) | (p[i] & 0x3F);
        }
        if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        p += extra + 1;
    }
    return true;
}

bool Reader::String(std::string_view& s) {
    // Length in 7-bit groups, low first, at most five bytes for a 31-bit length.
    std::uint32_t length = 0;
    for (int shift = 0;; shift += 7) {
        std::uint8_t b;
        if (!U8(b)) return false;
        if (shift == 28 && (b & 0xF8) != 0) return Fail("a string length is malformed");
        length |= static_cast<std::uint32_t>(b & 0x7F) << shift;
        if (!(b & 0x80)) break;
    }
    if (length > Left()) return Truncated();
    s = std::string_view(reinterpret_cast<const char*>(p_), length);
    p_ += length;
    if (!ValidUtf8(s)) return Fail("a string is not valid UTF-8");
    return true;
}

bool Reader::Header() {
    std::uint8_t kind;
    if (Left() == 0) return Fail("the stream is empty");
    if (!U8(kind)) return false;
    if (kind != SERIALIZED_STREAM_HEADER) return --p_, Fail("not a save stream: it does not begin with a stream header");
    std::int32_t headerId, major, minor;
    if (!I32(rootId_) || !I32(headerId) || !I32(major) || !I32(minor)) return false;
    if (major != 1 || minor != 0) {
        return Fail("stream version " + std::to_string(major) + "." + std::to_string(minor) + " is not 1.0");
    }
    if (headerId != -1) return Fail("the stream carries call headers");
    if (rootId_ == 0) return Fail("the stream names no root object");
    return true;
}

bool Reader::Library() {
    std::int32_t id;
    std::string_view name;
    if (!I32(id) || !String(name)) return false;
    for (int i = 0; i < libraryCount_; ++i) {
        if (libraries_[i] == id) return Fail("library id " + std::to_string(id) + " is declared twice");
    }
    if (libraryCount_ == MAX_LIBRARIES) return Fail("too many libraries for a save record");
    libraries_[libraryCount_++] = id;
    return true;
}

bool Reader::UseLibrary(std::int32_t id) {
    for (int i = 0; i < usedLibraryCount_; ++i) {
        if (usedLibraries_[i] == id) return true;
    }
    if (usedLibraryCount_ == MAX_LIBRARIES) return Fail("too many libraries for a save record");
    usedLibraries_[usedLibraryCount_++] = id;
    return true;
}

bool Reader::NewObject(std::int32_t id, Kind kind, int& index) {
    if (id == 0) return Fail("an object has id 0");
    if (Find(id)) return Fail("object id " + std::to_string(id) + " is used twice");
    if (objectCount_ == MAX_OBJECTS) return Fail("too many objects for a save record");
    index = objectCount_++;
    objects_[index] = Object{};
    objects_[index].id = id;
    objects_[index].kind = kind;
    return true;
}

bool Reader::MemberTypes(const ClassSpec& cls, const Metadata& meta) {
    std::uint8_t types[MAX_MEMBERS];
    for (int i = 0; i < cls.count; ++i) {
        if (!U8(types[i])) return false;
        if (types[i] > PRIMITIVE_ARRAY) return Fail("a member type code is invalid");
    }
    for (int i = 0; i < cls.count; ++i) {
        const MemberSpec& member = cls.members[meta.slotOf[i]];
        auto wrong = [&] {
            return Fail("member " + std::string(member.name) + " of " + std::string(cls.name) +
                        " has the wrong type");
        };
        switch (types[i]) {
            case PRIMITIVE:
            case PRIMITIVE_ARRAY: {
                std::uint8_t primitive;
                if (!U8(primitive)) return false;
                if (!ValidPrimitive(primitive)) return Fail("a primitive type code is invalid");
                if (types[i] != member.type || primitive != member.primitive) return wrong();
                break;
            }
            case SYSTEM_CLASS:
            case CLASS: {
                std::string_view name;
                if (!String(name)) return false;
                if (types[i] == CLASS) {
                    std::int32_t library;
                    if (!I32(library) || !UseLibrary(library)) return false;
                }
                // A class may be described as a system class or one of a library: the
                // name decides.
                const ClassSpec* named = SpecNamed(name);
                if ((member.type != CLASS && member.type != SYSTEM_CLASS) || !named || named->kind != member.target) {
                    return wrong();
                }
                break;
            }
            default:
                return wrong();
        }
    }
    return true;
}

bool Reader::ClassRecord(std::uint8_t kind, int depth, int& index) {
    if (depth > MAX_NESTING) return Fail("objects are nested too deeply");
    std::int32_t id;
    if (!I32(id)) return false;
    const Metadata* meta = nullptr;
    if (kind == CLASS_WITH_ID) {
        std::int32_t metadataId;
        if (!I32(metadataId)) return false;
        for (int i = 0; i < metadataCount_; ++i) {
            if (metadata_[i].id == metadataId) meta = &metadata_[i];
        }
        if (!meta) return Fail("a ClassWithId record names class metadata " + std::to_string(metadataId) + " not read before");
    } else {
        std::string_view name;
        std::int32_t count;
        if (!String(name) || !I32(count)) return false;
        const ClassSpec* cls = SpecNamed(name);
        if (!cls) {
            if (id == rootId_) {
                return Fail("the root object is a '" + std::string(name) + "', not a " +
                            std::string(SaveStream::SAVE_DATA_CLASS));
            }
            return Fail("the stream holds an object of class '" + std::string(name) +
                        "', which is not part of a save record");
        }
        if (count != cls->count) {
            return Fail(std::string(cls->name) + " has " + std::to_string(count) + " members, not " +
                        std::to_string(cls->count));
        }
        if (metadataCount_ == MAX_OBJECTS) return Fail("too many objects for a save record");
        Metadata& m = metadata_[metadataCount_];
        m.id = id;
        m.cls = cls;
        // Members are matched by name, in whatever order the writer put them.
        unsigned seen = 0;
        for (int i = 0; i < count; ++i) {
            std::string_view member;
            if (!String(member)) return false;
            int slot = 0;
            while (slot < cls->count && cls->members[slot].name != member) ++slot;
            if (slot == cls->count) {
                return Fail(std::string(cls->name) + " has no member '" + std::string(member) + "'");
            }
            if (seen & (1u << slot)) {
                return Fail("member " + std::string(member) + " of " + std::string(cls->name) + " appears twice");
            }
            seen |= 1u << slot;
            m.slotOf[i] = static_cast<std::uint8_t>(slot);
        }
        if (kind == CLASS_WITH_MEMBERS_AND_TYPES || kind == SYSTEM_CLASS_WITH_MEMBERS_AND_TYPES) {
            if (!MemberTypes(*cls, m)) return false;
        }
        if (kind == CLASS_WITH_MEMBERS || kind == CLASS_WITH_MEMBERS_AND_TYPES) {
            std::int32_t library;
            if (!I32(library) || !UseLibrary(library)) return false;
        }
        meta = &metadata_[metadataCount_++];
    }
    if (meta->cls->kind == Kind::SaveData && id != rootId_) {
        return Fail("a save record (object " + std::to_string(id) + ") is not the stream's root (object " +
                    std::to_string(rootId_) + ")");
    }
    if (!NewObject(id, meta->cls->kind, index)) return false;
    return Values(objects_[index], *meta, depth);
}

bool Reader::Values(Object& object, const Metadata& meta, int depth) {
    const ClassSpec& cls = *meta.cls;
    for (int i = 0; i < cls.count; ++i) {
        int slot = meta.slotOf[i];
        const MemberSpec& member = cls.members[slot];
        bool ok = true;
        switch (cls.kind) {
            case Kind::SaveData:
                if (slot == SKINS) {
                    ok = ObjectMember(object.list, member, depth);
                } else if (slot == POSITION || slot == ROTATION) {
                    ok = ObjectMember(object.vectors[slot - POSITION], member, depth);
                } else if (slot == GYRELLO) {
                    ok = U64(object.date);
                    if (ok && DateTime::FromBinary(object.date).ticks > DateTime::MAX_TICKS) {
                        return Fail("lastTimeGyrello lies after the year 9999");
                    }
                } else {
                    ok = I32(object.ints[slot - HIGH_SCORE]);
                }
                break;
            case Kind::Vector:
                ok = F32(object.xyz[slot]);
                break;
            case Kind::List:
                if (slot == ITEMS) {
                    ok = ObjectMember(object.list, member, depth);
                } else {
                    ok = I32(object.ints[slot - SIZE]);
                }
                break;
            case Kind::Array:
                break;
        }
        if (!ok) return false;
    }
    return true;
}

bool Reader::ObjectMember(ObjectValue& value, const MemberSpec& member, int depth) {
    // The object of the member comes as the next record; a library it needs may come first.
    for (;;) {
        std::uint8_t kind;
        if (!U8(kind)) return false;
        switch (kind) {
            case BINARY_LIBRARY:
                if (!Library()) return false;
                continue;
            case MEMBER_REFERENCE:
                value.form = ObjectValue::REFERENCE;
                return I32(value.ref);
            case OBJECT_NULL:
                value.form = ObjectValue::NULL_VALUE;
                return true;
            case CLASS_WITH_ID:
            case SYSTEM_CLASS_WITH_MEMBERS:
            case CLASS_WITH_MEMBERS:
            case SYSTEM_CLASS_WITH_MEMBERS_AND_TYPES:
            case CLASS_WITH_MEMBERS_AND_TYPES:
            case ARRAY_SINGLE_PRIMITIVE: {
                int index;
                bool ok = kind == ARRAY_SINGLE_PRIMITIVE ? Array(index) : ClassRecord(kind, depth + 1, index);
                if (!ok) return false;
                value.form = ObjectValue::INLINE;
                value.ref = objects_[index].id;
                return true;
            }
            default: {
                const char* name = RecordName(kind);
                --p_;
                return Fail(std::string("member ") + std::string(member.name) + " holds " +
                            (name ? std::string("a ") + name + " record" : "an unknown record type " + std::to_string(kind)));
            }
        }
    }
}

bool Reader::Array(int& index) {
    std::int32_t id, length;
    std::uint8_t primitive;
    if (!I32(id) || !I32(length) || !U8(primitive)) return false;
    if (!ValidPrimitive(primitive)) return Fail("a primitive type code is invalid");
    if (primitive != INT32) return Fail("an array holds primitives of type " + std::to_string(primitive) + ", not Int32");
    if (length < 0) return Fail("an array has a negative length");
    if (static_cast<std::size_t>(length) > Left() / 4) return Truncated();
    if (!NewObject(id, Kind::Array, index)) return false;
    objects_[index].items = p_;
    objects_[index].length = length;
    p_ += static_cast<std::size_t>(length) * 4;
    return true;
}

const Object* Reader::Resolve(const ObjectValue& value, Kind kind, std::string_view member) {
    if (value.form == ObjectValue::NULL_VALUE) {
        Fail("member " + std::string(member) + " is null");
        return nullptr;
    }
    const Object* object = Find(value.ref);
    if (!object) {
        Fail("member " + std::string(member) + " refers to object " + std::to_string(value.ref) + ", which is not in the stream");
        return nullptr;
    }
    if (object->kind != kind) {
        Fail("member " + std::string(member) + " refers to a " + KindName(object->kind) + ", not a " + KindName(kind));
        return nullptr;
    }
    return object;
}

bool Reader::Run(SaveData& out) {
    if (!Header()) return false;
    for (bool end = false; !end;) {
        std::uint8_t kind;
        if (!U8(kind)) return false;
        int index;
        switch (kind) {
            case BINARY_LIBRARY:
                if (!Library()) return false;
                break;
            case CLASS_WITH_ID:
            case SYSTEM_CLASS_WITH_MEMBERS:
            case CLASS_WITH_MEMBERS:
            case SYSTEM_CLASS_WITH_MEMBERS_AND_TYPES:
            case CLASS_WITH_MEMBERS_AND_TYPES:
                if (!ClassRecord(kind, 0, index)) return false;
                break;
            case ARRAY_SINGLE_PRIMITIVE:
                if (!Array(index)) return false;
                break;
            case MESSAGE_END:
                end = true;
                break;
            default: {
                const char* name = RecordName(kind);
                --p_;
                return Fail(name ? std::string("a ") + name + " record is not part of a save record"
                                 : "unknown record type " + std::to_string(kind));
            }
        }
    }
    for (int i = 0; i < usedLibraryCount_; ++i) {
        bool declared = false;
        for (int j = 0; j < libraryCount_; ++j) declared |= libraries_[j] == usedLibraries_[i];
        if (!declared) return Fail("library id " + std::to_string(usedLibraries_[i]) + " is never declared");
    }
    const Object* root = Find(rootId_);
    if (!root) return Fail("the root object " + std::to_string(rootId_) + " is missing");
    if (root->kind != Kind::SaveData) {
        return Fail(std::string("the root object is a ") + KindName(root->kind) + ", not a save record");
    }

    out.highScore = root->ints[0];
    out.trophies = root->ints[1];
    out.equippedToast = root->ints[2];
    out.lastTimeGyrello = DateTime::FromBinary(root->date);
    const Object* vectors[2];
    for (int v = 0; v < 2; ++v) {
        vectors[v] = Resolve(root->vectors[v], Kind::Vector, SAVE_SPEC.members[POSITION + v].name);
        if (!vectors[v]) return false;
    }
    out.lastCameraPosition = {vectors[0]->xyz[0], vectors[0]->xyz[1], vectors[0]->xyz[2]};
    out.lastCameraRotation = {vectors[1]->xyz[0], vectors[1]->xyz[1], vectors[1]->xyz[2]};

    if (root->list.form == ObjectValue::NULL_VALUE) {
        // A record whose writer left the list out still holds a balance and a high score
        // worth keeping; it owns no skins.
        out.unlockedSkins = IntList();
        return true;
    }
    const Object* list = Resolve(root->list, Kind::List, "unlockedSkins");
    if (!list) return false;
    const Object* items = Resolve(list->list, Kind::Array, "_items");
    if (!items) return false;
    std::int32_t size = list->ints[0];
    if (size < 0 || size > items->length) {
        return Fail("the list holds " + std::to_string(size) + " entries but has room for " +
                    std::to_string(items->length));
    }
    std::vector<std::int32_t> values(static_cast<std::size_t>(items->length));
    if (!values.empty()) std::memcpy(values.data(), items->items, values.size() * 4);
    out.unlockedSkins = IntList(std::move(values), size, list->ints[1]);
    return true;
}

}  // namespace

std::size_t SaveStream::WrittenSize(const SaveData& record) {
    constexpr std::size_t values = 3 * 4, vector = 3 * 4, classWithId = 1 + 4 + 4, date = 8, listValues = 4 + 4;
    constexpr std::size_t arrayHead = 1 + 4 + 4 + 1, end = 1;
    return Prefix().size() + values + VectorHead().size() + vector + classWithId + vector + date +
           ListHead().size() + listValues + arrayHead + 4 * record.unlockedSkins.items().size() + end;
}

void SaveStream::WriteTo(const SaveData& record, Bytes& out) {
    const IntList& skins = record.unlockedSkins;
    out.clear();
    out.reserve(WrittenSize(record));
    Writer w(out);
    w.Raw(Prefix().data(), Prefix().size());
    w.I32(record.highScore);
    w.I32(record.trophies);
    w.I32(record.equippedToast);
    w.Raw(VectorHead().data(), VectorHead().size());
    WriteVector(w, record.lastCameraPosition);
    // The second vector reuses the first one's class description.
    w.U8(CLASS_WITH_ID);
    w.I32(ROTATION_ID);
    w.I32(POSITION_ID);
    WriteVector(w, record.lastCameraRotation);
    w.U64(record.lastTimeGyrello.ToBinary());
    w.Raw(ListHead().data(), ListHead().size());
    w.I32(skins.size());
    w.I32(skins.version());
    w.U8(ARRAY_SINGLE_PRIMITIVE);
    w.I32(ITEMS_ID);
    w.I32(skins.capacity());
    w.U8(INT32);
    w.Raw(skins.items().data(), skins.items().size() * 4);
    w.U8(MESSAGE_END);
}

Bytes SaveStream::Write(const SaveData& record) {
    Bytes out;
    WriteTo(record, out);
    return out;
}

namespace {

// Streams laid out exactly as ours (and Mono's, which are the same) are read by matching
// the fixed parts byte for byte and taking the values between them. Anything else, and any
// value the full reader would refuse, goes to the full reader, which also gives the reason.
bool ReadOwnLayout(std::span<const std::uint8_t> bytes, SaveData& out) {
    const std::uint8_t* p = bytes.data();
    const std::uint8_t* end = p + bytes.size();
    auto fixed = [&](const Bytes& part) {
        if (static_cast<std::size_t>(end - p) < part.size() || std::memcmp(p, part.data(), part.size()) != 0) {
            return false;
        }
        p += part.size();
        return true;
    };
    auto take = [&](void* into, std::size_t n) {
        if (static_cast<std::size_t>(end - p) < n) return false;
        std::memcpy(into, p, n);
        p += n;
        return true;
    };
    static const Bytes rotationHead = [] {
        Bytes b;
        Writer w(b);
        w.U8(CLASS_WITH_ID);
        w.I32(ROTATION_ID);
        w.I32(POSITION_ID);
        return b;
    }();
    static const Bytes itemsHead = [] {
        Bytes b;
        Writer w(b);
        w.U8(ARRAY_SINGLE_PRIMITIVE);
        w.I32(ITEMS_ID);
        return b;
    }();
    std::int32_t ints[3], size, version, length;
    float position[3], rotation[3];
    std::uint64_t date;
    std::uint8_t itemType;
    if (!fixed(Prefix()) || !take(ints, 12) || !fixed(VectorHead()) || !take(position, 12) || !fixed(rotationHead) ||
        !take(rotation, 12) || !take(&date, 8) || !fixed(ListHead()) || !take(&size, 4) || !take(&version, 4) ||
        !fixed(itemsHead) || !take(&length, 4) || !take(&itemType, 1)) {
        return false;
    }
    if (itemType != INT32 || length < 0 || static_cast<std::size_t>(end - p) / 4 < static_cast<std::size_t>(length) ||
        size < 0 || size > length || DateTime::FromBinary(date).ticks > DateTime::MAX_TICKS) {
        return false;
    }
    const std::uint8_t* items = p;
    p += static_cast<std::size_t>(length) * 4;
    if (p == end || *p != MESSAGE_END) return false;
    std::vector<std::int32_t> values(static_cast<std::size_t>(length));
    if (length > 0) std::memcpy(values.data(), items, values.size() * 4);
    out.unlockedSkins = IntList(std::move(values), size, version);
    out.highScore = ints[0];
    out.trophies = ints[1];
    out.equippedToast = ints[2];
    out.lastCameraPosition = {position[0], position[1], position[2]};
    out.lastCameraRotation = {rotation[0], rotation[1], rotation[2]};
    out.lastTimeGyrello = DateTime::FromBinary(date);
    return true;
}

}  // namespace

SaveStream::ReadResult SaveStream::Read(std::span<const std::uint8_t> bytes) {
    ReadResult result;
    if (ReadOwnLayout(bytes, result.record)) return result;
    return ReadAnyLayout(bytes);
}

SaveStream::ReadResult SaveStream::ReadAnyLayout(std::span<const std::uint8_t> bytes) {
    ReadResult result;
    Reader reader(bytes);
    if (!reader.Run(result.record)) {
        result.error = std::move(reader.error());
        if (result.error.empty()) result.error = "the stream is not a save record";
        result.record = SaveData();
    }
    return result;
}

}  // namespace crisp
