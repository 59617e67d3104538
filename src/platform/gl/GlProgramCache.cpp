/*
 * Looks up a compiled program by its fragment key with a linear search, compiling and keeping a
 * new one on a miss; Clear deletes them all.
 */
#include "platform/gl/GlProgramCache.h"

#include <epoxy/gl.h>

namespace platform {

const GlProgramCache::Program* GlProgramCache::Find(const GlFragmentKey& key, std::string* error)
{
    for (const Program& program : m_programs)
        if (program.key == key)
            return &program;
    Program made;
    made.key = key;
    made.name = CompileFixedProgram(key, &made.slots, error);
    // A failed key is not kept, so each later Find for it compiles again.
    if (!made.name)
        return nullptr;
    m_programs.push_back(made);
    return &m_programs.back();
}

void GlProgramCache::Clear()
{
    for (const Program& program : m_programs)
        glDeleteProgram(program.name);
    m_programs.clear();
}

} // namespace platform
