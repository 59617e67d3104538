#include "platform/System.h"

namespace platform {
namespace {

System*& InForce()
{
    static System* system = nullptr;
    return system;
}

} // namespace

System& GetSystem()
{
    // The process's own, made on first use so that it is there for code
    // that runs before main.
    static System processSystem;
    System* system = InForce();
    return system ? *system : processSystem;
}

SystemScope::SystemScope(System& system) : m_previous(InForce()) { InForce() = &system; }

SystemScope::~SystemScope() { InForce() = m_previous; }

} // namespace platform
