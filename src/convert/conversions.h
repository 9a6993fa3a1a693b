// The number and text conversions a calculation run relies on.
//
// All are pure functions on UTF-16 text: positions count UTF-16 code units.
#pragma once

#include "convert/angle_text.h"
#include "convert/field_text.h"
#include "convert/format_fixed.h"
#include "convert/leading_number.h"
#include "base/run_failure.h"
#include "convert/short_number_text.h"
#include "convert/slices.h"
