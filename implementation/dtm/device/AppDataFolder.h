#pragma once
// The user's application-data folder ($XDG_DATA_HOME, else ~/.local/share); empty when it cannot
// be found out.
#include "platform/com/BstrT.h"

_bstr_t GetAppDataFolder();
