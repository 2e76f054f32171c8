#pragma once
// The undo history of a list: the changes made in memory since the list last
// met its file (a load or a save), each with what takes it back, and at
// each point of it whether lines beyond the added ones differed from the
// file (TListState::LinesChanged).
#include "common/LineFile.h"
#include "lists/ListLines.h"
#include "lists/ListState.h"

#include <cstddef>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace veltrik {

// The whole list, for a change that replaced all of it: its lines and what
// it held (its Shown and LinesChanged are not taken back from here).
struct TListSnapshot {
    ListLines Lines;
    TListState State;
    std::optional<std::size_t> Selected;
};

// One change. A line change is undone on the lines as they are then, not by
// going back to a copy of the whole list: what a reload brought in since
// (a save that took in another program's edit) stays.
struct TListStep {
    // The line at Position became After; Before is the line it replaced,
    // none for a line put at the end.
    std::size_t Position = 0;
    std::optional<std::string> Before;
    std::string After;
    bool Added = false; // AddLine: the line is one of the lines added
    // The end of the line before Position as it was (a last line without a
    // break gets one when a line is put after it in the file).
    LineEnd EndBefore = LineEnd::None;
    // A change of the whole list (the table's rows): the list before and
    // after it.
    std::shared_ptr<const TListSnapshot> WholeBefore, WholeAfter;
};

class ListHistory {
public:
    // At most this many steps are kept; the oldest go first.
    static constexpr std::size_t kDepth = 100;

    // The list met its file: no step before this point, nothing to redo.
    void Reset(bool linesChanged);
    // A change made; drops what could be redone.
    void Record(TListStep step, bool linesChangedAfter);
    // The change just recorded was saved: the file holds the list as it is
    // now, and every earlier point differs from it.
    void Saved(bool linesChanged);
    // The file holds the list of a later point than the present one (a save
    // undone): the list differs from it by more than added lines.
    bool BehindSave() const { return savedAt_ && done_ < *savedAt_; }

    bool CanUndo() const { return done_ > 0; }
    bool CanRedo() const { return done_ < steps_.size(); }
    // The step Undo takes back and Redo makes again (only when possible).
    const TListStep& ToUndo() const { return steps_[done_ - 1]; }
    const TListStep& ToRedo() const { return steps_[done_]; }
    // Moves back or forward by one step once the list has taken or made it
    // again; returns whether lines beyond the added ones differ from the
    // file at the new point (always at a point behind a save).
    bool Undone();
    bool Redone();

private:
    bool LinesChangedHere() const;

    std::deque<TListStep> steps_;
    std::deque<bool> linesChanged_{false}; // one per point: before the first step, after each
    std::size_t done_ = 0;                       // steps made, the rest can be redone
    std::optional<std::size_t> savedAt_;         // the point the file holds, when a step saved it
};

} // namespace veltrik
