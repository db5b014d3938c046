#pragma once
// The DTM base (base/DTMBase.h), under the name its holders include.
#include "implementation/dtmbaselibrary/base/DTMBase.h"
