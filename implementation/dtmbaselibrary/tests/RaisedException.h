#pragma once
// Runs `work`, which must raise a CBaseException, and answers it, so a test can check its id and text.
#include "implementation/dtmbaselibrary/BaseException.h"

#include <gtest/gtest.h>

template <class Work>
CBaseException Raised(Work&& work)
{
    try {
        work();
    } catch (const CBaseException& e) {
        return e;
    }
    ADD_FAILURE() << "no CBaseException raised";
    return CBaseException();
}
