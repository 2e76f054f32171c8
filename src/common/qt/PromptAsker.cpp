/*
 * The returned callable blocks on a modal prompt, then maps its answer back to the logic's
 * TAnswer.
 */
#include "common/qt/PromptAsker.h"

#include "common/qt/Prompt.h"
#include "common/qt/QtText.h"

namespace veltrik::ui {

Asker PromptAsker(QWidget* parent) {
    return [parent](const TQuestion& question) {
        const QString text = FromBytes(question.Text);
        // AskYesNo is true for Yes alone, so closing this box counts as No.
        if (!question.Cancellable) return AskYesNo(parent, text) ? TAnswer::Yes : TAnswer::No;
        switch (AskYesNoCancel(parent, text)) {
        case PromptAnswer::Yes: return TAnswer::Yes;
        case PromptAnswer::No: return TAnswer::No;
        default: return TAnswer::Cancel;
        }
    };
}

} // namespace veltrik::ui
