/*
 * Connects line edits to the logic's data in two stages. A text change only marks the entry and
 * remembers the previous text, while a user's edit is also checked at once and taken back if its
 * code page lacks a character. Sync later converts the marked entries into their target string or
 * through their setter.
 */
#include "common/qt/FieldSync.h"

#include "common/Encoding.h"
#include "common/Error.h"
#include "common/qt/ErrorGuard.h"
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
    entries_[index].Shown = edit->text();
    // The lambdas hold the index because a later push_back may move the entries and leave a
    // reference dangling.
    connect(edit, &QLineEdit::textChanged, this, [this, index] {
        TEntry& e = entries_[index];
        e.Changed = true;
        e.Before = e.Shown;
        e.Shown = e.Edit->text();
    });
    connect(edit, &QLineEdit::textEdited, this,
            [this, index] { Guard(entries_[index].Edit, [&] { CheckTyped(entries_[index]); }); });
}

void FieldSync::CheckTyped(TEntry& e) {
    // The text before this edit: the signals of one edit may come in either
    // order.
    const QString now = e.Edit->text();
    // If textChanged came first, typing b after a has left Shown "ab" and Before "a"; otherwise
    // Shown is still "a".
    const QString before = e.Shown == now ? e.Before : e.Shown;
    // Only what the edit put in is converted, whole characters of it.
    qsizetype head = 0;
    while (head < now.size() && head < before.size() && now[head] == before[head]) ++head;
    // The tail stops where the head ended, so no character counts twice: "aa" to "aaa" gives head
    // 2, tail 0 and typed "a".
    qsizetype tail = 0;
    while (tail < now.size() - head && tail < before.size() - head &&
           now[now.size() - 1 - tail] == before[before.size() - 1 - tail])
        ++tail;
    // A boundary inside a surrogate pair moves outwards, since half a pair cannot be converted.
    if (head > 0 && now[head - 1].isHighSurrogate()) --head;
    if (tail > 0 && now[now.size() - tail].isLowSurrogate()) --tail;
    const QString typed = now.mid(head, now.size() - head - tail);
    // A pure deletion puts nothing in, so there is nothing to refuse.
    if (typed.isEmpty()) return;
    try {
        ToBytesStrict(typed, PageFor(e.Use));
    } catch (const VeltrikError& error) {
        // Refused as typed: the field goes back to its text before the edit.
        e.Edit->setText(before);
        // setText emits textChanged but not textEdited, so the restored text is marked for Sync
        // without being checked again.
        e.Edit->setCursorPosition(static_cast<int>(head));
        throw VeltrikError(FieldMessage(e.Caption, e.Key, std::string(error.what()) + "."));
    }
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
            // Reached only after a successful conversion, so a failed field is tried again at the
            // next Sync.
            e.Changed = false;
        } catch (const VeltrikError& error) {
            // Later failures are not reported, but the loop goes on so that the remaining fields
            // still get converted.
            if (!first) first.emplace(FieldMessage(e.Caption, e.Key, std::string(error.what()) + "."));
        }
    }
    if (first) throw *first;
}

void FieldSync::AllowAnyLength(QLineEdit* edit) { edit->setMaxLength(std::numeric_limits<int>::max()); }

} // namespace veltrik::ui
