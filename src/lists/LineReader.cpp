#include "lists/LineReader.h"
