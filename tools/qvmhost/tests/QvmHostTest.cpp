#include "tools/qvmhost/QvmHost.h"
#include <gtest/gtest.h>
TEST(QvmHost, Placeholder) {}
