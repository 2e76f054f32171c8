#include "generate/SqlStatement.h"
