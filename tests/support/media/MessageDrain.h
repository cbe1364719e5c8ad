#pragma once

// A message-drain window for the renderer's tests: it records the window messages the
// renderer passes on to it, in order.

#include "platform/ui/WindowMessage.h"

#include <QEvent>
#include <QWidget>

#include <vector>

namespace testsupport {

class Drain : public QWidget {
public:
    std::vector<UINT> messages;

protected:
    bool event(QEvent* e) override {
        if (e->type() == WindowMessageEvent::EventType()) {
            messages.push_back(static_cast<WindowMessageEvent*>(e)->message);
            return true;
        }
        return QWidget::event(e);
    }
};

} // namespace testsupport
