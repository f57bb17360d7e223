/*
 * Supplies the record layout behind the test command and message types.
 */
#include "tests/core/objects/objecttesthelpers.h"

namespace objecttest {
KIV_RECORD_LAYOUT(EmptyRecord, "test")
} // namespace objecttest
