#include "lists/DataFiles.h"
