#pragma once

#include <type_traits>
#include <utility>

// What a folder reaches of the engine's services made elsewhere, in one
// record of its own (physics/PhysicsImports.h, Sound/SoundImports.h,
// DynamicSky/SkyImports.h): the folder's code reads the services there and
// nowhere else, so one header lists all it depends on. The services' owner
// fills each record once it has made the services and empties it before
// they go; outside that life every field is empty.
template <class Record> Record& Imports()
{
    static Record record;
    return record;
}

// Fills a record for as long as this lives, and empties it when it goes.
template <class Record> class ImportsSlot {
  public:
    explicit ImportsSlot(const Record& filled) { Imports<Record>() = filled; }
    ~ImportsSlot() { Imports<Record>() = Record(); }

    ImportsSlot(const ImportsSlot&) = delete;
    ImportsSlot& operator=(const ImportsSlot&) = delete;
};

namespace imports_detail {
template <class Field> struct FieldOf;
template <class Record, class Value> struct FieldOf<Value Record::*> {
    using RecordType = Record;
    using ValueType = Value;
};
} // namespace imports_detail

// Puts a stand-in in one field of a record for as long as this lives, and
// what was there back when it goes, as ServiceOverride does for a getter:
//     ImportOverride<&PhysicsImports::effects> noEffects(nullptr);
template <auto Field> class ImportOverride {
    using Record = typename imports_detail::FieldOf<decltype(Field)>::RecordType;

  public:
    using Value = typename imports_detail::FieldOf<decltype(Field)>::ValueType;

    explicit ImportOverride(Value replacement) : m_previous(std::move(Imports<Record>().*Field))
    {
        Imports<Record>().*Field = std::move(replacement);
    }
    ~ImportOverride() { Imports<Record>().*Field = std::move(m_previous); }

    ImportOverride(const ImportOverride&) = delete;
    ImportOverride& operator=(const ImportOverride&) = delete;

  private:
    Value m_previous;
};
