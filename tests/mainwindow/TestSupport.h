/*
 * Stands in for the user and the disk while a main window test runs. A TestPrompt installs itself
 * as the program's prompt for its lifetime, keeps what it is shown and replies from a queue the
 * test fills beforehand. A WorkFolder moves the process into a temporary directory and back, and
 * the byte helpers write and read files there without text conversion. Prompt and current
 * directory are both process-wide, so tests using them cannot overlap in one process.
 */
#pragma once
// Shared by the main window's tests: a prompt that records and answers, a
// temporary working folder, file helpers.
#include "common/qt/Prompt.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace testing_support {

struct Shown {
    veltrik::ui::PromptKind Kind;
    QString Text;
};

class TestPrompt final : public veltrik::ui::IPrompt {
public:
    TestPrompt() { veltrik::ui::SetPrompt(this); }
    // Clears the prompt instead of restoring an earlier one, so two TestPrompts must not be
    // nested.
    ~TestPrompt() override { veltrik::ui::SetPrompt(nullptr); }

    veltrik::ui::PromptAnswer Message(QWidget*, veltrik::ui::PromptKind kind, const QString& text,
                                      veltrik::ui::PromptButtons buttons) override {
        Messages.push_back({kind, text});
        if (buttons == veltrik::ui::PromptButtons::Ok) return veltrik::ui::PromptAnswer::Ok;
        // A message with only an Ok button uses up no answer; once the queue is empty, every other
        // question gets No.
        if (Answers.empty()) return veltrik::ui::PromptAnswer::No;
        const auto answer = Answers.front();
        Answers.pop_front();
        return answer;
    }

    int Exec(QDialog& dialog) override {
        Dialogs << dialog.objectName();
        if (OnDialog) return OnDialog(dialog);
        return QDialog::Rejected;
    }

    QStringList Texts(veltrik::ui::PromptKind kind) const {
        QStringList out;
        for (const auto& m : Messages)
            if (m.Kind == kind) out << m.Text;
        return out;
    }

    std::vector<Shown> Messages;
    std::deque<veltrik::ui::PromptAnswer> Answers;
    QStringList Dialogs;
    std::function<int(QDialog&)> OnDialog;
};

// A fresh, empty current directory for one test.
class WorkFolder {
public:
    WorkFolder() : previous_(QDir::currentPath()) { QDir::setCurrent(dir_.path()); }
    ~WorkFolder() { QDir::setCurrent(previous_); }
    QString Path(const QString& name = {}) const { return name.isEmpty() ? dir_.path() : QDir(dir_.path()).filePath(name); }

private:
    // The destructor body leaves the folder before this member is destroyed and deletes it from
    // disk; some systems refuse to remove a current directory.
    QTemporaryDir dir_;
    QString previous_;
};

inline void WriteBytes(const QString& path, const std::string& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(path));
    f.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

inline std::string ReadBytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return "<missing>";
    const QByteArray all = f.readAll();
    return std::string(all.constData(), static_cast<std::size_t>(all.size()));
}

} // namespace testing_support
