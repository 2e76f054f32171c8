#include "scripts/HealCommands.h"
