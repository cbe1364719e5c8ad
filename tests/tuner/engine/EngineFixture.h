#pragma once

// The engine over the recording fake driver, with every message box recorded instead of shown.
// Its host is the video window's, without a window: boxes without owner, as the program shows
// them before its window exists.

#include "tests/support/media/FakeDeviceSet.h"
#include "platform/ui/MessageBox.h"
#include "tuner/engine/CaptureEngine.h"
#include "tuner/video/EngineWindow.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// The engine as the tests make it; its parts are read through its public calls.
using TestEngine = CCaptureEngine;

class EngineFixture : public ::testing::Test {
protected:
    void SetUp() override {
        m_previous = SetMessageBoxHandler([this](const MessageBoxCall& call) {
            boxes.push_back(call);
            return IDOK;
        });
    }
    void TearDown() override {
        engine.reset();
        SetMessageBoxHandler(m_previous);
    }

    // The engine over the fake, profile values as ReadProfile sets them (device 0, audio on).
    TestEngine& MakeEngine() {
        engine = std::make_unique<TestEngine>(WindowlessHost(), fake.Set());
        engine->SetCaptureAudio(true);
        return *engine;
    }

    static std::unique_ptr<EngineHost> WindowlessHost() {
        return std::make_unique<EngineWindow>(nullptr);
    }

    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const MessageBoxCall& box : boxes)
            texts.push_back(box.text.toStdString());
        return texts;
    }

    FakeDeviceSet fake;
    std::unique_ptr<TestEngine> engine;
    std::vector<MessageBoxCall> boxes;

private:
    MessageBoxHandler m_previous;
};
