#pragma once
// The DTM data set's manager (base/PersistenceManager.h), under the name its holders include.
#include "implementation/dtmbaselibrary/base/PersistenceManager.h"
