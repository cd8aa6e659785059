// The fill amount of an image stays within 0..1 whatever it is given.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/ui/Image.h"
#include "support/TestWorld.h"

namespace crisp {
namespace {

TEST(ImageTest, FillAmountIsClampedToZeroToOne) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float given, kept;
    };
    const Case cases[] = {
        {0.25f, 0.25f}, {0.0f, 0.0f},          {1.0f, 1.0f},
        {1.5f, 1.0f},   {-0.2f, 0.0f},         {inf, 1.0f},  // a score over a high score of 0
        {-inf, 0.0f},   {std::nanf(""), 0.0f},               // 0 over 0
    };
    Image image;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        image.SetFillAmount(0.5f);
        image.SetFillAmount(c.given);
        EXPECT_EQ(image.fillAmount(), c.kept);
    }
}

}  // namespace
}  // namespace crisp
