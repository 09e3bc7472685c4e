// Units of the schedule's number fields: how minutes and seconds are shown, what a unit
// change resets them to, and the conversions back; the expiry default and the error kinds.
#include "scheduler/AdvancedSettings.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace sl {
// Lets gtest print a TUnitValue in failure messages as its unit, value, maximum and step.
void PrintTo(const TUnitValue& v, std::ostream* out) {
  *out << "{unit " << v.Unit << ", value " << v.Value << ", max " << v.Maximum << ", step " << v.Step << "}";
}
}  // namespace sl

using namespace sl;

namespace {

TEST(AdvancedUnits, LimitIntervalAndDurationAreShownInTheLargestFittingUnit) {
  // Days are used for whole day counts (4320 → 3). Hours are used for whole hour counts up to 167,
  // so 1500 gives 25 rather than days. Minutes are used for anything else up to 1439 (90 and
  // 1439). 10081 fits neither range and is shown as 7 days, dropping the extra minute.
  const std::pair<int, TUnitValue> limits[] = {{4320, {tuDays, 3, 365, 1}},        {90, {tuMinutes, 90, 1439, 10}},
                                               {120, {tuHours, 2, 167, 1}},        {10081, {tuDays, 7, 365, 1}},
                                               {1500, {tuHours, 25, 167, 1}},      {1440, {tuDays, 1, 365, 1}},
                                               {1439, {tuMinutes, 1439, 1439, 10}}};
  for (const auto& [minutes, shown] : limits) EXPECT_EQ(LimitShown(minutes), shown) << minutes;
  // Repetitions have no day unit. 480 becomes 8 hours, while 90 stays in minutes because it is not
  // a whole number of hours.
  const std::pair<int, TUnitValue> repetitions[] = {{90, {tuMinutes, 90, 1439, 10}},
                                                    {120, {tuHours, 2, 167, 1}},
                                                    {60, {tuHours, 1, 167, 1}},
                                                    {480, {tuHours, 8, 167, 1}},
                                                    {30, {tuMinutes, 30, 1439, 10}}};
  for (const auto& [minutes, shown] : repetitions) EXPECT_EQ(RepetitionShown(minutes), shown) << minutes;
  // Written back: the rest below the unit is dropped.
  const TUnitValue week = LimitShown(10081);
  // 7 days × 1440 = 10080, one minute less than the 10081 that was shown.
  EXPECT_EQ(UnitMinutes(week.Value, week.Unit), 10080);
  EXPECT_EQ(UnitMinutes(2, tuHours), 120);
  EXPECT_EQ(UnitMinutes(45, tuMinutes), 45);
}

TEST(AdvancedUnits, ChangingTheUnitResetsValueAndRange) {
  // Shown in days when opened: at most 365; switched to days by hand: at most 3650.
  EXPECT_EQ(LimitShown(4320).Maximum, 365);
  EXPECT_EQ(LimitAfterUnitChange(tuDays), (TUnitValue{tuDays, 3, 3650, 1}));
  // A unit switch sets a fixed default instead of converting the old value: days 3, hours 6, and
  // minutes 30 with step 10.
  EXPECT_EQ(LimitAfterUnitChange(tuHours), (TUnitValue{tuHours, 6, 167, 1}));
  EXPECT_EQ(LimitAfterUnitChange(tuMinutes), (TUnitValue{tuMinutes, 30, 1439, 10}));
  EXPECT_EQ(RepetitionAfterUnitChange(tuHours), (TUnitValue{tuHours, 1, 167, 1}));
  EXPECT_EQ(RepetitionAfterUnitChange(tuMinutes), (TUnitValue{tuMinutes, 30, 1439, 10}));
  EXPECT_EQ(UnitHint(AdvancedUnitText(tuDays)), "Number of day(s)");
}

TEST(DelayUnits, SecondsAreShownInHoursMinutesOrSeconds) {
  // 90 s stays in seconds. 1830 s exceeds the 599-second range and is shown as 30 minutes, losing
  // 30 s. 5400 s stays at 90 minutes because 1.5 h is not whole. 50000 s exceeds 719 minutes and
  // is shown as 13 hours, cut down from about 13.9.
  const std::pair<qint64, TUnitValue> cases[] = {{30, {tuSeconds, 30, 599, 1}},   {90, {tuSeconds, 90, 599, 1}},
                                                 {120, {tuMinutes, 2, 719, 1}},   {1830, {tuMinutes, 30, 719, 1}},
                                                 {3600, {tuHours, 1, 24, 1}},     {50000, {tuHours, 13, 24, 1}},
                                                 {5400, {tuMinutes, 90, 719, 1}}, {43199, {tuMinutes, 719, 719, 1}}};
  for (const auto& [seconds, shown] : cases) EXPECT_EQ(DelayShown(seconds), shown) << seconds;
  EXPECT_EQ(DelayAfterUnitChange(tuHours).Value, 1);
  EXPECT_EQ(DelayAfterUnitChange(tuMinutes).Value, 1);
  // After a unit change, the default is 1 for hours and minutes but 30 for seconds.
  EXPECT_EQ(DelayAfterUnitChange(tuSeconds).Value, 30);
  EXPECT_EQ(UnitSeconds(2, tuHours), 7200);
  EXPECT_EQ(UnitSeconds(3, tuMinutes), 180);
  EXPECT_EQ(UnitSeconds(45, tuSeconds), 45);
  EXPECT_EQ(UnitHint(DelayUnitText(tuSeconds)), "Number of seconds(s)");
}

TEST(AdvancedSettings, ExpiryDefaultAndErrorKinds) {
  EXPECT_EQ(DefaultExpiry(QDate(2030, 3, 1)), QDateTime(QDate(2031, 3, 1), QTime(12, 0)));
  EXPECT_EQ(DefaultExpiry(QDate(2028, 3, 10)), QDateTime(QDate(2029, 3, 11), QTime(12, 0)));
  const char* texts[] = {"Task file not found", "Destination not accessible", "Source directory not found",
                         "Invalid task configuration", "Other errors during backup"};
  // For each kind i, the bit is 1 << i and the text is the i-th entry of texts. The list must
  // therefore have kErrorKindCount entries.
  for (int i = 0; i < kErrorKindCount; ++i) {
    EXPECT_EQ(ErrorKindBit(i), 1 << i);
    EXPECT_EQ(ErrorKindText(i), texts[i]);
  }
}

}  // namespace
