/*
 * Loads the built module and checks the device name its kernel information reports.
 */
#include "tests/test_support.h"

TEST(Smoke, LoadsAndRegisters) {
  auto d = qrvtest::LoadDevice();
  ASSERT_TRUE(d.info);
  EXPECT_EQ(d.info->DeviceName(), "Kavelo Flow / XRV57 / V1.01.00");
}
