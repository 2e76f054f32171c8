#include "lists/ListHistory.h"

namespace veltrik {

void ListHistory::Reset(TListFlags now) {
    steps_.clear();
    flags_.assign(1, now);
    done_ = 0;
    savedAt_.reset();
}

void ListHistory::Record(TListStep step, TListFlags after) {
    steps_.resize(done_);
    flags_.resize(done_ + 1);
    steps_.push_back(std::move(step));
    flags_.push_back(after);
    ++done_;
    // The point the file holds went with the steps dropped: the file is
    // ahead of every point before the new one.
    if (savedAt_ && *savedAt_ > done_ - 1) savedAt_ = done_;
    if (steps_.size() > kDepth) {
        steps_.pop_front();
        flags_.pop_front();
        --done_;
        if (savedAt_ && *savedAt_ > 0) --*savedAt_;
    }
}

void ListHistory::Saved(TListFlags now) {
    savedAt_ = done_;
    flags_[done_] = now;
}

TListFlags ListHistory::FlagsHere() const {
    // Going back past a save leads to lines the file no longer has: a save
    // there writes the whole list.
    if (BehindSave()) return TListFlags{true, true};
    return flags_[done_];
}

TListFlags ListHistory::Undone() {
    --done_;
    return FlagsHere();
}

TListFlags ListHistory::Redone() {
    ++done_;
    return FlagsHere();
}

} // namespace veltrik
