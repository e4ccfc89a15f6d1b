// A clean user-interface thread for a test: a virtual clock on the thread loop and a
// scripted user as the thread host; posted work left behind is dropped afterwards.
#pragma once

#include <gtest/gtest.h>

#include "platform/ui/clock.h"
#include "platform/ui/event_loop.h"
#include "platform/ui/scripted_user.h"

namespace quillet::ui {

class UiTest : public ::testing::Test {
 protected:
  ~UiTest() override { ThreadLoop().DiscardPosted(); }

  VirtualClock clock_;
  ScopedClock scopedClock_{clock_};
  ScriptedUser user_;
  ScopedThreadHost scopedHost_{user_};
};

}  // namespace quillet::ui
