#pragma once
// Tests that need a display: one virtual X display per test program, started
// before the first test and stopped after the last.

#include <gtest/gtest.h>

#include <memory>

#include "XvfbServer.h"

namespace window_test {

class VirtualDisplayTest : public testing::Test {
protected:
    static constexpr int kScreenWidth = 1280;
    static constexpr int kScreenHeight = 1024;

    static void SetUpTestSuite() { xvfb_ = std::make_unique<XvfbServer>(kScreenWidth, kScreenHeight); }
    static void TearDownTestSuite() { xvfb_.reset(); }
    void SetUp() override {
        if (!xvfb_->running()) GTEST_SKIP() << "no virtual display for the window tests: " << xvfb_->whyNot();
    }
    static pid_t serverPid() { return xvfb_->pid(); }

private:
    static inline std::unique_ptr<XvfbServer> xvfb_;
};

}  // namespace window_test
