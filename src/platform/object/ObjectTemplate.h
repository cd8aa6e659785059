#pragma once
// An object template: a named factory that builds an object tree with its components and
// settings. World::Instantiate places the new root.
#include <functional>
#include <string>

namespace crisp {

class Object;

struct ObjectTemplate {
    std::string name;
    std::function<void(Object& root)> build;  // fills the root made for it

    explicit operator bool() const { return static_cast<bool>(build); }
    bool operator==(const ObjectTemplate& other) const { return name == other.name; }
};

}  // namespace crisp
