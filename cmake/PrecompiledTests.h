// The test framework on top of the library headers, parsed once for the test program.
#pragma once
#pragma GCC system_header

#include "cmake/Precompiled.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
