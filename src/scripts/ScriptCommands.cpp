#include "scripts/ScriptCommands.h"
