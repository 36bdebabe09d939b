#pragma once
// The career's block of "data.sav", the last in the file: the player's
// progress, the changing columns of the track and championship tables, the
// single-race car unlocks and one flags word per event. It has no length or
// version field: its length follows the mission library's event count.

#include <cstddef>
#include <cstdint>

namespace core {
class SaveReader;
class SaveWriter;
}  // namespace core

namespace menus {

class Career;

// The bytes before the event flags, and those after them.
constexpr size_t kCareerBlockHeadBytes = 343;
constexpr size_t kCareerBlockTailBytes = 36;

size_t careerBlockSize(int32_t eventCount);

// 0.
int32_t writeCareerBlock(const Career& career, core::SaveWriter& writer);
// 0. A field the data does not hold whole, or whose value is out of its
// range, keeps its value. The block ends the file, so a block saved with a
// mission library of another event count is known by its length: the flags
// both libraries have are read, and the owned cars and cars bought where
// they lie, at the end.
int32_t readCareerBlock(Career& career, core::SaveReader& reader);

}  // namespace menus
