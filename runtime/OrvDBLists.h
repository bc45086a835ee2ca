// Chief header of the lists unit: the columns dialog component and its form.
#pragma once

#include "runtime/dialogs/OrvDBColumnsDialog.h"
