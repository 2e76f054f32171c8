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
#include <string_view>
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
        Unknown,    // the connection was lost during COMMIT: the rows may be written or not
    };
    DatabaseError(Kind kind, const std::string& message) : VeltrikError(message), kind_(kind) {}
    Kind What() const { return kind_; }

private:
    Kind kind_;
};

// The server refused a connection made without a password ("Access denied
// ... (using password: NO)"): asking for one and connecting again may help.
class PasswordWanted : public DatabaseError {
public:
    explicit PasswordWanted(const std::string& message) : DatabaseError(Kind::Connection, message) {}
};

// Rows per statement of a push, at most: fewer where a statement's
// placeholders (65,535) or a packet the server takes (max_allowed_packet)
// would not hold them.
inline constexpr std::size_t kPushBatchRows = 250;

// The rows of a push, handed over a batch at a time: rows[first, first +
// count).
using RowBatchSink = std::function<void(const std::vector<TItemRow>& rows, std::size_t first, std::size_t count)>;

class ItemDatabase {
public:
    // Connects with the option files' settings (settings.Options, handed to
    // the connector, which reads no file itself) and reads the table's
    // columns. `password` is given to the connector only when the files hold
    // none. An ssl option makes TLS a must: without it the connection is
    // refused ("Der Server bietet kein TLS an, die Optionsdatei verlangt
    // es."). The password goes out in the clear (mysql_clear_password) only
    // over TLS. Throws PasswordWanted when the server refuses a connection
    // without a password, DatabaseError (Connection) with the server's
    // message, or VeltrikError for a missing table or column.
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
    // failure. A connection lost during COMMIT throws DatabaseError
    // (Unknown): the server may have committed. Every value the server
    // stored otherwise than sent in a batch is named with its row's ID.
    // `beforeWriting` runs before the first batch, inside the transaction
    // (a failure there rolls it back and writes nothing); `afterBatch` runs
    // after each batch with the rows written so far.
    void WriteRows(const std::vector<TItemRow>& rows, bool replace,
                   const std::function<void(std::size_t)>& afterBatch = {},
                   const std::function<void()>& beforeWriting = {});
    // The same with rows that `produce` hands to its sink batch by batch
    // (at most BatchRows() each; a batch may be refilled once handed
    // over), so that no more than a batch is held. A failure thrown by
    // `produce` ends the push as a refused statement does.
    void WriteRows(const std::function<void(const RowBatchSink&)>& produce, bool replace,
                   const std::function<void(std::size_t)>& afterBatch = {},
                   const std::function<void()>& beforeWriting = {});
    // The rows a statement of WriteRows takes at most.
    std::size_t BatchRows() const;

    // The rows with these IDs as item lines, as PullLines gives them,
    // ordered by ID; IDs the table lacks give none. Inside WriteRows'
    // transaction the rows stay locked until its end.
    std::vector<std::string> LinesOfIds(std::vector<std::int64_t> ids);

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
    // Runs `work` in utf8mb4 and switches back, also when it throws.
    void InUtf8(const std::function<void()>& work);
    // The rows (those `where` picks, e.g. " WHERE ...", or all) as lines.
    std::vector<std::string> ReadLines(const std::string& where = {});

    std::unique_ptr<Handle> handle_;
    TDatabaseSettings settings_;
    TTableShape shape_;
};

// Frees what the connector and its TLS library hold for the calling
// thread, for a thread that lives on after its database work (one of a
// pool): otherwise that is freed only as the thread ends, which may come
// after the program's end has looked for memory nobody frees.
void EndDatabaseThread();

// The outcome of a push.
struct TPushOutcome {
    std::vector<TPushProblem> Problems; // lines refused: nothing written
    std::vector<std::string> Clashes;   // IDs the table holds (without replace): nothing written
    std::size_t Written = 0;            // rows written
    std::size_t Replaced = 0;           // rows the table held with the IDs pushed (with a backup)
    std::string Backup;                 // the backup of those rows; empty when none was replaced
};

// What a push tells when it is done: the rows written, and where the rows
// it replaced are kept (ReplacedRowsKeptText: that sentence alone, after a
// blank; empty when none was replaced).
std::string PushDoneText(const TPushOutcome& outcome);
std::string ReplacedRowsKeptText(const TPushOutcome& outcome);
// The message of a push that refused lines: "Nichts geschrieben:", then a
// line "Zeile <n>: <why>" for each.
std::string PushProblemsText(const TPushOutcome& outcome);
// The question before a push replaces rows: "Überschreiben?", then a line
// for each of the clashes.
std::string PushClashQuestion(const TPushOutcome& outcome);

// Where a replacing push first keeps the rows it replaces: in the folder
// "backup" of `Folder` (a folder text as BuildPath takes it, ending in its
// separator; empty for the current directory), in a new file
// "item_db2-table.<YYYYmmdd-HHMMSS>.txt" of item lines as db pull writes
// them, so that a push of that file undoes the push. When no row is
// replaced, no file is written.
struct TReplaceBackup {
    std::string Folder;
    // Told once the backup is written, before any row: the file and its
    // rows; an empty file name and 0 when no row is replaced.
    std::function<void(const std::string& file, std::size_t rows)> Written;
};

// Writes the lines as a new backup file "item_db2-table.<stamp>.txt" in the
// folder "backup" of `folder` (made when missing), never over another file:
// a further one within the same second gets "_2", "_3" ... after the stamp
// (which sorts after the name without), as BackupStore (common/Backups.h)
// names them. The file appears whole or not at all. Returns its path;
// throws VeltrikError naming the path and the reason.
std::string WriteReplaceBackup(const std::string& folder, const std::vector<std::string>& lines);

// The lines of a push, read from their start as often as asked: once to
// check them, once to write them.
class PushLineSource {
public:
    virtual ~PushLineSource() = default;
    // Calls `each` with every line (without its line end) and its number,
    // from 1, in order. Throws VeltrikError when the lines cannot be read.
    virtual void ForEachLine(const std::function<void(std::size_t number, std::string_view line)>& each) = 0;
};

// Plans the lines (numbered from 1, comments and blank lines skipped),
// refuses the push on any bad line or, without `replace`, on IDs the table
// holds, and otherwise writes the rows. With `replace` and `backup`, the
// rows replaced are written to the backup file first; a backup that cannot
// be written refuses the push before any row is written.
TPushOutcome PushLines(ItemDatabase& db, const std::vector<std::string>& lines, bool replace,
                       const std::function<void(std::size_t)>& afterBatch = {}, const TReplaceBackup* backup = nullptr);
// The same, streamed: a first pass checks every line (in chunks, on a few
// threads) and holds none of them (only each ID and the number of its
// last line), the second writes
// them a batch at a time, reading the next batch on a thread of its own
// while the server writes the last (`lines` is read there; `afterBatch`
// and the backup run on the caller's thread). A line of the second pass
// that is not the one checked (the file changed meanwhile) ends the push
// as a refused statement does.
TPushOutcome PushLines(ItemDatabase& db, PushLineSource& lines, bool replace,
                       const std::function<void(std::size_t)>& afterBatch = {}, const TReplaceBackup* backup = nullptr);

} // namespace veltrik
