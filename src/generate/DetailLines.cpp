#include "generate/DetailLines.h"
