#include "generate/ItemLine.h"
