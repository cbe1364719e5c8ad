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

// Opens the engine's members to the tests.
class TestEngine : public CCaptureEngine {
public:
    using CCaptureEngine::CCaptureEngine;
    using CCaptureGraph::m_audioDevice;
    using CCaptureGraph::m_captureAudio;
    using CCaptureGraph::m_captureFile;
    using CCaptureGraph::m_inputCount;
    using CCaptureGraph::m_pAudioCap;
    using CCaptureGraph::m_pBuilder;
    using CCaptureGraph::m_pCrossbar;
    using CCaptureGraph::m_pGraph;
    using CCaptureGraph::m_pMux;
    using CCaptureGraph::m_previewFaked;
    using CCaptureGraph::m_pSink;
    using CCaptureGraph::m_pVideoCap;
    using CCaptureGraph::m_pVideoConfig;
    using CCaptureGraph::m_pVideoWindow;
    using CCaptureGraph::m_timeLimited;
    using CCaptureGraph::m_timeLimitMs;
    using CCaptureGraph::m_videoDevice;
};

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
        engine->m_captureAudio = TRUE;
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
