// TempDir is header-only; this unit keeps the library's source list stable.
#include "tests/support/kivtest.h"
