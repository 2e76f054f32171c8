#include "common/qt/FieldSync.h"

#include "common/Encoding.h"
#include "common/Error.h"
#include "common/qt/QtText.h"

#include <QLineEdit>

#include <limits>
#include <optional>

namespace veltrik::ui {

void FieldSync::Bind(QLineEdit* edit, std::string* target, std::string caption, std::string key) {
    AllowAnyLength(edit);
    const std::size_t index = entries_.size();
    entries_.push_back({edit, target, std::move(caption), std::move(key), false});
    connect(edit, &QLineEdit::textChanged, this, [this, index] { entries_[index].Changed = true; });
}

void FieldSync::Sync() {
    std::optional<VeltrikError> first;
    for (TEntry& e : entries_) {
        if (!e.Changed) continue;
        try {
            *e.Target = ToBytesStrict(e.Edit->text());
            e.Changed = false;
        } catch (const VeltrikError& error) {
            if (!first) first.emplace("Feld \"" + e.Caption + "\" (" + e.Key + "): " + std::string(error.what()) + ".");
        }
    }
    if (first) throw *first;
}

void FieldSync::AllowAnyLength(QLineEdit* edit) { edit->setMaxLength(std::numeric_limits<int>::max()); }

} // namespace veltrik::ui
