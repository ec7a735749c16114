// Each change is kept as what it did, in a few bytes: the cell, its old and new
// character, and EndPos before and after. A cell moved off the end by an
// insertion is kept with it, so undoing gives back every cell exactly.
#include "commands/editing/history.h"

#include <algorithm>
#include <deque>

#include "editor/editor.h"

namespace editing {

namespace {

enum class Change : std::uint8_t { Put, Insert, Remove };

struct Step {
  Change What;
  std::int16_t Pos;
  std::uint8_t Old;  // Put: the cell before; Insert: the cell moved off the end; Remove: the cell taken
  std::uint8_t New;  // Put, Insert: the cell put; Remove: the cell left at the top
  std::int32_t EndBefore;
  std::int32_t EndAfter;
};

std::deque<Step> Steps;
std::size_t Done = 0;  // Steps[0, Done) are done, the rest undone

std::uint8_t& Cell(std::int32_t pos) { return core::SeqBuffer[static_cast<std::size_t>(pos - 1)]; }

// The highest cell a change at its EndPos moves: the one past the sequence
// when inserting, the last of the sequence when removing, never past the buffer.
std::int32_t TopCell(const Step& s) {
  return std::min<std::int32_t>(s.What == Change::Insert ? s.EndBefore + 1 : s.EndBefore, core::SeqCapacity);
}

// Cells from..to-1 one place on.
void MoveOn(std::int32_t from, std::int32_t to) {
  for (std::int32_t i = to; i > from; --i) Cell(i) = Cell(i - 1);
}

// Cells from+1..to one place back.
void MoveBack(std::int32_t from, std::int32_t to) {
  for (std::int32_t i = from; i < to; ++i) Cell(i) = Cell(i + 1);
}

void Apply(const Step& s) {
  switch (s.What) {
    case Change::Put:
      Cell(s.Pos) = s.New;
      core::CellChanges.push_back({s.Pos, 1, 1});
      break;
    case Change::Insert:
      MoveOn(s.Pos, TopCell(s));
      Cell(s.Pos) = s.New;
      core::CellChanges.push_back({s.Pos, 0, 1});
      break;
    case Change::Remove:
      MoveBack(s.Pos, TopCell(s));
      Cell(TopCell(s)) = s.New;
      core::CellChanges.push_back({s.Pos, 1, 0});
      break;
  }
  core::EndPos = s.EndAfter;
}

// The change that undoes s: a cell put back, an insertion taken out (the
// cell it moved off the end coming back at the top), a removal put back.
// Either way the same cells move, as EndPos is one more where a cell is in.
Step Inverse(const Step& s) {
  const Change what = s.What == Change::Insert ? Change::Remove : s.What == Change::Remove ? Change::Insert : Change::Put;
  return {what, s.Pos, s.New, s.Old, s.EndAfter, s.EndBefore};
}

// Does the change, and keeps it with the editing keys; what was undone
// and not redone is given up.
void Make(const Step& s) {
  Apply(s);
  if (!core::EditingKeys) return;
  Steps.resize(Done);
  Steps.push_back(s);
  if (Steps.size() > HistorySteps) Steps.pop_front();
  Done = Steps.size();
}

}  // namespace

void PutCell(std::int16_t pos, std::uint8_t c, std::int32_t endAfter) {
  Make({Change::Put, pos, Cell(pos), c, core::EndPos, endAfter});
}

void InsertCell(std::int16_t pos, std::uint8_t c) {
  Step s{Change::Insert, pos, 0, c, core::EndPos, core::EndPos + 1};
  s.Old = Cell(TopCell(s));
  Make(s);
}

std::uint8_t RemoveCell(std::int16_t pos) {
  const std::uint8_t taken = Cell(pos);
  Make({Change::Remove, pos, taken, ' ', core::EndPos, core::EndPos - 1});
  return taken;
}

std::optional<std::int16_t> UndoLast() {
  if (Done == 0) return std::nullopt;
  const Step& s = Steps[--Done];
  Apply(Inverse(s));
  return s.Pos;
}

std::optional<std::int16_t> RedoLast() {
  if (Done == Steps.size()) return std::nullopt;
  const Step& s = Steps[Done++];
  Apply(s);
  return s.Pos;
}

void ForgetChanges() {
  Steps.clear();
  Done = 0;
}

}  // namespace editing
