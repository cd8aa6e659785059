#include "platform/physics/PhysicsWorld.h"

#include <BulletCollision/CollisionDispatch/btGhostObject.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/object/Object.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/physics/Rigidbody.h"

namespace crisp {
namespace {

// Mass distribution of a body without a collider.
constexpr float NO_SHAPE_RADIUS = 0.05f;
// m/s: slower than this for 2 s, a body sleeps.
constexpr float LINEAR_SLEEP_SPEED = 0.3f;
// rad/s: a pile of thin toast wobbles a little.
constexpr float ANGULAR_SLEEP_SPEED = 0.8f;
// m per step (5 m/s): only bodies faster than any fall onto the table are swept.
constexpr float CCD_MIN_STEP = 0.1f;
// m: what lies this close to a body that goes is woken, so nothing is left hanging in the air.
constexpr float WAKE_REACH = 0.01f;

template <class T>
T* Live(const Object& o) {
    T* t = o.GetComponent<T>();
    return t && t->isActiveAndEnabled() ? t : nullptr;
}

// Drag as "speed falls by 1 / (1 + drag * dt)" turned into Bullet's damping, which keeps
// (1 - damping) ^ dt of the speed each step.
float Damping(float drag) {
    if (drag <= 0.0f)
        return 0.0f;
    const double h = PhysicsWorld::FIXED_STEP;
    const double kept = std::pow(1.0 / (1.0 + drag * h), 1.0 / h);
    return static_cast<float>(std::clamp(1.0 - kept, 0.0, 1.0));
}

float SmallestHalf(const btCollisionShape& shape) {
    btVector3 lo, hi;
    shape.getAabb(btTransform::getIdentity(), lo, hi);
    const btVector3 half = (hi - lo) * 0.5f;
    return std::max(1e-4f, std::min({half.x(), half.y(), half.z()}));
}

std::unique_ptr<btCollisionShape> MakeShape(const Collider* c, const glm::vec3& scale) {
    if (!c)
        return std::make_unique<btSphereShape>(NO_SHAPE_RADIUS * SIM_SCALE);
    const glm::vec3 s = glm::abs(scale);
    switch (c->shape) {
        case Collider::Shape::Sphere: {
            const float r = std::max(1e-4f, c->size.x * 0.5f * std::max({s.x, s.y, s.z})) * SIM_SCALE;
            return std::make_unique<btSphereShape>(r);
        }
        case Collider::Shape::Box:
        default: {
            const glm::vec3 half = glm::max(c->size * s * 0.5f, glm::vec3(1e-4f)) * SIM_SCALE;
            auto box = std::make_unique<btBoxShape>(ToBt(half));
            // Bullet's default margin is thicker than a slice of toast; keep it inside the box.
            box->setMargin(std::min(0.04f, 0.2f * std::min({half.x, half.y, half.z})));
            return box;
        }
    }
}

}  // namespace

struct PhysicsWorld::Impl {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld dynamics{&dispatcher, &broadphase, &solver, &config};
    btGhostPairCallback ghostPairs;  // keeps ghost objects' overlap lists

    std::vector<std::unique_ptr<PhysicsBody>> bodies;  // creation order
    std::unordered_map<const Object*, PhysicsBody*> byObject;
    double accumulator = 0.0;
    std::uint64_t steps = 0;
    std::uint64_t nextSerial = 1;

    struct Contact {
        Handle<Collider> a, b;
    };
    std::set<std::pair<std::uint64_t, std::uint64_t>> touching;  // trigger pairs after the last step
    std::vector<Contact> entered;                                // began during this frame

    Impl() {
        broadphase.getOverlappingPairCache()->setInternalGhostPairCallback(&ghostPairs);
        dynamics.setGravity(ToBtLength({0.0f, -9.81f, 0.0f}));
        // Only moved bodies need new bounds; teleported static ones are updated by hand.
        dynamics.setForceUpdateAllAabbs(false);
        // Two friction directions kept from step to step settle a heap of flat toast.
        dynamics.getSolverInfo().m_solverMode |=
            SOLVER_USE_2_FRICTION_DIRECTIONS | SOLVER_ENABLE_FRICTION_DIRECTION_CACHING;
    }
    ~Impl() {
        for (auto& b : bodies) Unbuild(*b);
    }

    void Unbuild(PhysicsBody& b) {
        if (b.body) {
            if (b.rigid) {
                dynamics.removeRigidBody(b.rigid);
            } else {
                dynamics.removeCollisionObject(b.body.get());
            }
        }
        if (b.rigidbody)
            b.rigidbody->body_ = nullptr;
        b.rigid = nullptr;
        b.fixed = false;
        b.fallen = false;
        b.body.reset();
        b.shape.reset();
        b.childShape.reset();
    }

    void Remove(const Object& object) {
        auto it = byObject.find(&object);
        if (it == byObject.end())
            return;
        PhysicsBody* b = it->second;
        std::vector<PhysicsBody*> near = Near(*b);
        Unbuild(*b);
        byObject.erase(it);
        bodies.erase(std::find_if(bodies.begin(), bodies.end(), [&](auto& p) { return p.get() == b; }));
        for (PhysicsBody* n : near) WakeUp(*n);
    }

    // The dynamic bodies whose bounds come within WAKE_REACH of `b`'s; what rests on it
    // among them.
    std::vector<PhysicsBody*> Near(const PhysicsBody& b) {
        std::vector<PhysicsBody*> found;
        if (!b.body || !b.body->getBroadphaseHandle() || b.kind == BodyKind::Trigger)
            return found;
        struct Collect : btBroadphaseAabbCallback {
            const PhysicsBody* self;
            std::vector<PhysicsBody*>* found;
            bool process(const btBroadphaseProxy* proxy) override {
                auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
                auto* other = object ? static_cast<PhysicsBody*>(object->getUserPointer()) : nullptr;
                if (other && other != self && other->kind == BodyKind::Dynamic && other->rigid)
                    found->push_back(other);
                return true;
            }
        } collect;
        collect.self = &b;
        collect.found = &found;
        const btVector3 reach(WAKE_REACH * SIM_SCALE, WAKE_REACH * SIM_SCALE, WAKE_REACH * SIM_SCALE);
        const btBroadphaseProxy* proxy = b.body->getBroadphaseHandle();
        broadphase.aabbTest(proxy->m_aabbMin - reach, proxy->m_aabbMax + reach, collect);
        return found;
    }

    void WakeUp(PhysicsBody& b) {
        if (b.fallen)
            return;  // nothing holds it up: it would only fall again
        if (b.fixed) {
            Thaw(b);
        } else if (b.rigid) {
            b.rigid->activate(true);
        }
    }

    // The body stays where it is, as a fixed one: nothing moves it, and fixed bodies and the
    // scenery are not even tested against each other. A body that has fallen out of the
    // scene is tested against nothing at all.
    void Fix(PhysicsBody& b, bool fallen = false) {
        btRigidBody& r = *b.rigid;
        dynamics.removeRigidBody(&r);
        r.setLinearVelocity(btVector3(0, 0, 0));
        r.setAngularVelocity(btVector3(0, 0, 0));
        r.setMassProps(0.0f, btVector3(0, 0, 0));
        r.setCollisionFlags(r.getCollisionFlags() | btCollisionObject::CF_STATIC_OBJECT);
        const int mask = fallen ? 0 : btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter;
        dynamics.addRigidBody(&r, btBroadphaseProxy::StaticFilter, mask);
        b.fixed = true;
        b.fallen = fallen;
    }

    void Thaw(PhysicsBody& b) {
        btRigidBody& r = *b.rigid;
        dynamics.removeRigidBody(&r);
        r.setCollisionFlags(r.getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT);
        const float mass = std::max(b.builtMass, 1e-4f);
        btVector3 inertia(0, 0, 0);
        b.shape->calculateLocalInertia(mass, inertia);
        r.setMassProps(mass, inertia);
        r.updateInertiaTensor();
        r.forceActivationState(ACTIVE_TAG);
        r.setDeactivationTime(0.0f);
        const int mask = b.builtCollides ? btBroadphaseProxy::AllFilter : 0;
        dynamics.addRigidBody(&r, btBroadphaseProxy::DefaultFilter, mask);
        if (!b.builtGravity)
            r.setGravity(btVector3(0, 0, 0));
        b.fixed = false;
        b.fallen = false;
    }

    // Still for REST_SECONDS (or asleep), touching no trigger, and taking part in contacts.
    bool MayFix(const PhysicsBody& b) const {
        if (b.kind != BodyKind::Dynamic || b.fixed || !b.rigid || !b.builtCollides || b.builtTrigger)
            return false;
        const btRigidBody& r = *b.rigid;
        if (r.getActivationState() != ISLAND_SLEEPING && r.getDeactivationTime() < REST_SECONDS)
            return false;
        for (const auto& pair : touching) {
            if (pair.first == b.serial || pair.second == b.serial)
                return false;
        }
        return true;
    }

    // Past MAX_LIVE_BODIES simulated bodies, the oldest at rest are fixed.
    void FixOldestAtRest() {
        std::size_t simulated = 0;
        for (const auto& b : bodies) simulated += b->kind == BodyKind::Dynamic && b->rigid && !b->fixed;
        for (std::size_t i = 0; i < bodies.size() && simulated > MAX_LIVE_BODIES; ++i) {
            if (MayFix(*bodies[i])) {
                Fix(*bodies[i]);
                --simulated;
            }
        }
    }

    btTransform PoseOf(const Object& o, glm::vec3& position, glm::quat& rotation) {
        position = o.position();
        rotation = o.rotation();
        return btTransform(ToBt(rotation), ToBtLength(position));
    }

    void Build(PhysicsBody& b, Rigidbody* rb, Collider* col, bool colliderLive) {
        glm::vec3 velocity{0.0f}, spin{0.0f};
        const bool keepMotion = b.rigid && b.kind == BodyKind::Dynamic && rb;
        if (keepMotion) {
            velocity = ToGlm(b.rigid->getLinearVelocity());
            spin = ToGlm(b.rigid->getAngularVelocity());
        }
        Unbuild(b);

        Object& o = *b.object;
        b.collider = col;
        b.rigidbody = rb;
        // A body has a rigidbody or a collider: without a rigidbody, the collider says which.
        const BodyKind kind = rb ? BodyKind::Dynamic : (col->isTrigger ? BodyKind::Trigger : BodyKind::Static);
        b.kind = kind;
        b.serial = nextSerial++;
        b.scale = o.lossyScale();
        if (col) {
            b.builtShape = col->shape;
            b.builtSize = col->size;
            b.builtCenter = col->center;
            b.builtTrigger = col->isTrigger;
            b.builtFriction = col->friction;
            b.builtBounciness = col->bounciness;
        }
        b.builtCollides = colliderLive;

        b.shape = MakeShape(col, b.scale);
        if (col && col->center != glm::vec3(0.0f)) {
            b.childShape = std::move(b.shape);
            auto compound = std::make_unique<btCompoundShape>(false, 1);
            compound->addChildShape(btTransform(btQuaternion::getIdentity(), ToBtLength(col->center * b.scale)),
                                    b.childShape.get());
            b.shape = std::move(compound);
        }
        const btTransform pose = PoseOf(o, b.position, b.rotation);

        if (kind == BodyKind::Dynamic) {
            const float mass = std::max(rb->mass, 1e-4f);
            btVector3 inertia(0, 0, 0);
            b.shape->calculateLocalInertia(mass, inertia);
            btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, b.shape.get(), inertia);
            info.m_startWorldTransform = pose;
            info.m_friction = col ? col->friction : 0.6f;
            info.m_restitution = col ? col->bounciness : 0.0f;
            info.m_linearDamping = Damping(rb->drag);
            info.m_angularDamping = Damping(rb->angularDrag);
            info.m_linearSleepingThreshold = LINEAR_SLEEP_SPEED * SIM_SCALE;
            info.m_angularSleepingThreshold = ANGULAR_SLEEP_SPEED;
            auto body = std::make_unique<btRigidBody>(info);
            b.rigid = body.get();
            if (col && col->isTrigger)
                body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
            // Sweeps only for a body that would cross more than its own smallest size and a
            // hand's width in one step; a slower one is caught by the discrete test alone.
            const float half = SmallestHalf(*b.shape);
            body->setCcdMotionThreshold(std::max(half, CCD_MIN_STEP * SIM_SCALE));
            body->setCcdSweptSphereRadius(half * 0.8f);
            const int group = btBroadphaseProxy::DefaultFilter;
            const int mask = colliderLive ? btBroadphaseProxy::AllFilter : 0;
            dynamics.addRigidBody(body.get(), group, mask);
            b.builtGravity = rb->useGravity;
            if (!rb->useGravity) {
                body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
                body->setGravity(btVector3(0, 0, 0));
            }
            b.builtMass = rb->mass;
            b.builtDrag = rb->drag;
            b.builtAngularDrag = rb->angularDrag;
            if (keepMotion) {
                body->setLinearVelocity(ToBt(velocity));
                body->setAngularVelocity(ToBt(spin));
            }
            b.body = std::move(body);
            rb->body_ = &b;
        } else if (kind == BodyKind::Static) {
            btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, b.shape.get());
            info.m_startWorldTransform = pose;
            info.m_friction = col->friction;
            info.m_restitution = col->bounciness;
            auto body = std::make_unique<btRigidBody>(info);
            b.rigid = body.get();
            dynamics.addRigidBody(body.get(), btBroadphaseProxy::StaticFilter,
                                  btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
            b.body = std::move(body);
        } else {
            auto ghost = std::make_unique<btGhostObject>();
            ghost->setCollisionShape(b.shape.get());
            ghost->setWorldTransform(pose);
            ghost->setCollisionFlags(ghost->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
            // Like a static trigger anywhere: it reports moving bodies, not other fixtures.
            dynamics.addCollisionObject(
                ghost.get(), btBroadphaseProxy::SensorTrigger,
                btBroadphaseProxy::AllFilter ^ (btBroadphaseProxy::StaticFilter | btBroadphaseProxy::SensorTrigger));
            b.body = std::move(ghost);
        }
        b.body->setUserPointer(&b);
    }

    bool NeedsRebuild(const PhysicsBody& b) const {
        const Collider* c = b.collider;
        const bool live = c && c->isActiveAndEnabled();
        if (live != b.builtCollides)
            return true;
        if (b.object->lossyScale() != b.scale)
            return true;
        if (!c)
            return false;
        return c->shape != b.builtShape || c->size != b.builtSize || c->center != b.builtCenter ||
               c->isTrigger != b.builtTrigger;
    }

    // Game code may have moved objects or changed settings since the last step.
    void PullFromObjects() {
        for (std::size_t i = 0; i < bodies.size(); ++i) {
            PhysicsBody& b = *bodies[i];
            if (NeedsRebuild(b)) {
                Build(b, b.rigidbody, b.collider, b.collider && b.collider->isActiveAndEnabled());
                continue;
            }
            const Object& o = *b.object;
            const glm::vec3 p = o.position();
            const glm::quat r = o.rotation();
            if (p != b.position || r != b.rotation) {
                if (b.fixed)
                    Thaw(b);
                b.position = p;
                b.rotation = r;
                b.body->setWorldTransform(btTransform(ToBt(r), ToBtLength(p)));
                if (b.rigid)
                    b.rigid->setInterpolationWorldTransform(b.body->getWorldTransform());
                b.body->activate(true);
                dynamics.updateSingleAabb(b.body.get());
            }
            if (b.collider &&
                (b.collider->friction != b.builtFriction || b.collider->bounciness != b.builtBounciness)) {
                b.builtFriction = b.collider->friction;
                b.builtBounciness = b.collider->bounciness;
                b.body->setFriction(b.builtFriction);
                b.body->setRestitution(b.builtBounciness);
            }
            if (b.kind == BodyKind::Dynamic)
                PullSettings(b);
        }
    }

    void PullSettings(PhysicsBody& b) {
        const Rigidbody& rb = *b.rigidbody;
        if (b.fixed && (rb.mass != b.builtMass || rb.drag != b.builtDrag || rb.angularDrag != b.builtAngularDrag ||
                        rb.useGravity != b.builtGravity))
            Thaw(b);
        if (rb.mass != b.builtMass) {
            b.builtMass = rb.mass;
            const float mass = std::max(rb.mass, 1e-4f);
            btVector3 inertia(0, 0, 0);
            b.shape->calculateLocalInertia(mass, inertia);
            b.rigid->setMassProps(mass, inertia);
            b.rigid->updateInertiaTensor();
        }
        if (rb.drag != b.builtDrag || rb.angularDrag != b.builtAngularDrag) {
            b.builtDrag = rb.drag;
            b.builtAngularDrag = rb.angularDrag;
            b.rigid->setDamping(Damping(rb.drag), Damping(rb.angularDrag));
        }
        if (rb.useGravity != b.builtGravity) {
            b.builtGravity = rb.useGravity;
            if (rb.useGravity) {
                b.rigid->setFlags(b.rigid->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
                b.rigid->setGravity(dynamics.getGravity());
            } else {
                b.rigid->setFlags(b.rigid->getFlags() | BT_DISABLE_WORLD_GRAVITY);
                b.rigid->setGravity(btVector3(0, 0, 0));
            }
            b.rigid->activate(true);
        }
    }

    void PushToObjects() {
        for (auto& owned : bodies) {
            PhysicsBody& b = *owned;
            if (b.kind != BodyKind::Dynamic || !b.rigid->isActive())
                continue;
            const btTransform& t = b.rigid->getWorldTransform();
            Object& o = *b.object;
            o.SetPosition(FromBtLength(t.getOrigin()));
            o.SetRotation(glm::normalize(ToGlm(t.getRotation())));
            // Read back what the object holds, so rounding through a parent is no "move".
            b.position = o.position();
            b.rotation = o.rotation();
            if (b.position.y < PhysicsWorld::FALL_LIMIT_Y && !b.fixed)
                Fix(b, true);
        }
    }

    void FindTriggerContacts() {
        std::set<std::pair<std::uint64_t, std::uint64_t>> now;
        const int count = dispatcher.getNumManifolds();
        for (int i = 0; i < count; ++i) {
            const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            auto* a = static_cast<PhysicsBody*>(m->getBody0()->getUserPointer());
            auto* b = static_cast<PhysicsBody*>(m->getBody1()->getUserPointer());
            if (!a || !b || !a->collider || !b->collider)
                continue;
            if (!a->builtTrigger && !b->builtTrigger)
                continue;
            bool overlap = false;
            for (int k = 0; k < m->getNumContacts() && !overlap; ++k)
                overlap = m->getContactPoint(k).getDistance() < 0.0f;
            if (!overlap)
                continue;
            if (a->serial > b->serial)
                std::swap(a, b);
            auto key = std::make_pair(a->serial, b->serial);
            if (!now.insert(key).second)
                continue;
            if (!touching.count(key))
                entered.push_back({Handle<Collider>(a->collider), Handle<Collider>(b->collider)});
        }
        touching.swap(now);
    }
};

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;

std::size_t PhysicsWorld::BodyCount() const {
    return impl_->bodies.size();
}
std::uint64_t PhysicsWorld::StepCount() const {
    return impl_->steps;
}
std::size_t PhysicsWorld::LiveCount() const {
    std::size_t n = 0;
    for (const auto& b : impl_->bodies)
        n += b->kind == BodyKind::Dynamic && b->rigid && !b->fixed && b->rigid->isActive();
    return n;
}
std::size_t PhysicsWorld::FixedCount() const {
    std::size_t n = 0;
    for (const auto& b : impl_->bodies) n += b->fixed && !b->fallen;
    return n;
}
std::size_t PhysicsWorld::FallenCount() const {
    std::size_t n = 0;
    for (const auto& b : impl_->bodies) n += b->fallen;
    return n;
}

void PhysicsWorld::Thaw(PhysicsBody& body) {
    if (body.fixed)
        impl_->Thaw(body);
}

void PhysicsWorld::Refresh(Object& object) {
    Rigidbody* rb = Live<Rigidbody>(object);
    Collider* col = object.GetComponent<Collider>();
    const bool colliderLive = col && col->isActiveAndEnabled();
    if (object.isDestroyed() || (!rb && !colliderLive)) {
        impl_->Remove(object);
        return;
    }
    PhysicsBody* b;
    auto it = impl_->byObject.find(&object);
    if (it != impl_->byObject.end()) {
        b = it->second;
    } else {
        impl_->bodies.push_back(std::make_unique<PhysicsBody>());
        b = impl_->bodies.back().get();
        b->object = &object;
        impl_->byObject[&object] = b;
    }
    impl_->Build(*b, rb, col, colliderLive);
}

void PhysicsWorld::ObjectDestroyed(Object& object) {
    impl_->Remove(object);
}

void PhysicsWorld::Physics(World& world) {
    Impl& s = *impl_;
    if (s.bodies.empty()) {
        s.accumulator = 0.0;
        s.touching.clear();
        return;
    }
    s.accumulator += world.time().deltaTime;
    if (s.accumulator < FIXED_STEP)
        return;
    s.PullFromObjects();
    int taken = 0;
    while (s.accumulator >= FIXED_STEP && taken < MAX_STEPS_PER_FRAME) {
        s.dynamics.stepSimulation(FIXED_STEP, 0, FIXED_STEP);
        s.accumulator -= FIXED_STEP;
        ++taken;
        ++s.steps;
        s.FindTriggerContacts();
    }
    // A frame too long to catch up with runs the simulation slower rather than spiralling.
    if (s.accumulator >= FIXED_STEP)
        s.accumulator = 0.0;
    s.PushToObjects();
    s.FixOldestAtRest();

    std::vector<Impl::Contact> entered;
    entered.swap(s.entered);
    for (const Impl::Contact& c : entered) {
        for (int side = 0; side < 2; ++side) {
            Collider* self = (side == 0 ? c.a : c.b).get();
            Collider* other = (side == 0 ? c.b : c.a).get();
            if (!self || !other)
                continue;
            std::vector<Handle<Component>> listeners;
            for (auto& comp : self->gameObject().components()) listeners.emplace_back(comp.get());
            for (auto& h : listeners) {
                Component* comp = h.get();
                Collider* still = (side == 0 ? c.b : c.a).get();
                if (comp && still && comp->isActiveAndEnabled())
                    comp->OnTriggerEnter(*still);
            }
        }
    }
}

}  // namespace crisp
