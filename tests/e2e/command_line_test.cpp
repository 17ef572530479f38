// kvx's command line is read before any window system is loaded: a bad
// option is told, with its usage exit, also where there is no display.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <string>

namespace kvx {
namespace {

struct BadOptionCase {
  const char* name;
  QStringList args;
  const char* told;
};

class BadOptionTest : public testing::TestWithParam<BadOptionCase> {};

TEST_P(BadOptionTest, IsToldWithoutADisplay) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(QString::fromLatin1(name));
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), QStringLiteral("/nonexistent"));
  QProcess kvx;
  kvx.setProcessEnvironment(env);
  kvx.start(QStringLiteral(KVX_PATH), GetParam().args);
  ASSERT_TRUE(kvx.waitForFinished(60000));
  const std::string err = kvx.readAllStandardError().toStdString();
  EXPECT_EQ(kvx.exitStatus(), QProcess::NormalExit) << err;
  EXPECT_EQ(kvx.exitCode(), 1) << err;
  EXPECT_NE(err.find(GetParam().told), std::string::npos) << err;
}

INSTANTIATE_TEST_SUITE_P(
    Options, BadOptionTest,
    testing::Values(BadOptionCase{"unknown_option", {"--bogus"}, "Unknown option 'bogus'"},
                    BadOptionCase{"unknown_language", {"--lang", "de"}, "Unknown language 'de': use pl or en."},
                    BadOptionCase{"language_without_its_value", {"--lang"}, "Missing value after '--lang'"}),
    [](const auto& info) { return std::string(info.param.name); });

// Qt's own options still reach the window system.
TEST(CommandLineTest, QtOptionsAreNoUnknownOptions) {
  QProcess kvx;
  kvx.start(QStringLiteral(KVX_PATH), {"-platform", "offscreen", "-style", "fusion", "-reverse", "--version"});
  ASSERT_TRUE(kvx.waitForFinished(60000));
  EXPECT_EQ(kvx.exitCode(), 0) << kvx.readAllStandardError().toStdString();
  EXPECT_TRUE(kvx.readAllStandardOutput().startsWith("kvx "));
}

}  // namespace
}  // namespace kvx
