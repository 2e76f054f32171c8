#include "generate/ClientTables.h"
