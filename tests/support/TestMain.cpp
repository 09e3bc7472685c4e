// main() of every core test program: an application object and an isolated home per test.
#include <gtest/gtest.h>

#include <QCoreApplication>

namespace sltest {
void InstallIsolatedHome();
}

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  sltest::InstallIsolatedHome();
  return RUN_ALL_TESTS();
}
