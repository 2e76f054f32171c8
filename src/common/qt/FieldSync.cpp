#include "common/qt/FieldSync.h"

#include "common/Encoding.h"
#include "common/Error.h"
#include "common/qt/QtText.h"

#include <QLineEdit>

#include <limits>
#include <optional>

namespace veltrik::ui {

void FieldSync::Add(TEntry entry) {
    AllowAnyLength(entry.Edit);
    const std::size_t index = entries_.size();
    QLineEdit* edit = entry.Edit;
    entries_.push_back(std::move(entry));
    connect(edit, &QLineEdit::textChanged, this, [this, index] { entries_[index].Changed = true; });
}

void FieldSync::Bind(QLineEdit* edit, std::string* target, std::string caption, std::string key, FieldFor use) {
    Add({edit, target, {}, std::move(caption), std::move(key), use, false});
}

void FieldSync::BindSetter(QLineEdit* edit, Setter set, std::string caption, std::string key) {
    Add({edit, nullptr, std::move(set), std::move(caption), std::move(key), FieldFor::Client, false});
}

CodePage FieldSync::PageFor(FieldFor use) const { return PageOf(use, ClientPage()); }

void FieldSync::Sync() {
    std::optional<VeltrikError> first;
    for (TEntry& e : entries_) {
        if (!e.Changed) continue;
        try {
            const QString text = e.Edit->text();
            if (e.Set) {
                const QByteArray utf8 = text.toUtf8();
                try {
                    e.Set(std::string_view(utf8.constData(), std::size_t(utf8.size())));
                } catch (const UnwritableCharacter& lacking) {
                    ThrowLacksCharacter(lacking);
                }
            } else {
                *e.Target = ToBytesStrict(text, PageFor(e.Use));
            }
            e.Changed = false;
        } catch (const VeltrikError& error) {
            if (!first) first.emplace(FieldMessage(e.Caption, e.Key, std::string(error.what()) + "."));
        }
    }
    if (first) throw *first;
}

void FieldSync::AllowAnyLength(QLineEdit* edit) { edit->setMaxLength(std::numeric_limits<int>::max()); }

} // namespace veltrik::ui
