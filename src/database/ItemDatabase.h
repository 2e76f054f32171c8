#pragma once
// The server's item table through the MariaDB C connector: connecting as
// the option files say, the table's shape, the IDs it holds, writing rows in
// batches of prepared statements and reading every row back. No Qt; calls
// block, so the windows run them off their thread.
#include "database/ItemRows.h"
#include "database/OptionFiles.h"

#include "common/Error.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace veltrik {

// A failure of the server or of the way to it, with the server's message.
class DatabaseError : public VeltrikError {
public:
    enum class Kind {
        Connection, // cannot connect, the connection was lost, or no such table
        Refused,    // the server refused a statement
        BadRow,     // a row of the table that no item line can hold
    };
    DatabaseError(Kind kind, const std::string& message) : VeltrikError(message), kind_(kind) {}
    Kind What() const { return kind_; }

private:
    Kind kind_;
};

// Rows per statement of a push.
inline constexpr std::size_t kPushBatchRows = 500;

class ItemDatabase {
public:
    // Connects with the option file's settings (groups [client] and
    // [veltrik], read by the connector) and reads the table's columns.
    // `password` is given to the connector only when the file holds none.
    // Throws DatabaseError (Connection) with the server's message, or
    // VeltrikError for a missing table or column.
    ItemDatabase(const TDatabaseSettings& settings, const std::optional<std::string>& password);
    ~ItemDatabase();
    ItemDatabase(const ItemDatabase&) = delete;
    ItemDatabase& operator=(const ItemDatabase&) = delete;

    const TTableShape& Shape() const { return shape_; }
    // Server, way (socket or host), TLS cipher, database, table and engine,
    // for the settings dialog.
    std::string Summary() const;
    // The server's number of this connection.
    unsigned long ConnectionId() const;

    // Which of `ids` the table holds, with their name_japanese, in the
    // order of `ids`.
    std::vector<std::pair<std::int64_t, std::string>> ExistingIds(const std::vector<std::int64_t>& ids);

    // Writes the rows in batches; `replace` updates rows whose ID the table
    // holds. On a transactional engine all in one transaction, rolled back
    // on failure; otherwise the message names the rows written before the
    // failure. `afterBatch` runs after each batch with the rows written so
    // far.
    void WriteRows(const std::vector<TItemRow>& rows, bool replace,
                   const std::function<void(std::size_t)>& afterBatch = {});

    // Every row as an item database line, ordered by ID. The texts are read
    // in utf8mb4 and turned into Windows-1252 (RowFieldsToCp1252). A row no
    // line can hold (RowToItemLine), or with a character Windows-1252 lacks,
    // throws DatabaseError (BadRow) naming its ID and column, and no line is
    // given.
    std::vector<std::string> PullLines();

private:
    struct Handle;
    [[noreturn]] void Fail(const std::string& what) const;
    void ReadShape();
    // The pull's character set, utf8mb4, and back: until latin1 is back,
    // the other statements switch it back first.
    void SwitchToUtf8();
    void BackToLatin1();
    std::vector<std::string> ReadLines();

    std::unique_ptr<Handle> handle_;
    TDatabaseSettings settings_;
    TTableShape shape_;
};

// The outcome of a push.
struct TPushOutcome {
    std::vector<TPushProblem> Problems; // lines refused: nothing written
    std::vector<std::string> Clashes;   // IDs the table holds (without replace): nothing written
    std::size_t Written = 0;            // rows written
};

// Plans the lines (numbered from 1, comments and blank lines skipped),
// refuses the push on any bad line or, without `replace`, on IDs the table
// holds, and otherwise writes the rows.
TPushOutcome PushLines(ItemDatabase& db, const std::vector<std::string>& lines, bool replace,
                       const std::function<void(std::size_t)>& afterBatch = {});

} // namespace veltrik
