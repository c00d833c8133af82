#include <gmock/gmock.h>

#include "support/policy_places.h"

// The policies' tests see a private /etc of their own, entered before any thread starts.
int main(int argc, char** argv) {
    smetko::test::enterPrivateEtc();
    testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
