#pragma once
// Inside the physics facility only: the Bullet objects behind one scene object's body.
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>

#include "platform/physics/Collider.h"

namespace crisp {

class Object;
class Rigidbody;

enum class BodyKind { Dynamic, Static, Trigger };

struct PhysicsBody {
    Object* object = nullptr;        // removed before its object goes
    Collider* collider = nullptr;    // the object's collider, live or not
    Rigidbody* rigidbody = nullptr;  // set for dynamic bodies
    BodyKind kind = BodyKind::Static;
    std::uint64_t serial = 0;  // new for every rebuild, so a rebuilt trigger enters anew

    std::unique_ptr<btCollisionShape> childShape;  // the collider's own shape, when offset
    std::unique_ptr<btCollisionShape> shape;       // what the body uses
    std::unique_ptr<btCollisionObject> body;
    btRigidBody* rigid = nullptr;  // `body` as a rigid body, when it is one
    // A dynamic body set aside at rest: in the world as a fixed body, its pose kept, until
    // something moves it, pushes it or takes away what it lies on.
    bool fixed = false;
    // Fixed for having fallen below PhysicsWorld::FALL_LIMIT_Y, out of reach of everything.
    bool fallen = false;

    // The pose last exchanged with the object: a different pose means game code moved it.
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    // The settings the Bullet objects were built from.
    glm::vec3 scale{1.0f};
    Collider::Shape builtShape = Collider::Shape::Box;
    glm::vec3 builtSize{0.0f}, builtCenter{0.0f};
    bool builtTrigger = false, builtCollides = true;  // collides: false while its collider is off
    float builtFriction = 0.0f, builtBounciness = 0.0f;
    float builtMass = 0.0f, builtDrag = -1.0f, builtAngularDrag = -1.0f;
    bool builtGravity = true;
};

// Bullet is tuned for bodies a few tenths of a unit and more across, and its tolerances
// (margins, contact thresholds) would be coarser than a slice of toast is thick. So the
// simulation runs ten times larger than the scene: lengths, speeds and impulses are scaled
// on the way in and out; masses, times and angles are not.
inline constexpr float SIM_SCALE = 10.0f;

inline btVector3 ToBt(const glm::vec3& v) {
    return {v.x, v.y, v.z};
}
inline btVector3 ToBtLength(const glm::vec3& v) {
    return ToBt(v * SIM_SCALE);
}
inline glm::vec3 FromBtLength(const btVector3& v) {
    return glm::vec3(v.x(), v.y(), v.z()) / SIM_SCALE;
}
inline glm::vec3 ToGlm(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline btQuaternion ToBt(const glm::quat& q) {
    return {q.x, q.y, q.z, q.w};
}
inline glm::quat ToGlm(const btQuaternion& q) {
    return {q.w(), q.x(), q.y(), q.z()};
}

}  // namespace crisp
