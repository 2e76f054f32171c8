#pragma once
// The windows' Asker: each question of an operation as a warning box of the
// prompt in force, Ja / Nein or Ja / Nein / Abbrechen.
#include "common/Question.h"

class QWidget;

namespace veltrik::ui {

// Closing a box with Abbrechen answers Cancel.
Asker PromptAsker(QWidget* parent);

} // namespace veltrik::ui
