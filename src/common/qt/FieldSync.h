#pragma once
// Carries the texts of edit fields into the records of the logic. A field
// is only marked when it changes; its text is converted when the logic is
// about to read it (Sync), so typing into a long text costs no conversion
// per key.
#include <QObject>
#include <QString>

#include <string>
#include <vector>

class QLineEdit;

namespace veltrik::ui {

class FieldSync : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // `target` receives the field's text as Windows-1252 bytes at the next
    // Sync after each change. `caption` and `key` name the field in errors.
    void Bind(QLineEdit* edit, std::string* target, std::string caption, std::string key);

    // Converts every field changed since its last sync. A text holding a
    // character Windows-1252 lacks throws VeltrikError naming the field and
    // the character; that field stays marked, the others are carried over.
    void Sync();

    // Removes the fields' lengths limit (the logic has none).
    static void AllowAnyLength(QLineEdit* edit);

private:
    struct TEntry {
        QLineEdit* Edit;
        std::string* Target;
        std::string Caption;
        std::string Key;
        bool Changed;
    };
    std::vector<TEntry> entries_;
};

} // namespace veltrik::ui
