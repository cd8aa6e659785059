#include "platform/clock/Clock.h"

#include <chrono>
#include <ctime>

namespace crisp {
namespace {

// Days from 0001-01-01 to the given proleptic Gregorian date.
std::int64_t DaysFromCivil(int y, int m, int d) {
    // Howard Hinnant's days_from_civil, shifted from 1970-01-01 to 0001-01-01.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const std::int64_t daysSince1970 = era * 146097 + static_cast<std::int64_t>(doe) - 719468;
    return daysSince1970 + 719162;
}

class SystemClock : public Clock {
public:
    DateTime LocalNow() const override {
        using namespace std::chrono;
        auto now = system_clock::now();
        std::time_t t = system_clock::to_time_t(now);
        std::tm local{};
        localtime_r(&t, &local);
        auto sub = duration_cast<nanoseconds>(now.time_since_epoch()) % seconds(1);
        DateTime dt = DateTime::FromCivil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                                          local.tm_min, local.tm_sec, DateTime::Kind::Local);
        dt.ticks += sub.count() / 100;
        return dt;
    }
};

const Clock*& installed() {
    static const Clock* clock = nullptr;
    return clock;
}

}  // namespace

DateTime DateTime::FromCivil(int year, int month, int day, int hour, int minute, int second, Kind kind) {
    std::int64_t seconds =
        DaysFromCivil(year, month, day) * 86400 + std::int64_t{hour} * 3600 + std::int64_t{minute} * 60 + second;
    return {seconds * TimeSpan::TICKS_PER_SECOND, kind};
}

DateTime Clock::Now() {
    static SystemClock system;
    const Clock* clock = installed();
    return (clock ? clock : &system)->LocalNow();
}

void Clock::Install(const Clock* clock) {
    installed() = clock;
}

}  // namespace crisp
