// Includes a folder above it: the cycle the check must find.
#include "Lib/High/high.h"
