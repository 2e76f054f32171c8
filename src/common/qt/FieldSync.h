#pragma once
// Carries the texts of edit fields into the records of the logic. A field
// is only marked when it changes; its text is converted when the logic is
// about to read it (Sync), so typing into a long text costs no conversion
// per key. Each field is converted with the code page of the files its text
// goes to.
#include "common/Encoding.h"

#include <QObject>
#include <QString>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QLineEdit;

namespace veltrik::ui {

// Which files a field's text goes to.
using FieldFor = TextTarget;

class FieldSync : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // `target` receives the field's text as bytes of its code page at the
    // next Sync after each change. `caption` and `key` name the field in
    // errors.
    void Bind(QLineEdit* edit, std::string* target, std::string caption, std::string key,
              FieldFor use = FieldFor::Server);
    // A field the logic takes as typed: `set` gets the text as UTF-8 at the
    // next Sync after each change (the display name: SetDisplayName). A
    // character it cannot hold throws UnwritableCharacter.
    using Setter = std::function<void(std::string_view utf8)>;
    void BindSetter(QLineEdit* edit, Setter set, std::string caption, std::string key);

    // The client's code page in force (the settings' ClientCodePage); none
    // set: Windows-1252.
    void SetClientCodePage(const CodePage* page) { clientPage_ = page; }
    CodePage ClientPage() const { return clientPage_ ? *clientPage_ : CodePage::Cp1252; }
    CodePage PageFor(FieldFor use) const;

    // Typed text (keys, paste, drop, undo) is checked against the code page
    // in force as it comes: an edit holding a character the page lacks is
    // taken back and shown in the error box, as Sync names it. Text set by
    // the program is checked at the next Sync only.

    // Converts every field changed since its last sync. A text holding a
    // character its code page lacks throws VeltrikError naming the field and
    // the character; that field stays marked, the others are carried over.
    void Sync();

    // Removes the fields' lengths limit (the logic has none).
    static void AllowAnyLength(QLineEdit* edit);

private:
    struct TEntry {
        QLineEdit* Edit;
        std::string* Target; // null for a setter
        Setter Set;
        std::string Caption;
        std::string Key;
        FieldFor Use;
        bool Changed;
        QString Shown = {};  // the field's text as last seen
        QString Before = {}; // the text before that
    };
    void Add(TEntry entry);
    void CheckTyped(TEntry& e);
    std::vector<TEntry> entries_;
    const CodePage* clientPage_ = nullptr;
};

} // namespace veltrik::ui
