#pragma once
// Appending the generated texts to the server's and the client's files.
#include "model/ItemDefinition.h"

#include <array>
#include <bitset>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veltrik {

enum class DataFolderKind { Db, Data };

struct TDataFileRow {
    DataFolderKind Folder;
    std::string_view FileName;     // "\item_db2.txt" ...
    std::string TItemTexts::*Text; // the text written
};

// The nine rows in the fixed order in which they are written.
extern const std::array<TDataFileRow, 9> DataFileTable;

// The folder text of the row followed directly by its file name.
std::string DataFilePath(const TDataFileRow& row, const std::string& dbFolder, const std::string& dataFolder);

// The message of a failed write of the data files.
inline constexpr std::string_view kDataFilesFailedMessage = "Flascher Pfad!";

using DataFileChoice = std::bitset<9>; // index: row of DataFileTable

struct TDataFilesResult {
    bool Ok = true;
    std::size_t RowsWritten = 0;          // rows written before a failure
    std::vector<std::size_t> WrittenRows; // rows of DataFileTable written, in order
    std::optional<std::size_t> FailedRow; // row of DataFileTable that failed
    std::string Error;                    // the failure's message (path and reason)
};

// Appends each chosen text as one entry with the file's own line end,
// creating missing files (AppendTextLine: whole or not at all; item_db2.sql,
// when missing or empty, begins with kSqlFileFirstLine); stops at the
// first failure (rows after it are not written). The window asks before and
// shows "Files wurde erfolgreich geschrieben." or DataFilesFailureText. The
// append to the item database file takes its lock (FileLock), so that it
// never falls between another save's reading and replacing of the file;
// `waitingForLock` runs when it has to wait.
TDataFilesResult WriteDataFiles(const TItemTexts& texts, const DataFileChoice& chosen, const std::string& dbFolder,
                                const std::string& dataFolder, const std::function<void()>& waitingForLock = {});

class ItemList;
// After WriteDataFiles: when the line went into item_db2.txt, the item_db2
// list takes it (ItemList::TakeAppendedLine), so that the list's next save
// keeps it.
void TakeWrittenLine(const TDataFilesResult& result, const TItemTexts& texts, const std::string& dbFolder,
                     ItemList& itemDb2);

// "Flascher Pfad!", then which file failed and why, and which files were
// written before it.
std::string DataFilesFailureText(const TDataFilesResult& result, const std::string& dbFolder,
                                 const std::string& dataFolder);

} // namespace veltrik
