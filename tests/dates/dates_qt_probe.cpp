// SPDX-License-Identifier: GPL-3.0-or-later
// Compiled with the date layer's usage requirements alone: it must stop at the missing Qt header.
#include "dates/FileDates.h"

#include <QString>
