/*
 * Names and titles the amount dialog and keeps references to item and script, which must outlive
 * it.
 */
#include "scripts/AmountDialog.h"

namespace veltrik::ui {

AmountDialog::AmountDialog(TItemDefinition& item, TScriptState& script, QWidget* parent)
    : QDialog(parent), item_(item), script_(script) {
    setObjectName(QStringLiteral("TAboutBox4"));
    setWindowTitle(QStringLiteral("Info"));
}

} // namespace veltrik::ui
