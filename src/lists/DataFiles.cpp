/*
 * Appends the texts generated for one item to the server's and the client's files, driven by a
 * table that pairs a file with the member holding its text. WriteDataFiles walks the table in
 * order and notes row numbers in its result. TakeWrittenLine and DataFilesFailureText read that
 * result afterwards and turn the numbers back into rows, so table, choice bits and result have to
 * agree on the positions.
 */
#include "lists/DataFiles.h"

#include "common/Error.h"
#include "common/FileLock.h"
#include "common/LineFile.h"
#include "common/Path.h"
#include "generate/SqlStatement.h"
#include "lists/ItemList.h"

#include <algorithm>

namespace veltrik {

// Moving a row also moves the DataFileChoice bit that selects it, and TakeWrittenLine counts on
// the item line being at 0.
const std::array<TDataFileRow, 9> DataFileTable{{
    {DataFolderKind::Db, "\\item_db2.txt", &TItemTexts::ItemLine},
    {DataFolderKind::Db, "\\item_db2.sql", &TItemTexts::SqlStatement},
    {DataFolderKind::Data, "\\idnum2itemdesctable.txt", &TItemTexts::IdNum2ItemDescTable},
    {DataFolderKind::Data, "\\idnum2itemdisplaynametable.txt", &TItemTexts::IdNum2ItemDisplayNameTable},
    {DataFolderKind::Data, "\\idnum2itemresnametable.txt", &TItemTexts::IdNum2ItemResNameTable},
    {DataFolderKind::Data, "\\num2itemdesctable.txt", &TItemTexts::Num2ItemDescTable},
    {DataFolderKind::Data, "\\num2itemdisplaynametable.txt", &TItemTexts::Num2ItemDisplayNameTable},
    {DataFolderKind::Data, "\\num2itemresnametable.txt", &TItemTexts::Num2ItemResNameTable},
    {DataFolderKind::Data, "\\itemslotcounttable.txt", &TItemTexts::ItemSlotCountTable},
}};

void TakeWrittenLine(const TDataFilesResult& result, const TItemTexts& texts, const std::string& dbFolder,
                     ItemList& itemDb2) {
    // Row 0 is item_db2.txt.
    const auto& written = result.WrittenRows;
    // The test looks at WrittenRows and not at Ok: the item line can be in its file although a
    // later row failed, and the list has to take it then too.
    if (std::find(written.begin(), written.end(), std::size_t{0}) != written.end())
        itemDb2.TakeAppendedLine(dbFolder, texts.*DataFileTable[0].Text);
}

std::string DataFilePath(const TDataFileRow& row, const std::string& dbFolder, const std::string& dataFolder) {
    return BuildPath(row.Folder == DataFolderKind::Db ? dbFolder : dataFolder, row.FileName);
}

TDataFilesResult WriteDataFiles(const TItemTexts& texts, const DataFileChoice& chosen, const std::string& dbFolder,
                                const std::string& dataFolder, const std::function<void()>& waitingForLock) {
    TDataFilesResult result;
    for (std::size_t i = 0; i < DataFileTable.size(); ++i) {
        if (!chosen[i]) continue;
        const TDataFileRow& row = DataFileTable[i];
        try {
            const std::string path = DataFilePath(row, dbFolder, dataFolder);
            // Declared outside the if so that the lock lives through the append below; it is
            // destroyed at the end of this pass, or when an exception leaves the try block.
            std::optional<FileLock> lock;
            if (row.Text == &TItemTexts::ItemLine) lock.emplace(path, waitingForLock);
            // The statements file begins by naming the bytes' character set.
            const std::string_view firstLine = row.Text == &TItemTexts::SqlStatement ? kSqlFileFirstLine : "";
            AppendTextLine(path, texts.*row.Text, firstLine);
        } catch (const VeltrikError& e) {
            // The rows after the failing one are not written.
            result.Ok = false;
            // With rows 0, 2 and 3 chosen and row 2 failing, WrittenRows is {0}, RowsWritten is 1
            // and FailedRow is 2.
            result.FailedRow = i;
            result.Error = e.what();
            return result;
        }
        ++result.RowsWritten;
        result.WrittenRows.push_back(i);
    }
    return result;
}

std::string DataFilesFailureText(const TDataFilesResult& result, const std::string& dbFolder,
                                 const std::string& dataFolder) {
    std::string text(kDataFilesFailedMessage);
    if (!result.Error.empty()) text += "\n\n" + result.Error + ".";
    // \xE4 is "ä" as a single Windows-1252 byte; the escape ends there because "n" is no
    // hexadecimal digit.
    if (result.FailedRow) text += "\nDiese Datei und die folgenden wurden nicht ge\xE4ndert.";
    if (result.WrittenRows.empty()) {
        text += "\nEs wurde keine Datei geschrieben.";
    } else {
        text += "\nSchon geschrieben:";
        for (std::size_t row : result.WrittenRows)
            text += "\n  " + PathText(DataFilePath(DataFileTable[row], dbFolder, dataFolder));
    }
    return text;
}

} // namespace veltrik
