#include "Lib/Low/low.h"
