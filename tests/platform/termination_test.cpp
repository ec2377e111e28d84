/*
 * Checks that SIGTERM, SIGHUP and SIGINT, each raised within the process, is caught by a new
 * TerminationRequests and comes back once, through the event loop, as requested.
 */
#include "platform/termination.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <csignal>

using namespace zumbrel;

TEST(TerminationRequests, ASignalFromOutsideArrivesOnTheEventLoop) {
    for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
        platform::TerminationRequests requests;
        QSignalSpy requested(&requests, &platform::TerminationRequests::requested);
        ASSERT_EQ(std::raise(sig), 0); // would end the test if nothing caught it
        EXPECT_TRUE(requested.wait(2000));
        EXPECT_EQ(requested.count(), 1);
    }
}
