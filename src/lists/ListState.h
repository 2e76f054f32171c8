#pragma once
// What a list holds with respect to its file, as one value: the file it last
// met (read or wrote) and the list's changes since. Every save (the window's,
// closing, ending the program), the merge with another program's changes
// and the undo history go by it, so no two of its answers can disagree.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace veltrik {

// Where the lines of a list come from.
enum class ListOrigin : std::uint8_t {
    AddedOnly, // never loaded or saved: only the lines added to it
    File,      // the lines of the held file, and the changes made since
    TableRows, // the table's rows, which replaced the whole list: no file's
};

// A file as a list last read or wrote it.
struct THeldFile {
    std::string Path;
    // Its bytes then: what a save compares the file with, and merges from
    // when another program changed it since. The list's lines may point
    // into them.
    std::shared_ptr<const std::string> Bytes;
};

struct TListState {
    ListOrigin Origin = ListOrigin::AddedOnly;
    // The file last read or written (none before the first). The lines are
    // its lines only with ListOrigin::File; else it is kept for taking a
    // change back.
    std::optional<THeldFile> File;
    // The lines added since the list last met its file, in order: the
    // list's last lines (kept over a reload by the window's opening).
    std::vector<std::string> Added;
    // A line other than the added ones differs from the file: replaced or
    // put at the end and not saved, or a save taken back.
    bool LinesChanged = false;
    // With ListOrigin::TableRows: how many rows replaced the list.
    std::size_t TableRows = 0;
    // The window shows the list.
    bool Shown = false;

    // The list holds changes its file has not.
    bool Unsaved() const { return !Added.empty() || ChangedBeyondAdded(); }
    // Of those, more than lines added.
    bool ChangedBeyondAdded() const { return LinesChanged || Origin == ListOrigin::TableRows; }
    // Not only lines added: the lines of a file, or the table's rows.
    bool HoldsFile() const { return Origin != ListOrigin::AddedOnly; }
    bool HoldsTableRows() const { return Origin == ListOrigin::TableRows; }
    // The path of the file whose lines the list holds; none for added
    // lines only and for the table's rows.
    const std::string* HeldPath() const { return Origin == ListOrigin::File && File ? &File->Path : nullptr; }

    // The list met `file` (loaded it, or saved into it): its lines are the
    // file's, no changes since.
    void MetFile(THeldFile file) {
        Origin = ListOrigin::File;
        File = std::move(file);
        Added.clear();
        LinesChanged = false;
        TableRows = 0;
    }
    // The table's rows replaced every line.
    void TookTableRows(std::size_t rows) {
        Origin = ListOrigin::TableRows;
        Added.clear();
        LinesChanged = true;
        TableRows = rows;
    }
};

} // namespace veltrik
