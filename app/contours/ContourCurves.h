// The program's shared FCC curves object, created on first use.
#pragma once

#include "components/curves/Model.h"

qvxFCCCurves02::Model& ContourCurves();
