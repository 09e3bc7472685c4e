// main() of the window test programs: a widget application on the offscreen platform and an
// isolated home per test.
#include <gtest/gtest.h>

#include <QApplication>

namespace sltest {
void InstallIsolatedHome();
}

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  sltest::InstallIsolatedHome();
  return RUN_ALL_TESTS();
}
