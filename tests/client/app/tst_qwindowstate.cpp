/*
 * Checks one window state without a manager: which calls signal a view change, and how its context
 * is set.
 */
#include "client/app/qwindowstate.h"

#include <gtest/gtest.h>

namespace {

TEST(WindowStateTest, ResetForgetsTheViewSilentlyAndContextIsReplaced)
{
    QWindowState state(nullptr, "window.n0");
    int changed = 0;
    QObject::connect(&state, &QWindowState::currentViewChanged, [&] { ++changed; });
    EXPECT_TRUE(state.view().isEmpty());
    state.setView("LiveView");
    EXPECT_EQ(changed, 1);
    state.reset();
    EXPECT_TRUE(state.view().isEmpty());
    EXPECT_EQ(changed, 1);
    state.setView("LiveView"); // a change again after the reset
    EXPECT_EQ(changed, 2);

    state.setContextData({{"window", "window.n0"}});
    // The second call replaces the whole context and does not merge, so the "window" key is gone
    // and "winnum" alone remains.
    state.setContextData({{"winnum", 1}});
    EXPECT_EQ(state.contextData(), (QContextData{{"winnum", 1}}));
    EXPECT_EQ(qobject_cast<WindowStateInterface *>(&state), &state);
}

} // namespace
