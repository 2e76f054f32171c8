#include "lists/ListHistory.h"

namespace veltrik {

void ListHistory::Reset(bool linesChanged) {
    steps_.clear();
    linesChanged_.assign(1, linesChanged);
    done_ = 0;
    savedAt_.reset();
}

void ListHistory::Record(TListStep step, bool linesChangedAfter) {
    steps_.resize(done_);
    linesChanged_.resize(done_ + 1);
    steps_.push_back(std::move(step));
    linesChanged_.push_back(linesChangedAfter);
    ++done_;
    // The point the file holds went with the steps dropped: the file is
    // ahead of every point before the new one.
    if (savedAt_ && *savedAt_ > done_ - 1) savedAt_ = done_;
    if (steps_.size() > kDepth) {
        steps_.pop_front();
        linesChanged_.pop_front();
        --done_;
        if (savedAt_ && *savedAt_ > 0) --*savedAt_;
    }
}

void ListHistory::Saved(bool linesChanged) {
    savedAt_ = done_;
    linesChanged_[done_] = linesChanged;
}

bool ListHistory::LinesChangedHere() const {
    // Going back past a save leads to lines the file no longer has: a save
    // there writes the whole list.
    if (BehindSave()) return true;
    return linesChanged_[done_];
}

bool ListHistory::Undone() {
    --done_;
    return LinesChangedHere();
}

bool ListHistory::Redone() {
    ++done_;
    return LinesChangedHere();
}

} // namespace veltrik
