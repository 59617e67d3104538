/*
 * Reads a save file field by field. Each field's size is checked before it is read: two
 * length-prefixed names, a fixed-size time of saving that is read and dropped, the races passed
 * and points, one entry for each progress slot of the record, and then a check that nothing
 * follows. The first failing check stops the reading and leaves a message naming the field. Fields
 * read before the failure stay set in the record.
 */
#include "game/SaveRecord.h"

#include <cmath>
#include <cstdint>

#include "core/FileReader.h"

namespace {

constexpr std::size_t kTimeBytes = 16;

// Takes the fields in order; the first that is not whole and sound stops
// the reading and leaves its description in `problem`.
class SaveParser {
  public:
    SaveParser(CPFileReader& reader, std::string& problem) : m_reader(reader), m_problem(problem) {}

    bool Int(std::int32_t& value, const std::string& what)
    {
        // Four bytes make one 32-bit field; checking first keeps ReadInt from running past the
        // end.
        if (m_reader.GetRemaining() < 4)
            return Fail("the file ends inside " + what);
        value = m_reader.ReadInt();
        return true;
    }

    // A time that is no number could never be beaten nor shown.
    bool Float(float& value, const std::string& what)
    {
        if (m_reader.GetRemaining() < 4)
            return Fail("the file ends inside " + what);
        value = m_reader.ReadFloat();
        // The bytes are already consumed, so a NaN or infinite time fails with the cursor past it.
        if (!std::isfinite(value))
            return Fail(what + " is no finite number");
        return true;
    }

    bool Time()
    {
        if (m_reader.GetRemaining() < kTimeBytes)
            return Fail("the file ends inside the time of saving");
        std::uint8_t bytes[kTimeBytes];
        m_reader.ReadBytes(bytes, kTimeBytes);
        return true;
    }

    bool Text(std::string& text, const std::string& what)
    {
        std::int32_t length = 0;
        if (!Int(length, "the length of " + what))
            return false;
        if (length < 0)
            return Fail(what + " has a negative length (" + std::to_string(length) + ")");
        // Negative lengths were rejected above, so the unsigned cast keeps the value and the
        // compare is exact.
        if (static_cast<std::uint32_t>(length) > m_reader.GetRemaining())
            return Fail(what + " is " + std::to_string(length) + " bytes long but only " +
                        std::to_string(m_reader.GetRemaining()) + " remain");
        // A stored length of 5 holding "Ann" and two zero bytes becomes the three-letter "Ann"
        // after the trim below.
        text.assign(static_cast<std::size_t>(length), '\0');
        m_reader.ReadBytes(&text[0], text.size());
        // As everywhere a stored string is read, it ends at its first zero byte.
        const std::size_t zero = text.find('\0');
        if (zero != std::string::npos)
            text.resize(zero);
        return true;
    }

    bool Entry(CPProgressEntry& entry, std::size_t index)
    {
        const std::string what = "progress entry " + std::to_string(index + 1);
        std::int32_t count = 0;
        if (!Float(entry.bestTime, "the best time of " + what) || !Int(entry.state, "the state of " + what) ||
            !Int(count, "the sample count of " + what))
            return false;
        if (count < 0)
            return Fail(what + " has a negative sample count (" + std::to_string(count) + ")");
        // With no samples, the file holds no name or sample bytes for this entry, and the entry's
        // name and samples are left as they were.
        if (count == 0)
            return true;
        if (!Text(entry.name, "the record name of " + what))
            return false;
        // The product is taken in 64 bits so that a huge count cannot wrap to a small size and
        // pass the check below.
        const std::uint64_t bytes = static_cast<std::uint64_t>(count) * sizeof(CPProgressEntry::Sample);
        if (bytes > m_reader.GetRemaining())
            return Fail(what + " counts " + std::to_string(count) + " samples (" + std::to_string(bytes) +
                        " bytes) but only " + std::to_string(m_reader.GetRemaining()) + " bytes remain");
        entry.samples.resize(static_cast<std::size_t>(count));
        for (CPProgressEntry::Sample& sample : entry.samples)
            m_reader.ReadBytes(sample.data(), sample.size());
        return true;
    }

    // The game writes exactly the record, so anything after it is not a
    // save of ours.
    bool End()
    {
        if (m_reader.GetRemaining() != 0)
            return Fail(std::to_string(m_reader.GetRemaining()) + " bytes follow the last progress entry");
        return true;
    }

  private:
    bool Fail(const std::string& problem)
    {
        m_problem = problem;
        return false;
    }

    CPFileReader& m_reader;
    std::string& m_problem;
};

} // namespace

bool CPSaveRecord::Read(CPFileReader& reader, std::string& problem)
{
    SaveParser parse(reader, problem);
    if (!parse.Text(profileName, "the profile name") || !parse.Text(playerName, "the player name") ||
        !parse.Time() || !parse.Int(racesPassed, "the races passed") || !parse.Int(points, "the points"))
        return false;
    // Entries are read in slot order, and their messages number them from 1.
    for (std::size_t i = 0; i < progress.size(); ++i) {
        if (!parse.Entry(progress[i], i))
            return false;
    }
    return parse.End();
}
