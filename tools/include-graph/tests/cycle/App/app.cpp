#include "Lib/High/high.h"
