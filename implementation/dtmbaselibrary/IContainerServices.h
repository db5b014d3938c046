#pragma once
// The frame's container services (base/IContainerServices.h), under the name their holders include.
#include "implementation/dtmbaselibrary/base/IContainerServices.h"
